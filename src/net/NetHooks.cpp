#include "net/NetHooks.h"

namespace NetHooks {

QString storedPreference(const QString &)
{
    return {};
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
