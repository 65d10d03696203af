// The notification, setting, device, resource, search-history and
// subscription repositories against the stand-in server: real answers, the
// result rules, the loader, failures through faults and canned answers, and
// the server's own checks of uploads and ownership.

#include "app/AppQuit.h"
#include "app/MivoApp.h"
#include "base/AppError.h"
#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "bean/JsonReader.h"
#include "bean/NotificationBean.h"
#include "net/AppNet.h"
#include "net/NetTestSupport.h"
#include "repository/AccountRepository.h"
#include "repository/HomeRepository.h"
#include "repository/MeRepository.h"
#include "repository/NotificationRepository.h"
#include "repository/PodcastRepository.h"
#include "repository/ResourceRepository.h"
#include "repository/SearchRepository.h"
#include "repository/SettingRepository.h"
#include "repository/SubscriptionRepository.h"
#include "support/AppSignIn.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {


// SkipCount counts entries, not pages: page(4, 2) passes over four entries and asks for at most
// two more, so a list of five gives back just its last one.
QueryParams page(int skip, int max)
{
    return {{u"SkipCount"_s, skip}, {u"MaxResultCount"_s, max}};
}

// A real encoded picture, because the server judges an upload by its bytes. The tests compare it
// byte for byte with what the server hands back, so they keep one copy instead of encoding it
// twice.
QByteArray pngBytes()
{
    return MediaFixtures::solidPng(QSize(8, 6), QColor(0x41, 0x69, 0xE1));
}

// The text form matters: the same string is bound as a row id in SQL and put into a request path,
// so both uses must agree in case and in the lack of braces.
QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init() and cleanup() around each
// data row. The server, the app and the singletons live for the whole run, while init() resets the
// server and signs the demo user in again. A test may therefore change data, clock or session
// freely, but must not count on anything an earlier one left on the server.
class TstPersonalRepositories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending. Qt
    // Test pairs them by name, so both have to be renamed together.
    void recordTypeRules_data();
    void recordTypeRules();
    void contract_data();
    void contract();
    void readNotificationLowersUnreadCount();
    void notificationsOfAnotherUser();
    void deleteAllEmptiesBothLists();
    void notificationResultRules_data();
    void notificationResultRules();
    void searchHistory();
    void searchHistoryResultRules_data();
    void searchHistoryResultRules();
    void subscriptionListWithBadges();
    void subscriptionListRaises_data();
    void subscriptionListRaises();
    void settingsAndDevice();
    void uploadPictureAndFetchIt();
    void badUploads_data();
    void badUploads();
    void uploadNameIsSanitisedAndNotLogged();
    void unreadableFileRaisesAndHidesTheLoader();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Members are destroyed in reverse order, so the directories outlive the server and the app
    // that were started after them.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<MivoApp> m_app;
    // Shared by the upload tests and removed with the test object. A file name used twice is
    // overwritten, not kept apart.
    QTemporaryDir m_files;
};

void TstPersonalRepositories::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    m_server = std::make_unique<StandinServer>();
    // The server's own output is the failure text, since a failed start would otherwise show
    // nothing but a false result.
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    // The loader needs the root window; a loader second lasts 20 ms here.
    GlobalLoader::instance().setSecondMs(20);
    m_app = std::make_unique<MivoApp>();
    QVERIFY(m_app->run());
    m_app->window()->show();
    // show() only asks for the window. Waiting for exposure makes sure it is really up before the
    // first test needs the loader.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TstPersonalRepositories::cleanupTestCase()
{
    // As the app once its event loop has ended: the window goes, and what
    // still waits (the login page a refused token opened) runs to its end.
    m_app.reset();
    AppQuit::finishSuspendedWork();
}

void TstPersonalRepositories::init()
{
    // A failed reset stops the test function from running at all, so no test works on leftovers.
    // The sign-in comes second so that its token belongs to the state the test will use.
    QVERIFY(m_server->reset());
    signInAs(*m_server, u"user/demo"_s);
}

void TstPersonalRepositories::cleanup()
{
    // A failing QVERIFY leaves its test at once and can leave the loader up, so it is taken down
    // here for the next row.
    if (GlobalLoader::instance().isShowing())
        GlobalLoader::instance().hide();
    // Hiding need not take effect within the call, hence a check that keeps the event loop turning
    // until the loader is gone or the time runs out.
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
}

// Returns the full path, ready to be handed to an upload. The file is closed when the local QFile
// goes out of scope, so its bytes are on disk before the caller opens it.
QString TstPersonalRepositories::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    // qFatal instead of QVERIFY: the Qt Test macros leave with a plain return, which does not
    // compile in a function that returns a value.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

