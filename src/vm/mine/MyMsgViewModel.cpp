/*
 * Shows unread notifications in two paged lists, support feedback and comment replies, with an
 * unread count for each. Pages and counts come from the same two requests, told apart by a flag:
 * false for feedback, true for replies. Taps and deletions start coroutines that wait for the
 * server or a closed page, check a QPointer to see that the view model still exists, and then
 * update the lists and ask for the counts again. m_countsAsked and m_countsKnown keep the first
 * pages of the two lists from each starting a count.
 */
#include "vm/mine/MyMsgViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/AppCommentTypeEnumType.h"
#include "bean/BeanVariant.h"
#include "bean/PlatformEnumType.h"
#include "bean/PodcastCommentTypeEnumType.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "repository/CommentRepository.h"
#include "repository/EpisodeRepository.h"
#include "repository/NotificationRepository.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/common/LoginCheckUtils.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace {

QueryParams window(int max, int skip)
{
    return {{u"MaxResultCount"_s, max}, {u"SkipCount"_s, skip}};
}

// repository is a local of the coroutine, so it lives until the answer is in. Errors inside the
// RepoResult are left for the caller: fetchUnreadPage raises them, fetchCounts tests ok().
QCoro::Task<RepoResult<QList<FeedbackBean>>> notifications(bool replies, QueryParams params)
{
    NotificationRepository repository;
    if (replies) {
        auto task = repository.queryMeEpisodeCommentNotificationListResult(std::move(params));
        co_return co_await task;
    }
    auto task = repository.queryMeFeedbackAndPodcastPlatformNotificationListResult(std::move(params));
    co_return co_await task;
}

// Sees only the list it is given, so the counts shown cover the window of kCountWindow
// notifications and not what lies beyond it.
int unread(const QList<FeedbackBean> &list)
{
    int n = 0;
    for (const FeedbackBean &notification : list)
        n += notification.isRead ? 0 : 1;
    return n;
}

// The result holds QColor values, not text. fromRgb ignores the alpha of its argument, so the text
// colour is opaque and the background gets its tenth of opacity from setAlphaF alone.
QVariantMap messageTag(const QString &text, QRgb color, QRgb tint, bool small = false)
{
    QColor background = QColor::fromRgb(tint);
    background.setAlphaF(0.1f);
    return {{u"text"_s, text},
            {u"color"_s, QColor::fromRgb(color)},
            {u"background"_s, background},
            {u"small"_s, small}};
}

} // namespace

MyMsgViewModel::MyMsgViewModel(QObject *parent) : QObject(parent)
{
    // Both are read once here; a later change in UserData does not reach them through this code.
    m_displayId = UserData::getInstance().getStringValue(PrefKeys::displayId);
    m_avatar = UserData::getInstance().getStringValue(PrefKeys::avatar);
    m_feedbacks.setPageSize(kPageSize);
    // The fetchers capture nothing and call a static method, so a page still loading does not
    // depend on this object.
    m_feedbacks.setFetcher([](int index) { return fetchUnreadPage(false, index); });
    m_replies.setPageSize(kPageSize);
    m_replies.setFetcher([](int index) { return fetchUnreadPage(true, index); });
    // The counts go out with a first page (the page's load, and every 重试
    // after a failed one) until they have been had: the requests of one load
    // start together, so a failing server is told by one toast.
    for (PagedListModel *list : {&m_feedbacks, &m_replies}) {
        // When both lists ask for page 0 together, the first signal starts the counts and sets
        // m_countsAsked, and the second finds it set.
        connect(list, &PagedListModel::pageRequested, this, [this](int key) {
            if (key == 0 && !m_countsKnown && !m_countsAsked)
                spawnCounts();
        });
    }
}

MyMsgViewModel::~MyMsgViewModel() = default;

void MyMsgViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void MyMsgViewModel::changeCheckedTabIndexValue(int index)
{
    if ((index != 0 && index != 1) || index == m_checkedTabIndex)
        return;
    m_checkedTabIndex = index;
    Q_EMIT checkedTabIndexChanged();
}

