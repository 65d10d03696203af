/*
 * Loads what the me page shows: the signed-in user, the settings addresses and whether a newer app
 * version exists. Each has its own coroutine, and those that touch members after an await first
 * check a QPointer to this object, since it may be destroyed during the request. A good profile
 * goes into UserData first, and the name and avatar are then read back from there. The signal
 * changed announces every kind of update. showUpdateDialog does nothing until queryNewAppVersion
 * has kept an answer.
 */
#include "vm/home/HomeMeViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/DeepLinkUtils.h"
#include "repository/AccountRepository.h"
#include "repository/HomeRepository.h"
#include "repository/SettingRepository.h"
#include "service/identity/DeviceIdentity.h"
#include "ui/UpdateDialog.h"
#include "utils/AppUtils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

HomeMeViewModel::HomeMeViewModel(QObject *parent) : QObject(parent) {}

// Clears the members only: the stored profile is left alone, and the callers emit changed
// themselves.
void HomeMeViewModel::clearUser()
{
    m_profileFailed = false;
    m_userId.clear();
    m_userName.clear();
    m_userAvatar.clear();
}

QCoro::Task<> HomeMeViewModel::queryUserInfo(bool background)
{
    // Without a token nobody is signed in, so no request is sent.
    if (UserData::instance().getStringValue(PrefKeys::token).isEmpty()) {
        clearUser();
        Q_EMIT changed();
        co_return;
    }
    QPointer<HomeMeViewModel> self(this);
    AccountRepository repository;
    auto request = repository.queryMeInfoResult(RequestOptions{.headers = {}, .openLoginOn401 = !background});
    const RepoResult<UserInfoBean> answer = co_await request;
    if (!self)
        co_return;
    // Nothing is stored from a failure: it would blank the good profile
    // already stored.
    const bool signedOut = UserData::instance().getStringValue(PrefKeys::token).isEmpty();
    // The token was read again after the await because it may have been cleared during the
    // request. A failure such as a 500 with the token still there keeps the stored profile; a 401
    // or a cleared token goes on to the code below.
    if (!answer.ok() && answer.statusCode() != 401 && !signedOut) {
        // The token is kept, so the listener is still signed in: what is
        // stored stands until the profile can be had.
        if (m_userId.isEmpty())
            m_userId = UserData::instance().getStringValue(PrefKeys::id);
        userProfileInfo();
        // The failure is flagged only when an id is known, from an earlier load or from the store.
        m_profileFailed = !m_userId.isEmpty();
        Q_EMIT changed();
        co_return;
    }
    m_profileFailed = false;
    const UserInfoBean profile = answer.ok() ? answer.value() : UserInfoBean{};
    // A successful answer without an id is treated like no user at all.
    if (profile.idValue().isEmpty()) {
        clearUser();
        Q_EMIT changed();
        co_return;
    }
    // Must come before userProfileInfo, which reads the name and avatar from the store and would
    // otherwise pick up the earlier values.
    AppUtils::instance().saveUserInfoToLocal(profile);
    m_userId = profile.idValue();
    userProfileInfo();
    Q_EMIT changed();
}

void HomeMeViewModel::startQueryUserInfo(bool background)
{
    AppZone::spawn(queryUserInfo(background));
}

void HomeMeViewModel::userProfileInfo()
{
    const UserData &store = UserData::instance();
    m_userName = store.getStringValue(PrefKeys::displayId);
    m_userAvatar = store.getStringValue(PrefKeys::avatar);
}

QCoro::Task<> HomeMeViewModel::createDefUserId()
{
    // A stored id ends the work here, so repeated calls cost no further request.
    if (!UserData::instance().getStringValue(PrefKeys::myDefId).isEmpty())
        co_return;
    // Nothing stored on failure, so the next choice of the me slot asks again.
    auto identity = DeviceIdentity::instance().storedOrIssued();
    const QString device = co_await identity;
    // The await matters for its effect on the identity store; the returned value is not needed
    // here.
    Q_UNUSED(device);
}

void HomeMeViewModel::startCreateDefUserId()
{
    AppZone::spawn(createDefUserId());
}

