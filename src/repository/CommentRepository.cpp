/*
 * Sends the comment, reply and feedback requests and builds what they carry. The functions in the
 * second half make the QueryParams and JSON bodies; a caller passes these to a request method,
 * which adds a path set in the constructor and a reader for the answer. Most methods leave
 * sending, loader and failure handling to Repo::fetch or Repo::fetchResult, while
 * queryEpisodeCommentList does these steps by hand. The request methods are const and keep nothing
 * between calls, so paging positions belong to the caller.
 */
#include "repository/CommentRepository.h"

#include "base/LogUtils.h"
#include "bean/JsonReader.h"
#include "repository/RepositorySupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kCommentRepository = u"CommentRepository"_s;

// Feedback text stays out of the log beyond a short prefix.
constexpr qsizetype kLoggedTextLength = 10;

// For calls that show the standard loader while they run; quiet() is the counterpart for calls
// that leave the loader setting at its default.
RepoCall withLoader(const QString &method)
{
    return RepoCall{kCommentRepository, method, RepoLoader::standard()};
}

RepoCall quiet(const QString &method)
{
    return RepoCall{kCommentRepository, method};
}

// Serialises the body here, without spaces or line breaks, so the request receives finished JSON
// text instead of an object.
RequestBody jsonText(const QJsonObject &params)
{
    return JsonText{QJsonDocument(params).toJson(QJsonDocument::Compact)};
}

// Takes the object by value, so shortening changes the logged copy and not the body that is sent.
// A text of 10 characters stays whole; one of 11 becomes its first 10 and an ellipsis. Only "text"
// is treated this way: other members are logged in full.
QString paramsForLog(QJsonObject params)
{
    const QJsonValue text = params.value(u"text"_s);
    if (text.isString() && text.toString().size() > kLoggedTextLength)
        params.insert(u"text"_s, QString(text.toString().left(kLoggedTextLength) + u"…"_s));
    return QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
}

// An empty list gives an empty array, so the feedback bodies carry "resourceIds" even without
// attachments.
QJsonArray textArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

} // namespace

// Creating and replying share one URL; the body tells them apart, by "EpisodeId" or
// "repliedCommentId". The two comment stems differ: deletion goes through the "flutter" branch,
// the details request does not.
CommentRepository::CommentRepository()
    : episodeCommentsPath(u"/api/podcast-management/comments/flutter/episode-comments"_s)
    , createEpisodeCommentPath(u"/api/podcast-management/comments/create-episode-comment"_s)
    , replyEpisodeCommentPath(u"/api/podcast-management/comments/create-episode-comment"_s)
    , commentRepliesPath(u"/api/podcast-management/comments/flutter/get-comment-replies"_s)
    , createPodcastCommentPath(u"/api/podcast-management/comments/create-podcast-comment"_s)
    , createAppCommentPath(u"/api/podcast-management/comments/create-app-comment"_s)
    , deleteCommentStem(u"/api/podcast-management/comments/flutter"_s)
    , mineFeedbackPath(u"/api/podcast-management/comments/flutter/mine-top-level-podcast-or-app-comments"_s)
    , commentStem(u"/api/podcast-management/comments"_s)
{
}

QCoro::Task<QList<CommentBean>> CommentRepository::queryEpisodeCommentList(QueryParams params) const
{
    const RepoCall call = withLoader(u"queryEpisodeCommentList"_s);
    // Repo::send is used directly here, so this method shows and hides the loader itself. Both
    // returns below hide it first, and a further return would have to do the same.
    Repo::showLoader(call.loader);
    const NetResult answer = co_await Repo::send(call, RepoRequest::get(episodeCommentsPath, std::move(params)));
    // A failed request counts as no answer at all.
    const QJsonValue json = answer.ok() ? answer.json() : QJsonValue(QJsonValue::Null);
    // The presence of "items" decides, not its type: {"items": null} gives an empty list without a
    // warning, while an object lacking the key falls through to the warning. listOf is given the
    // whole object, not the array.
    if (json.isObject() && json.toObject().contains(u"items"_s)) {
        QList<CommentBean> comments;
        if (json.toObject().value(u"items"_s).isArray())
            comments = listOf<CommentBean>(json);
        Repo::hideLoader(call.loader);
        co_return comments;
    }
    // A failed request arrives here too, as JSON null, so this warning does not prove that the
    // server sent a wrong shape.
    logPrint(u"Warning: Expected Map with items key, got: "_s + jsonTypeName(json.type()));
    Repo::hideLoader(call.loader);
    co_return QList<CommentBean>{};
}

