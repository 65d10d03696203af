#pragma once

#include "bean/FeedbackBean.h"
#include "net/NetBody.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The listener's notifications: replies to their comments, support messages,
// marking one read, deleting one or all. Stateless; create one when needed.
class NotificationRepository
{
public:
    static const QString kReplyListPath;
    static const QString kSupportListPath;
    static const QString kReadStem;
    static const QString kReadSuffix;
    static const QString kNotificationsPath;

    // "SkipCount", "MaxResultCount" from the caller.
    QCoro::Task<QList<FeedbackBean>> queryMeEpisodeCommentNotificationList(QueryParams params);
    QCoro::Task<QList<FeedbackBean>> queryMeFeedbackAndPodcastPlatformNotificationList(QueryParams params);
    // The same two requests for a page that tells a failure from an empty list.
    QCoro::Task<RepoResult<QList<FeedbackBean>>> queryMeEpisodeCommentNotificationListResult(QueryParams params);
    QCoro::Task<RepoResult<QList<FeedbackBean>>>
    queryMeFeedbackAndPodcastPlatformNotificationListResult(QueryParams params);
    // True for any answer; false when the request failed.
    QCoro::Task<bool> readCommentNotification(QString notificationId);
    // A boolean answer as it stands, any other answer true; false on failure.
    QCoro::Task<bool> deleteSingleNotification(QString notificationId);
    QCoro::Task<bool> deleteAllNotification();
};
