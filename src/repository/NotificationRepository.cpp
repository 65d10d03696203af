/*
 * Lists a listener's notifications, marks one as read and deletes one or all of them. The two
 * lists are fetched as RepoResult and have plain forms that unwrap it, so each list request is
 * written once. The methods that change something show the standard loader and reduce the answer
 * to a bool, with false given for a failed request. Nothing is kept between calls, so after a
 * change the caller has to refresh its own list.
 */
#include "repository/NotificationRepository.h"

#include "repository/RepositorySupport.h"

using namespace Qt::StringLiterals;

// These strings are built during static initialisation, so initialisers of statics in other source
// files must not read them: the order between files is not fixed.
const QString NotificationRepository::kReplyListPath =
    u"/api/podcast-management/notifications/flutter/mine-episode-comment-related"_s;
const QString NotificationRepository::kSupportListPath =
    u"/api/podcast-management/notifications/flutter/mine-customer-support-comment-related"_s;
const QString NotificationRepository::kReadStem = u"/api/podcast-management/notifications/"_s;
const QString NotificationRepository::kReadSuffix = u"/read"_s;
const QString NotificationRepository::kNotificationsPath = u"/api/podcast-management/notifications"_s;

namespace {

// Without a loader argument the call carries none, which is what the list requests rely on.
RepoCall notificationCall(const QString &method, std::optional<LoaderSpec> loader = std::nullopt)
{
    return RepoCall{u"NotificationRepository"_s, method, std::move(loader), false};
}

// The deletions count an answer that is not a boolean as done.
bool deletionResult(const NetResult &answer)
{
    // A JSON false gives false, but null, an object or even the text "false" gives true, so only a
    // real boolean can report a refused deletion.
    const QJsonValue value = answer.json();
    return value.isBool() ? value.toBool() : true;
}

} // namespace

QCoro::Task<QList<FeedbackBean>> NotificationRepository::queryMeEpisodeCommentNotificationList(QueryParams params)
{
    // The parameters are moved into the twin's coroutine, which keeps them alive after this
    // function has returned.
    return Repo::valueOf(queryMeEpisodeCommentNotificationListResult(std::move(params)));
}

QCoro::Task<QList<FeedbackBean>>
NotificationRepository::queryMeFeedbackAndPodcastPlatformNotificationList(QueryParams params)
{
    return Repo::valueOf(queryMeFeedbackAndPodcastPlatformNotificationListResult(std::move(params)));
}

QCoro::Task<RepoResult<QList<FeedbackBean>>>
NotificationRepository::queryMeEpisodeCommentNotificationListResult(QueryParams params)
{
    co_return co_await Repo::fetchResult<QList<FeedbackBean>>(
        notificationCall(u"queryMeEpisodeCommentNotificationList"_s), RepoRequest::get(kReplyListPath, std::move(params)),
        &Repo::list<FeedbackBean>);
}

QCoro::Task<RepoResult<QList<FeedbackBean>>>
NotificationRepository::queryMeFeedbackAndPodcastPlatformNotificationListResult(QueryParams params)
{
    co_return co_await Repo::fetchResult<QList<FeedbackBean>>(
        notificationCall(u"queryMeFeedbackAndPodcastPlatformNotificationList"_s),
        RepoRequest::get(kSupportListPath, std::move(params)), &Repo::list<FeedbackBean>);
}

QCoro::Task<bool> NotificationRepository::readCommentNotification(QString notificationId)
{
    // The converter ignores the answer and gives true, so the final false, used when the request
    // fails, is the only way to a false result.
    co_return co_await Repo::fetch<bool>(notificationCall(u"readCommentNotification"_s, RepoLoader::standard()),
                                         RepoRequest::post(RepoPath::join(kReadStem, notificationId, kReadSuffix)),
                                         [](const NetResult &) { return true; }, false);
}

QCoro::Task<bool> NotificationRepository::deleteSingleNotification(QString notificationId)
{
    // The id alone separates this request from deleteAllNotification, which uses the same path and
    // verb, so callers must pass a real id.
    co_return co_await Repo::fetch<bool>(notificationCall(u"deleteSingleNotification"_s, RepoLoader::standard()),
                                         RepoRequest::deleteRequest(RepoPath::join(kNotificationsPath, notificationId)),
                                         &deletionResult, false);
}

QCoro::Task<bool> NotificationRepository::deleteAllNotification()
{
    // No id and no body: the bare path addresses the whole collection.
    co_return co_await Repo::fetch<bool>(notificationCall(u"deleteAllNotification"_s, RepoLoader::standard()),
                                         RepoRequest::deleteRequest(kNotificationsPath), &deletionResult, false);
}