QCoro::Task<> HomeMeViewModel::querySettingWebUrlData()
{
    QPointer<HomeMeViewModel> self(this);
    try {
        SettingRepository repository;
        auto request = repository.querySettingWebUrlBean(RequestOptions{.headers = {}, .openLoginOn401 = false});
        const SettingWebBean answer = co_await request;
        if (!self)
            co_return;
        // This looks for absent values, not for empty strings, so a single address that is present
        // is enough for the whole answer to be stored.
        const bool empty = !answer.userAgreementUrl && !answer.privacyPolicyUrl && !answer.aboutUsUrl && !answer.faqUrl
                           && !answer.shareAppQrCodeUrl && !answer.shareAppUrl && !answer.webAppUrl;
        // The repository answers a failed request with a record without any
        // address: storing it would blank the addresses of an earlier answer.
        if (empty)
            co_return;
        // From here on an address absent from the answer replaces the earlier one with an empty
        // string, both in the members and in the store.
        m_aboutUsUrl = answer.aboutUsUrl.value_or(QString());
        m_faqUrl = answer.faqUrl.value_or(QString());
        UserData &store = UserData::instance();
        store.setStringValue(PrefKeys::userAgreementUrl, answer.userAgreementUrl.value_or(QString()));
        store.setStringValue(PrefKeys::privacyPolicyUrl, answer.privacyPolicyUrl.value_or(QString()));
        store.setStringValue(PrefKeys::aboutUsUrl, answer.aboutUsUrl.value_or(QString()));
        store.setStringValue(PrefKeys::faqUrl, answer.faqUrl.value_or(QString()));
        store.setStringValue(PrefKeys::qrCodeUrl, answer.shareAppQrCodeUrl.value_or(QString()));
        store.setStringValue(PrefKeys::shareAppUrl, answer.shareAppUrl.value_or(QString()));
        // The one address with a fallback: when it is absent, the default site address is stored
        // instead of an empty string.
        store.setStringValue(PrefKeys::webAppUrl,
                             answer.webAppUrl.value_or(QString::fromUtf16(DeepLinkUtils::kDefaultWebSiteUrl)));
        Q_EMIT changed();
    } catch (...) {
        // The error is reported without a toast and without changed; addresses already held stay
        // in use.
        AppZone::reportError(std::current_exception());
    }
}

void HomeMeViewModel::queryAppVersion()
{
    m_appVersionName = UpdateDialog::currentVersion();
    Q_EMIT changed();
}

QCoro::Task<> HomeMeViewModel::queryNewAppVersion()
{
    logPrint(u"🔧 queryNewAppVersion called in HomeMeViewModel"_s);
    const QString current = UpdateDialog::currentVersion();
    logPrint(u"HomeMeViewModel: Current version from PackageInfo="_s + current);
    QPointer<HomeMeViewModel> self(this);
    // Collected in a local and copied to the member only at the end, so the page never sees a
    // half-finished check.
    bool hasNew = false;
    try {
        HomeRepository repository;
        auto request = repository.queryNewAppVersion({{u"platformType"_s, 0}});
        const UpdateVersionBean answer = co_await request;
        if (!self)
            co_return;
        logPrint(u"HomeMeViewModel: API response versionCode="_s + QString::number(answer.versionCode)
                 + u", versionNumber="_s + answer.versionNumberValue());
        if (answer.versionCode <= 0) {
            logPrint(u"HomeMeViewModel: API returned no version data"_s);
        } else {
            // Kept even when it turns out not to be newer, so showUpdateDialog can open with it
            // whatever hasNew says.
            m_newVersionInfo = answer;
            // A version that is empty or has no dot is not compared, and hasNew stays false.
            if (!current.isEmpty() && current.contains(u'.')) {
                QString digits = current;
                // "1.2.3" becomes 123, which is below a versionCode of 124, so an update is
                // reported; with a versionCode of 123 none is.
                digits.remove(u'.');
                bool ok = false;
                qint64 installed = digits.toLongLong(&ok);
                if (!ok)
                    installed = 0;
                logPrint(u"HomeMeViewModel: Comparing current="_s + QString::number(installed) + u" with new="_s
                         + QString::number(answer.versionCode));
                hasNew = installed < answer.versionCode;
                logPrint(hasNew ? u"HomeMeViewModel: Update available! Setting hasNewAppVersion=true"_s
                                : u"HomeMeViewModel: No update needed, current version is up to date"_s);
            } else {
                logPrint(u"HomeMeViewModel: Could not parse current version"_s);
            }
        }
    } catch (...) {
        // The request may also fail after the object is gone, so the check is needed on this path
        // too.
        if (!self)
            co_return;
        logPrint(u"HomeMeViewModel: Error checking for updates: "_s + describeException(std::current_exception()));
        hasNew = false;
    }
    // Reached after an error or an answer without version data as well, which resets a true left
    // by an earlier check.
    m_hasNewAppVersion = hasNew;
    Q_EMIT changed();
}

void HomeMeViewModel::showUpdateDialog()
{
    if (!m_newVersionInfo)
        return;
    // The record is passed on as it was last kept; a later check with version data replaces it.
    AppZone::spawn(UpdateDialog::instance().showUpdateDialog(*m_newVersionInfo));
}
