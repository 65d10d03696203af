/*
 * Runs the settings page's actions as spawned coroutines: clearing the cache, opening pages and
 * signing out. Clearing goes from the confirmation to a modal overlay and on to cleanCacheFile,
 * which pops that overlay itself and so relies on it being on top. Logout clears the stored user
 * first, then announces it, returns home and announces it again.
 */
#include "vm/mine/SettingViewModel.h"

#include "base/AppZone.h"
#include "base/CacheManager.h"
#include "base/EventBus.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "service/download/DownloadManagerService.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/common/LoginCheckUtils.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> openNetworkStabilityPage()
{
    QCoro::Task<QVariant> page = NavigateUtils::instance().pushNamed(u"/scan/improve_network_stability"_s);
    const QVariant result = co_await std::move(page);
    // Leaving the page without a result gives an invalid or null variant, and no toast appears.
    if (result.isValid() && !result.isNull())
        AppUtils::instance().showToast(u"配置成功"_s);
}

} // namespace

const QString SettingViewModel::kLoadingDialogQml = u"dialog/NormalLoadingDialog.qml"_s;

SettingViewModel::SettingViewModel(QObject *parent) : QObject(parent)
{
    // m_loggedIn starts as false, so this first call emits changed only for a signed-in user.
    refresh();
}

void SettingViewModel::refresh()
{
    const bool loggedIn = LoginCheckUtils::instance().isUserLoggedIn();
    if (loggedIn == m_loggedIn)
        return;
    m_loggedIn = loggedIn;
    Q_EMIT changed();
}

// A flow copies its pauses when it starts, so new values reach the next run, not one already under
// way.
void SettingViewModel::setPauses(std::chrono::milliseconds afterClean, std::chrono::milliseconds beforeToast,
                                 std::chrono::milliseconds logoutPause)
{
    m_afterClean = afterClean;
    m_beforeToast = beforeToast;
    m_logoutPause = logoutPause;
}

void SettingViewModel::askCleanCache()
{
    AppZone::spawn(cleanFlow());
}

QCoro::Task<> SettingViewModel::cleanFlow()
{
    QPointer<SettingViewModel> self(this);
    QCoro::Task<std::optional<bool>> dialog = ConfirmDialogs::showCleanTips();
    const std::optional<bool> confirmed = co_await std::move(dialog);
    // The page may have closed while the dialog was up, and a missing answer counts as a no.
    if (!self || !confirmed.value_or(false))
        co_return;
    OverlayOptions modal;
    // The user must not close the overlay, or the later pop would hit the page beneath it.
    modal.dismissible = false;
    // The loading dialog stays until the clearing pops it.
    AppZone::spawn(NavigateUtils::instance().showOverlay(kLoadingDialogQml, QVariant(), modal));
    QCoro::Task<> clearing = cleanCacheFile();
    co_await std::move(clearing);
}

QCoro::Task<> SettingViewModel::cleanCacheFile()
{
    // Copied before the first co_await: from here on only locals and singletons are used, so the
    // overlay still gets popped if the view model is gone.
    const auto afterClean = m_afterClean;
    const auto beforeToast = m_beforeToast;
    try {
        // The downloads live in the documents folder: the manager stops the
        // running one before the files go and forgets those whose files went.
        QCoro::Task<> clearing =
            DownloadManagerService::instance().clearWithFiles(&CacheManager::clearApplicationCache);
        co_await std::move(clearing);
        // By default the overlay stays 2000 ms after the clearing, and the toast follows 100 ms
        // after the pop.
        co_await QCoro::sleepFor(afterClean);
        NavigateUtils::instance().pop();
        co_await QCoro::sleepFor(beforeToast);
        AppUtils::instance().showToast(u"缓存清理成功"_s);
    } catch (const std::exception &error) {
        // A failed clearing has to take the overlay down too, since the user cannot dismiss it.
        NavigateUtils::instance().pop();
        AppUtils::instance().showToast(u"缓存清理失败: "_s + QString::fromUtf8(error.what()));
    }
}

void SettingViewModel::openNetworkStability()
{
    AppZone::spawn(openNetworkStabilityPage());
}

void SettingViewModel::openAccountDeletion()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/mine/account-deletion"_s));
}

void SettingViewModel::logout()
{
    AppZone::spawn(logoutFlow());
}

QCoro::Task<> SettingViewModel::logoutFlow()
{
    // Copied up front, because the return to "/" may destroy the page and this view model while
    // the flow still has a pause to make.
    const auto pause = m_logoutPause;
    try {
        AppUtils::instance().showToast(u"正在退出登录..."_s);
        // Comes before LogoutEvent, so a listener that reads the stored user finds it already
        // cleared; the callback hands AppNet an empty token.
        UserData::instance().clearForLogout([] { AppNet::instance().addTokenToHead(QString()); });
        co_await QCoro::sleepFor(pause);
        AppUtils::instance().showToast(u"已退出登录"_s);
        EventBus::instance().publish(LogoutEvent{});
        QCoro::Task<> home = NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s);
        co_await std::move(home);
        // A second announcement for listeners that were rebuilt by the return home.
        co_await QCoro::sleepFor(pause);
        EventBus::instance().publish(LogoutEvent{});
    } catch (const std::exception &error) {
        AppUtils::instance().showToast(u"退出登录失败: "_s + QString::fromUtf8(error.what()));
    }
}
