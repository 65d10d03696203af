// The audio player page's own actions: download, share, the programme
// page, the head's function buttons and the comment paging.
#include "vm/play/AudioPlayingViewModel.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "bean/MediaItem.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadHelper.h"
#include "service/share/ShareService.h"
#include "utils/AppUtils.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace {

// A missing service and a service with nothing loaded both come back as nullopt, so callers have a
// single case to test.
std::optional<MediaItem> currentItem()
{
    AudioPlayerService *service = AudioPlayerService::instance();
    return service ? service->currentMediaItem() : std::nullopt;
}
} // namespace

// ---- Programme, favourite, download, share ----

bool AudioPlayingViewModel::keepFavouriteAnswer()
{
    // The id is read from the store again rather than taken from m_userId, so a sign-in or
    // sign-out since the last read counts. An empty id means signed out and answers false.
    m_userId = UserData::instance().getStringValue(PrefKeys::id);
    return !m_userId.isEmpty();
}

QString AudioPlayingViewModel::downloadIconPath() const
{
    return DownloadHelper::instance().getPlayerDownloadIconPath(m_episodeId);
}

void AudioPlayingViewModel::addDownloadTask()
{
    const std::optional<MediaItem> item = currentItem();
    if (!item)
        return;
    DownloadHelper::instance().downloadFromMediaItem(*item);
    // The icon path is not stored here but asked of the helper on each call, so listeners need
    // this signal to read it again once the task is added.
    Q_EMIT changed();
}

void AudioPlayingViewModel::setSharing(bool on)
{
    if (m_isSharing == on)
        return;
    m_isSharing = on;
    Q_EMIT changed();
}

QCoro::Task<> AudioPlayingViewModel::shareCurrentEpisode(QPointer<QQuickItem> button)
{
    const std::optional<MediaItem> item = currentItem();
    // The checks from here to the podcast comparison all return before setSharing(true), so a
    // refused share never leaves the sharing flag on.
    if (m_episodeId.isEmpty()) {
        AppUtils::instance().showToast(u"节目信息加载中，请稍后重试"_s);
        co_return;
    }
    if (!m_podcastBean) {
        AppUtils::instance().showToast(u"播客信息正在加载中，请稍等片刻再分享"_s);
        co_return;
    }
    if (m_podcastBean->nameValue().isEmpty()) {
        AppUtils::instance().showToast(u"播客信息不完整，请稍等片刻再分享"_s);
        co_return;
    }
    const QString itemPodcastId = item ? item->extras.value(MediaItemKeys::playingPodcastId).toString() : QString();
    // The ids are compared only when both are known. An item of podcast "12" while the page holds
    // "15" is refused, because the record below would pair one programme's title with another's
    // podcast; an item without a podcast id passes.
    if (!itemPodcastId.isEmpty() && !m_podcastId.isEmpty() && itemPodcastId != m_podcastId) {
        AppUtils::instance().showToast(u"节目信息正在同步中，请稍等片刻再分享"_s);
        co_return;
    }
    QPointer<AudioPlayingViewModel> self(this);
    setSharing(true);
    AudioBean record;
    record.id = m_episodeId;
    record.name = item ? item->title : u"当前播放节目"_s;
    if (item && item->extras.contains(MediaItemKeys::playingDescription))
        record.description = item->extras.value(MediaItemKeys::playingDescription).toString();
    record.podcast = m_podcastBean;
    // Stays nullopt, rather than holding an empty string, when the item belongs to no album.
    std::optional<QString> albumId;
    if (item) {
        const QString album = item->extras.value(MediaItemKeys::playingAlbumId).toString();
        if (!album.isEmpty())
            albumId = album;
    }
    try {
        auto sharing = ShareService::instance().shareEpisode(record, albumId,
                                                             ShareService::getShareButtonRect(button.data()));
        co_await sharing;
    } catch (const std::exception &e) {
        // The exception ends here so that a failed share also reaches the flag reset below.
        logPrint(u"share: "_s + QString::fromUtf8(e.what()));
    }
    // The page may have been closed while the share was pending, and setSharing() touches members.
    if (self)
        setSharing(false);
}

void AudioPlayingViewModel::share(QQuickItem *button)
{
    AppZone::spawn(shareCurrentEpisode(QPointer<QQuickItem>(button)));
}