// Awaiting inside the coroutine, rather than returning the task, keeps params and the request's
// temporaries alive until the answer has been read.
QCoro::Task<QList<CommentBean>> CommentRepository::queryReplyByReplyCommentList(QueryParams params) const
{
    co_return co_await Repo::fetch<QList<CommentBean>>(withLoader(u"queryReplyByReplyCommentList"_s),
                                                       RepoRequest::get(commentRepliesPath, std::move(params)),
                                                       &Repo::list<CommentBean>);
}

// Hands the object itself to RequestBody, whereas the other three posts serialise it first with
// jsonText.
QCoro::Task<CommentBean> CommentRepository::createCommentEpisode(QJsonObject params) const
{
    co_return co_await Repo::fetch<CommentBean>(withLoader(u"createCommentEpisode"_s),
                                                RepoRequest::post(createEpisodeCommentPath, RequestBody(params)),
                                                &Repo::object<CommentBean>);
}

QCoro::Task<CommentBean> CommentRepository::replyEpisodeComment(QJsonObject params) const
{
    co_return co_await Repo::fetch<CommentBean>(withLoader(u"replyEpisodeComment"_s),
                                                RepoRequest::post(replyEpisodeCommentPath, jsonText(params)),
                                                &Repo::object<CommentBean>);
}

QCoro::Task<CommentBean> CommentRepository::createPlatformFeedback(QJsonObject params) const
{
    co_return co_await Repo::fetch<CommentBean>(withLoader(u"createPlatformFeedback"_s),
                                                RepoRequest::post(createAppCommentPath, jsonText(params)),
                                                &Repo::object<CommentBean>);
}

// The answer is read as a NotificationBean, unlike the other create calls, which give a
// CommentBean.
QCoro::Task<NotificationBean> CommentRepository::createCommentByPodcastAndWitness(QJsonObject params) const
{
    logPrint(u"=== CommentRepository createCommentByPodcastAndWitness ==="_s);
    logPrint(u"API URL: "_s + createPodcastCommentPath);
    logPrint(u"Params being sent to API: "_s + paramsForLog(params));
    co_return co_await Repo::fetch<NotificationBean>(withLoader(u"createCommentByPodcastAndWitness"_s),
                                                     RepoRequest::post(createPodcastCommentPath, jsonText(params)),
                                                     &Repo::object<NotificationBean>);
}

QCoro::Task<bool> CommentRepository::deleteCommentAndMsg(QString commentId) const
{
    co_return co_await Repo::fetch<bool>(withLoader(u"deleteCommentAndMsg"_s),
                                         RepoRequest::deleteRequest(RepoPath::join(deleteCommentStem, commentId)),
                                         &Repo::boolean, false);
}

// Runs without asking for the loader, as does the feedback list.
QCoro::Task<CommentBean> CommentRepository::queryCommentFeedbackDetails(QString feedbackId) const
{
    co_return co_await Repo::fetch<CommentBean>(quiet(u"queryCommentFeedbackDetails"_s),
                                                RepoRequest::get(RepoPath::join(commentStem, feedbackId)),
                                                &Repo::object<CommentBean>);
}

// Not a coroutine: it starts the Result method and returns the unwrapping task, so a failure can
// no longer be told from an empty list.
QCoro::Task<QList<CommentBean>> CommentRepository::queryFeedbackList(QueryParams params) const
{
    return Repo::valueOf(queryFeedbackListResult(std::move(params)));
}

QCoro::Task<RepoResult<QList<CommentBean>>> CommentRepository::queryFeedbackListResult(QueryParams params) const
{
    co_return co_await Repo::fetchResult<QList<CommentBean>>(quiet(u"queryFeedbackList"_s),
                                                             RepoRequest::get(mineFeedbackPath, std::move(params)),
                                                             &Repo::list<CommentBean>);
}

// skipCount is a number of comments to pass over, not a page number, so the caller works out the
// offset; feedbackListParams does take a page.
QueryParams CommentRepository::episodeCommentParams(const QString &episodeId, int skipCount)
{
    return {{u"EpisodeId"_s, episodeId}, {u"MaxResultCount"_s, kCommentPageSize}, {u"SkipCount"_s, skipCount}};
}

