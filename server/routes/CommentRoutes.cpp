// Comments, feedback threads and support replies (comments/...).
//
// One table holds every kind of message: episode comments and their replies
// (entity type 1), programme feedback and testimonies (2) and app feedback (3).
// A feedback thread is a top-level message of type 2 or 3 with the messages
// that answer it; only its author and the support account may read it.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

// These values are stored in entity_type. The queries in episodeComments and mineFeedback spell
// them out as 1 and (2, 3), so a change here has to be made there as well.
constexpr int kEpisodeComment = 1;
constexpr int kPodcastFeedback = 2;
constexpr int kAppFeedback = 3;
// Stored in the kind column of a notification: 1 for replies and mentions, 2 for an answer from
// the support account.
constexpr int kReplyNotification = 1;
constexpr int kSupportNotification = 2;
// The error text in checkedText names the number 2000 itself and must be kept in step.
constexpr qsizetype kMaxTextLength = 2000;
constexpr int kUnpagedReplyCap = 1000;

const QString kSupportReplyText = QStringLiteral("您好，我们已收到您的反馈，会尽快处理。");

// The columns of a stored message that decide what it belongs to and who may see it. NULL columns
// arrive as empty strings, so an empty repliedCommentId means a top-level message.
struct Message
{
    QString id;
    int entityType = 0;
    QString episodeId;
    QString podcastId;
    QString repliedCommentId;
    QString commenterId;
};

std::optional<Message> findMessage(const QString &id)
{
    // An empty id is answered without a query, so callers can pass on the result of normalisedUuid
    // and treat an unusable id like an unknown one.
    if (id.isEmpty())
        return std::nullopt;
    QSqlQuery q = exec(QStringLiteral("SELECT id, entity_type, episode_id, podcast_id, replied_comment_id, commenter_id "
                                      "FROM comments WHERE id = ?"),
                       {id});
    if (!q.next())
        return std::nullopt;
    // The values fill the members in declaration order, which matches the SELECT list. Reordering
    // one without the other would swap ids silently, since most of them are strings.
    return Message{q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(),
                   q.value(3).toString(),  q.value(4).toString(), q.value(5).toString()};
}

bool isSupport(const QString &userId)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ? AND is_support = 1"), {userId}) > 0;
}

// With several support accounts the oldest one is chosen, and the id decides between equal times,
// so automatic answers come from the same account each time. Empty when there is none.
QString supportAccount()
{
    return scalar(QStringLiteral("SELECT id FROM users WHERE is_support = 1 ORDER BY created_at, id LIMIT 1")).toString();
}

// True for answers inside a thread as well as for its first message. Code that needs the top-level
// message must also check that repliedCommentId is empty, as createAppComment does.
bool isThread(const Message &message)
{
    return message.entityType == kPodcastFeedback || message.entityType == kAppFeedback;
}

// The top-level message a thread message belongs to (the message itself when top-level).
Message threadRoot(const Message &message)
{
    if (message.repliedCommentId.isEmpty())
        return message;
    // One step up is enough for feedback, because createAppComment accepts only a top-level
    // message as the one being answered. If that message cannot be found, the message counts as
    // its own root, and access then depends on its own author.
    return findMessage(message.repliedCommentId).value_or(message);
}

// Expects the root, not any message of the thread: the listener who opened it may read the answers
// written by support. An empty user id is refused before the support lookup.
bool mayReadThread(const Message &root, const QString &userId)
{
    return !userId.isEmpty() && (root.commenterId == userId || isSupport(userId));
}

// Blanks are trimmed for the emptiness test only; the text is returned as sent. Callers set
// mayBeEmpty when pictures are attached and may stand alone. The length limit holds either way:
// 2000 UTF-16 units pass, 2001 do not.
QString checkedText(const std::optional<QString> &text, bool mayBeEmpty, const QString &emptyMessage)
{
    const QString value = text.value_or(QString());
    if (!mayBeEmpty && value.trimmed().isEmpty())
        throwValidation(emptyMessage);
    if (value.size() > kMaxTextLength)
        throwValidation(QStringLiteral("内容不能超过2000字"));
    return value;
}