// Each record reads its kept members with their defaults and type-checks the
// members it reads without keeping: a wrong type anywhere fails the parse.
void TstPersonalRepositories::recordTypeRules_data()
{
    // "record" picks the parser in recordTypeRules(), and "parses" says whether it must get
    // through without a JsonTypeError.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("parses");
    QTest::addRow("feedback, empty") << u"FeedbackBean"_s << QByteArray("{}") << true;
    QTest::addRow("feedback, isRead text") << u"FeedbackBean"_s << QByteArray(R"({"isRead":"yes"})") << false;
    QTest::addRow("feedback, notificationType text") << u"FeedbackBean"_s
                                                     << QByteArray(R"({"notificationType":"1"})") << false;
    // null is not a wrong type for an object member; it counts as absent, so relatedComment stays
    // unset.
    QTest::addRow("feedback, relatedComment null") << u"FeedbackBean"_s << QByteArray(R"({"relatedComment":null})")
                                                   << true;
    QTest::addRow("source, podcaster not object") << u"SourceResultBean"_s << QByteArray(R"({"podcaster":[]})")
                                                  << false;
    // Digits in quotes are still text: nothing is converted to a number. The keyword row below
    // shows the same the other way round.
    QTest::addRow("source, size text") << u"SourceResultBean"_s << QByteArray(R"({"size":"12"})") << false;
    QTest::addRow("search, searchCount") << u"SearchResultBean"_s << QByteArray(R"({"searchCount":2})") << true;
    QTest::addRow("search, keyword number") << u"SearchResultBean"_s << QByteArray(R"({"keyword":5})") << false;
    QTest::addRow("subscription, subscriber text") << u"SubPodcastBean"_s << QByteArray(R"({"subscriber":"x"})")
                                                   << false;
    QTest::addRow("notification, commenter profile") << u"NotificationBean"_s
                                                     << QByteArray(R"({"id":"n","commenter":{"gender":1}})") << true;
    QTest::addRow("notification, commenter gender text")
        << u"NotificationBean"_s << QByteArray(R"({"commenter":{"gender":"f"}})") << false;
    // "attachments" has no type rule, so even a text passes where the name suggests a list.
    QTest::addRow("notification, attachments any") << u"NotificationBean"_s
                                                   << QByteArray(R"({"attachments":"none"})") << true;
    QTest::addRow("settings, number") << u"SettingWebBean"_s << QByteArray(R"({"faqUrl":1})") << false;
    QTest::addRow("device, id") << u"DefUserBean"_s << QByteArray(R"({"id":"d"})") << true;
}

void TstPersonalRepositories::recordTypeRules()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    QFETCH(bool, parses);
    // Malformed text would turn into an empty object here and parse like "{}", so the JSON of a
    // row must itself be valid for the outcome to mean anything.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    bool ok = true;
    try {
        if (record == u"FeedbackBean"_s) {
            const FeedbackBean b = FeedbackBean::fromJson(object);
            // Reached by the rows that parse, "{}" and the null comment, which both have to leave
            // the defaults: unread and no related comment. In the other rows fromJson() throws
            // before this check.
            QVERIFY(!b.isRead && !b.relatedComment);
        } else if (record == u"SourceResultBean"_s) {
            // The source rows both expect a throw, so a parser that accepts the wrong type goes on
            // to the final comparison with ok still true and fails there.
            QVERIFY(!SourceResultBean::fromJson(object).id);
        } else if (record == u"SearchResultBean"_s) {
            // In the searchCount row the record holds no keyword, so a valid number must parse
            // without making one up.
            QVERIFY(!SearchResultBean::fromJson(object).keyword);
        } else if (record == u"SubPodcastBean"_s) {
            QCOMPARE(SubPodcastBean::fromJson(object).episodeRecentUpdatedCount, 0);
        } else if (record == u"NotificationBean"_s) {
            (void)NotificationBean::fromJson(object);
        } else if (record == u"SettingWebBean"_s) {
            (void)SettingWebBean::fromJson(object);
        } else {
            // The fallback branch: a record name not listed above ends up here and is parsed as a
            // DefUserBean, so a new record needs its own branch.
            QCOMPARE(DefUserBean::fromJson(object).id, std::optional(u"d"_s));
        }
    } catch (const JsonTypeError &) {
        // Just the type error is turned into a result. Another exception passes through and is
        // reported by Qt Test as an unexpected one.
        ok = false;
    }
    // Both directions are covered: a row expecting failure fails when nothing is thrown, and a row
    // expecting success fails when something is.
    QCOMPARE(ok, parses);
}

// Every list and settings route parses with the client's records against the
// seeded server; each gives the entries the seed holds for the demo user.
void TstPersonalRepositories::contract_data()
{
    // The codes choose a branch in contract(). S01 has no comparison of its own and is served by
    // the last branch.
    QTest::addColumn<QString>("route");
    QTest::addRow("N01") << u"N01"_s;
    QTest::addRow("N02") << u"N02"_s;
    QTest::addRow("Q01") << u"Q01"_s;
    QTest::addRow("U01") << u"U01"_s;
    QTest::addRow("S01") << u"S01"_s;
}

