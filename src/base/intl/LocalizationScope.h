#pragma once

#include "base/AppLocale.h"
#include "base/intl/ClassicFooterTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class S;

// The root's localisation scope: the app locale and the S instance the
// catalogue delegate loaded for it, or none when the delegate does not
// support the locale.
class LocalizationScope : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the root application")
    Q_PROPERTY(AppLocale locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(ClassicFooterTexts footerTexts READ footerTexts NOTIFY localeChanged)
public:
    explicit LocalizationScope(QObject *parent = nullptr);

    AppLocale locale() const { return m_locale; }
    // nullptr when the locale is not supported.
    S *localizations() const { return m_localizations; }
    ClassicFooterTexts footerTexts() const;

    // Loads the catalogue for the locale when the delegate supports it.
    void setLocale(const AppLocale &locale);

Q_SIGNALS:
    void localeChanged();

private:
    AppLocale m_locale;
    S *m_localizations = nullptr;
};