// "resourceIds": pictures the caller uploaded; anyone else's id is refused.
QStringList ownResources(const QJsonObject &body, const QString &userId)
{
    const auto array = memberArray(body, QStringLiteral("resourceIds"));
    QStringList ids;
    // Without the member the message simply has no pictures, which is not an error.
    if (!array)
        return ids;
    for (const QJsonValue &value : *array) {
        if (!value.isString())
            throwValidation(QStringLiteral("resourceIds 必须是文本数组"));
        const QString id = normalisedUuid(value.toString());
        if (id.isEmpty()
            || count(QStringLiteral("SELECT COUNT(*) FROM resources WHERE id = ? AND owner_id = ?"), {id, userId}) == 0)
            throwValidation(QStringLiteral("资源不存在"));
        // Repeated ids are dropped and the order of first appearance is kept, so insertMessage
        // links a picture to the message once.
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

// Everything insertMessage writes, for all kinds of message. Members that a kind does not use keep
// their defaults: zero for the type numbers, empty for the ids.
struct NewMessage
{
    int entityType = 0;
    QString episodeId;
    QString podcastId;
    QString repliedCommentId;
    QString mentionUserId;
    QString commenterId;
    QString text;
    qint64 appCommentType = 0;
    qint64 podcastCommentType = 0;
    qint64 platformType = 0;
    QString appVersion;
    QStringList resourceIds;
};

// Writes several rows without a transaction of its own. Each route that gets here opens one first,
// so a message is not left without its pictures.
QString insertMessage(const NewMessage &m)
{
    const QString id = newRowId();
    // The optional ids pass through textOrNull because the lists of top-level messages select on
    // "replied_comment_id IS NULL"; an empty string stored there would hide a new message from
    // them.
    exec(QStringLiteral("INSERT INTO comments (id, entity_type, episode_id, podcast_id, replied_comment_id, mention_user_id, "
                        "commenter_id, text, app_comment_type, podcast_comment_type, platform_type, app_version, "
                        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {id, m.entityType, textOrNull(m.episodeId), textOrNull(m.podcastId), textOrNull(m.repliedCommentId),
          textOrNull(m.mentionUserId), m.commenterId, m.text, m.appCommentType, m.podcastCommentType, m.platformType,
          textOrNull(m.appVersion), nowIso()});
    // Runs after the comment row exists, since these rows refer to its id.
    for (const QString &resource : m.resourceIds)
        exec(QStringLiteral("INSERT INTO comment_resources (comment_id, resource_id) VALUES (?, ?)"), {id, resource});
    return id;
}

// Adds an unread notification. It is called inside the caller's transaction, so the notification
// and the message it points to are committed together.
void notify(const QString &receiverId, int kind, const QString &commentId)
{
    exec(QStringLiteral("INSERT INTO notifications (id, receiver_id, kind, related_comment_id, is_read, created_at) "
                        "VALUES (?, ?, ?, ?, 0, ?)"),
         {newRowId(), receiverId, kind, commentId, nowIso()});
}

// New feedback gets the support account's answer at once, and its author an N02.
void answerAsSupport(const QString &threadId, int entityType, const QString &authorId)
{
    const QString support = supportAccount();
    // Without a support account the feedback is still stored, just without an automatic answer or
    // a notification.
    if (support.isEmpty())
        return;
    NewMessage reply;
    // The answer takes the type of its thread, so isThread holds for it and the same reading rules
    // apply.
    reply.entityType = entityType;
    reply.repliedCommentId = threadId;
    reply.commenterId = support;
    reply.text = kSupportReplyText;
    // insertMessage runs first, as an argument, and its id goes into the notification. The author
    // is therefore pointed to the answer and not to their own feedback.
    notify(authorId, kSupportNotification, insertMessage(reply));
}

bool commentsEnabled(const QString &podcastId)
{
    // A programme that is not found gives a null value, which converts to 0 and counts as closed
    // for comments.
    return scalar(QStringLiteral("SELECT comments_enabled FROM podcasts WHERE id = ?"), {podcastId}).toInt() != 0;
}

// Newest first, ties by insertion order: times have seconds precision.
QJsonArray messagesOf(QSqlQuery &q)
{
    // The rows keep the order of the query passed in: newest first for the top-level lists, oldest
    // first when commentReplies calls it.
    QJsonArray items;
    while (q.next())
        items.append(shapes::comment(q.value(0).toString()));
    return items;
}

// M01
void episodeComments(const httplib::Request &req, httplib::Response &res)
{
    const QString episodeId = normalisedUuid(requireQuery(req, QStringLiteral("EpisodeId")));
    const Paging page = paging(req);
    // Only top-level comments are listed and counted here; their replies are fetched through
    // commentReplies.
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM comments WHERE entity_type = 1 AND episode_id = ? AND "
                                      "replied_comment_id IS NULL ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?"),
                       {episodeId, page.max, page.skip});
    sendPage(res, messagesOf(q),
             count(QStringLiteral("SELECT COUNT(*) FROM comments WHERE entity_type = 1 AND episode_id = ? AND "
                                  "replied_comment_id IS NULL"),
                   {episodeId}));
}

// M02 (new comment) and M03 (reply) share the path; a "repliedCommentId" makes a reply.
void createEpisodeComment(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QJsonObject body = jsonBody(req);
    const QString text = checkedText(memberText(body, QStringLiteral("text")), false, QStringLiteral("评论内容不能为空"));
    const std::optional<QString> repliedId = memberText(body, QStringLiteral("repliedCommentId"));

    NewMessage m;
    m.entityType = kEpisodeComment;
    m.commenterId = user;
    m.text = text;
    QString parentAuthor;
    // The mere presence of the member decides. An id that names no episode comment is a 404 and
    // does not fall back to creating a new top-level comment.
    if (repliedId) {
        const std::optional<Message> parent = findMessage(normalisedUuid(*repliedId));
        if (!parent || parent->entityType != kEpisodeComment)
            throwNotFound(QStringLiteral("评论不存在"));
        // Episode and programme are copied from the parent, so a reply cannot end up under another
        // episode whatever the body says. The parent may itself be a reply; the new message is
        // then attached to that reply.
        m.episodeId = parent->episodeId;
        m.podcastId = parent->podcastId;
        m.repliedCommentId = parent->id;
        parentAuthor = parent->commenterId;
        const QString mention = memberText(body, QStringLiteral("mentionUserId")).value_or(QString());
        if (!mention.isEmpty()) {
            m.mentionUserId = normalisedUuid(mention);
            // An empty or absent mention is ignored, but one that names no existing user refuses
            // the whole reply.
            if (m.mentionUserId.isEmpty()
                || count(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {m.mentionUserId}) == 0)
                throwValidation(QStringLiteral("提及的用户不存在"));
        }
    } else {
        const QString episode = normalisedUuid(memberText(body, QStringLiteral("EpisodeId")).value_or(QString()));
        // The programme is taken from the episode's row and not from the request. An empty result
        // also shows that the episode is unknown.
        m.podcastId = scalar(QStringLiteral("SELECT podcast_id FROM episodes WHERE id = ?"), {episode}).toString();
        if (episode.isEmpty() || m.podcastId.isEmpty())
            throwNotFound(QStringLiteral("单集不存在"));
        m.episodeId = episode;
    }
    // Placed after both branches because each has set podcastId by now. Replies are therefore
    // refused as well once a programme has comments switched off.
    if (!commentsEnabled(m.podcastId))
        throwForbidden(QStringLiteral("该节目未开放评论"));

    // The comment and its notifications are committed together, and the answer is built after the
    // commit.
    Transaction transaction;
    const QString id = insertMessage(m);
    // Nobody is told about their own reply.
    if (!parentAuthor.isEmpty() && parentAuthor != user)
        notify(parentAuthor, kReplyNotification, id);
    // The last condition prevents a second notification for the same reply. If B answers A and
    // mentions A, A gets one; if B mentions C instead, A and C get one each.
    if (!m.mentionUserId.isEmpty() && m.mentionUserId != user && m.mentionUserId != parentAuthor)
        notify(m.mentionUserId, kReplyNotification, id);
    transaction.commit();
    sendJson(res, shapes::comment(id));
}

// M04: replies of an episode comment (public) or the messages of a feedback thread.
void commentReplies(const httplib::Request &req, httplib::Response &res)
{
    const QString parentId = normalisedUuid(requireQuery(req, QStringLiteral("repliedCommentId")));
    const std::optional<Message> parent = findMessage(parentId);
    if (!parent)
        throwNotFound(QStringLiteral("评论不存在"));
    // Replies to episode comments are public and skip this block. For feedback the caller must be
    // signed in, and the right to read is judged on the root, even when the id given is that of an
    // answer.
    if (isThread(*parent)) {
        const QString user = requireUser(req);
        if (!mayReadThread(threadRoot(*parent), user))
            throwForbidden(QStringLiteral("无权查看"));
    }
    const Paging page = paging(req);
    // A request without paging gets up to 1000 replies from the start. The total sent along still
    // counts all of them, so it can exceed the number of items.
    const int limit = page.given ? page.max : kUnpagedReplyCap;
    const int offset = page.given ? page.skip : 0;
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM comments WHERE replied_comment_id = ? "
                                      "ORDER BY created_at, rowid LIMIT ? OFFSET ?"),
                       {parentId, limit, offset});
    sendPage(res, messagesOf(q),
             count(QStringLiteral("SELECT COUNT(*) FROM comments WHERE replied_comment_id = ?"), {parentId}));
}