QueryParams CommentRepository::replyPageParams(const CommentBean &comment)
{
    // Page 0 is a preview of two replies and later pages hold five, so the offset is 2 + (page -
    // 1) * 5, written as page * 5 - 3. Page 1 skips 2, page 2 skips 7 and page 3 skips 12, with no
    // gap or repeat. Changing the preview size means changing the 3 as well. A comment without an
    // id sends an empty one.
    const bool first = comment.replyPage == 0;
    return {{u"repliedCommentId"_s, comment.id.value_or(QString())},
            {u"SkipCount"_s, first ? 0 : comment.replyPage * 5 - 3},
            {u"MaxResultCount"_s, first ? 2 : 5}};
}

// Sends no paging values, so how many replies come back is up to the server. The key starts with a
// capital here, unlike in replyPageParams.
QueryParams CommentRepository::supportThreadParams(const QString &feedbackId)
{
    return {{u"RepliedCommentId"_s, feedbackId}};
}

// Pages count from 0: page 0 skips nothing and page 2 skips two full pages. A negative page would
// give a negative offset.
QueryParams CommentRepository::feedbackListParams(int page)
{
    return {{u"MaxResultCount"_s, kFeedbackPageSize}, {u"SkipCount"_s, page * kFeedbackPageSize}};
}

QJsonObject CommentRepository::episodeCommentBody(const QString &text, const QString &episodeId)
{
    return {{u"text"_s, text}, {u"EpisodeId"_s, episodeId}};
}

// An empty mentionUserId means nobody is mentioned, and the key is then left out instead of being
// sent empty.
QJsonObject CommentRepository::replyBody(const QString &text, const QString &repliedCommentId,
                                         const QString &mentionUserId)
{
    QJsonObject body{{u"text"_s, text}, {u"repliedCommentId"_s, repliedCommentId}};
    if (!mentionUserId.isEmpty())
        body.insert(u"mentionUserId"_s, mentionUserId);
    return body;
}

// Every key is written whatever its value, and the text is taken as given, so checking for empty
// input is up to the caller.
QJsonObject CommentRepository::appFeedbackBody(const QString &text, int appCommentType,
                                               const QStringList &resourceIds, const QString &appVersion)
{
    return {{u"text"_s, text},
            {u"appCommentType"_s, appCommentType},
            {u"resourceIds"_s, textArray(resourceIds)},
            {u"platformType"_s, 0},
            {u"appVersion"_s, appVersion}};
}

// Differs from appFeedbackBody in naming the podcast and in using "podcastCommentType" for the
// kind; the two type numbers go under separate keys and are not checked here.
QJsonObject CommentRepository::podcastFeedbackBody(const QString &text, const QString &podcastId,
                                                   int podcastCommentType, const QStringList &resourceIds,
                                                   const QString &appVersion)
{
    return {{u"text"_s, text},
            {u"podcastId"_s, podcastId},
            {u"podcastCommentType"_s, podcastCommentType},
            {u"resourceIds"_s, textArray(resourceIds)},
            {u"platformType"_s, 0},
            {u"appVersion"_s, appVersion}};
}

// Carries at most one picture, wrapped in an array of one. Without a picture "resourceIds" is
// absent, where the feedback bodies would send an empty array.
QJsonObject CommentRepository::supportChatBody(const QString &text, const QString &feedbackId,
                                               const QString &pictureResourceId)
{
    QJsonObject body{{u"repliedCommentId"_s, feedbackId}, {u"text"_s, text}};
    if (!pictureResourceId.isEmpty())
        body.insert(u"resourceIds"_s, QJsonArray{pictureResourceId});
    return body;
}

// Reduces several choices to one number: the smallest within 1 to 6. {5, 2, 9} loses the 9 and
// gives 2; {0, 7} loses both and gives the fallback 3, which looks the same as a chosen 3. The
// list is a copy, so the caller's selection stays as it was.
int CommentRepository::appCommentTypeFor(QList<int> chosenValues)
{
    chosenValues.removeIf([](int v) { return v < 1 || v > 6; });
    if (chosenValues.isEmpty())
        return 3;
    // Dereferencing relies on the empty check above, because min_element returns the end iterator
    // for an empty range.
    return *std::min_element(chosenValues.cbegin(), chosenValues.cend());
}
