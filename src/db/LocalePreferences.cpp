/*
 * Copies three stored texts out of UserData; one that is missing or not loaded comes back empty.
 */
#include "db/LocalePreferences.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"

LocalePreferences readLocalePreferences()
{
    const UserData &prefs = UserData::instance();
    return {prefs.getStringValue(PrefKeys::intlKey), prefs.getStringValue(PrefKeys::intlCountry),
            prefs.getStringValue(PrefKeys::intlCode)};
}