void TstPersonalRepositories::contract()
{
    QFETCH(QString, route);
    if (route == u"N01"_s) {
        // A limit of 100 is well above the seven entries, so one answer holds the whole list and
        // the counts below are totals, not the size of a page.
        const QList<FeedbackBean> items = waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 100)));
        QCOMPARE(items.size(), 7); // replies to the hot comment by others
        for (const FeedbackBean &item : items) {
            QVERIFY(item.id && item.creationTime);
            // Checked before anything uses the nested record: a reply has to carry the comment it
            // belongs to, together with that comment's author.
            QVERIFY(item.relatedComment && item.relatedComment->commenter);
        }
        // Newest first, judged by the two ends of the list and not by each pair of neighbours.
        QVERIFY(items.first().creationTime > items.last().creationTime);
        // Three of the seven are unread in the seed. readNotificationLowersUnreadCount() needs at
        // least one of them.
        QCOMPARE(std::count_if(items.begin(), items.end(), [](const FeedbackBean &b) { return !b.isRead; }), 3);
    } else if (route == u"N02"_s) {
        const QList<FeedbackBean> items =
            waitTask(NotificationRepository().queryMeFeedbackAndPodcastPlatformNotificationList(page(0, 10)));
        QCOMPARE(items.size(), 2);
        QVERIFY(items.at(0).relatedComment);
    } else if (route == u"Q01"_s) {
        // Searches of the signed-in user are recorded by the server.
        const QDateTime base = QDateTime::fromString(u"2025-03-05T08:07:00"_s, Qt::ISODate);
        // The two searches are set one minute apart, 08:07 and 08:08, so that their order does not
        // depend on how fast the requests follow each other.
        QVERIFY(m_server->setClock(base));
        waitTask(PodcastRepository().searchPodcastListByInput({{u"Filter"_s, u"诗词"_s}, {u"MaxResultCount"_s, 10},
                                                           {u"SkipCount"_s, 0}}));
        QVERIFY(m_server->setClock(base.addSecs(60)));
        waitTask(PodcastRepository().searchPodcastListByInput({{u"Filter"_s, u"C++"_s}, {u"MaxResultCount"_s, 10},
                                                           {u"SkipCount"_s, 0}}));
        // The invalid time ends the fixed clock, so the history is read under the normal one.
        QVERIFY(m_server->setClock(QDateTime()));
        const QList<SearchResultBean> items = waitTask(SearchRepository().querySearchHistoryListData(page(0, 10)));
        // Exactly two, so the reset in init() left no older searches and each search was recorded
        // once.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).keyword, std::optional(u"C++"_s)); // newest first
        QCOMPARE(items.at(1).keyword, std::optional(u"诗词"_s));
    } else if (route == u"U01"_s) {
        const QList<SubPodcastBean> items = waitTask(SubscriptionRepository().queryMySubscriptionList(page(0, 20)));
        QCOMPARE(items.size(), 4); // the fifth seeded subscription has ended
        for (const SubPodcastBean &item : items) {
            QVERIFY(item.podcast && item.podcast->name);
            // The id appears twice in an entry, on its own and inside the programme, and the two
            // must agree. Both are optional, but the check above has made sure the programme is
            // there.
            QCOMPARE(item.podcastId, item.podcast->id);
            QVERIFY(!item.unSubscribed);
        }
    } else {
        // The seven addresses must be present and begin with the address this server runs under,
        // which shows that they were built for this run and not stored as fixed text.
        const SettingWebBean web = waitTask(SettingRepository().querySettingWebUrlBean());
        for (const auto &address : {web.userAgreementUrl, web.privacyPolicyUrl, web.aboutUsUrl, web.faqUrl,
                                    web.shareAppQrCodeUrl, web.shareAppUrl, web.webAppUrl})
            QVERIFY(address && address->startsWith(m_server->baseUrl().toString()));
    }
}

void TstPersonalRepositories::readNotificationLowersUnreadCount()
{
    // The starting count is read, not assumed, so the test rests on the difference alone. It must
    // be above zero, or there would be nothing to lower.
    const int before = waitTask(HomeRepository().queryHomeUnreadMsgCount()).count;
    QVERIFY(before > 0);
    const QList<FeedbackBean> items = waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 100)));
    // The iterator points into items and is used down to the last line, so items has to stay alive
    // and unchanged until then.
    const auto unread = std::find_if(items.begin(), items.end(), [](const FeedbackBean &b) { return !b.isRead; });
    QVERIFY(unread != items.end());

    QSignalSpy loader(&GlobalLoader::instance(), &GlobalLoader::changed);
    QVERIFY(waitTask(NotificationRepository().readCommentNotification(*unread->id)));
    QVERIFY(!GlobalLoader::instance().isShowing()); // shown during the call, hidden at its end
    QCOMPARE(waitTask(HomeRepository().queryHomeUnreadMsgCount()).count, before - 1);

    // Reading it again changes nothing and still answers true.
    QVERIFY(waitTask(NotificationRepository().readCommentNotification(*unread->id)));
    QCOMPARE(waitTask(HomeRepository().queryHomeUnreadMsgCount()).count, before - 1);
    const QList<FeedbackBean> after = waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 100)));
    // Reading marks an entry and leaves it in the list, so the lookup by id finds it again, now
    // with isRead set.
    QVERIFY(std::find_if(after.begin(), after.end(), [&](const FeedbackBean &b) { return b.id == unread->id; })->isRead);
}

