#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The app's locale as the preferences give it: a language code with an optional
// script and country. QLocale would invent a script and a country of its own,
// which would change the locale names the message catalogue looks up.
struct AppLocale
{
    Q_GADGET
    Q_PROPERTY(QString language MEMBER language)
    Q_PROPERTY(QString script MEMBER script)
    Q_PROPERTY(QString country MEMBER country)
    QML_VALUE_TYPE(appLocale)
public:
    QString language; // empty only before the locale is set
    QString script;   // empty: none
    QString country;  // empty: none

    bool isEmpty() const { return language.isEmpty(); }
    // "zh", "en_US", "zh_Hans_CN": the parts that are present, joined by "_".
    Q_INVOKABLE QString name() const;

    // The locale from the preferences "intlKey", "intlCountry" and "intlCode".
    static AppLocale fromPreferences(const QString &intlKey, const QString &intlCountry,
                                     const QString &intlCode);

    friend bool operator==(const AppLocale &, const AppLocale &) = default;
};
