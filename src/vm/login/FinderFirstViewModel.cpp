/*
 * Asks the server whether a user name exists and, if so, opens the reset page with that name as
 * its displayId argument. Otherwise a toast appears and notRegistered stays raised until
 * setInputAccount is next called.
 */
#include "vm/login/FinderFirstViewModel.h"

#include "base/AppZone.h"
#include "base/intl/S.h"
#include "nav/NavigateUtils.h"
#include "repository/AccountRepository.h"
#include "utils/AppUtils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

FinderFirstViewModel::FinderFirstViewModel(QObject *parent) : QObject(parent) {}

void FinderFirstViewModel::setInputAccount(const QString &text)
{
    const bool changedText = text != m_inputAccount;
    m_inputAccount = text;
    // The flag falls even when the text is the same. The two branches keep it to one signal per
    // call, and none if neither text nor flag changed.
    if (m_notRegistered) {
        m_notRegistered = false;
        Q_EMIT changed();
    } else if (changedText) {
        Q_EMIT changed();
    }
}

void FinderFirstViewModel::next()
{
    AppZone::spawn(checkUserAccountExist());
}

QCoro::Task<> FinderFirstViewModel::checkUserAccountExist()
{
    if (m_inputAccount.isEmpty()) {
        AppUtils::instance().showToast(u"用户名为空"_s);
        co_return;
    }
    QPointer<FinderFirstViewModel> self(this);
    // The field can be edited while the check runs; the copy ensures that the next page gets the
    // very name that was checked.
    const QString name = m_inputAccount;
    AccountRepository repository;
    QCoro::Task<AccountExistBean> check = repository.checkUserAccountExist(name);
    const AccountExistBean answer = co_await std::move(check);
    if (!self)
        co_return;
    if (answer.exist) {
        AppZone::spawn(NavigateUtils::instance().pushNamed(u"/login/findPwd"_s, QVariantMap{{u"displayId"_s, name}}));
        co_return;
    }
    AppUtils::instance().showToast(S::currentOrDefault()->errUserAccountStr());
    m_notRegistered = true;
    Q_EMIT changed();
}