void TstPersonalRepositories::notificationsOfAnotherUser()
{
    // Seed ids are worked out from a name, so the id of the demo user's notification is known
    // without listing it first, which the listener could not do.
    const QString demosNotification = StandinServer::seedId(u"notification/hot/5"_s);
    signInAs(*m_server, u"user/listener"_s);
    // Watches both refused calls. Each must tell the user once, so two calls give two toasts, and
    // the first carries the text for a notification that does not exist.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QVERIFY(!waitTask(NotificationRepository().deleteSingleNotification(demosNotification)));
    QVERIFY(!waitTask(NotificationRepository().readCommentNotification(demosNotification)));
    QCOMPARE(toasts.size(), 2);
    QCOMPARE(toasts.at(0).at(0).toString(), u"消息不存在"_s);
    QVERIFY(!GlobalLoader::instance().isShowing());
    QVERIFY(waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 10))).isEmpty());

    signInAs(*m_server, u"user/demo"_s);
    // Still seven: the listener's two calls were refused without touching the demo user's entries.
    QCOMPARE(waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 100))).size(), 7);
    // A malformed id is a 404 as well, and an id with a "/" stays one segment.
    QVERIFY(!waitTask(NotificationRepository().deleteSingleNotification(u"x/../../all"_s)));
    // If the slashes had split the path, the request could have reached another route. The
    // unchanged count shows that nothing was deleted through it.
    QCOMPARE(waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 100))).size(), 7);

    // Anonymous: 401 on every notification route.
    signOutApp();
    // Asked through the server helper and not through a repository, so that the bare status can be
    // seen and no token from the app plays a part.
    const StandinServer::Reply reply =
        m_server->get(u"/api/podcast-management/notifications/flutter/mine-episode-comment-related"_s);
    QCOMPARE(reply.status, 401);
}

void TstPersonalRepositories::deleteAllEmptiesBothLists()
{
    // The listener's count is taken before the deletion and compared after it, since the route
    // names no owner and must work that out from the token.
    signInAs(*m_server, u"user/listener"_s);
    const int listenersBefore = waitTask(HomeRepository().queryHomeUnreadMsgCount()).count;
    signInAs(*m_server, u"user/demo"_s);
    QVERIFY(waitTask(NotificationRepository().deleteAllNotification()));
    QVERIFY(waitTask(NotificationRepository().queryMeEpisodeCommentNotificationList(page(0, 100))).isEmpty());
    QVERIFY(waitTask(NotificationRepository().queryMeFeedbackAndPodcastPlatformNotificationList(page(0, 100))).isEmpty());
    // The unread count is kept in step with the lists: with both empty it has to be zero, not the
    // old number.
    QCOMPARE(waitTask(HomeRepository().queryHomeUnreadMsgCount()).count, 0);
    signInAs(*m_server, u"user/listener"_s); // nobody else's
    QCOMPARE(waitTask(HomeRepository().queryHomeUnreadMsgCount()).count, listenersBefore);
}

void TstPersonalRepositories::notificationResultRules_data()
{
    // The rows show two different rules. For both deletions a 200 means success unless the body is
    // the JSON value false; for "read" the body is ignored and a 200 is enough. A 500 is a failure
    // for all three.
    QTest::addColumn<QString>("method"); // read, delete, deleteAll
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("expected");
    QTest::addRow("delete: true") << u"delete"_s << 200 << QByteArray("true") << true;
    QTest::addRow("delete: false") << u"delete"_s << 200 << QByteArray("false") << false;
    QTest::addRow("delete: empty") << u"delete"_s << 200 << QByteArray() << true;
    // The object's own "succeed" is not looked at. The body is not the plain value false, so the
    // call counts as done.
    QTest::addRow("delete: object") << u"delete"_s << 200 << QByteArray("{\"succeed\":false}") << true;
    QTest::addRow("delete: 500") << u"delete"_s << 500 << QByteArray() << false;
    QTest::addRow("delete all: false") << u"deleteAll"_s << 200 << QByteArray("false") << false;
    QTest::addRow("delete all: {}") << u"deleteAll"_s << 200 << QByteArray("{}") << true;
    QTest::addRow("delete all: 500") << u"deleteAll"_s << 500 << QByteArray() << false;
    // The same body that makes a deletion fail leaves a read successful.
    QTest::addRow("read: false") << u"read"_s << 200 << QByteArray("false") << true;
    QTest::addRow("read: empty") << u"read"_s << 200 << QByteArray() << true;
    QTest::addRow("read: 500") << u"read"_s << 500 << QByteArray() << false;
}

void TstPersonalRepositories::notificationResultRules()
{
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, expected);
    // The id has to be the same in the prepared path and in the call below, or the prepared answer
    // would not be the one that is used.
    const QString id = StandinServer::seedId(u"notification/hot/1"_s);
    const QString base = u"/api/podcast-management/notifications"_s;
    // For an id X this gives base/X/read for "read", base/X for "delete" and the bare base for
    // "deleteAll". The last two share the verb DELETE and differ in the path alone.
    const QString path = method == u"read"_s ? base + u'/' + id + u"/read"_s
                         : method == u"delete"_s ? base + u'/' + id
                                                 : base;
    const QString verb = method == u"read"_s ? u"POST"_s : u"DELETE"_s;
    // A 200 row needs its exact body, so it is canned. A failing row just needs the status, and
    // its body column is not used.
    if (status == 200)
        QVERIFY(m_server->canned(verb, path, 200, body));
    else
        QVERIFY(m_server->failNext(verb, path, status));
    NotificationRepository repo;
    const bool result = method == u"read"_s     ? waitTask(repo.readCommentNotification(id))
                        : method == u"delete"_s ? waitTask(repo.deleteSingleNotification(id))
                                                : waitTask(repo.deleteAllNotification());
    QCOMPARE(result, expected);
    // The loader has to be gone on the failing rows too, not just after a success.
    QVERIFY(!GlobalLoader::instance().isShowing());
}