// M05: programme feedback (1) or testimony (2).
void createPodcastComment(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QJsonObject body = jsonBody(req);
    NewMessage m;
    m.entityType = kPodcastFeedback;
    m.commenterId = user;
    // Read before the text, because the text may be left empty only when at least one picture is
    // attached.
    m.resourceIds = ownResources(body, user);
    m.text = checkedText(memberText(body, QStringLiteral("text")), !m.resourceIds.isEmpty(),
                         QStringLiteral("反馈内容不能为空"));
    // A missing number becomes 0, which the range check below refuses, so absent and invalid
    // values share one error.
    m.podcastCommentType = memberInt(body, QStringLiteral("podcastCommentType")).value_or(0);
    if (m.podcastCommentType != 1 && m.podcastCommentType != 2)
        throwValidation(QStringLiteral("podcastCommentType 必须为 1 或 2"));
    m.platformType = memberInt(body, QStringLiteral("platformType")).value_or(0);
    m.appVersion = memberText(body, QStringLiteral("appVersion")).value_or(QString());
    m.podcastId = normalisedUuid(memberText(body, QStringLiteral("podcastId")).value_or(QString()));
    if (m.podcastId.isEmpty() || count(QStringLiteral("SELECT COUNT(*) FROM podcasts WHERE id = ?"), {m.podcastId}) == 0)
        throwNotFound(QStringLiteral("节目不存在"));

    // The feedback, the support account's answer and the notification about it form one unit.
    Transaction transaction;
    const QString id = insertMessage(m);
    answerAsSupport(id, kPodcastFeedback, user);
    transaction.commit();
    sendJson(res, shapes::comment(id));
}