// Only unread notifications are kept. A full page that kept at least one
// continues the list; page 0 without any is the empty list.
QCoro::Task<PagedPage> MyMsgViewModel::fetchUnreadPage(bool replies, int index)
{
    // index counts the server's pages, not the rows kept, so notifications dropped as read do not
    // shift the offset of the next page.
    auto task = notifications(replies, window(kPageSize, index * kPageSize));
    const RepoResult<QList<FeedbackBean>> result = co_await task;
    // A failed request raises: the list shows its error view, not its empty text.
    const QList<FeedbackBean> &answer = result.valueOrRaise();
    QList<FeedbackBean> kept;
    for (const FeedbackBean &notification : answer)
        if (!notification.isRead)
            kept.append(notification);
    // Fullness is judged by the server's answer, not by kept: a full page with a single unread
    // notification gives one row and still continues. A short page, or a full one with everything
    // read, ends the list.
    const bool more = answer.size() >= kPageSize && !kept.isEmpty();
    co_return PagedPage{toVariantList(kept), !more};
}

// Has no guard of its own. The check of the two flags sits in the pageRequested handler, so a tap
// or a deletion asks anew even when the counts are known.
void MyMsgViewModel::spawnCounts()
{
    AppZone::spawn(fetchCounts());
}

QCoro::Task<> MyMsgViewModel::fetchCounts()
{
    QPointer<MyMsgViewModel> self(this);
    // Set before the first wait; a QCoro task runs at once up to there, so the flag holds by the
    // time spawnCounts returns.
    m_countsAsked = true;
    try {
        // Both asked at once: with the server away they fail together, and
        // the listener is told once rather than again a retry pause later.
        auto repliesTask = notifications(true, window(kCountWindow, 0));
        auto feedbackTask = notifications(false, window(kCountWindow, 0));
        // Both requests are already under way, so waiting for them one after the other does not
        // put them in sequence.
        const RepoResult<QList<FeedbackBean>> replyList = co_await repliesTask;
        const RepoResult<QList<FeedbackBean>> feedbackList = co_await feedbackTask;
        if (!self)
            co_return;
        self->m_countsAsked = false;
        // A failed count keeps the one shown, and the next first page asks again.
        if (replyList.ok())
            self->m_replyCount = unread(replyList.value());
        if (feedbackList.ok())
            self->m_feedbackCount = unread(feedbackList.value());
        // Overwritten each time: one failed half sets it back to false even if both counts were
        // had before.
        self->m_countsKnown = replyList.ok() && feedbackList.ok();
        Q_EMIT self->countsChanged();
    } catch (...) {
        // Left set, the flag would keep later first pages from asking for the counts.
        if (self)
            self->m_countsAsked = false;
        logPrint(u"ERROR: MyMsgViewModel.fetchCounts: "_s + describeException(std::current_exception()));
    }
}

// ---- taps ----

void MyMsgViewModel::tapReply(int index)
{
    const QVariant record = m_replies.recordAt(index);
    if (!record.isValid())
        return;
    // A copy, so it stays valid whatever happens to the list's rows while the tasks run.
    const FeedbackBean notification = record.value<FeedbackBean>();
    // Side by side, none waits for another: the counts may still include the
    // tapped notification.
    AppZone::spawn(readMsgComment(notification.idValue()));
    // Both optionals have to be filled. A reply without a comment or an episode id is still marked
    // as read, but nothing is fetched or played.
    if (notification.relatedComment && notification.relatedComment->episodeId)
        AppZone::spawn(replyTapped(*notification.relatedComment->episodeId));
    spawnCounts();
}

// The id is taken by value because the caller's notification is gone once the coroutine has been
// suspended.
QCoro::Task<> MyMsgViewModel::replyTapped(QString episodeId)
{
    QPointer<MyMsgViewModel> self(this);
    auto task = queryEpisodeInfo(std::move(episodeId));
    const AudioBean episode = co_await task;
    // A failed fetch gives an episode without id: nothing plays.
    if (!self || episode.idValue().isEmpty())
        co_return;
    AppUtils::instance().jumpAndPlayAudio(episode);
}

void MyMsgViewModel::tapFeedback(int index)
{
    const QVariant record = m_feedbacks.recordAt(index);
    if (!record.isValid())
        return;
    const FeedbackBean notification = record.value<FeedbackBean>();
    // Marking as read is not waited for, and its result is dropped: the chat opens even if it
    // fails.
    AppZone::spawn(readMsgComment(notification.idValue()));
    AppZone::spawn(feedbackTapped(notification.relatedCommentValue().repliedCommentIdValue()));
}

