/*
 * Loads the stored locale preferences into the root view model and notifies even when the locale
 * is unchanged.
 */
#include "vm/app/MivoViewModel.h"

#include "db/LocalePreferences.h"

MivoViewModel::MivoViewModel(QObject *parent) : QObject(parent) {}

void MivoViewModel::initAppLocaleLanguage()
{
    const LocalePreferences prefs = readLocalePreferences();
    m_appLocale = AppLocale::fromPreferences(prefs.intlKey, prefs.intlCountry, prefs.intlCode);
    Q_EMIT appLocaleChanged();
}