// M06 (new app feedback) and M07 (a message in a thread); a "repliedCommentId" makes the latter.
void createAppComment(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QJsonObject body = jsonBody(req);
    NewMessage m;
    m.commenterId = user;
    m.resourceIds = ownResources(body, user);
    const std::optional<QString> repliedId = memberText(body, QStringLiteral("repliedCommentId"));
    if (repliedId) {
        const std::optional<Message> thread = findMessage(normalisedUuid(*repliedId));
        // Answers can be attached to a top-level feedback message only. This keeps threads two
        // levels deep, which threadRoot relies on when it goes up a single step.
        if (!thread || !isThread(*thread) || !thread->repliedCommentId.isEmpty())
            throwNotFound(QStringLiteral("反馈不存在"));
        if (thread->commenterId != user && !isSupport(user))
            throwForbidden(QStringLiteral("无权回复"));
        m.text = checkedText(memberText(body, QStringLiteral("text")), !m.resourceIds.isEmpty(),
                             QStringLiteral("消息内容不能为空"));
        // The type comes from the thread, so this route also serves messages in programme feedback
        // threads. Neither an automatic answer nor a notification is created on this branch.
        m.entityType = thread->entityType;
        m.repliedCommentId = thread->id;
        Transaction transaction;
        const QString id = insertMessage(m);
        transaction.commit();
        sendJson(res, shapes::comment(id));
        return;
    }
    // New feedback needs text even when pictures are attached, unlike a message in an existing
    // thread.
    m.text = checkedText(memberText(body, QStringLiteral("text")), false, QStringLiteral("反馈内容不能为空"));
    m.entityType = kAppFeedback;
    m.appCommentType = memberInt(body, QStringLiteral("appCommentType")).value_or(0);
    // Both ends are allowed: 1 and 6 pass, 0 and 7 do not. A missing number has become 0 and is
    // refused too.
    if (m.appCommentType < 1 || m.appCommentType > 6)
        throwValidation(QStringLiteral("appCommentType 必须在 1 到 6 之间"));
    m.platformType = memberInt(body, QStringLiteral("platformType")).value_or(0);
    m.appVersion = memberText(body, QStringLiteral("appVersion")).value_or(QString());

    Transaction transaction;
    const QString id = insertMessage(m);
    answerAsSupport(id, kAppFeedback, user);
    transaction.commit();
    sendJson(res, shapes::comment(id));
}