void TstPersonalRepositories::searchHistory()
{
    // The rows are written straight into the database, so that one of them can belong to another
    // user and both ids are known beforehand.
    const QString me = StandinServer::seedId(u"user/demo"_s);
    const QString mine = uuid();
    const QString theirs = uuid();
    m_server->execSql(u"INSERT INTO search_history (id, owner_id, keyword, search_count, created_at, updated_at) "
            "VALUES (?, ?, '晨读', 1, '2025-01-01T08:00:00', '2025-01-01T08:00:00')"_s, {mine, me});
    m_server->execSql(u"INSERT INTO search_history (id, owner_id, keyword, search_count, created_at, updated_at) "
            "VALUES (?, ?, '历史', 1, '2025-01-01T08:00:00', '2025-01-01T08:00:00')"_s,
            {theirs, StandinServer::seedId(u"user/listener"_s)});

    // Anonymous listeners get an empty page, not the login page.
    signOutApp();
    // Created after signing out, so it counts what the query itself causes and nothing from the
    // sign-out.
    QSignalSpy loginPage(&AppNet::instance(), &AppNet::loginPageRequested);
    QVERIFY(waitTask(SearchRepository().querySearchHistoryListData(page(0, 10))).isEmpty());
    QCOMPARE(loginPage.size(), 0);
    QVERIFY(!GlobalLoader::instance().isShowing());

    signInAs(*m_server, u"user/demo"_s);
    // One of the two inserted rows: the other belongs to the listener and must not show.
    QCOMPARE(waitTask(SearchRepository().querySearchHistoryListData(page(0, 10))).size(), 1);
    QVERIFY(!waitTask(SearchRepository().deleteSearchHistory(theirs))); // someone else's: false, kept
    // Counted in the database, because the demo user's list would look the same whether the
    // listener's row was kept or deleted.
    QCOMPARE(m_server->execSql(u"SELECT COUNT(*) FROM search_history WHERE id = ?"_s, {theirs}), 1);
    QVERIFY(waitTask(SearchRepository().deleteSearchHistory(mine)));
    QVERIFY(waitTask(SearchRepository().querySearchHistoryListData(page(0, 10))).isEmpty());
    // A repeated deletion is false here, unlike a repeated read of a notification, which stays
    // true.
    QVERIFY(!waitTask(SearchRepository().deleteSearchHistory(mine))); // already gone
}

void TstPersonalRepositories::searchHistoryResultRules_data()
{
    // Stricter than the rule for notifications: nothing but the JSON value true counts as success.
    // An empty body or "{}" makes a notification's deletion succeed and this one fail.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("expected");
    QTest::addRow("true") << 200 << QByteArray("true") << true;
    QTest::addRow("{}") << 200 << QByteArray("{}") << false;
    QTest::addRow("empty") << 200 << QByteArray() << false;
    // A JSON text spelling true is not the boolean and is not converted.
    QTest::addRow("text true") << 200 << QByteArray("\"true\"") << false;
    QTest::addRow("500") << 500 << QByteArray() << false;
}

void TstPersonalRepositories::searchHistoryResultRules()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, expected);
    // No row has this fresh id, so the real route would refuse it. The "true" row can therefore
    // succeed only through the canned answer.
    const QString id = uuid();
    const QString path = u"/api/podcast-management/search-history/"_s + id;
    if (status == 200)
        QVERIFY(m_server->canned(u"DELETE"_s, path, 200, body));
    else
        QVERIFY(m_server->failNext(u"DELETE"_s, path, status));
    QCOMPARE(waitTask(SearchRepository().deleteSearchHistory(id)), expected);
    QVERIFY(!GlobalLoader::instance().isShowing());
}

void TstPersonalRepositories::subscriptionListWithBadges()
{
    const QList<SubPodcastBean> before = waitTask(SubscriptionRepository().queryMySubscriptionList(page(0, 20)));
    QCOMPARE(before.size(), 4);
    // Programme 3 was looked at last at the seed's base time: nothing new.
    const QString third = StandinServer::seedId(u"podcast/3"_s);
    // Looked up by programme and not by position, so the test does not depend on the order of the
    // list.
    const auto entry = std::find_if(before.begin(), before.end(), [&](const SubPodcastBean &b) { return b.podcastId == third; });
    QVERIFY(entry != before.end());
    QCOMPARE(entry->episodeRecentUpdatedCount, 0);

    // Subscribing on a day in the past (server clock): every episode of the
    // programme published since then counts as new.
    const QString programme = StandinServer::seedId(u"podcast/9"_s);
    const QDateTime then = QDateTime::fromString(u"2025-02-01T00:00:00"_s, Qt::ISODate);
    // The clock is moved just for the subscription, which takes its date from it, and released
    // before the list is read.
    QVERIFY(m_server->setClock(then));
    QVERIFY(waitTask(PodcastRepository().addSubscribePodcast(programme)));
    QVERIFY(m_server->setClock(QDateTime()));
    // The expected badge is counted from the server's own episodes, so it follows the seed. The
    // bound is strict: an episode published exactly at that moment is not new.
    const qint64 episodes = m_server->execSql(u"SELECT COUNT(*) FROM episodes WHERE podcast_id = ? AND publish_date > ?"_s,
                                    {programme, then.toString(Qt::ISODate)});
    // Without this, a programme with no newer episodes would let the badge check pass as 0 against
    // 0.
    QVERIFY(episodes > 0);
    const QList<SubPodcastBean> after = waitTask(SubscriptionRepository().queryMySubscriptionList(page(0, 20)));
    // The four running subscriptions plus the new one.
    QCOMPARE(after.size(), 5);
    const auto added = std::find_if(after.begin(), after.end(), [&](const SubPodcastBean &b) { return b.podcastId == programme; });
    QVERIFY(added != after.end());
    QCOMPARE(added->episodeRecentUpdatedCount, int(episodes));

    // Paging: 2 + 2 + 1.
    QCOMPARE(waitTask(SubscriptionRepository().queryMySubscriptionList(page(0, 2))).size(), 2);
    // Skipping four of five leaves one, although two were asked for: a short last page is not an
    // error.
    QCOMPARE(waitTask(SubscriptionRepository().queryMySubscriptionList(page(4, 2))).size(), 1);

    // An element whose programme is null is still listed.
    QVERIFY(m_server->canned(u"GET"_s, u"/api/subscription/flutter/mine"_s, 200,
                             "{\"items\":[{\"id\":\"s1\",\"podcastId\":\"p1\",\"podcast\":null,\"episodeRecentUpdatedCount\":3},{\"id\":\"s2\",\"podcastId\":\"p2\"}],\"totalCount\":2}"));
    const QList<SubPodcastBean> canned = waitTask(SubscriptionRepository().queryMySubscriptionList(page(0, 20)));
    QCOMPARE(canned.size(), 2);
    // The second canned element leaves out both the programme and the count. It is listed as well,
    // and its count falls back to 0.
    QVERIFY(!canned.at(0).podcast);
    QCOMPARE(canned.at(0).episodeRecentUpdatedCount, 3);
    QCOMPARE(canned.at(1).episodeRecentUpdatedCount, 0);
}

