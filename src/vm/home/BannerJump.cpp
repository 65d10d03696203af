#include "vm/home/BannerJump.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "base/UrlLauncherUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "repository/EpisodeRepository.h"
#include "utils/AppUtils.h"

#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString kLoadingDialog = u"dialog/AudioLoadingDialog.qml"_s;

void push(const QString &route, const QVariantMap &arguments)
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(route, arguments));
}

} // namespace

namespace BannerJump {

void open(const BannerBean &banner, QObject *page)
{
    const QString contentId = banner.contentIdValue();
    switch (banner.contentType) {
    case 1:
        push(u"/program/details"_s, {{u"CategoryId"_s, contentId}});
        return;
    case 2:
        AppZone::spawn(queryEpisodeByEpisodeId(contentId, QPointer<QObject>(page)));
        return;
    case 5:
        push(u"/collect/recDetails"_s, {{u"albumId"_s, contentId}});
        return;
    case 8:
        push(u"/web"_s, {{u"webTitle"_s, banner.titleValue()}, {u"webUrl"_s, banner.linkValue()}});
        return;
    case 9:
        if (!banner.linkValue().isEmpty())
            launchOutsideLink(banner.linkValue());
        return;
    default:
        logPrint(u"Unknown banner content type: "_s + QString::number(banner.contentType));
        return;
    }
}

bool launchOutsideLink(const QString &link)
{
    // The link comes from the server: a file:, mailto: or custom-handler
    // address could open or run something on this machine.
    const QUrl url(link, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
        logPrint(u"UrlLauncherUtils: 打开链接失败 - 不支持的链接类型: "_s + url.scheme());
        return false;
    }
    return UrlLauncherUtils::tryLaunchUrl(link);
}

QCoro::Task<> queryEpisodeByEpisodeId(QString episodeId, QPointer<QObject> page)
{
    QPointer<Navigator> navigator = NavigateUtils::instance().navigator();
    OverlayOptions fixed;
    fixed.dismissible = false;
    QPointer<RouteEntry> dialog = navigator ? navigator->showOverlay(kLoadingDialog, {}, fixed) : nullptr;
    // The dialog cannot be closed by the listener, so it is closed here even
    // when the page has gone meanwhile (it would otherwise block the app).
    const auto closeDialog = [&navigator, &dialog] {
        if (navigator && dialog)
            navigator->dismissOverlay(dialog);
    };

    AudioBean episode;
    try {
        EpisodeRepository repo;
        auto task = repo.queryEpisodeByEpisodeId(episodeId);
        episode = co_await task;
    } catch (...) {
        closeDialog();
        logPrint(u"Error loading episode: "_s + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"加载音频失败"_s);
        co_return;
    }
    closeDialog();
    if (episode.idValue().isEmpty()) {
        AppUtils::instance().showToast(u"加载音频失败"_s);
        co_return;
    }
    if (!page)
        co_return; // the listener left the page while the episode loaded
    AppUtils::instance().jumpAndPlayAudio(episode);
}

} // namespace BannerJump
