#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The Material Design icon font bundled into the app, and the one table that
// maps the app's picture names ("images/home/ic_home_rec_s.webp") to the
// font's ligature names ("home"). QML draws icons through qml/widget/Icon.qml.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    static Icons &instance();
    static Icons *create(QQmlEngine *, QJSEngine *);

    // The font's family name; the font is registered on first use.
    QString family();
    // The ligature for an app picture name; "" (and one log line per name)
    // when the table has no row for it.
    Q_INVOKABLE static QString forAsset(const QString &asset);
    static bool hasAsset(const QString &asset);

private:
    Icons() = default;
    QString m_family;
};