// M08: only the author deletes; replies and their notifications go with it.
void deleteComment(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QString id = pathId(req, 1, QStringLiteral("评论不存在"));
    // The messages page removes a support notification through this route with
    // the notification's own id: that removes the listener's notification
    // alone, never the feedback thread it points to.
    if (count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE id = ? AND receiver_id = ?"), {id, user}) > 0) {
        // The count above has already tied this id to the caller, so deleting by id alone removes
        // just their own notification.
        exec(QStringLiteral("DELETE FROM notifications WHERE id = ?"), {id});
        sendBool(res, true);
        return;
    }
    const std::optional<Message> message = findMessage(id);
    if (!message)
        throwNotFound(QStringLiteral("评论不存在"));
    // The support account gets no exception here, although it may read and answer every feedback
    // thread.
    if (message->commenterId != user)
        throwForbidden(QStringLiteral("无权删除"));
    Transaction transaction;
    exec(QStringLiteral("DELETE FROM comments WHERE id = ?"), {message->id});
    transaction.commit();
    sendBool(res, true);
}

// M09: the caller's own feedback threads, newest first.
void mineFeedback(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const Paging page = paging(req);
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM comments WHERE commenter_id = ? AND entity_type IN (2, 3) AND "
                                      "replied_comment_id IS NULL ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?"),
                       {user, page.max, page.skip});
    // The count repeats the conditions of the list query; a change to one has to be made in both,
    // or the total stops matching the pages.
    sendPage(res, messagesOf(q),
             count(QStringLiteral("SELECT COUNT(*) FROM comments WHERE commenter_id = ? AND entity_type IN (2, 3) AND "
                                  "replied_comment_id IS NULL"),
                   {user}));
}

// M10: one message, for its author, the owner of its thread or support.
void commentDetails(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const std::optional<Message> message = findMessage(pathId(req, 1, QStringLiteral("评论不存在")));
    if (!message)
        throwNotFound(QStringLiteral("评论不存在"));
    // The author test comes first and saves the thread lookup. An answer by support has support as
    // its author, so the listener who opened the thread passes through the second test, on the
    // root.
    if (message->commenterId != user && !mayReadThread(threadRoot(*message), user))
        throwForbidden(QStringLiteral("无权查看"));
    sendJson(res, shapes::comment(message->id));
}

void installCommentRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, apiPath(QStringLiteral("comments/flutter/episode-comments")), &episodeComments);
    addRoute(context, Method::Post, apiPath(QStringLiteral("comments/create-episode-comment")), &createEpisodeComment);
    addRoute(context, Method::Get, apiPath(QStringLiteral("comments/flutter/get-comment-replies")), &commentReplies);
    addRoute(context, Method::Post, apiPath(QStringLiteral("comments/create-podcast-comment")), &createPodcastComment);
    addRoute(context, Method::Post, apiPath(QStringLiteral("comments/create-app-comment")), &createAppComment);
    addRoute(context, Method::Get, apiPath(QStringLiteral("comments/flutter/mine-top-level-podcast-or-app-comments")),
             &mineFeedback);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("comments/flutter/{id}")), &deleteComment);
    // Registered after the literal GET paths above, following the same rule of literals before
    // {id} as the other route tables.
    addRoute(context, Method::Get, apiPath(QStringLiteral("comments/{id}")), &commentDetails);
}

// Its value is never read; the initialiser registers the comment routes at program start.
const bool commentRegistered = registerRoutes("comments", 70, &installCommentRoutes);

} // namespace

} // namespace standin
