#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Today's updates page: the app bar's opacity and the date of the header.
class UpdateTodayViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by UpdateTodayPageState")
    Q_PROPERTY(int barAlpha READ barAlpha NOTIFY changed)
    Q_PROPERTY(QString monthText READ monthText NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
public:
    explicit UpdateTodayViewModel(QObject *parent = nullptr);

    int barAlpha() const { return m_barAlpha; }
    QString monthText() const { return m_monthText; }
    QString dayText() const { return m_dayText; }

    // The list's scroll offset: transparent up to 10, opaque from 100 on.
    // Notifies only when the integer opacity changes.
    Q_INVOKABLE void changeBarBackground(double offset);
    // The month and day numbers, without leading zeros.
    void setDate(const QDate &date);

Q_SIGNALS:
    void changed();

private:
    int m_barAlpha = 0;
    QString m_monthText;
    QString m_dayText;
};
