/*
 * Registers an account and signs it in. registerAccountToApp checks the form locally, then
 * checkUserAccountExist asks whether the name is taken and, if it isn't, also sends the
 * registration itself. The e-mail code has a path of its own, startTimer and
 * requestVerificationCode, which the user runs before submitting. m_busy spans both requests of a
 * registration.
 */
#include "vm/login/RegisterViewModel.h"

#include "base/AppZone.h"
#include "base/intl/S.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "repository/AccountRepository.h"
#include "utils/AppUtils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// Both page addresses are read from the stored settings once, here; their properties are CONSTANT,
// so QML would not notice a later change.
RegisterViewModel::RegisterViewModel(QObject *parent)
    : AccountFormViewModel(parent),
      m_userAgreementUrl(UserData::instance().getStringValue(PrefKeys::userAgreementUrl)),
      m_privacyPolicyUrl(UserData::instance().getStringValue(PrefKeys::privacyPolicyUrl))
{
}

void RegisterViewModel::setUserName(const QString &text)
{
    if (text == m_userName)
        return;
    m_userName = text;
    Q_EMIT changed();
}

void RegisterViewModel::changeAcceptValue()
{
    m_accepted = !m_accepted;
    Q_EMIT changed();
}

void RegisterViewModel::openUserAgreement()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/web"_s, QVariantMap{{u"webTitle"_s, S::currentOrDefault()->userAgreementStr()},
                               {u"webUrl"_s, m_userAgreementUrl}}));
}

void RegisterViewModel::openPrivacyPolicy()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/web"_s, QVariantMap{{u"webTitle"_s, S::currentOrDefault()->privacyPolicyStr()},
                               {u"webUrl"_s, m_privacyPolicyUrl}}));
}

void RegisterViewModel::submit()
{
    AppZone::spawn(registerAccountToApp());
}

QCoro::Task<> RegisterViewModel::startTimer()
{
    // A bad address ends here with a toast and costs no request.
    if (const QString problem = emailProblem(); !problem.isEmpty()) {
        AppUtils::instance().showToast(problem);
        co_return;
    }
    QCoro::Task<> request = requestVerificationCode();
    co_await std::move(request);
}

QCoro::Task<> RegisterViewModel::requestVerificationCode()
{
    QPointer<RegisterViewModel> self(this);
    // Raised for the length of the request and lowered on either answer, because the countdown
    // this request earns starts only afterwards.
    setCodeRequestRunning(true);
    AccountRepository repository;
    QCoro::Task<VerificationBean> request = repository.sendRegisterVerificationCodeToEmail(email());
    const VerificationBean answer = co_await std::move(request);
    if (!self)
        co_return;
    setCodeRequestRunning(false);
    // Here the countdown starts only once the server has sent the code.
    if (answer.succeed)
        countdown()->start();
    showCodeAnswer(answer.succeed);
}

QCoro::Task<> RegisterViewModel::registerAccountToApp()
{
    // The busy check comes first, so a tap during a registration shows no toast. The other checks
    // run in order and only the first problem is reported: name, form fields, then the agreement.
    if (m_busy)
        co_return;
    const auto refuse = [](const QString &text) { AppUtils::instance().showToast(text); };
    if (m_userName.isEmpty())
        co_return refuse(u"用户名不能为空"_s);
    if (const QString problem = firstFormProblem(u"两次密码不一致"_s); !problem.isEmpty())
        co_return refuse(problem);
    if (!m_accepted)
        co_return refuse(u"未同意用户协议"_s);
    // m_busy is still false here; the awaited coroutine sets it before its own first network wait,
    // so no second tap can get in between.
    QCoro::Task<> rest = checkUserAccountExist();
    co_await std::move(rest);
}

QCoro::Task<> RegisterViewModel::checkUserAccountExist()
{
    QPointer<RegisterViewModel> self(this);
    m_busy = true;
    Q_EMIT changed();
    // The user may go on typing during the check; the copy makes the name that was checked the one
    // that is registered.
    const QString name = m_userName;
    AccountRepository repository;
    QCoro::Task<AccountExistBean> check = repository.checkUserAccountExist(name);
    const AccountExistBean exist = co_await std::move(check);
    if (!self)
        co_return;
    // This exit has to lower m_busy itself, as it returns before the common reset after the
    // registration.
    if (exist.exist) {
        m_busy = false;
        Q_EMIT changed();
        AppUtils::instance().showToast(u"用户名已存在"_s);
        co_return;
    }
    // A failed check reads as a free name: the server refuses a taken one.
    QCoro::Task<UserBean> request = repository.registerAccount(name, email(), password(), code());
    const UserBean user = co_await std::move(request);
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (!user.hasUser())
        co_return; // the REST client has shown why; the inputs stay
    const QString token = user.accessTokenValue();
    if (token.isEmpty()) {
        // A profile without a token would be stored as signed in yet read back
        // as signed out, and the onboarding would meet 401s: the account
        // exists, so send the listener to the sign-in page below.
        AppUtils::instance().showToast(u"注册成功，请登录"_s);
        NavigateUtils::instance().pop();
        co_return;
    }
    // Token and profile are set before the push, so the pages that follow work with the new
    // account. Unlike LoginViewModel::loginApp, this path publishes no LoginStateChangedEvent.
    AppNet::instance().addTokenToHead(token);
    AppUtils::instance().saveUserDataToLocal(user);
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/login/favoriteTags"_s));
}
