/*
 * Signs the user in: refuses empty fields, sends the rest, and on success installs the token,
 * stores the profile, pops the page and publishes the login event. The order matters: token and
 * profile are in place before the pop and the event, so code that reacts to either finds the new
 * account. Restoring the play history comes last and can't undo the sign-in.
 */
#include "vm/login/LoginViewModel.h"

#include "base/AppZone.h"
#include "base/EventBus.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "repository/AccountRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"
#include "vm/common/AccountFormRules.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

LoginViewModel::LoginViewModel(QObject *parent) : QObject(parent) {}

void LoginViewModel::setUserName(const QString &text)
{
    if (text == m_userName)
        return;
    m_userName = text;
    Q_EMIT changed();
}

void LoginViewModel::setPassword(const QString &text)
{
    // Cut before the comparison, so characters added at the end of a full field give the same
    // string and emit nothing.
    const QString limited = text.left(AccountFormRules::kPasswordMaxLength);
    if (limited == m_password)
        return;
    m_password = limited;
    Q_EMIT changed();
}

void LoginViewModel::login()
{
    AppZone::spawn(loginApp());
}

QCoro::Task<> LoginViewModel::loginApp()
{
    if (m_busy)
        co_return;
    if (m_userName.isEmpty()) {
        AppUtils::instance().showToast(u"未输入账号"_s);
        co_return;
    }
    if (m_password.isEmpty()) {
        AppUtils::instance().showToast(u"未输入密码"_s);
        co_return;
    }
    // Set before the first await, so a second tap meets the check at the top.
    m_busy = true;
    Q_EMIT changed();
    QPointer<LoginViewModel> self(this);
    AccountRepository repository;
    QCoro::Task<UserBean> request =
        repository.loginApp(QVariantMap{{u"name"_s, m_userName}, {u"password"_s, m_password}});
    const UserBean user = co_await std::move(request);
    if (!self)
        co_return; // the page closed meanwhile; its opener has moved on
    m_busy = false;
    Q_EMIT changed();
    if (!user.hasUser())
        co_return; // the REST client has shown why
    const QString token = user.accessTokenValue();
    if (token.isEmpty()) {
        // A profile without a token would be stored as signed in yet read
        // back as signed out: report the failure instead.
        AppUtils::instance().showToast(u"登录失败，请稍后重试"_s);
        co_return;
    }
    AppNet::instance().addTokenToHead(token);
    AppUtils::instance().saveUserDataToLocal(user);
    // The page and this view model go with the pop; nothing below reads them.
    const int toastDelay = m_successToastDelay;
    NavigateUtils::instance().pop(true);
    // The timer's context is qApp because a timer bound to this object would be cancelled with it
    // and the toast lost.
    QTimer::singleShot(toastDelay, qApp, [] { AppUtils::instance().showToast(u"登录成功"_s); });
    EventBus::instance().publish(LoginStateChangedEvent{true});
    if (AudioPlayerService *service = AppUtils::instance().audioService) {
        // The account is already signed in here, so a standard exception from the restore is
        // logged and goes no further.
        try {
            QCoro::Task<> restore = service->restorePlayHistoryAfterLogin();
            co_await std::move(restore);
        } catch (const std::exception &error) {
            logPrint(u"Failed to restore play history after login: "_s + QString::fromUtf8(error.what()));
        }
    }
}
