#include "net/NetHooks.h"

#include "db/UserData.h"

namespace NetHooks {

QString storedPreference(const QString &key)
{
    return UserData::instance().getStringValue(key);
}

AppLocale recordedAppLocale()
{
    return {};
}

bool isLoginPageOpen()
{
    return false;
}

void openLoginPage()
{
}

} // namespace NetHooks
