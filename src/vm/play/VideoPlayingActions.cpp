// The video page's actions: subscription, favourite, share and the comment section.
#include "vm/play/VideoPlayingViewModel.h"

#include "app/AppZone.h"
#include "app/NavigateUtils.h"
#include "repository/CommentRepository.h"
#include "repository/EpisodeRepository.h"
#include "repository/PodcastRepository.h"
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
} // namespace

// ---- Programme and favourite ----

QCoro::Task<> VideoPlayingViewModel::changeSubscriptionValue()
{
    // A tap while the last one is under way is ignored: each visible state
    // then comes from exactly one request.
    if (m_subscribeBusy)
        co_return;
    QPointer<VideoPlayingViewModel> self(this);
    m_subscribeBusy = true;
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
    m_subscribeBusy = false;
    Q_EMIT changed();
}

QCoro::Task<> VideoPlayingViewModel::addOrCancelCollectEpisode()
{
    if (m_collectBusy)
        co_return;
    QPointer<VideoPlayingViewModel> self(this);
    m_collectBusy = true;
    Q_EMIT changed();
    try {
        EpisodeRepository repository;
        auto request = repository.toggleEpisodeFavorite(m_episodeId);
        const std::optional<bool> answer = co_await request;
        // A failed request (the client has shown its toast) is no removal: the
        // star stays as it was.
        if (self && answer) {
            m_isCollected = *answer;
            toast(*answer ? u"收藏成功"_s : u"取消收藏成功"_s);
        }
    } catch (const std::exception &e) {
        logPrint(u"addOrCancelCollectEpisode: "_s + QString::fromUtf8(e.what()));
        toast(u"操作失败，请重试"_s);
    }
    if (!self)
        co_return;
    m_collectBusy = false;
    Q_EMIT changed();
}

void VideoPlayingViewModel::toggleSubscription()
{
    AppZone::spawn(changeSubscriptionValue());
}

void VideoPlayingViewModel::toggleFavourite()
{
    AppZone::spawn(addOrCancelCollectEpisode());
}

QCoro::Task<> VideoPlayingViewModel::shareEpisode(QPointer<QQuickItem> anchor)
{
    if (!m_mediaItem) {
        toast(u"节目信息加载中，请稍后重试"_s);
        co_return;
    }
    AudioBean record;
    record.id = m_episodeId;
    record.name = m_mediaItem->title;
    record.podcast = m_podcastBean;
    std::optional<QString> albumId;
    if (m_mediaItem->extras.contains(MediaItemKeys::playingAlbumId))
        albumId = m_mediaItem->extras.value(MediaItemKeys::playingAlbumId).toString();
    try {
        auto sharing = ShareService::instance().shareVideoEpisode(record, albumId,
                                                                  ShareService::getShareButtonRect(anchor.data()));
        co_await sharing;
    } catch (const std::exception &e) {
        logPrint(u"share: "_s + QString::fromUtf8(e.what()));
    }
}

void VideoPlayingViewModel::share(QQuickItem *anchor)
{
    AppZone::spawn(shareEpisode(QPointer<QQuickItem>(anchor)));
}

// ---- Comments ----

QCoro::Task<> VideoPlayingViewModel::sendCommentToServer()
{
    if (m_commentController.isEmpty()) {
        toast(u"不能发送空消息!"_s);
        co_return;
    }
    QPointer<VideoPlayingViewModel> self(this);
    CommentRepository repository;
    auto request = repository.createCommentEpisode(CommentRepository::episodeCommentBody(m_commentController, m_episodeId));
    const CommentBean answer = co_await request;
    if (!self)
        co_return;
    if (answer.id && !answer.idValue().isEmpty()) {
        m_commentList->prepend(answer);
        // Only a comment that reached the server empties the input.
        m_commentController.clear();
    }
    changeShowInputHintValue();
}

QCoro::Task<> VideoPlayingViewModel::sendReplyCommentToServer()
{
    if (m_commentController.isEmpty()) {
        toast(u"不能发送空消息!"_s);
        co_return;
    }
    QPointer<VideoPlayingViewModel> self(this);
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
        m_mentionUserName.clear();
        m_commentController.clear();
    }
    Q_EMIT changed();
}

void VideoPlayingViewModel::sendInput()
{
    if (!m_mentionUserId.isEmpty())
        AppZone::spawn(sendReplyCommentToServer());
    else
        AppZone::spawn(sendCommentToServer());
}

void VideoPlayingViewModel::changeShowInputHintValue()
{
    m_showInputHint = !m_showInputHint;
    if (m_showInputHint)
        m_commentController.clear();
    Q_EMIT changed();
}

void VideoPlayingViewModel::setReplyCommentValue(const QString &commentId, const QString &commenterId,
                                                 const QString &commenterName)
{
    m_mentionUserId = commenterId;
    m_repliedCommentId = commentId;
    m_mentionUserName = commenterName;
    Q_EMIT changed();
}

QCoro::Task<> VideoPlayingViewModel::showMoreReplyComment(QString commentId)
{
    const int row = m_commentList->indexOfId(commentId);
    if (row < 0)
        co_return;
    QPointer<VideoPlayingViewModel> self(this);
    CommentBean comment = m_commentList->at(row);
    comment.replyPage += 1;
    m_commentList->replaceAt(row, comment);
    auto page = queryReplyByReplyCommentListData(commentId);
    co_await page;
    if (self)
        Q_EMIT changed();
}

void VideoPlayingViewModel::showMoreReplies(const QString &commentId)
{
    AppZone::spawn(showMoreReplyComment(commentId));
}

QCoro::Task<> VideoPlayingViewModel::deleteComment(QString id, bool isReply, QString repliedCommentId)
{
    QPointer<VideoPlayingViewModel> self(this);
    CommentRepository repository;
    auto request = repository.deleteCommentAndMsg(id);
    const bool deleted = co_await request;
    if (!self)
        co_return;
    if (deleted)
        m_commentList->removeEntry(id, isReply, repliedCommentId);
    Q_EMIT changed();
}

bool VideoPlayingViewModel::canDelete(const QString &commenterId) const
{
    return !m_userId.isEmpty() && commenterId == m_userId;
}

QCoro::Task<> VideoPlayingViewModel::confirmAndDelete(QString id, bool isReply, QString repliedCommentId)
{
    QPointer<VideoPlayingViewModel> self(this);
    auto dialog = NavigateUtils::instance().showOverlay(u"dialog/DeleteConfirmDialog.qml"_s);
    const QVariant answer = co_await dialog;
    if (!self || answer.toBool() != true)
        co_return;
    auto remove = deleteComment(id, isReply, repliedCommentId);
    co_await remove;
}

void VideoPlayingViewModel::askDelete(const QString &id, bool isReply, const QString &repliedCommentId)
{
    AppZone::spawn(confirmAndDelete(id, isReply, repliedCommentId));
}