QCoro::Task<> AudioPlayingViewModel::openProgramme()
{
    QPointer<AudioPlayingViewModel> self(this);
    auto page = NavigateUtils::instance().pushNamed(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, m_podcastId}});
    // The push is awaited here, unlike in openVideo(), so the subscription is queried again only
    // afterwards, when the programme page may have changed it.
    co_await page;
    if (!self)
        co_return;
    auto query = queryPodcastSubscribe();
    co_await query;
}

void AudioPlayingViewModel::showProgramme()
{
    AppZone::spawn(openProgramme());
}

// ---- Head ----

void AudioPlayingViewModel::setTimerClosePlayThisEpisode()
{
    // The stream of the service redraws the badge; no notification here.
    m_stopAfterThisEpisode = !m_stopAfterThisEpisode;
    AudioPlayerService::isUpdate = false;
    if (AudioPlayerService *service = AudioPlayerService::instance())
        service->setStopAfterCurrent(m_stopAfterThisEpisode);
    AppUtils::instance().showToast(m_stopAfterThisEpisode ? u"已设置在播放当前音频结束后停止播放"_s : u"已取消设置"_s);
}

void AudioPlayingViewModel::showHandout()
{
    // WebPageViewModel leaves announcing an empty address to its caller, so that case is handled
    // before the push. It reads the map by the exact keys "webUrl" and "webTitle".
    if (m_playingTextUrl.isEmpty()) {
        AppUtils::instance().showToast(u"暂无讲义"_s);
        return;
    }
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/web"_s, QVariantMap{{u"webUrl"_s, m_playingTextUrl}, {u"webTitle"_s, m_webTitle}}));
}

QCoro::Task<> AudioPlayingViewModel::openVideo()
{
    if (m_playingVideoUrl.isEmpty()) {
        AppUtils::instance().showToast(u"暂无可播放的视频"_s);
        co_return;
    }
    QPointer<AudioPlayingViewModel> self(this);
    AudioPlayerService *service = AudioPlayerService::instance();
    if (service && service->isPlaying()) {
        auto pause = service->pause();
        co_await pause;
        if (!self)
            co_return;
    }
    // Read after the pause has finished, so the video record describes the item that is current at
    // that point.
    const std::optional<MediaItem> item = currentItem();
    if (!item) {
        AppUtils::instance().showToast(u"无法获取节目信息"_s);
        co_return;
    }
    const LocalAudioBean local = AppUtils::mediaItemToLocalBean(*item);
    AudioBean video;
    video.id = local.episodeId;
    video.name = local.name;
    video.podcastId = local.podcastId;
    // Only the id, name and podcast come from the playing item; both address fields take the video
    // address, and the handout address travels in externalUrl.
    video.url = m_playingVideoUrl;
    video.fullUrl = m_playingVideoUrl;
    video.externalUrl = m_playingTextUrl;
    video.episodeType = EpisodeTypeEnum::video;
    // The video page is opened, not waited for.
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/video"_s, QVariant::fromValue(video)));
}

void AudioPlayingViewModel::showVideo()
{
    AppZone::spawn(openVideo());
}

// ---- Comments ----

bool AudioPlayingViewModel::canDelete(const QString &commenterId, bool isReply)
{
    // A top-level comment refreshes the cached user id, while a reply is compared with the id
    // already held.
    if (!isReply) {
        m_userId = UserData::instance().getStringValue(PrefKeys::id);
    }
    // Without the emptiness test, a signed-out user and a comment with no commenter id would match
    // as two empty strings.
    return !m_userId.isEmpty() && commenterId == m_userId;
}

QCoro::Task<> AudioPlayingViewModel::loadMoreDoSomething()
{
    // queryCommentList() takes no page argument, so the counter must move first: from page 1, the
    // query starts with it at 2.
    m_commentPage += 1;
    AppZone::spawn(queryCommentList());
    co_return;
}

void AudioPlayingViewModel::loadMore()
{
    AppZone::spawn(loadMoreDoSomething());
}

void AudioPlayingViewModel::retryLoad()
{
    // Runs the same refresh that the page state starts when the playing episode changes.
    AppZone::spawn(updateAllStates());
}
