#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts of the pull-to-refresh footer for each load state. The footer
// picks them by the app locale's language code: Chinese for "zh", English
// for every other language.
struct ClassicFooterTexts
{
    Q_GADGET
    QML_VALUE_TYPE(classicFooterTexts)
    Q_PROPERTY(QString loading MEMBER loading)
    Q_PROPERTY(QString noMore MEMBER noMore)
    Q_PROPERTY(QString failed MEMBER failed)
    Q_PROPERTY(QString readyToLoad MEMBER readyToLoad)
    Q_PROPERTY(QString idle MEMBER idle)
public:
    QString loading;
    QString noMore;
    QString failed;
    QString readyToLoad;
    QString idle;

    static ClassicFooterTexts forLanguage(const QString &languageCode);

    friend bool operator==(const ClassicFooterTexts &, const ClassicFooterTexts &) = default;
};
