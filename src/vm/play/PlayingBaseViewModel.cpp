/*
 * Runs the requests behind a player page's favourite star, subscription button and comment
 * section, and puts the answers into fields that QML reads again after changed(). Queries show a
 * loading mark while they wait; the two toggles use a busy flag that also turns away a second tap.
 * The void methods called from QML spawn the matching coroutine and return at once. Since the view
 * model can be destroyed during an await, the coroutines test a QPointer before they touch a
 * member again. The reply target decides whether the input's text is sent as a comment or as a
 * reply.
 */
#include "vm/play/PlayingBaseViewModel.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "repository/CommentRepository.h"
#include "repository/EpisodeRepository.h"
#include "repository/PodcastRepository.h"
#include "ui/BarFade.h"
#include "utils/AppUtils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// The list is a QObject child and is deleted with the view model, so its use after an await has to
// sit behind the QPointer check too.
PlayingBaseViewModel::PlayingBaseViewModel(QObject *parent)
    : QObject(parent), m_commentList(new CommentListModel(this))
{
}

PlayingBaseViewModel::~PlayingBaseViewModel() = default;

void PlayingBaseViewModel::setCommentController(const QString &text)
{
    // Equal text is ignored, which ends the round trip when QML writes back what it has just read.
    if (m_commentController == text)
        return;
    m_commentController = text;
    Q_EMIT changed();
}

// ---- Queries ----