void TstPersonalRepositories::subscriptionListRaises_data()
{
    // Three ways to fail, a server error, a refused token and an answer that does not fit the
    // record, which the repository must all raise as an AppError instead of returning an empty
    // list.
    QTest::addColumn<QString>("kind");
    QTest::addRow("500") << u"500"_s;
    QTest::addRow("expired token 401") << u"401"_s;
    QTest::addRow("wrong member type") << u"type"_s;
}

void TstPersonalRepositories::subscriptionListRaises()
{
    QFETCH(QString, kind);
    const QString path = u"/api/subscription/flutter/mine"_s;
    // The 401 row prepares nothing on the server: it swaps the app's token for one the server does
    // not know. init() signs in again before the next row, so the bad token does not spread.
    if (kind == u"500"_s)
        QVERIFY(m_server->failNext(u"GET"_s, path, 500));
    else if (kind == u"401"_s)
        AppNet::instance().addTokenToHead(u"no-longer-valid"_s);
    else
        QVERIFY(m_server->canned(u"GET"_s, path, 200, "{\"items\":[{\"podcastId\":7}]}"));
    // Created just before the call, so that the log line looked for below comes from this call.
    LogCapture log;
    QString message;
    try {
        waitTask(SubscriptionRepository().queryMySubscriptionList(page(0, 20)));
        // QFAIL returns from the function and throws nothing, so the catch below cannot swallow
        // it.
        QFAIL("no exception");
    } catch (const AppError &e) {
        // Kept for after the try block, where the log line has to end with the very message the
        // caller was given.
        message = e.message();
    }
    // Also makes sure that the comparison with the log is not made with a bare prefix.
    QVERIFY(!message.isEmpty());
    QVERIFY2(log.contains(u"SubscriptionRepository queryMySubscriptionList error: "_s + message),
             qPrintable(log.lines().join(u'\n')));
}

void TstPersonalRepositories::settingsAndDevice()
{
    // Without "webAppUrl" the field stays absent (the caller fills in its own).
    QVERIFY(m_server->canned(u"GET"_s, u"/api/podcast-management/flutter-setting/get"_s, 200,
                             "{\"userAgreementUrl\":\"https://a.example/u\",\"faqUrl\":null}"));
    const SettingWebBean partial = waitTask(SettingRepository().querySettingWebUrlBean());
    QCOMPARE(partial.userAgreementUrl, std::optional(u"https://a.example/u"_s));
    // A null member and one that is left out end the same way, as an absent value.
    QVERIFY(!partial.faqUrl && !partial.webAppUrl);
    QVERIFY(m_server->failNext(u"GET"_s, u"/api/podcast-management/flutter-setting/get"_s, 500));
    // A failed request gives the default record and raises nothing, unlike the subscription list,
    // so the caller can fall back field by field.
    QCOMPARE(waitTask(SettingRepository().querySettingWebUrlBean()), SettingWebBean{});

    signOutApp();
    // Marks the place in the server's request record, so that requests(since) returns what the
    // next call sent and not the traffic before it.
    const qint64 since = m_server->lastSequence();
    const DefUserBean device = waitTask(MeRepository().createDefUserIdByNoLogin({}));
    // Having an id is not enough; it must also parse as a UUID, since fromString() answers a null
    // one for other text.
    QVERIFY(device.id && !QUuid::fromString(*device.id).isNull());
    const QJsonArray requests = m_server->requests(since);
    QCOMPARE(requests.size(), 1);
    // Empty parameters still go out as an empty JSON object and not as an empty body.
    QCOMPARE(requests.at(0)[u"body"_s].toString(), u"{}"_s);
    QVERIFY(requests.at(0)[u"contentType"_s].toString().startsWith(u"application/json"_s));
    QVERIFY(m_server->failNext(u"POST"_s, u"/api/podcast-management/device"_s, 500));
    // A failure shows as a record without an id, so a caller has to check the id and not wait for
    // an exception.
    QVERIFY(!waitTask(MeRepository().createDefUserIdByNoLogin({})).id);
}

