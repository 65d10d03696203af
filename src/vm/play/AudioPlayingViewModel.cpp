/*
 * Loads and refreshes what the audio player page shows for one episode, as coroutines that write
 * fields shared with the base class and then emit changed(). A full load resets comment paging,
 * starts five queries and waits for them; a query whose answer could be outdated takes a ticket
 * first and compares it with the load number after its await. Skipping lets the audio service move
 * first, then copies the identifiers from its current item and runs a full load. Queries read the
 * identifiers from the fields, so these must be set before a query starts.
 */
#include "vm/play/AudioPlayingViewModel.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/MediaItem.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/CommentRepository.h"
#include "repository/PodcastRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadManagerService.h"

using namespace Qt::StringLiterals;

AudioPlayingViewModel::AudioPlayingViewModel(QObject *parent)
    : PlayingBaseViewModel(parent)
{
}

AudioPlayingViewModel::~AudioPlayingViewModel() = default;

QVariant AudioPlayingViewModel::podcastBeanValue() const
{
    // An invalid QVariant reaches QML as undefined, so a binding can test for a missing programme.
    return m_podcastBean ? QVariant::fromValue(*m_podcastBean) : QVariant();
}

// Emits nothing, so the caller signals once the related fields are set too. Setting the same id
// again keeps the load number, and answers on their way for it stay valid.
void AudioPlayingViewModel::setEpisodeId(const QString &id)
{
    if (m_episodeId == id)
        return;
    m_episodeId = id;
    // Whatever was in flight for the previous episode is no longer wanted.
    ++m_loadNumber;
}

// Leaves the load number as it is, so a ticket alone does not reveal a changed programme;
// queryPodcastDetails compares the id as well.
void AudioPlayingViewModel::setPodcastId(const QString &id)
{
    m_podcastId = id;
}

void AudioPlayingViewModel::copyTextsFrom(const std::optional<MediaItem> &item)
{
    m_playingTextUrl = item ? item->extraText(MediaItemKeys::playingTextUrl) : QString();
    m_playingVideoUrl = item ? item->extraText(MediaItemKeys::playingVideoUrl) : QString();
    m_webTitle = item ? item->title : QString();
}

void AudioPlayingViewModel::setStopAfterThisEpisode(bool on)
{
    if (m_stopAfterThisEpisode == on)
        return;
    m_stopAfterThisEpisode = on;
    Q_EMIT changed();
}

// Does not touch the list itself: the old comments stay until the answer for page 0 replaces them
// or a caller clears them.
void AudioPlayingViewModel::resetCommentPaging()
{
    m_commentPage = 0;
    m_hasMoreComments = true;
}

// ---- Queries ----

QCoro::Task<> AudioPlayingViewModel::updateAllStates()
{
    // Returning here leaves the load number and the listed comments untouched.
    if (m_episodeId.isEmpty() || m_podcastId.isEmpty()) {
        logPrint(u"⚠️ Cannot update states: missing episodeId or podcastId"_s);
        co_return;
    }
    // A new full load: answers of an older one (same episode or not) are dropped,
    // and its page 0 replaces whatever the list holds.
    ++m_loadNumber;
    resetCommentPaging();
    // A QCoro::Task starts running when it is called, so the five queries are under way together
    // and the loop below collects their ends. They take their tickets and the page number right
    // here, which is why both are set above.
    auto collect = queryEpisodeIsCollect();
    auto subscribe = queryPodcastSubscribe();
    auto download = queryEpisodeDownloadState();
    auto details = queryPodcastDetails();
    auto comments = queryCommentList();
    // Each task is awaited on its own, so one that raises does not stop the others.
    for (QCoro::Task<> *task : {&collect, &subscribe, &download, &details, &comments}) {
        try {
            // Awaiting rethrows what the query raised. The loop uses just the coroutine's own
            // locals, so it may go on after the view model has been destroyed.
            co_await std::move(*task);
        } catch (const std::exception &e) {
            logPrint(u"updateAllStates: "_s + QString::fromUtf8(e.what()));
        }
    }
}

void AudioPlayingViewModel::startInitialQueries(bool shown)
{
    // Bumped for a hidden page too, so answers of an earlier load are dropped in both cases.
    ++m_loadNumber;
    resetCommentPaging();
    if (shown) {
        AppZone::spawn(queryEpisodeIsCollect());
        AppZone::spawn(queryPodcastSubscribe());
        AppZone::spawn(queryPodcastDetails());
        AppZone::spawn(queryCommentList());
    }
    AppZone::spawn(queryEpisodeDownloadState());
}

QCoro::Task<> AudioPlayingViewModel::queryCommentList()
{
    QPointer<AudioPlayingViewModel> self(this);
    const Ticket t = ticket();
    const int page = m_commentPage;
    // A later page starts after the comments listed: the server's list is
    // newest first, so a comment the listener posted (listed at the top) or
    // deleted since moved it by as many as the list did, and a page counted
    // by pages would show one twice or skip one.
    const int skip = page == 0 ? 0 : int(m_commentList->count());
    CommentRepository repository;
    auto request = repository.queryEpisodeCommentList(CommentRepository::episodeCommentParams(m_episodeId, skip));
    const QList<CommentBean> answer = co_await request;
    // The pointer is tested first, because current() reads a member of an object that may be gone.
    if (!self || !current(t))
        co_return;
    QList<CommentBean> added;
    if (!answer.isEmpty()) {
        // A full page means there may be more. If the total is an exact multiple of the page size,
        // the next request comes back empty and the else branch ends the paging.
        m_hasMoreComments = answer.size() >= CommentRepository::kCommentPageSize;
        if (page == 0)
            m_commentList->clear();
        added = m_commentList->appendNew(answer);
        for (const CommentBean &comment : std::as_const(added)) {
            // Replies are fetched one comment at a time, with the load checked in between, so a
            // newer load ends the loop early.
            auto replies = queryReplyByReplyCommentListData(comment.idValue());
            co_await replies;
            if (!self || !current(t))
                co_return;
        }
    } else {
        m_hasMoreComments = false;
        if (page == 0)
            m_commentList->clear();
    }
    Q_EMIT changed();
}

