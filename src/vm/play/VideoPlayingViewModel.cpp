/*
 * Loads what the video page shows beside the player: the programme record, the comments and the
 * replies under them. setEpisode has to run first, because the queries read the ids it stores.
 * Each query waits for a repository, then writes the answer into this object and its comment list,
 * unless the object was destroyed during the wait.
 */
#include "vm/play/VideoPlayingViewModel.h"

#include "repository/CommentRepository.h"
#include "repository/PodcastRepository.h"
#include "utils/AppUtils.h"

using namespace Qt::StringLiterals;

VideoPlayingViewModel::VideoPlayingViewModel(QObject *parent)
    : PlayingBaseViewModel(parent)
{
}

VideoPlayingViewModel::~VideoPlayingViewModel() = default;

void VideoPlayingViewModel::setEpisode(const AudioBean &episode)
{
    m_episodeId = episode.idValue();
    m_podcastId = episode.podcastIdValue();
    m_mediaItem = AppUtils::convertAudioBeanToMediaItemBean(episode);
}

// ---- Queries ----

QCoro::Task<> VideoPlayingViewModel::queryPodcastDetails()
{
    if (m_podcastId.isEmpty())
        co_return;
    // The page can close while the request runs. The pointer turns null when this object is
    // destroyed, so the check after the wait must come before any member is touched.
    QPointer<VideoPlayingViewModel> self(this);
    PodcastRepository repository;
    auto request = repository.podcastDetailsData(m_podcastId);
    std::optional<PodcastBean> answer = co_await request;
    if (!self)
        co_return;
    m_podcastBean = std::move(answer);
    // Without a programme in the answer the media item stays as setEpisode built it.
    if (m_podcastBean && m_mediaItem) {
        // The programme's name and picture replace what the episode record
        // carried; nothing else of the old item is kept.
        const MediaItem old = *m_mediaItem;
        const QString logo = m_podcastBean->logoFullUrlValue();
        MediaItem item;
        item.id = old.id;
        item.title = old.title;
        item.album = old.album;
        item.duration = old.duration;
        // A programme without a name keeps the artist already shown.
        item.artist = m_podcastBean->name.value_or(old.artist);
        item.artUri = QUrl(logo);
        item.playable = true;
        // Copied before the icon is inserted, so the other extras survive and only the icon is
        // overwritten.
        item.extras = old.extras;
        item.extras.insert(MediaItemKeys::playingAuthorIcon, logo);
        m_mediaItem = item;
    }
    Q_EMIT changed();
}

QCoro::Task<> VideoPlayingViewModel::queryCommentList()
{
    QPointer<VideoPlayingViewModel> self(this);
    CommentRepository repository;
    auto request = repository.queryEpisodeCommentList(CommentRepository::episodeCommentParams(m_episodeId, 0));
    const QList<CommentBean> answer = co_await request;
    if (!self)
        co_return;
    // An empty answer leaves the comments already listed in place.
    if (!answer.isEmpty()) {
        // A second load (after "重试") replaces the first: no comment twice.
        m_commentList->clear();
        m_commentList->appendNew(answer);
        // A copy, because merging replies changes the model while this loop is still waiting
        // between comments.
        const QList<CommentBean> listed = m_commentList->comments();
        for (const CommentBean &comment : listed) {
            auto replies = queryReplyByReplyCommentListData(comment.idValue());
            // Replies load one comment after another, so the signal below goes out only after the
            // last of them.
            co_await replies;
            if (!self)
                co_return;
        }
    }
    Q_EMIT changed();
}

QCoro::Task<> VideoPlayingViewModel::queryReplyByReplyCommentListData(QString commentId)
{
    QPointer<VideoPlayingViewModel> self(this);
    const int row = m_commentList->indexOfId(commentId);
    if (row < 0)
        co_return;
    const CommentBean comment = m_commentList->at(row);
    // Worked out before the wait from the same comment as the request, so the merge knows how many
    // replies were asked for.
    const int asked = CommentListModel::replyPageSize(comment);
    CommentRepository repository;
    auto request = repository.queryReplyByReplyCommentList(CommentRepository::replyPageParams(comment));
    const QList<CommentBean> answer = co_await request;
    if (!self)
        co_return;
    // Merged by id rather than by the row found above, which may have shifted during the wait.
    m_commentList->mergeReplyPage(commentId, answer, asked);
}
