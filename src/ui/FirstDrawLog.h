#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Logs "<what> at <t> ms (monotonic)" once the item's window has drawn a
// frame that was prepared after the call, i.e. a frame that shows what the
// item holds by then; once per run and text. The time is CLOCK_MONOTONIC,
// the clock a launcher reads, so the line tells how long after a launch the
// content was on screen. Nothing is logged for an item without a window.
//
//   FirstDrawLog { id: firstRow; what: "Home: first recommend row drawn" }
//   ... firstRow.note(someItem)
class FirstDrawLog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString what MEMBER m_what)

public:
    using QObject::QObject;

    Q_INVOKABLE void note(QQuickItem *item);

private:
    QString m_what;
};
