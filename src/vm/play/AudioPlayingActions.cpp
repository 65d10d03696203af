// The audio player page's actions: programme, favourite, download, share,
// the head's function buttons and the comment section.
#include "vm/play/AudioPlayingViewModel.h"

#include "app/AppZone.h"
#include "app/NavigateUtils.h"
#include "bean/AudioBean.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/CommentRepository.h"
#include "repository/EpisodeRepository.h"
#include "repository/PodcastRepository.h"
#include "service/audio_player_service.h"
#include "service/download_helper.h"
#include "service/media_item.h"
#include "service/share_service.h"
#include "utils/AppUtils.h"
#include "utils/LogUtils.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace {
void toast(const QString &text)
{
    AppUtils::instance().showToast(text);
}

std::optional<MediaItem> currentItem()
{
    AudioPlayerService *service = AudioPlayerService::instance();
    return service ? service->currentMediaItem() : std::nullopt;
}
} // namespace

// ---- Programme, favourite, download, share ----

QCoro::Task<> AudioPlayingViewModel::changeSubscriptionValue()
{
    if (m_isSubscribing)
        co_return;
    QPointer<AudioPlayingViewModel> self(this);
    m_isSubscribing = true;
    Q_EMIT changed();
    const bool wasSubscribed = m_isSubscribed;
    try {
        PodcastRepository repository;
        auto request = wasSubscribed ? repository.cancelSubscribePodcast(m_podcastId)
                                     : repository.addSubscribePodcast(m_podcastId);
        const bool applied = co_await request;
        if (self && applied) {
            m_isSubscribed = !wasSubscribed;
            toast(wasSubscribed ? u"取消订阅成功"_s : u"订阅成功"_s);
        }
    } catch (const std::exception &e) {
        logPrint(u"changeSubscriptionValue: "_s + QString::fromUtf8(e.what()));
        toast(u"操作失败，请重试"_s);
    }
    if (!self)
        co_return;
    m_isSubscribing = false;
    Q_EMIT changed();
}

QCoro::Task<> AudioPlayingViewModel::addOrCancelCollectEpisode()
{
    if (m_isCollecting)
        co_return;
    QPointer<AudioPlayingViewModel> self(this);
    m_isCollecting = true;
    Q_EMIT changed();
    try {
        EpisodeRepository repository;
        auto request = repository.toggleEpisodeFavorite(m_episodeId);
        const std::optional<bool> answer = co_await request;
        if (self) {
            // Read after the answer: a 401 on the way has signed the listener out.
            m_userId = UserData::instance().getStringValue(PrefKeys::id);
            // A failed request has had the client's toast and changes nothing.
            if (!m_userId.isEmpty() && answer) {
                m_isCollected = *answer;
                toast(*answer ? u"收藏成功"_s : u"取消收藏成功"_s);
            }
        }
    } catch (const std::exception &e) {
        logPrint(u"addOrCancelCollectEpisode: "_s + QString::fromUtf8(e.what()));
        toast(u"操作失败，请重试"_s);
    }
    if (!self)
        co_return;
    m_isCollecting = false;
    Q_EMIT changed();
}

void AudioPlayingViewModel::toggleSubscription()
{
    AppZone::spawn(changeSubscriptionValue());
}

void AudioPlayingViewModel::toggleFavourite()
{
    AppZone::spawn(addOrCancelCollectEpisode());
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
    if (m_episodeId.isEmpty()) {
        toast(u"节目信息加载中，请稍后重试"_s);
        co_return;
    }
    if (!m_podcastBean) {
        toast(u"播客信息正在加载中，请稍等片刻再分享"_s);
        co_return;
    }
    if (m_podcastBean->nameValue().isEmpty()) {
        toast(u"播客信息不完整，请稍等片刻再分享"_s);
        co_return;
    }
    const QString itemPodcastId = item ? item->extras.value(MediaItemKeys::playingPodcastId).toString() : QString();
    if (!itemPodcastId.isEmpty() && !m_podcastId.isEmpty() && itemPodcastId != m_podcastId) {
        toast(u"节目信息正在同步中，请稍等片刻再分享"_s);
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
        logPrint(u"share: "_s + QString::fromUtf8(e.what()));
    }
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
    toast(m_stopAfterThisEpisode ? u"已设置在播放当前音频结束后停止播放"_s : u"已取消设置"_s);
}

void AudioPlayingViewModel::showHandout()
{
    if (m_playingTextUrl.isEmpty()) {
        toast(u"暂无讲义"_s);
        return;
    }
    AppZone::spawn(NavigateUtils::instance().pushNamed(
        u"/web"_s, QVariantMap{{u"webUrl"_s, m_playingTextUrl}, {u"webTitle"_s, m_webTitle}}));
}

