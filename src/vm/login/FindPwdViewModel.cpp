/*
 * Resets a forgotten password for the user name that arrives with the route. setRoute has to
 * deliver the name first; startTimer then checks the e-mail address and asks for a code, and
 * submitNewPwd sends name, address, code and new password together. The form fields and their
 * checks come from AccountFormViewModel.
 */
#include "vm/login/FindPwdViewModel.h"

#include "base/AppZone.h"
#include "nav/NavigateUtils.h"
#include "repository/AccountRepository.h"
#include "utils/AppUtils.h"

using namespace Qt::StringLiterals;

FindPwdViewModel::FindPwdViewModel(QObject *parent) : AccountFormViewModel(parent) {}

void FindPwdViewModel::setRoute(RouteEntry *route)
{
    // The first non-null route is kept as long as it lives, so the user name can't switch in the
    // middle of a reset.
    if (m_route || !route)
        return;
    m_route = route;
    const QVariant name = route->argument().toMap().value(u"displayId"_s);
    // A missing entry or one of another type, such as a number, leaves the name empty, and
    // submitNewPwd refuses an empty name.
    m_userName = name.typeId() == QMetaType::QString ? name.toString() : QString();
    Q_EMIT routeChanged();
    Q_EMIT changed();
}

void FindPwdViewModel::submit()
{
    AppZone::spawn(submitNewPwd());
}

QCoro::Task<> FindPwdViewModel::startTimer()
{
    if (const QString problem = emailProblem(); !problem.isEmpty()) {
        AppUtils::instance().showToast(problem);
        co_return;
    }
    // The countdown runs whatever the answer.
    countdown()->start();
    QCoro::Task<> request = requestVerificationCode();
    co_await std::move(request);
}

QCoro::Task<> FindPwdViewModel::requestVerificationCode()
{
    AccountRepository repository;
    QCoro::Task<VerificationBean> request = repository.findPwdSendVerificationToEmail(m_userName, email());
    const VerificationBean answer = co_await std::move(request);
    showCodeAnswer(answer.succeed);
}

QCoro::Task<> FindPwdViewModel::submitNewPwd()
{
    if (m_busy)
        co_return;
    const auto refuse = [](const QString &text) { AppUtils::instance().showToast(text); };
    if (m_userName.isEmpty())
        co_return refuse(u"用户名不能为空"_s);
    if (const QString problem = firstFormProblem(u"两次输入的密码不一致"_s); !problem.isEmpty())
        co_return refuse(problem);
    QPointer<FindPwdViewModel> self(this);
    m_busy = true;
    Q_EMIT changed();
    AccountRepository repository;
    QCoro::Task<ResultBean> request = repository.resetPwdForAccount(m_userName, email(), code(), password());
    const ResultBean answer = co_await std::move(request);
    if (!self)
        co_return;
    // Cleared before the answer is judged, so a refused reset can be submitted again.
    m_busy = false;
    Q_EMIT changed();
    if (answer.succeed)
        AppZone::spawn(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/login/main"_s));
}