void TstPersonalRepositories::uploadPictureAndFetchIt()
{
    // Kept for the whole test: the stored file and later the avatar are both compared with these
    // bytes.
    const QByteArray png = pngBytes();
    const QString path = writeFile(u"cover.png"_s, png);
    // A loader an earlier case left up would make this call's show no change.
    GlobalLoader::instance().hide();
    // The spy below must not start before the hiding is finished, or it would record that change
    // as well.
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    QSignalSpy loader(&GlobalLoader::instance(), &GlobalLoader::changed);
    const SourceResultBean uploaded = waitTask(ResourceRepository().uploadFileToService(path));
    QVERIFY(uploaded.id && uploaded.fullUrl);
    QVERIFY(!GlobalLoader::instance().isShowing()); // and hidden at its end

    // The host is checked first, because the fetch further down passes just the path to the server
    // helper.
    const QUrl url(*uploaded.fullUrl);
    QCOMPARE(url.host(), m_server->baseUrl().host());
    QVERIFY(url.path().startsWith(u"/media/upload/"_s));
    QVERIFY(!url.path().contains(u"cover"_s)); // stored under a generated name
    const StandinServer::Reply file = m_server->get(url.path());
    QCOMPARE(file.status, 200);
    QCOMPARE(file.body, png);
    QCOMPARE(file.header("Content-Type"), QByteArray("image/png"));
    // This header tells a browser to keep to the declared type and not guess another from the
    // content, which matters for files that users supply.
    QCOMPARE(file.header("X-Content-Type-Options"), QByteArray("nosniff"));

    // The resource becomes the avatar; the profile points at the same bytes.
    const UserInfoBean profile =
        waitTask(AccountRepository().editUserIcon({{u"avatarResourceId"_s, *uploaded.id}}));
    // The profile has to give the address of the upload itself, not that of a copy.
    QCOMPARE(profile.avatarFullUrl, uploaded.fullUrl);
    QCOMPARE(m_server->get(QUrl(*profile.avatarFullUrl).path()).body, png);
    // Someone else cannot use it.
    signInAs(*m_server, u"user/listener"_s);
    // The refusal shows as a profile without an id; the listener may not take over a resource the
    // demo user uploaded.
    QVERIFY(!waitTask(AccountRepository().editUserIcon({{u"avatarResourceId"_s, *uploaded.id}})).id);
    signInAs(*m_server, u"user/demo"_s);

    // Without the loader: nothing shown, the same kind of record.
    loader.clear();
    const SourceResultBean quiet = waitTask(ResourceRepository().uploadFileToService(path, false));
    // The same file sent twice gives two resources: uploads are not matched by content.
    QVERIFY(quiet.id && quiet.id != uploaded.id);
    // No change at all, which is stronger than finding the loader hidden at the end: a short flash
    // would be counted too.
    QCOMPARE(loader.size(), 0);

    // Only the uploader's own resources are known to it; anonymous uploads are refused.
    signOutApp();
    QVERIFY(!waitTask(ResourceRepository().uploadFileToService(path)).id);
}

void TstPersonalRepositories::badUploads_data()
{
    // The names and the bytes disagree on purpose in the text and html rows, since the server must
    // go by the bytes. An empty "message" means that the toast's text is not compared.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The length is given, so exactly these four bytes are taken. They let the large files pass as
    // pictures, so that their size is what gets them refused.
    QByteArray jpegHeader("\xFF\xD8\xFF\xE0", 4);
    QTest::addRow("empty file") << QByteArray() << u"empty.png"_s << 400 << u"文件为空"_s;
    QTest::addRow("text renamed .jpg") << QByteArray("just some text\n") << u"notes.jpg"_s << 415 << u"仅支持图片文件"_s;
    QTest::addRow("html renamed .png") << QByteArray("<html><script>x</script></html>") << u"page.png"_s << 415
                                       << u"仅支持图片文件"_s;
    // 4 header bytes plus 10485760 - 3 filler bytes make 10485761, one byte over 10 MiB, the
    // smallest size that has to be refused.
    QTest::addRow("just over 10 MiB") << jpegHeader + QByteArray(10 * 1024 * 1024 - 3, 'x') << u"big.jpg"_s << 413
                                      << u"文件过大"_s;
    // Beyond the server's payload limit the HTTP layer refuses it first.
    QTest::addRow("11 MiB") << jpegHeader + QByteArray(11 * 1024 * 1024, 'x') << u"huge.jpg"_s << 413 << QString();
}

