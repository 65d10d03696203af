#include "net/NetHooks.h"

#include "base/IntlUtils.h"
#include "db/UserData.h"

namespace NetHooks {

namespace {
// Plain function pointers: set before any dynamic initialisation runs, so an
// install made while the library loads is never overwritten.
constinit Reactions g_reactions{};
} // namespace

void install(const Reactions &reactions)
{
    g_reactions = reactions;
}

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
    return g_reactions.isLoginPageOpen && g_reactions.isLoginPageOpen();
}

void openLoginPage()
{
    if (g_reactions.openLoginPage)
        g_reactions.openLoginPage();
}

QString failureText(const NetError &error)
{
    return g_reactions.failureText ? g_reactions.failureText(error) : QString();
}

void showToast(const QString &text)
{
    if (g_reactions.showToast && !text.isEmpty())
        g_reactions.showToast(text);
}

void showFailure(const NetError &error)
{
    showToast(failureText(error));
}

} // namespace NetHooks