QCoro::Task<> MyMsgViewModel::feedbackTapped(QString repliedCommentId)
{
    QPointer<MyMsgViewModel> self(this);
    auto chat = NavigateUtils::instance().pushNamed(u"/mine/feedChat"_s, QVariantMap{{u"data"_s, repliedCommentId}});
    // Resumes when the chat page closes. What it closes with is not looked at, so the list is
    // loaded again each time.
    co_await chat;
    if (!self)
        co_return;
    // The new load leaves out what has been read by then, since fetchUnreadPage keeps unread
    // notifications only.
    self->m_feedbacks.refresh();
    self->spawnCounts();
}

void MyMsgViewModel::openFeedbackHistory()
{
    // The history page is opened from here only for a user who is logged in; otherwise
    // LoginCheckUtils takes over.
    if (LoginCheckUtils::instance().isUserLoggedIn())
        AppZone::spawn(NavigateUtils::instance().pushNamed(u"/mine/feedbackHistory"_s));
    else
        LoginCheckUtils::instance().checkLoginForFeedback();
}

// ---- deletions ----

void MyMsgViewModel::showDeleteTipsDialog(bool feedback, int index)
{
    const QVariant record = (feedback ? m_feedbacks : m_replies).recordAt(index);
    if (!record.isValid())
        return;
    // Only the id goes into the flow, so the row can be found again even if its index changes
    // while the dialog is open.
    AppZone::spawn(deleteFlow(feedback, record.value<FeedbackBean>().idValue()));
}

QCoro::Task<> MyMsgViewModel::deleteFlow(bool feedback, QString id)
{
    QPointer<MyMsgViewModel> self(this);
    auto dialog = ConfirmDialogs::showDeleteConfirm();
    const std::optional<bool> confirmed = co_await dialog;
    // Cancelling and closing without an answer both end here, before any request.
    if (!self || confirmed != true)
        co_return;
    // The two kinds are deleted through different repositories, but both tasks turn an exception
    // into false, so one test below covers refusal and failure.
    auto task = feedback ? self->deleteSingleFeedback(id) : self->deleteComment(id);
    const bool deleted = co_await task;
    if (!self)
        co_return;
    if (!deleted) {
        AppUtils::instance().showToast(u"删除失败"_s);
        co_return;
    }
    (feedback ? self->m_feedbacks : self->m_replies).removeLoadedById(id);
    // The counts are asked from the server again, not lowered by one here.
    self->spawnCounts();
}

void MyMsgViewModel::deleteAll()
{
    AppZone::spawn(deleteAllFlow());
}

// Unlike deleteFlow it opens no dialog: calling it sends the request at once.
QCoro::Task<> MyMsgViewModel::deleteAllFlow()
{
    QPointer<MyMsgViewModel> self(this);
    auto task = deleteAllFeedbackComment();
    const bool deleted = co_await task;
    // A failed deletion leaves both lists and both counts as they were.
    if (!deleted || !self)
        co_return;
    self->m_feedbacks.refresh();
    self->m_replies.refresh();
    // Set to zero without asking the server, as nothing is left to count after a complete
    // deletion.
    self->m_feedbackCount = 0;
    self->m_replyCount = 0;
    Q_EMIT self->countsChanged();
}

// Gives false for any exception, so the tap handlers can start it and leave it unattended.
QCoro::Task<bool> MyMsgViewModel::readMsgComment(QString id)
{
    try {
        auto task = NotificationRepository().readCommentNotification(std::move(id));
        co_return co_await task;
    } catch (...) {
        co_return false;
    }
}

// The shared end of the three deletions: waits for a request already made, emits changed() on
// success and turns an exception into false. The result is returned even if the view model has
// gone in the meantime; only the signal is left out then.
QCoro::Task<bool> MyMsgViewModel::awaitDeletion(QCoro::Task<bool> request)
{
    QPointer<MyMsgViewModel> self(this);
    try {
        const bool deleted = co_await request;
        if (deleted && self)
            Q_EMIT self->changed();
        co_return deleted;
    } catch (...) {
        co_return false;
    }
}

// Not a coroutine itself: it makes the request and hands the task over, and awaitDeletion keeps it
// in its own frame while waiting.
QCoro::Task<bool> MyMsgViewModel::deleteComment(QString id)
{
    return awaitDeletion(NotificationRepository().deleteSingleNotification(std::move(id)));
}

// The support notification goes through the comment deletion route with the
// notification's id; the server removes that notification only.
QCoro::Task<bool> MyMsgViewModel::deleteSingleFeedback(QString id)
{
    return awaitDeletion(CommentRepository().deleteCommentAndMsg(std::move(id)));
}

QCoro::Task<bool> MyMsgViewModel::deleteAllFeedbackComment()
{
    return awaitDeletion(NotificationRepository().deleteAllNotification());
}