void TstPersonalRepositories::badUploads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString path = writeFile(name, bytes);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // Goes past the repository to AppNet, because the repository turns a refusal into an empty
    // record, in which the status can no longer be seen.
    const NetResult answer = waitTask(AppNet::instance().postFile(path));
    QVERIFY(!answer.ok());
    QCOMPARE(answer.error().statusCode, status);
    // One failed upload, one toast. This is counted before the repository call below, which may
    // add its own.
    QCOMPARE(toasts.size(), 1);
    if (!message.isEmpty())
        QCOMPARE(toasts.at(0).at(0).toString(), message);
    // The large bodies take seconds to send; the repository's empty record
    // is checked on the small ones.
    if (bytes.size() < 1024 * 1024) {
        // The same refusal seen through the repository: no exception, just a record without an id,
        // and the loader gone.
        QVERIFY(!waitTask(ResourceRepository().uploadFileToService(path)).id);
        QVERIFY(!GlobalLoader::instance().isShowing());
    }
    // Holds after each row because init() resets the server and the seed brings no resources, so a
    // single row here would come from a refused upload.
    QCOMPARE(m_server->execSql(u"SELECT COUNT(*) FROM resources"_s), 0);
}

// The request is put together by hand, since the name and the part's type have to be ones that the
// app's own upload would not send.
void TstPersonalRepositories::uploadNameIsSanitisedAndNotLogged()
{
    const QByteArray png = pngBytes();
    const QByteArray boundary("----heyin-test-boundary");
    // Multipart form: each delimiter is "--" and the boundary on its own line, an empty line ends
    // the part's headers, and the last delimiter has "--" after it as well. The line ends must be
    // CRLF.
    QByteArray body = "--" + boundary + "\r\n"
                      "Content-Disposition: form-data; name=\"file\"; filename=\"../../secret-name.png\"\r\n"
                      "Content-Type: text/html\r\n\r\n"
                      + png + "\r\n--" + boundary + "--\r\n";
    const StandinServer::Reply reply =
        m_server->send("POST", u"/api/podcast-management/resource/create-app-resource"_s, body,
                       {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                        {"Authorization", "Bearer " + m_server->tokenFor(u"user/demo"_s).toUtf8()}});
    QCOMPARE(reply.status, 200);
    const QJsonObject json = reply.json().toObject();
    // The folders are cut off and the last part is kept as the name to show. It plays no part in
    // where the file is stored.
    QCOMPARE(json[u"name"_s].toString(), u"secret-name.png"_s);
    QCOMPARE(json[u"mimeType"_s].toString(), u"image/png"_s); // the bytes decide, not the part's type
    QCOMPARE(json[u"resourceType"_s].toInt(), 3);
    // The size of the picture alone, without the part's headers and the delimiters around it.
    QCOMPARE(json[u"size"_s].toInt(), png.size());

    // Nothing was written outside the upload folder under the given name.
    QDir data(m_server->dataDir());
    QVERIFY(!QFileInfo::exists(data.filePath(u"../secret-name.png"_s)));
    QVERIFY(!QFileInfo::exists(data.filePath(u"../../secret-name.png"_s)));
    // The last segment of the address is the stored name. With ".png" taken off, four characters,
    // the rest must be a UUID.
    const QString stored = QUrl(json[u"fullUrl"_s].toString()).path().section(u'/', -1);
    QVERIFY(stored.endsWith(u".png"_s) && !QUuid::fromString(stored.chopped(4)).isNull());

    // Wrong field name: no file.
    QByteArray other = body;
    // Changes the field name alone: filename="../../… does not contain the text name="file", so
    // the file's name and bytes stay as they were.
    other.replace("name=\"file\"", "name=\"picture\"");
    const StandinServer::Reply missing =
        m_server->send("POST", u"/api/podcast-management/resource/create-app-resource"_s, other,
                       {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                        {"Authorization", "Bearer " + m_server->tokenFor(u"user/demo"_s).toUtf8()}});
    QCOMPARE(missing.status, 400);
    QCOMPARE(missing.json()[u"error"_s][u"message"_s].toString(), u"缺少文件"_s);

    // The server's own log never carries the uploaded name.
    const auto serverLog = [this] {
        QFile file(m_server->dataDir() + u"/server.log"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The upload must have reached the log first; otherwise the check for the name would pass on a
    // log that is still empty.
    QTRY_VERIFY(serverLog().contains(u"create-app-resource"_s));
    QVERIFY(!serverLog().contains(u"secret-name"_s));
    // The server's record of requests is held to the same rule: a body kept there must not show
    // the name either.
    for (const QJsonValue &request : m_server->requests())
        QVERIFY(!request[u"body"_s].toString().contains(u"secret-name"_s));
}

// A file that cannot be read is a fault on the client's side and raises, whereas an upload the
// server refuses gives a record without an id.
void TstPersonalRepositories::unreadableFileRaisesAndHidesTheLoader()
{
    LogCapture log;
    // Only a path is made and no file is written, so opening it has to fail.
    const QString missing = m_files.filePath(u"does-not-exist.png"_s);
    const qint64 since = m_server->lastSequence();
    bool raised = false;
    try {
        waitTask(ResourceRepository().uploadFileToService(missing));
    } catch (const AppError &) {
        raised = true;
    }
    QVERIFY(raised);
    // Just the start of the line is compared, as what follows is the reason for the failure and
    // can differ between systems.
    QVERIFY(log.containsPart(u"ERROR: 文件上传失败: "_s));
    QVERIFY(m_server->requests(since).isEmpty()); // nothing was sent
    // The loader shown for the upload goes with the raise, not 120 s later.
    QVERIFY(!GlobalLoader::instance().isShowing());
}

// Supplies main() with the application object and the event loop that the window and the waits
// need. The .moc include below is required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstPersonalRepositories)
#include "tst_personal_repositories.moc"
