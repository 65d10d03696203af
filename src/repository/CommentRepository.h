#pragma once

#include "bean/CommentBean.h"
#include "bean/NotificationBean.h"
#include "net/NetBody.h"
#include "repository/RepositorySupport.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Episode comments and their replies, app and programme feedback, the
// messages of feedback threads, and their deletion. Stateless: one request per
// method; a failed request gives the empty result after AppNet's toast.
class CommentRepository
{
public:
    CommentRepository();

    const QString episodeCommentsPath;
    const QString createEpisodeCommentPath;
    const QString replyEpisodeCommentPath; // the same endpoint, for replies
    const QString commentRepliesPath;
    const QString createPodcastCommentPath;
    const QString createAppCommentPath;
    const QString deleteCommentStem;
    const QString mineFeedbackPath;
    const QString commentStem;

    // Methods that stand for a page's context show the global loader (the catalogue's loading text, 3 s).
    QCoro::Task<QList<CommentBean>> queryEpisodeCommentList(QueryParams params) const;
    QCoro::Task<QList<CommentBean>> queryReplyByReplyCommentList(QueryParams params) const;
    QCoro::Task<CommentBean> createCommentEpisode(QJsonObject params) const;
    QCoro::Task<CommentBean> replyEpisodeComment(QJsonObject params) const;
    QCoro::Task<CommentBean> createPlatformFeedback(QJsonObject params) const;
    QCoro::Task<NotificationBean> createCommentByPodcastAndWitness(QJsonObject params) const;
    QCoro::Task<bool> deleteCommentAndMsg(QString commentId) const;
    // Without the loader.
    QCoro::Task<CommentBean> queryCommentFeedbackDetails(QString feedbackId) const;
    QCoro::Task<QList<CommentBean>> queryFeedbackList(QueryParams params) const;
    QCoro::Task<RepoResult<QList<CommentBean>>> queryFeedbackListResult(QueryParams params) const;

    // What the callers send.
    static constexpr int kCommentPageSize = 10;
    static constexpr int kFeedbackPageSize = 10;
    // One page of top-level comments from `skipCount` (the video page always
    // asks from 0).
    static QueryParams episodeCommentParams(const QString &episodeId, int skipCount);
    // A first page of 2 replies while replyPage is 0, then pages of 5 that
    // start where the previous one ended.
    static QueryParams replyPageParams(const CommentBean &comment);
    // The support chat reads the whole thread ("RepliedCommentId", no paging).
    static QueryParams supportThreadParams(const QString &feedbackId);
    static QueryParams feedbackListParams(int page);
    static QJsonObject episodeCommentBody(const QString &text, const QString &episodeId);
    // "mentionUserId" only when there is someone to address.
    static QJsonObject replyBody(const QString &text, const QString &repliedCommentId, const QString &mentionUserId);
    // The forms send "resourceIds" even when empty.
    static QJsonObject appFeedbackBody(const QString &text, int appCommentType, const QStringList &resourceIds,
                                       const QString &appVersion);
    static QJsonObject podcastFeedbackBody(const QString &text, const QString &podcastId, int podcastCommentType,
                                           const QStringList &resourceIds, const QString &appVersion);
    // A chat message; "resourceIds" only with a picture, "text" empty for a picture alone.
    static QJsonObject supportChatBody(const QString &text, const QString &feedbackId,
                                       const QString &pictureResourceId);
    // The first chosen kind in the kinds' order (1 to 6); 3 when none is chosen.
    static int appCommentTypeFor(QList<int> chosenValues);
};
