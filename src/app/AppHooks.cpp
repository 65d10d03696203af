#include "app/MivoApp.h"
#include "base/AppError.h"
#include "base/AppWindow.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/StateHelper.h"
#include "net/NetHooks.h"
#include "utils/AppUtils.h"

#include <QQuickWindow>

using namespace Qt::StringLiterals;

// The reactions that lower floors declare and only the top floor can give:
// the network's 401 and failure toast, the main window for the media session
// and the screen helpers.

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

QQuickWindow *mainWindow()
{
    MivoApp *app = MivoApp::current();
    return app ? app->window() : nullptr;
}

// Installed while the library loads, before any request is sent or window
// shown: the tests and tools that build a client without the app's start-up
// see the same reactions as the app.
[[maybe_unused]] const bool g_installed = [] {
    NetHooks::install({
        .isLoginPageOpen = [] { return StateHelper::has(u"LoginPage"_s); },
        .openLoginPage = [] { AppZone::spawn(pushLoginPage()); },
        .failureText = [](const NetError &error) { return AppUtils::netErrMsgText(error); },
        .showToast = [](const QString &text) { AppUtils::instance().showToast(text); },
    });
    AppWindow::install(&mainWindow);
    return true;
}();

} // namespace
