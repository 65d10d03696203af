// CommentRepository against the stand-in server: comments and replies with
// their paging, notifications of replies, feedback threads with the support
// account's answer, deletion rights, tolerant list reading and the callers'
// parameters as they reach the wire.
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "bean/JsonReader.h"
#include "net/AppNet.h"
#include "repository/CommentRepository.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Ends in a slash, so the routes for canned answers are appended without one.
const QString kApi = u"/api/podcast-management/"_s;
// Has to match the server's automatic answer character for character.
const QString kSupportReply = u"您好，我们已收到您的反馈，会尽快处理。"_s;

// Turns a raised AppError into an empty optional plus its message, so that the outer task always
// ends normally for this error type. The task is taken by value and thus lives in the coroutine;
// the error pointer has to stay valid until the coroutine is done.
template<typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, QString *error)
{
    try {
        // The await has to stand inside the try block, because the task's exception is thrown
        // again at this point. A QCoro task can be moved but not copied.
        co_return co_await std::move(task);
    } catch (const AppError &e) {
        *error = e.message();
    }
    co_return std::nullopt;
}

// Runs a repository call to its end. (waitFor would never return for a task that raised.)
template<typename T>
T run(QCoro::Task<T> task)
{
    // May be a local variable, since waitFor() blocks here until the coroutine that writes to it
    // has finished.
    QString error;
    std::optional<T> value = QCoro::waitFor(settle(std::move(task), &error));
    // Tests for a missing value, not a false one: a deletion that answers false still comes back
    // as a value. qFatal() ends the whole program, so a raising call stops the tests after it too.
    if (!value)
        qFatal("repository call raised: %s", qPrintable(error));
    return *value;
}

// Gives the query as logged, so comparisons cover the order and the spelling of the parameters. An
// entry that is not an object gives an empty string.
QString query(const QJsonValue &entry)
{
    return entry.toObject().value(u"query"_s).toString();
}

} // namespace

