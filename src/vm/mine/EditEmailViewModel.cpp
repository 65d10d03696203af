/*
 * Changes the account's email address in two steps. startTimer has a code mailed to the typed
 * address; submit then sends address and code together and, once the server accepts them, stores
 * the address and leaves the page. Both spawn their requests, so neither waits for the server's
 * answer.
 */
#include "vm/mine/EditEmailViewModel.h"

#include "base/AppZone.h"
#include "base/intl/S.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "repository/AccountRepository.h"
#include "utils/AppUtils.h"
#include "vm/common/AccountFormRules.h"

#include <QPointer>

using namespace Qt::StringLiterals;

EditEmailViewModel::EditEmailViewModel(QObject *parent) : AccountFormViewModel(parent) {}

QString EditEmailViewModel::title() const
{
    return u"更换"_s + S::currentOrDefault()->userEmailStr() + u" "_s;
}

void EditEmailViewModel::submit()
{
    AppZone::spawn(changeEmailToService());
}

QCoro::Task<> EditEmailViewModel::startTimer()
{
    // A rejected address sends nothing and leaves the countdown unstarted.
    if (!AccountFormRules::isEmail(email())) {
        AppUtils::instance().showToast(u"邮箱规则不匹配"_s);
        co_return;
    }
    countdown()->start();
    // Not awaited: the countdown runs on whatever the answer.
    AppZone::spawn(requestVerificationCode());
}

// Touches no member after the await, so it needs no check that the model still exists.
QCoro::Task<> EditEmailViewModel::requestVerificationCode()
{
    AccountRepository repository;
    QCoro::Task<bool> request = repository.sendVerificationCodeByChangeEmailAddress(email());
    const bool sent = co_await std::move(request);
    AppUtils::instance().showToast(sent ? u"验证码已发送，如未收到请检查垃圾箱"_s : u"验证码发送失败，请尝试更换邮箱"_s);
}

QCoro::Task<> EditEmailViewModel::changeEmailToService()
{
    QPointer<EditEmailViewModel> self(this);
    // Copied before the await: the field can change while the request runs, and the address stored
    // below must be the one that was sent.
    const QString address = email();
    AccountRepository repository;
    QCoro::Task<bool> request =
        repository.changeEmailAddress(QVariantMap{{u"email"_s, address}, {u"code"_s, code()}});
    const bool changed = co_await std::move(request);
    if (!changed || !self)
        co_return;
    // The stored address follows at once: the password change sends its code
    // to the stored address, which the server checks against the account's.
    UserData::instance().setStringValue(PrefKeys::email, address);
    NavigateUtils::instance().pop();
    AppUtils::instance().showToast(u"修改成功"_s);
}