// The id is taken by value: the coroutine outlives the call, and a reference could dangle after
// the await.
QCoro::Task<> AudioPlayingViewModel::queryReplyByReplyCommentListData(QString commentId)
{
    QPointer<AudioPlayingViewModel> self(this);
    const Ticket t = ticket();
    // The row is good only until the await, since the list may change meanwhile; the merge below
    // therefore finds the comment by its id again.
    const int row = m_commentList->indexOfId(commentId);
    CommentBean comment = row >= 0 ? m_commentList->at(row) : CommentBean{};
    if (row < 0)
        comment.id = commentId;
    // Worked out from the same copy that builds the request, so the merge is told the size that
    // belongs to this page.
    const int asked = CommentListModel::replyPageSize(comment);
    CommentRepository repository;
    auto request = repository.queryReplyByReplyCommentList(CommentRepository::replyPageParams(comment));
    const QList<CommentBean> answer = co_await request;
    if (!self || !current(t))
        co_return;
    m_commentList->mergeReplyPage(commentId, answer, asked);
}

QCoro::Task<> AudioPlayingViewModel::queryPodcastDetails()
{
    if (m_podcastId.isEmpty())
        co_return;
    QPointer<AudioPlayingViewModel> self(this);
    const Ticket t = ticket();
    // Kept to recognise a programme change during the await.
    const QString podcastId = m_podcastId;
    PodcastRepository repository;
    auto request = repository.podcastDetailsResult(podcastId);
    const RepoResult<std::optional<PodcastBean>> answer = co_await request;
    if (!self || !current(t) || podcastId != m_podcastId)
        co_return;
    // A failed ask keeps the programme already known (the comment section
    // stays) and tells the page.
    m_detailsFailed = !answer.ok();
    // A successful answer may hold no programme, and that clears the one known so far.
    if (answer.ok())
        m_podcastBean = answer.value();
    Q_EMIT changed();
}

// The check's result is not stored: changed() makes the page read downloadIconPath again. With no
// field written, no ticket is needed.
QCoro::Task<> AudioPlayingViewModel::queryEpisodeDownloadState()
{
    if (m_episodeId.isEmpty())
        co_return;
    QPointer<AudioPlayingViewModel> self(this);
    Q_EMIT changed();
    try {
        auto check = DownloadManagerService::instance().isTaskDownloaded(m_episodeId);
        co_await check;
    } catch (const std::exception &e) {
        logPrint(u"Error checking download state: "_s + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    Q_EMIT changed();
}

QCoro::Task<> AudioPlayingViewModel::onLoginStatusChanged()
{
    // An empty stored id means signed out; then the two states tied to the listener are reset and
    // the episode's data stays.
    m_userId = UserData::instance().getStringValue(PrefKeys::id);
    if (!m_userId.isEmpty()) {
        auto load = updateAllStates();
        co_await load;
        co_return;
    }
    m_isCollected = false;
    m_isSubscribed = false;
    Q_EMIT changed();
}

// ---- Next and previous ----

QCoro::Task<> AudioPlayingViewModel::skipAndRepoint(bool forward)
{
    QPointer<AudioPlayingViewModel> self(this);
    AudioPlayerService *service = AudioPlayerService::instance();
    if (service) {
        auto skip = forward ? service->skipToNext() : service->skipToPrevious();
        co_await skip;
    }
    if (!self)
        co_return;
    // Without a programme commentsEnabled() is false, so the comment section is off until the
    // details arrive.
    m_podcastBean.reset();
    // Fetched again, since the service may have changed while the skip was awaited.
    service = AudioPlayerService::instance();
    const std::optional<MediaItem> item = service ? service->currentMediaItem() : std::nullopt;
    // Without a current item the identifiers stay, and the load below asks for the same episode
    // again.
    if (item) {
        setEpisodeId(item->extraText(MediaItemKeys::playingEpisodeId));
        m_podcastId = item->extraText(MediaItemKeys::playingPodcastId);
        copyTextsFrom(item);
        logPrint((forward ? u"🔧 PlayNext - Updated episodeId: "_s : u"🔧 PlayPrevious - Updated episodeId: "_s)
                 + m_episodeId + u", podcastId: "_s + m_podcastId);
    }
    if (!m_commentList->isEmpty()) {
        m_commentList->clear();
        resetCommentPaging();
    }
    // Neutral values until the new answers come, so the previous episode's states are not shown
    // for this one.
    m_isCollected = false;
    m_isSubscribed = false;
    Q_EMIT changed();
    auto load = updateAllStates();
    co_await load;
}

QCoro::Task<> AudioPlayingViewModel::playNextDoSomething()
{
    return skipAndRepoint(true);
}

QCoro::Task<> AudioPlayingViewModel::playPreviousDoSomething()
{
    return skipAndRepoint(false);
}

void AudioPlayingViewModel::playNext()
{
    // Nothing loaded has no neighbour to go to (nor a "last one" to report).
    if (hasEpisode())
        AppZone::spawn(playNextDoSomething());
}

void AudioPlayingViewModel::playPrevious()
{
    if (hasEpisode())
        AppZone::spawn(playPreviousDoSomething());
}