// Checks the repository from three sides: the beans it returns, the requests in the server's log,
// and the rows in the server's SQLite file. The server process is shared, but its data is reset
// before each test and each data row.
class TestCommentRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setupGlobalDebugPrint();
        m_dirs = std::make_unique<TempAppDirs>();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->output()));
        // The address can be set only now, after the server has started. AppNet is a singleton, so
        // repositories created later in the tests use it as well.
        AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    }

    void init()
    {
        // Exact counts depend on this, for instance the one comment expected on an episode that
        // several tests write to.
        QVERIFY(m_server->reset());
        // The identity a test starts with; tests that switch to another user need not switch back.
        signInAs(u"user/demo"_s);
    }

    void cleanupTestCase()
    {
        // Qt wants no open handles on a connection when it is removed. The helpers keep theirs in
        // local variables, so none are left by now.
        QSqlDatabase::removeDatabase(u"standin-check"_s);
        m_server.reset();
    }

    // One user comments and another replies twice, the second time mentioning a third user. The
    // counts at the end then show who was notified of which reply.
    void commentRepliesAndTheirPaging()
    {
        const CommentRepository repo;
        const QString episode = StandinServer::seedId(u"episode/3/1"_s);
        const CommentBean created = run(repo.createCommentEpisode(CommentRepository::episodeCommentBody(u"第一条评论"_s, episode)));
        // Guards the dereferences of the id below.
        QVERIFY(created.id);
        QCOMPARE(created.episodeId, episode);
        QCOMPARE(created.textValue(), u"第一条评论"_s);

        signInAs(u"user/listener"_s);
        const CommentBean first = run(repo.replyEpisodeComment(CommentRepository::replyBody(u"回复一"_s, *created.id, {})));
        // The mention comes on top of the reply, so this one has to reach both the comment's
        // author and the mentioned user.
        const CommentBean second = run(repo.replyEpisodeComment(
            CommentRepository::replyBody(u"回复二"_s, *created.id, StandinServer::seedId(u"user/newbie"_s))));
        QCOMPARE(first.repliedCommentId, created.id);
        QCOMPARE(second.mentionUser->id, StandinServer::seedId(u"user/newbie"_s));

        const QList<CommentBean> list = run(repo.queryEpisodeCommentList(CommentRepository::episodeCommentParams(episode, 0)));
        // The two replies do not appear as comments of the episode; they show up in replyCount
        // alone.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, created.id);
        QCOMPARE(list.first().replyCount, 2);

        // The author hears of the reply, the mentioned user too; nobody of their own.
        QCOMPARE(notifications(u"user/demo"_s, 1, *first.id), 1);
        QCOMPARE(notifications(u"user/demo"_s, 1, *second.id), 1);
        QCOMPARE(notifications(u"user/newbie"_s, 1, *second.id), 1);
        // The listener wrote the reply and gets no notification of it.
        QCOMPARE(notifications(u"user/listener"_s, 1, *first.id), 0);
    }

    // The seeded comment with 8 replies, read the way the player pages page through them.
    void replyPagesStartWhereTheLastEnded()
    {
        const CommentRepository repo;
        CommentBean comment;
        // The id is all the first request needs; replyPage starts at 0, as the first logged query
        // shows.
        comment.id = StandinServer::seedId(u"comment/hot"_s);
        const qint64 since = m_server->lastSequence();
        QList<int> sizes;
        do {
            const QList<CommentBean> page = run(repo.queryReplyByReplyCommentList(CommentRepository::replyPageParams(comment)));
            sizes << int(page.size());
            // A full page is taken to mean that more may follow. With 8 replies the pages bring 2
            // of 2 and 5 of 5, then 1 of 5, which ends the loop.
            comment.hasMoreReplies = page.size() == (comment.replyPage == 0 ? 2 : 5);
            comment.replies.append(page);
            // Has to come after the line that sets hasMoreReplies, which uses the number of the
            // page just read to tell a first page of 2 from a later one of 5.
            ++comment.replyPage;
        } while (comment.hasMoreReplies);
        QCOMPARE(sizes, (QList<int>{2, 5, 1}));
        QCOMPARE(comment.replies.size(), 8);
        const QJsonArray log = m_server->requests(since);
        QCOMPARE(log.size(), 3);
        const QString id = *comment.id;
        QCOMPARE(query(log[0]), u"repliedCommentId="_s + id + u"&SkipCount=0&MaxResultCount=2"_s);
        QCOMPARE(query(log[1]), u"repliedCommentId="_s + id + u"&SkipCount=2&MaxResultCount=5"_s);
        // Skips 7, the 2 of the first page and the 5 of the second, so no reply is read twice or
        // left out.
        QCOMPARE(query(log[2]), u"repliedCommentId="_s + id + u"&SkipCount=7&MaxResultCount=5"_s);
    }

    // Page 0 takes 2 replies and later pages take 5, so page n from 1 on starts at 2 + 5 * (n -
    // 1). Page 3 gives 2 + 10 = 12.
    void replyPageParameters_data()
    {
        QTest::addColumn<int>("replyPage");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("max");
        QTest::addRow("first page") << 0 << 0 << 2;
        QTest::addRow("second") << 1 << 2 << 5;
        QTest::addRow("third") << 2 << 7 << 5;
        QTest::addRow("fourth") << 3 << 12 << 5;
    }

    // The comment holds no replies here, so the skip has to come from the page number and not from
    // the number of replies loaded. Without an id the parameter is still sent, with nothing after
    // the equals sign.
    void replyPageParameters()
    {
        QFETCH(int, replyPage);
        QFETCH(int, skip);
        QFETCH(int, max);
        CommentBean comment;
        comment.replyPage = replyPage;
        QCOMPARE(QString::fromUtf8(CommentRepository::replyPageParams(comment).encoded()),
                 u"repliedCommentId=&SkipCount=%1&MaxResultCount=%2"_s.arg(skip).arg(max));
    }

    void callerBodies_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QJsonObject>("expected");
        // With nobody to address, the mentionUserId key is left out rather than sent without a
        // value.
        QTest::addRow("reply without anyone to address")
            << CommentRepository::replyBody(u"好"_s, u"c1"_s, {}) << QJsonObject{{u"text"_s, u"好"_s}, {u"repliedCommentId"_s, u"c1"_s}};
        QTest::addRow("reply addressing a user")
            << CommentRepository::replyBody(u"好"_s, u"c1"_s, u"u2"_s)
            << QJsonObject{{u"text"_s, u"好"_s}, {u"repliedCommentId"_s, u"c1"_s}, {u"mentionUserId"_s, u"u2"_s}};
        QTest::addRow("chat picture alone")
            << CommentRepository::supportChatBody({}, u"f1"_s, u"r1"_s)
            << QJsonObject{{u"resourceIds"_s, QJsonArray{u"r1"_s}}, {u"repliedCommentId"_s, u"f1"_s}, {u"text"_s, u""_s}};
        // Without a picture the chat body has no resourceIds key at all, unlike the app feedback
        // below, which sends an empty array.
        QTest::addRow("chat text only")
            << CommentRepository::supportChatBody(u"在吗"_s, u"f1"_s, {})
            << QJsonObject{{u"repliedCommentId"_s, u"f1"_s}, {u"text"_s, u"在吗"_s}};
        QTest::addRow("app feedback without pictures")
            << CommentRepository::appFeedbackBody(u"卡顿"_s, 1, {}, u"1.0.0"_s)
            << QJsonObject{{u"text"_s, u"卡顿"_s}, {u"appCommentType"_s, 1}, {u"resourceIds"_s, QJsonArray{}},
                           {u"platformType"_s, 0}, {u"appVersion"_s, u"1.0.0"_s}};
        // Differs from app feedback in carrying the podcast's id, and its type goes under
        // podcastCommentType instead of appCommentType.
        QTest::addRow("testimony")
            << CommentRepository::podcastFeedbackBody(u"受益"_s, u"p1"_s, 2, {u"r1"_s}, u"1.0.0"_s)
            << QJsonObject{{u"text"_s, u"受益"_s}, {u"podcastId"_s, u"p1"_s}, {u"podcastCommentType"_s, 2},
                           {u"resourceIds"_s, QJsonArray{u"r1"_s}}, {u"platformType"_s, 0}, {u"appVersion"_s, u"1.0.0"_s}};
    }

    void callerBodies()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QJsonObject, expected);
        // The order of keys does not matter to this comparison, but a key that is missing does not
        // equal one with an empty value.
        QCOMPARE(body, expected);
    }

    void callerQueries()
    {
        // These are compared as text, so parameter order and upper or lower case count. The 20
        // passed here is the number of entries to skip.
        QCOMPARE(CommentRepository::episodeCommentParams(u"e1"_s, 20).encoded(), "EpisodeId=e1&MaxResultCount=10&SkipCount=20"_ba);
        // Begins with a capital R, while the reply pages send repliedCommentId; the server answers
        // both spellings in the tests here.
        QCOMPARE(CommentRepository::supportThreadParams(u"f1"_s).encoded(), "RepliedCommentId=f1"_ba);
        // Takes a page number, unlike the episode list: page 1 at 10 entries a page becomes
        // SkipCount=10.
        QCOMPARE(CommentRepository::feedbackListParams(1).encoded(), "MaxResultCount=10&SkipCount=10"_ba);
        // Nothing chosen falls back to type 3, a single choice is kept, and 5 together with 2
        // gives 2.
        QCOMPARE(CommentRepository::appCommentTypeFor({}), 3);
        QCOMPARE(CommentRepository::appCommentTypeFor({5, 2}), 2);
        QCOMPARE(CommentRepository::appCommentTypeFor({6}), 6);
    }

    // Follows one feedback through its life: created, answered by support, continued by the user,
    // then found again in the history and in the details.
    void appFeedbackIsAnsweredBySupport()
    {
        const CommentRepository repo;
        const CommentBean feedback = run(repo.createPlatformFeedback(
            CommentRepository::appFeedbackBody(u"希望增加睡眠定时功能"_s, 3, {}, u"1.0.0"_s)));
        QVERIFY(feedback.id);
        QCOMPARE(feedback.entityType, 3);
        QCOMPARE(feedback.appCommentType, 3);

        // Marks the log after the creation, so that the first request found behind it is the
        // reading of the thread.
        const qint64 since = m_server->lastSequence();
        const QList<CommentBean> thread = run(repo.queryReplyByReplyCommentList(CommentRepository::supportThreadParams(*feedback.id)));
        QCOMPARE(query(m_server->requests(since).first()), u"RepliedCommentId="_s + *feedback.id);
        // The support answer is there as soon as the creation has returned, so the thread is read
        // once without waiting.
        QCOMPARE(thread.size(), 1);
        QCOMPARE(thread.first().textValue(), kSupportReply);
        QCOMPARE(thread.first().commenterId, StandinServer::seedId(u"user/support"_s));
        // The notification refers to the answer's id, not to the feedback it belongs to.
        QCOMPARE(unreadNotifications(u"user/demo"_s, 2, *thread.first().id), 1);

        // A message in the thread, then the thread shows both.
        const CommentBean message = run(repo.createPlatformFeedback(CommentRepository::supportChatBody(u"谢谢"_s, *feedback.id, {})));
        QCOMPARE(message.repliedCommentId, feedback.id);
        // Reads the thread again, as the earlier list is a snapshot from before the message.
        QCOMPARE(run(repo.queryReplyByReplyCommentList(CommentRepository::supportThreadParams(*feedback.id))).size(), 2);

        const QList<CommentBean> history = run(repo.queryFeedbackList(CommentRepository::feedbackListParams(0)));
        QVERIFY(!history.isEmpty());
        // The feedback comes first although the chat message was sent after it, so messages within
        // a thread do not head the history.
        QCOMPARE(history.first().id, feedback.id);
        const CommentBean details = run(repo.queryCommentFeedbackDetails(*feedback.id));
        QCOMPARE(details.id, feedback.id);
        // Counts the support answer and the user's own message.
        QCOMPARE(details.replyCount, 2);
    }

    // Both pictures exist on the server and differ in their owner alone, so the ownership is what
    // decides between the two outcomes.
    void feedbackPicturesMustBeTheCallersOwn()
    {
        const CommentRepository repo;
        const QString own = addResource(u"user/demo"_s);
        const QString foreign = addResource(u"user/listener"_s);
        const CommentBean withOwn = run(repo.createPlatformFeedback(
            CommentRepository::appFeedbackBody(u"截图见附件"_s, 1, {own}, u"1.0.0"_s)));
        QCOMPARE(withOwn.attachments.size(), 1);
        QCOMPARE(withOwn.attachments.first().id, own);

        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        const CommentBean withForeign = run(repo.createPlatformFeedback(
            CommentRepository::appFeedbackBody(u"截图见附件"_s, 1, {foreign}, u"1.0.0"_s)));
        // The whole feedback is refused, with a toast; it is not stored without the picture.
        QVERIFY(!withForeign.id);
        QCOMPARE(toasts.size(), 1);
    }

    void programmeFeedbackAnswerHasAnId()
    {
        const CommentRepository repo;
        // Has to exist before the call, as it is the call's own log lines that are examined below.
        LogCapture log;
        const QString podcast = StandinServer::seedId(u"podcast/3"_s);
        const NotificationBean answer = run(repo.createCommentByPodcastAndWitness(
            CommentRepository::podcastFeedbackBody(u"节目很好，希望多更新一些内容"_s, podcast, 1, {}, u"1.0.0"_s)));
        QVERIFY(answer.id);
        QVERIFY(!answer.id->isEmpty());
        const QStringList lines = log.lines();
        const qsizetype start = lines.indexOf(u"=== CommentRepository createCommentByPodcastAndWitness ==="_s);
        // Needed before the lookups by offset: with -1 for a missing heading, start + 1 would read
        // the very first line.
        QVERIFY(start >= 0);
        QCOMPARE(lines.value(start + 1), u"API URL: /api/podcast-management/comments/create-podcast-comment"_s);
        QVERIFY(lines.value(start + 2).startsWith(u"Params being sent to API: "_s));
        // The listener's text shows only as a short prefix.
        QVERIFY(lines.value(start + 2).contains(u"\"节目很好，希望多更新…\""_s));
        // The logged prefix stops after ten characters, in the middle of this phrase. The phrase
        // would thus turn up just where more of the text was logged.
        QVERIFY(!log.containsPart(u"多更新一些内容"_s));
        QCOMPARE(unreadNotifications(u"user/demo"_s, 2, {}), 2); // the seeded unread one and this answer
    }

    // The reply by the second user is there to show what goes along with a deleted comment: the
    // reply itself and the notification about it.
    void deletionByAuthorOnly()
    {
        const CommentRepository repo;
        const QString episode = StandinServer::seedId(u"episode/3/1"_s);
        const CommentBean mine = run(repo.createCommentEpisode(CommentRepository::episodeCommentBody(u"要删除的评论"_s, episode)));
        signInAs(u"user/listener"_s);
        const CommentBean reply = run(repo.replyEpisodeComment(CommentRepository::replyBody(u"回复"_s, *mine.id, {})));
        // Makes sure both rows were stored, so that the 0 at the end can be put down to the
        // deletion.
        QCOMPARE(rows(u"SELECT COUNT(*) FROM comments WHERE id IN (?, ?)"_s, {*mine.id, *reply.id}), 2);

        // Someone else's comment stays.
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        // The refusal comes back as false with a toast and raises nothing, which would have ended
        // the program in run().
        QCOMPARE(run(repo.deleteCommentAndMsg(*mine.id)), false);
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts.first().first().toString().contains(u"无权删除"_s));
        QCOMPARE(rows(u"SELECT COUNT(*) FROM comments WHERE id = ?"_s, {*mine.id}), 1);

        signInAs(u"user/demo"_s);
        QCOMPARE(run(repo.deleteCommentAndMsg(*mine.id)), true);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM comments WHERE id IN (?, ?)"_s, {*mine.id, *reply.id}), 0);
        // Creating the reply notified the comment's author, and that notification must not outlive
        // the reply it points to.
        QCOMPARE(rows(u"SELECT COUNT(*) FROM notifications WHERE related_comment_id = ?"_s, {*reply.id}), 0);
    }

    void deletionAnswerMustBeABoolean()
    {
        const QString id = StandinServer::seedId(u"comment/e1-2"_s);
        // The answer reports success with status 200 but is an object. It also takes the place of
        // the real deletion, which is why the row is still there afterwards.
        QVERIFY(m_server->canned(u"DELETE"_s, kApi + u"comments/flutter/"_s + id, 200, R"({"succeed": true})"));
        QCOMPARE(run(CommentRepository().deleteCommentAndMsg(id)), false);
        QCOMPARE(rows(u"SELECT COUNT(*) FROM comments WHERE id = ?"_s, {id}), 1);
    }

    void refusedCreations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("toast");
        // Comments on this episode are open, so the first two rows are refused for their text and
        // not for their target.
        const QString episode = StandinServer::seedId(u"episode/3/1"_s);
        QTest::addRow("empty comment") << u"comment"_s << QString() << episode << u"评论内容不能为空"_s;
        // One character above the limit, and the toast has to name that limit.
        QTest::addRow("2001 characters") << u"comment"_s << QString(2001, u'长') << episode << u"2000"_s;
        // Looked up in the server's database while the rows are built. Qt Test does that before
        // init() but after initTestCase(), so the server is already running.
        QTest::addRow("comments closed") << u"comment"_s << u"你好"_s << closedEpisode() << u"该节目未开放评论"_s;
        // The last column gives no wording to look for, so this row checks that the result is
        // blank and that exactly one toast appears.
        QTest::addRow("message in another's thread") << u"chat"_s << u"你好"_s
                                                     << StandinServer::seedId(u"comment/podcast-witness"_s) << QString();
    }

    void refusedCreations()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, toast);
        const CommentRepository repo;
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        // The kind picks the call: an episode comment with the target as episode, or a chat
        // message with the target as thread.
        const CommentBean result = kind == u"comment"_s
            ? run(repo.createCommentEpisode(CommentRepository::episodeCommentBody(text, target)))
            : run(repo.createPlatformFeedback(CommentRepository::supportChatBody(text, target, {})));
        // A refusal gives a default bean, not an exception, so callers can tell it by the missing
        // id.
        QCOMPARE(result, CommentBean());
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts.first().first().toString().contains(toast), qPrintable(toasts.first().first().toString()));
    }

    // Another listener's feedback thread can be neither read nor answered.
    void othersThreadsStayClosed()
    {
        const CommentRepository repo;
        const QString theirs = StandinServer::seedId(u"comment/podcast-witness"_s);
        QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
        QCOMPARE(run(repo.queryCommentFeedbackDetails(theirs)), CommentBean());
        QCOMPARE(run(repo.queryReplyByReplyCommentList(CommentRepository::supportThreadParams(theirs))).size(), 0);
        // One toast for each refused read, the details and the thread.
        QCOMPARE(toasts.size(), 2);
        // Replies to an episode comment are public.
        AppNet::instance().addTokenToHead(QString());
        // Works with no user's token set, and all 8 replies come in one answer because no paging
        // parameters are sent. The next init() signs in again.
        QCOMPARE(run(repo.queryReplyByReplyCommentList({{u"repliedCommentId"_s, StandinServer::seedId(u"comment/hot"_s)}})).size(), 8);
    }

    // The episode list reads its own answer: an object with "items" is a list
    // (empty unless an array); anything else is logged.
    void episodeListShapes_data()
    {
        // The warning column holds the kind of value that the log line names; a blank one means
        // that no such line may appear.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("warning");
        QTest::addRow("items null") << 200 << R"({"items": null})"_ba << 0 << QString();
        QTest::addRow("items text") << 200 << R"({"items": "x"})"_ba << 0 << QString();
        QTest::addRow("items list") << 200 << R"({"items": [{"id": "a"}, {"id": "b"}]})"_ba << 2 << QString();
        QTest::addRow("no items") << 200 << R"({"total": 3})"_ba << 0 << u"object"_s;
        QTest::addRow("bare array") << 200 << R"([{"id": "a"}])"_ba << 0 << u"array"_s;
        // The failed request reaches the list reader as null, so it is logged like a wrong shape
        // and gives an empty list.
        QTest::addRow("failed request") << 500 << R"({"error": {"code": "InternalError", "message": "服务器内部错误"}})"_ba << 0
                                        << u"null"_s;
    }

    void episodeListShapes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(QString, warning);
        QVERIFY(m_server->canned(u"GET"_s, kApi + u"comments/flutter/episode-comments"_s, status, body));
        // Created after the canned answer is set and before the call, so it covers the reading of
        // the list.
        LogCapture log;
        const QList<CommentBean> list = run(CommentRepository().queryEpisodeCommentList(
            CommentRepository::episodeCommentParams(StandinServer::seedId(u"episode/1/1"_s), 0)));
        QCOMPARE(list.size(), count);
        const QString prefix = u"Warning: Expected Map with items key, got: "_s;
        // Without an expected warning the prefix must not occur at all; otherwise the whole line
        // has to match, including the kind.
        if (warning.isEmpty())
            QVERIFY(!log.containsPart(prefix));
        else
            QVERIFY(log.contains(prefix + warning));
    }

    void notificationBeanReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id"); // "!" : the parse fails
        QTest::addRow("id only") << R"({"id": "n1"})"_ba << u"n1"_s;
        // A notification without an id is read without complaint, so code that uses the id has to
        // check for it.
        QTest::addRow("no id") << R"({})"_ba << QString();
        // Null is accepted for nested records, and a text under attachments does no harm, while
        // the rows below show wrong types that make the reading fail.
        QTest::addRow("full answer") << R"({"id": "n2", "text": "t", "entityType": 2, "isCustomerService": false,
            "commenter": {"id": "u", "name": "n", "avatarFullUrl": null}, "mentionUser": null,
            "podcast": {"id": "p", "name": "节目"}, "attachments": "anything"})"_ba << u"n2"_s;
        QTest::addRow("commenter a text") << R"({"id": "n3", "commenter": "u"})"_ba << u"!"_s;
        QTest::addRow("entityType a text") << R"({"id": "n4", "entityType": "2"})"_ba << u"!"_s;
        // The number 1 is not taken for true.
        QTest::addRow("topped a number") << R"({"id": "n5", "topped": 1})"_ba << u"!"_s;
    }

    void notificationBeanReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        // Invalid JSON would leave an empty object, which reads like the "no id" row. This keeps a
        // slip in the test data from passing as a valid case.
        QCOMPARE(error.error, QJsonParseError::NoError);
        if (id == u"!"_s) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, NotificationBean::fromJson(object));
            return;
        }
        // A missing id becomes a blank string here to fit the expected column.
        QCOMPARE(NotificationBean::fromJson(object).id.value_or(QString()), id);
    }

    // Every GET of the comment service parses with the client's records.
    void contractOfTheReadingRoutes()
    {
        // Works on seeded data alone and creates nothing, so it shows whether the beans can read
        // what the server itself delivers.
        const CommentRepository repo;
        const QString hot = StandinServer::seedId(u"comment/hot"_s);
        const QList<CommentBean> comments = run(repo.queryEpisodeCommentList(
            CommentRepository::episodeCommentParams(StandinServer::seedId(u"episode/1/45"_s), 0)));
        QVERIFY(!comments.isEmpty());
        QVERIFY(std::any_of(comments.cbegin(), comments.cend(), [&](const CommentBean &c) { return c.id == hot; }));
        for (const CommentBean &c : comments)
            QVERIFY(c.commenter && c.commenter->name);
        QCOMPARE(run(repo.queryReplyByReplyCommentList({{u"repliedCommentId"_s, hot}})).size(), 8);

        const QList<CommentBean> feedback = run(repo.queryFeedbackList(CommentRepository::feedbackListParams(0)));
        // At least three, so that the loop below really has something to check.
        QVERIFY(feedback.size() >= 3);
        for (const CommentBean &f : feedback) {
            QVERIFY(f.entityType == 2 || f.entityType == 3);
            const CommentBean details = run(repo.queryCommentFeedbackDetails(*f.id));
            QCOMPARE(details.id, f.id);
            // The result is dropped on purpose: a thread that cannot be parsed and raises an
            // AppError ends the program in run().
            run(repo.queryReplyByReplyCommentList(CommentRepository::supportThreadParams(*f.id)));
        }
    }

