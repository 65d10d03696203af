/*
 * Holds a locale with its catalogue and derives the footer texts from the locale on each read.
 */
#include "base/intl/LocalizationScope.h"

#include "base/intl/S.h"

LocalizationScope::LocalizationScope(QObject *parent) : QObject(parent) {}

ClassicFooterTexts LocalizationScope::footerTexts() const
{
    return ClassicFooterTexts::forLanguage(m_locale.language);
}

void LocalizationScope::setLocale(const AppLocale &locale)
{
    m_localizations = AppLocalizationDelegate::isSupported(locale) ? AppLocalizationDelegate::load(locale) : nullptr;
    m_locale = locale;
    // Emitted after both fields are set, so slots read a matching pair.
    Q_EMIT localeChanged();
}
