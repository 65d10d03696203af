#include "net/NetHooks.h"

#include "base/AppError.h"
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/AppZone.h"
#include "base/IntlUtils.h"
#include "base/IntlUtils.h"
#include "base/LogUtils.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/StateHelper.h"
#include "nav/StateHelper.h"

using namespace Qt::StringLiterals;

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
    return StateHelper::has(u"LoginPage"_s);
}

namespace {
// The push completes only when the login page closes; a missing navigator is
// logged like any failed navigation.
QCoro::Task<> pushLoginPage()
{
    QCoro::Task<QVariant> push = NavigateUtils::instance().pushNamed(u"/login/main"_s);
    try {
        co_await std::move(push);
    } catch (...) {
        logPrint(describeException(std::current_exception()));
    }
}
} // namespace

void openLoginPage()
{
    AppZone::spawn(pushLoginPage());
}

} // namespace NetHooks
