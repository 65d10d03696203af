#include "net/NetHooks.h"

#include "app/IntlUtils.h"
#include "app/IntlUtils.h"
#include "db/UserData.h"

namespace NetHooks {

QString storedPreference(const QString &key)
{
    return UserData::instance().getStringValue(key);
}

AppLocale recordedAppLocale()
{
    return IntlUtils::currentLocale().value_or(AppLocale{});
}

bool isLoginPageOpen()
{
    return false;
}

void openLoginPage()
{
}

} // namespace NetHooks
