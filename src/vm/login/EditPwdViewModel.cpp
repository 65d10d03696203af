#include "vm/login/EditPwdViewModel.h"

#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "repository/AccountRepository.h"
#include "utils/AppUtils.h"
#include "vm/common/AccountFormRules.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// The login name, read afresh for each request.
QString storedLoginName()
{
    return UserData::instance().getStringValue(PrefKeys::displayId);
}
} // namespace

EditPwdViewModel::EditPwdViewModel(QObject *parent) : AccountFormViewModel(parent)
{
    setEmail(UserData::instance().getStringValue(PrefKeys::email));
}

void EditPwdViewModel::submit()
{
    AppZone::spawn(changePwd());
}

QCoro::Task<> EditPwdViewModel::startTimer()
{
    if (!AccountFormRules::isEmail(email())) {
        AppUtils::instance().showToast(u"邮箱规则不匹配"_s);
        co_return;
    }
    countdown()->start();
    QCoro::Task<> request = requestVerificationCode();
    co_await std::move(request);
}

QCoro::Task<> EditPwdViewModel::requestVerificationCode()
{
    // The answer shows nothing here beyond the REST client's own toast.
    AccountRepository repository;
    QCoro::Task<VerificationBean> request = repository.findPwdSendVerificationToEmail(storedLoginName(), email());
    co_await std::move(request);
}

QCoro::Task<> EditPwdViewModel::changePwd()
{
    if (m_busy)
        co_return;
    const auto refuse = [](const QString &text) { AppUtils::instance().showToast(text); };
    if (const QString problem = firstFormProblem(u"两次输入的密码不一致"_s); !problem.isEmpty())
        co_return refuse(problem);
    QPointer<EditPwdViewModel> self(this);
    m_busy = true;
    Q_EMIT changed();
    AccountRepository repository;
    QCoro::Task<ResultBean> request =
        repository.resetPwdForAccount(storedLoginName(), email(), code(), confirmPassword());
    const ResultBean answer = co_await std::move(request);
    if (self) {
        m_busy = false;
        Q_EMIT changed();
    }
    if (!answer.succeed) {
        AppUtils::instance().showToast(u"修改密码失败"_s);
        co_return;
    }
    AppUtils::instance().showToast(u"修改密码成功"_s);
    // Every preference goes (the device id too), the header is emptied and
    // the agreements stay accepted; the pages listening for sign-in changes go
    // with the replaced stack, so no event is sent.
    UserData::instance().clearForPasswordChange([] { AppNet::instance().addTokenToHead(QString()); });
    AppZone::spawn(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/login/main"_s));
}
