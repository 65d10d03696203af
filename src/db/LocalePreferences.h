#pragma once

#include <QString>

// The three locale preferences, read from the preferences store.
struct LocalePreferences
{
    QString intlKey;
    QString intlCountry;
    QString intlCode;
};

LocalePreferences readLocalePreferences();