private:
    // Sets the token on the shared AppNet instance, so the switch also holds for a repository that
    // was created earlier, and it lasts until the next change.
    void signInAs(const QString &userSlug)
    {
        AppNet::instance().addTokenToHead(m_server->tokenFor(userSlug));
    }

    // Opens the connection to the server's database file on first use and finds it by name
    // afterwards. cleanupTestCase() removes it under the same name.
    QSqlDatabase store()
    {
        const QString name = u"standin-check"_s;
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(m_server->databasePath());
            // The server process works on the same file. With this, SQLite waits up to 5 seconds
            // for a lock instead of failing at once.
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
            db.open();
        }
        return QSqlDatabase::database(name);
    }

    // Runs a counting query and gives the first column of its first row. The values are bound to
    // the question marks in the order of the list.
    qint64 rows(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(store());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // No count can be -1, so a broken query fails the comparison instead of passing for 0.
        if (!q.exec() || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }

    // Counts read and unread alike. The tests use kind 1 for replies and mentions and kind 2 for
    // answers to feedback.
    qint64 notifications(const QString &receiverSlug, int kind, const QString &commentId)
    {
        return rows(u"SELECT COUNT(*) FROM notifications WHERE receiver_id = ? AND kind = ? AND related_comment_id = ?"_s,
                    {StandinServer::seedId(receiverSlug), kind, commentId});
    }

    // Unread of that kind; for every comment when commentId is empty.
    qint64 unreadNotifications(const QString &receiverSlug, int kind, const QString &commentId)
    {
        // Needs a query of its own: an empty id in the other one would match just rows whose
        // related comment is empty, not all of them.
        if (commentId.isEmpty())
            return rows(u"SELECT COUNT(*) FROM notifications WHERE receiver_id = ? AND kind = ? AND is_read = 0"_s,
                        {StandinServer::seedId(receiverSlug), kind});
        return rows(u"SELECT COUNT(*) FROM notifications WHERE receiver_id = ? AND kind = ? AND is_read = 0 AND "
                    u"related_comment_id = ?"_s,
                    {StandinServer::seedId(receiverSlug), kind, commentId});
    }

    // A picture as if the user had uploaded it.
    QString addResource(const QString &ownerSlug)
    {
        // The plain form without braces serves as the row's id and, with .png added, as its stored
        // name. No picture file is written, just the table row.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlQuery q(store());
        q.prepare(u"INSERT INTO resources (id, owner_id, stored_name, mime, size, original_name, created_at) "
                  u"VALUES (?, ?, ?, 'image/png', 68, 'shot.png', '2025-03-05T08:07:00')"_s);
        q.addBindValue(id);
        q.addBindValue(StandinServer::seedId(ownerSlug));
        q.addBindValue(QString(id + u".png"_s));
        if (!q.exec())
            qWarning("cannot add a resource: %s", qPrintable(q.lastError().text()));
        return id;
    }

    // An episode of the programme whose comments are closed.
    QString closedEpisode()
    {
        // The ordering makes the choice the same on each run with the same data. If no programme
        // has its comments closed, the result is a null string.
        QSqlQuery q(store());
        q.exec(u"SELECT e.id FROM episodes e JOIN podcasts p ON p.id = e.podcast_id WHERE p.comments_enabled = 0 "
               u"ORDER BY e.id LIMIT 1"_s);
        return q.next() ? q.value(0).toString() : QString();
    }

    // Declared before the server, so it is destroyed after it.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
};

QTEST_MAIN(TestCommentRepository)
#include "tst_comment_repository.moc"