QCoro::Task<> AudioPlayingViewModel::openVideo()
{
    if (m_playingVideoUrl.isEmpty()) {
        toast(u"暂无可播放的视频"_s);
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
    const std::optional<MediaItem> item = currentItem();
    if (!item) {
        toast(u"无法获取节目信息"_s);
        co_return;
    }
    const LocalAudioBean local = AppUtils::mediaItemToLocalBean(*item);
    AudioBean video;
    video.id = local.episodeId;
    video.name = local.name;
    video.podcastId = local.podcastId;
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

QCoro::Task<> AudioPlayingViewModel::sendCommentToServer()
{
    if (m_commentController.isEmpty()) {
        toast(u"不能发送空消息!"_s);
        co_return;
    }
    QPointer<AudioPlayingViewModel> self(this);
    const Ticket t = ticket();
    CommentRepository repository;
    auto request = repository.createCommentEpisode(CommentRepository::episodeCommentBody(m_commentController, m_episodeId));
    const CommentBean answer = co_await request;
    if (!self)
        co_return;
    if (answer.id && !answer.idValue().isEmpty()) {
        if (current(t))
            m_commentList->prepend(answer);
        // Only a comment that reached the server empties the input: a failed
        // one keeps what the listener typed.
        m_commentController.clear();
    }
    changeShowInputHintValue();
}

QCoro::Task<> AudioPlayingViewModel::sendReplyCommentToServer()
{
    if (m_commentController.isEmpty()) {
        toast(u"不能发送空消息!"_s);
        co_return;
    }
    QPointer<AudioPlayingViewModel> self(this);
    CommentRepository repository;
    auto request = repository.replyEpisodeComment(
        CommentRepository::replyBody(m_commentController, m_repliedCommentId, m_mentionUserId));
    const CommentBean answer = co_await request;
    if (!self)
        co_return;
    if (answer.id && !answer.idValue().isEmpty()) {
        m_commentList->appendReply(m_repliedCommentId, answer);
        m_mentionUserId.clear();
        m_repliedCommentId.clear();
        m_commentController.clear();
    }
    Q_EMIT changed();
}

void AudioPlayingViewModel::sendInput()
{
    if (!m_mentionUserId.isEmpty())
        AppZone::spawn(sendReplyCommentToServer());
    else
        AppZone::spawn(sendCommentToServer());
}

void AudioPlayingViewModel::changeShowInputHintValue()
{
    m_showInputHint = !m_showInputHint;
    Q_EMIT changed();
}

void AudioPlayingViewModel::setReplyCommentValue(const QString &commentId, const QString &commenterId)
{
    m_mentionUserId = commenterId;
    m_repliedCommentId = commentId;
    Q_EMIT changed();
}

QCoro::Task<> AudioPlayingViewModel::showMoreReplyComment(QString commentId)
{
    const int row = m_commentList->indexOfId(commentId);
    if (row < 0)
        co_return;
    QPointer<AudioPlayingViewModel> self(this);
    CommentBean comment = m_commentList->at(row);
    comment.replyPage += 1;
    m_commentList->replaceAt(row, comment);
    auto page = queryReplyByReplyCommentListData(commentId);
    co_await page;
    if (self)
        Q_EMIT changed();
}

void AudioPlayingViewModel::showMoreReplies(const QString &commentId)
{
    AppZone::spawn(showMoreReplyComment(commentId));
}

QCoro::Task<> AudioPlayingViewModel::deleteComment(QString id, bool isReply, QString repliedCommentId)
{
    QPointer<AudioPlayingViewModel> self(this);
    CommentRepository repository;
    auto request = repository.deleteCommentAndMsg(id);
    const bool deleted = co_await request;
    if (!self)
        co_return;
    if (deleted)
        m_commentList->removeEntry(id, isReply, repliedCommentId);
    Q_EMIT changed();
}

bool AudioPlayingViewModel::canDelete(const QString &commenterId, bool isReply)
{
    if (!isReply) {
        m_userId = UserData::instance().getStringValue(PrefKeys::id);
    }
    return !m_userId.isEmpty() && commenterId == m_userId;
}

QCoro::Task<> AudioPlayingViewModel::confirmAndDelete(QString id, bool isReply, QString repliedCommentId)
{
    QPointer<AudioPlayingViewModel> self(this);
    auto dialog = NavigateUtils::instance().showOverlay(u"dialog/DeleteConfirmDialog.qml"_s);
    const QVariant answer = co_await dialog;
    if (!self || answer.toBool() != true)
        co_return;
    auto remove = deleteComment(id, isReply, repliedCommentId);
    co_await remove;
}

void AudioPlayingViewModel::askDelete(const QString &id, bool isReply, const QString &repliedCommentId)
{
    AppZone::spawn(confirmAndDelete(id, isReply, repliedCommentId));
}

QCoro::Task<> AudioPlayingViewModel::loadMoreDoSomething()
{
    m_commentPage += 1;
    AppZone::spawn(queryCommentList());
    co_return;
}

void AudioPlayingViewModel::loadMore()
{
    AppZone::spawn(loadMoreDoSomething());
}