// An empty AudioBean stands for a failure; replyTapped recognises it by the empty id.
QCoro::Task<AudioBean> MyMsgViewModel::queryEpisodeInfo(QString episodeId)
{
    try {
        auto task = EpisodeRepository().queryEpisodeByEpisodeId(std::move(episodeId));
        co_return co_await task;
    } catch (...) {
        co_return AudioBean{};
    }
}

// ---- row texts ----

QString MyMsgViewModel::commentLine(const QVariant &record, const QString &separator)
{
    // The separator is put in whatever the name holds, so an empty name gives a line that begins
    // with it.
    const FeedbackBean notification = record.value<FeedbackBean>();
    const CommentBean comment = notification.relatedCommentValue();
    return comment.commenterValue().nameValue() + separator + comment.textValue();
}

QVariantList MyMsgViewModel::feedbackTags(const QVariant &record)
{
    return feedbackTagsOf(record.value<FeedbackBean>());
}

// Builds the tags in a fixed order: the source, then the kind if known, then the platform as a
// small tag. A notification without a comment falls into the app branch and ends up with "APP"
// alone.
QVariantList MyMsgViewModel::feedbackTagsOf(const FeedbackBean &notification)
{
    QVariantList tags;
    const std::optional<CommentBean> &comment = notification.relatedComment;
    if (comment && comment->entityType == 2) {
        tags << messageTag(u"播客反馈"_s, 0xFF7B1FA2, 0xFF9C27B0);
        const auto kind = PodcastCommentTypeEnumType::fromValue(comment->podcastCommentType);
        // An unknown kind adds no tag, so "播客反馈" stands by itself.
        if (kind != PodcastCommentTypeEnumType::unknown)
            tags << messageTag(PodcastCommentTypeEnumType::label(kind), 0xFF7B1FA2, 0xFF9C27B0);
    } else {
        tags << messageTag(u"APP"_s, 0xFF1976D2, 0xFF2196F3);
        const auto kind = comment ? AppCommentTypeEnumType::fromValue(comment->appCommentType)
                                  : AppCommentTypeEnumType::unknown;
        if (kind != AppCommentTypeEnumType::unknown) {
            // Built at the first call and shared by later ones.
            static const QHash<int, QRgb> colours{
                {AppCommentTypeEnumType::bug, 0xFFE53935},        {AppCommentTypeEnumType::complaint, 0xFFF57C00},
                {AppCommentTypeEnumType::suggestion, 0xFF1976D2}, {AppCommentTypeEnumType::exception, 0xFF7B1FA2},
                {AppCommentTypeEnumType::courseContent, 0xFF388E3C}, {AppCommentTypeEnumType::other, 0xFF616161},
            };
            // A known kind without an entry is still shown, in the grey that "other" uses.
            const QRgb colour = colours.value(kind, 0xFF616161);
            tags << messageTag(AppCommentTypeEnumType::label(kind), colour, colour);
        }
    }
    // The platform is read from the comment, so without one the tags end here.
    if (!comment)
        return tags;
    using P = PlatformEnumType::Value;
    const P platform = PlatformEnumType::fromValue(comment->platformType);
    // There is no default label, so a compiler that warns about unhandled enum members can point
    // out a platform added later.
    switch (platform) {
    case P::unknown:
        break;
    // The old and new members of a platform look the same to the user.
    case P::mivoAndroid:
    case P::newMivoAndroid:
        tags << messageTag(u"Android"_s, 0xFF388E3C, 0xFF4CAF50, true);
        break;
    case P::mivoIOS:
    case P::newMivoIOS:
        tags << messageTag(u"iOS"_s, 0xFF1976D2, 0xFF2196F3, true);
        break;
    case P::mivoWeb:
    case P::newMivoWeb:
        tags << messageTag(u"Web"_s, 0xFFF57C00, 0xFFFF9800, true);
        break;
    case P::mivoWindows:
        tags << messageTag(u"Windows"_s, 0xFF0097A7, 0xFF00BCD4, true);
        break;
    case P::mivoMac:
        tags << messageTag(u"Mac"_s, 0xFF616161, 0xFF9E9E9E, true);
        break;
    case P::tarvAndroid:
    case P::goskAndroid:
        // These two take their text from the enum's own label, which keeps them distinct though
        // they share the colours.
        tags << messageTag(PlatformEnumType::label(platform), 0xFF616161, 0xFF9E9E9E, true);
        break;
    }
    return tags;
}
