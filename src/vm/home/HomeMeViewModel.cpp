#include "vm/home/HomeMeViewModel.h"

#include "app/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/AccountRepository.h"
#include "repository/MeRepository.h"
#include "utils/AppUtils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

HomeMeViewModel::HomeMeViewModel(QObject *parent) : QObject(parent) {}

void HomeMeViewModel::clearUser()
{
    m_userId.clear();
    m_userName.clear();
    m_userAvatar.clear();
}

QCoro::Task<> HomeMeViewModel::queryUserInfo()
{
    if (UserData::instance().getStringValue(PrefKeys::token).isEmpty()) {
        clearUser();
        Q_EMIT changed();
        co_return;
    }
    QPointer<HomeMeViewModel> self(this);
    AccountRepository repository;
    auto request = repository.queryMeInfo();
    const UserInfoBean profile = co_await request;
    if (!self)
        co_return;
    // The repository answers a failed request with a profile without id:
    // storing it would blank the good profile already stored.
    if (profile.idValue().isEmpty()) {
        clearUser();
        Q_EMIT changed();
        co_return;
    }
    AppUtils::instance().saveUserInfoToLocal(profile);
    m_userId = profile.idValue();
    userProfileInfo();
    Q_EMIT changed();
}

void HomeMeViewModel::startQueryUserInfo()
{
    AppZone::spawn(queryUserInfo());
}

void HomeMeViewModel::userProfileInfo()
{
    const UserData &store = UserData::instance();
    m_userName = store.getStringValue(PrefKeys::displayId);
    m_userAvatar = store.getStringValue(PrefKeys::avatar);
}

QCoro::Task<> HomeMeViewModel::createDefUserId()
{
    if (!UserData::instance().getStringValue(PrefKeys::myDefId).isEmpty())
        co_return;
    try {
        MeRepository repository;
        auto request = repository.createDefUserIdByNoLogin({});
        const DefUserBean answer = co_await request;
        const QString id = answer.id.value_or(QString());
        if (!id.isEmpty())
            UserData::instance().setStringValue(PrefKeys::myDefId, id);
    } catch (...) {
        // Logged as an unhandled error; nothing stored, so the next choice
        // of the me slot asks again.
        AppZone::reportError(std::current_exception());
    }
}

void HomeMeViewModel::startCreateDefUserId()
{
    AppZone::spawn(createDefUserId());
}