QCoro::Task<> PlayingBaseViewModel::queryEpisodeIsCollect()
{
    QPointer<PlayingBaseViewModel> self(this);
    // Taken before the request, so a load started during the await makes this answer outdated.
    const Ticket t = ticket();
    m_isCollectLoading = true;
    Q_EMIT changed();
    bool answer = false;
    try {
        EpisodeRepository repository;
        auto request = repository.queryEpisodeIsFavorite(m_episodeId);
        answer = co_await request;
    } catch (...) {
        // The code after the block is skipped by the rethrow, so the loading mark has to be
        // cleared here. The exception still goes on to whoever awaits the query.
        if (self) {
            m_isCollectLoading = false;
            Q_EMIT changed();
        }
        throw;
    }
    if (!self)
        co_return;
    // An outdated answer leaves the star alone, but the loading mark is cleared in either case.
    if (current(t))
        m_isCollected = answer;
    m_isCollectLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> PlayingBaseViewModel::queryPodcastSubscribe()
{
    QPointer<PlayingBaseViewModel> self(this);
    const Ticket t = ticket();
    m_isSubscribeLoading = true;
    Q_EMIT changed();
    // Declared outside the try block because it is read after it.
    RepoResult<bool> answer;
    try {
        PodcastRepository repository;
        auto request = repository.queryPodcastSubscribeStateResult(m_podcastId);
        answer = co_await request;
    } catch (...) {
        if (self) {
            m_isSubscribeLoading = false;
            Q_EMIT changed();
        }
        throw;
    }
    if (!self)
        co_return;
    // A failed ask is no answer: "+ 订阅" would be a guess.
    if (current(t)) {
        // On failure m_isSubscribed keeps its last value, and the flag makes loadFailed() true
        // until a later ask succeeds.
        m_subscribeStateFailed = !answer.ok();
        if (answer.ok())
            m_isSubscribed = answer.value();
    }
    m_isSubscribeLoading = false;
    Q_EMIT changed();
}

void PlayingBaseViewModel::changeBarBackground(double offset)
{
    // The rounded opacity is compared, not the offset: many scroll positions share one value, and
    // each signal makes the whole page read its properties again.
    const int alpha = BarFade::alphaOver100(offset);
    if (alpha == m_barAlpha)
        return;
    m_barAlpha = alpha;
    Q_EMIT changed();
}

// ---- Programme and favourite ----

QCoro::Task<> PlayingBaseViewModel::changeSubscriptionValue()
{
    // A tap while the last one is under way is ignored: each visible state
    // then comes from exactly one request.
    if (m_subscribeBusy)
        co_return;
    QPointer<PlayingBaseViewModel> self(this);
    m_subscribeBusy = true;
    Q_EMIT changed();
    // Remembered because a subscription query may change the field during the await. The request,
    // the new state and the toast then all speak of the same starting point.
    const bool wasSubscribed = m_isSubscribed;
    try {
        PodcastRepository repository;
        auto request = wasSubscribed ? repository.cancelSubscribePodcast(m_podcastId)
                                     : repository.addSubscribePodcast(m_podcastId);
        const bool applied = co_await request;
        // A request that was not applied leaves the button as it was and shows no toast from here.
        if (self && applied) {
            m_isSubscribed = !wasSubscribed;
            AppUtils::instance().showToast(wasSubscribed ? u"取消订阅成功"_s : u"订阅成功"_s);
        }
    } catch (const std::exception &e) {
        logPrint(u"changeSubscriptionValue: "_s + QString::fromUtf8(e.what()));
        AppUtils::instance().showToast(u"操作失败，请重试"_s);
    }
    if (!self)
        co_return;
    // Reached after a caught error as well; otherwise the busy flag would block later taps.
    m_subscribeBusy = false;
    Q_EMIT changed();
}

QCoro::Task<> PlayingBaseViewModel::addOrCancelCollectEpisode()
{
    if (m_collectBusy)
        co_return;
    QPointer<PlayingBaseViewModel> self(this);
    m_collectBusy = true;
    Q_EMIT changed();
    try {
        EpisodeRepository repository;
        auto request = repository.toggleEpisodeFavorite(m_episodeId);
        // Holds the star's new state, or nothing after a failed request. In the test below, self
        // comes first because keepFavouriteAnswer() is a member call, and that hook runs before
        // the answer is looked at, so it also sees failures.
        const std::optional<bool> answer = co_await request;
        // A failed request (the client has shown its toast) is no removal: the
        // star stays as it was.
        if (self && keepFavouriteAnswer() && answer) {
            m_isCollected = *answer;
            AppUtils::instance().showToast(*answer ? u"收藏成功"_s : u"取消收藏成功"_s);
        }
    } catch (const std::exception &e) {
        logPrint(u"addOrCancelCollectEpisode: "_s + QString::fromUtf8(e.what()));
        AppUtils::instance().showToast(u"操作失败，请重试"_s);
    }
    if (!self)
        co_return;
    m_collectBusy = false;
    Q_EMIT changed();
}

void PlayingBaseViewModel::toggleSubscription()
{
    AppZone::spawn(changeSubscriptionValue());
}

void PlayingBaseViewModel::toggleFavourite()
{
    AppZone::spawn(addOrCancelCollectEpisode());
}

// ---- Comments ----

QCoro::Task<> PlayingBaseViewModel::sendCommentToServer()
{
    if (m_commentController.isEmpty()) {
        AppUtils::instance().showToast(u"不能发送空消息!"_s);
        co_return;
    }
    QPointer<PlayingBaseViewModel> self(this);
    const Ticket t = ticket();
    CommentRepository repository;
    auto request = repository.createCommentEpisode(CommentRepository::episodeCommentBody(m_commentController, m_episodeId));
    const CommentBean answer = co_await request;
    if (!self)
        co_return;
    // A non-empty id marks a stored comment. If the page has moved to another episode meanwhile,
    // the comment stays out of that episode's list, but the input is still emptied because the
    // text was sent.
    if (answer.id && !answer.idValue().isEmpty()) {
        if (current(t))
            m_commentList->prepend(answer);
        // Only a comment that reached the server empties the input: a failed
        // one keeps what the listener typed.
        m_commentController.clear();
    }
    // Emits changed() itself, so the new list and input reach the page through this call.
    changeShowInputHintValue();
}

// Emits nothing; the caller signals once its other changes are made.
void PlayingBaseViewModel::clearReplyTarget()
{
    m_mentionUserId.clear();
    m_mentionUserName.clear();
    m_repliedCommentId.clear();
}

// The commenter's id is what switches the input to replying: with an empty one, sendInput() sends
// a plain comment even if a comment id is set. A later call replaces the target.
void PlayingBaseViewModel::setReplyCommentValue(const QString &commentId, const QString &commenterId,
                                                const QString &commenterName)
{
    m_mentionUserId = commenterId;
    m_repliedCommentId = commentId;
    m_mentionUserName = commenterName;
    Q_EMIT changed();
}

QString PlayingBaseViewModel::inputHint() const
{
    return m_mentionUserId.isEmpty() ? u"写留言, 参与互动"_s : u"回复:"_s + m_mentionUserName;
}

QCoro::Task<> PlayingBaseViewModel::sendReplyCommentToServer()
{
    if (m_commentController.isEmpty()) {
        AppUtils::instance().showToast(u"不能发送空消息!"_s);
        co_return;
    }
    QPointer<PlayingBaseViewModel> self(this);
    CommentRepository repository;
    auto request = repository.replyEpisodeComment(
        CommentRepository::replyBody(m_commentController, m_repliedCommentId, m_mentionUserId));
    const CommentBean answer = co_await request;
    if (!self)
        co_return;
    if (answer.id && !answer.idValue().isEmpty()) {
        // Must come before clearReplyTarget(), which empties the id that tells where the reply
        // belongs.
        m_commentList->appendReply(m_repliedCommentId, answer);
        clearReplyTarget();
        m_commentController.clear();
    }
    Q_EMIT changed();
}

void PlayingBaseViewModel::sendInput()
{
    if (!m_mentionUserId.isEmpty())
        AppZone::spawn(sendReplyCommentToServer());
    else
        AppZone::spawn(sendCommentToServer());
}

void PlayingBaseViewModel::changeShowInputHintValue()
{
    m_showInputHint = !m_showInputHint;
    Q_EMIT changed();
}

QCoro::Task<> PlayingBaseViewModel::showMoreReplyComment(QString commentId)
{
    const int row = m_commentList->indexOfId(commentId);
    // The comment may have been deleted since the page drew its button; then there is nothing to
    // page.
    if (row < 0)
        co_return;
    QPointer<PlayingBaseViewModel> self(this);
    CommentBean comment = m_commentList->at(row);
    // The raised number, say 1 to 2, has to be stored before the query starts, because the audio
    // page's query reads the comment back from the list to build its request.
    comment.replyPage += 1;
    m_commentList->replaceAt(row, comment);
    auto page = queryReplyByReplyCommentListData(commentId);
    co_await page;
    if (self)
        Q_EMIT changed();
}

void PlayingBaseViewModel::showMoreReplies(const QString &commentId)
{
    AppZone::spawn(showMoreReplyComment(commentId));
}

// The ids are taken by value, as the coroutine still needs them after the request has been
// awaited.
QCoro::Task<> PlayingBaseViewModel::deleteComment(QString id, bool isReply, QString repliedCommentId)
{
    QPointer<PlayingBaseViewModel> self(this);
    CommentRepository repository;
    auto request = repository.deleteCommentAndMsg(id);
    const bool deleted = co_await request;
    if (!self)
        co_return;
    // The entry leaves the list after the server has confirmed, so a refused deletion leaves it
    // visible.
    if (deleted)
        m_commentList->removeEntry(id, isReply, repliedCommentId);
    Q_EMIT changed();
}

QCoro::Task<> PlayingBaseViewModel::confirmAndDelete(QString id, bool isReply, QString repliedCommentId)
{
    QPointer<PlayingBaseViewModel> self(this);
    auto dialog = NavigateUtils::instance().showOverlay(u"dialog/DeleteConfirmDialog.qml"_s);
    const QVariant answer = co_await dialog;
    // An invalid QVariant converts to false, so a dialog that hands back no value deletes nothing.
    if (!self || answer.toBool() != true)
        co_return;
    auto remove = deleteComment(id, isReply, repliedCommentId);
    co_await remove;
}

// The references last just for this call; the coroutine keeps its own copies while the dialog is
// open.
void PlayingBaseViewModel::askDelete(const QString &id, bool isReply, const QString &repliedCommentId)
{
    AppZone::spawn(confirmAndDelete(id, isReply, repliedCommentId));
}
