#include "app/LocalePreferences.h"

// Until the preferences store exists the app runs in Chinese.
LocalePreferences readLocalePreferences()
{
    return {};
}
