// Paths, the loader around a call, the failure path and the result type,
// through the real AppNet over a scripted wire and the real global loader in
// the app's root window.
#include "RepoTestSupport.h"

#include "app/MivoApp.h"
#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "bean/AudioBean.h"
#include "repository/RepositorySupport.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Both calls carry the same two names, which come back in the repository's log lines as
// "EpisodeRepository  ->  queryPodcastAllEpisodeList:" and are matched by the tests. This one also
// asks for the standard loader; kQuietCall leaves that field and the raising flag at their
// defaults.
const RepoCall kListCall{u"EpisodeRepository"_s, u"queryPodcastAllEpisodeList"_s, RepoLoader::standard()};
const RepoCall kQuietCall{u"EpisodeRepository"_s, u"queryPodcastAllEpisodeList"_s};

// Call and path are taken by value because a coroutine keeps its own copies in its frame; a
// reference to a caller's temporary would dangle after the first suspension. The task runs at once
// up to that suspension, so a test can look at the loader directly after starting it.
QCoro::Task<QList<AudioBean>> episodes(RepoCall call, QString path = u"/api/podcast-management/episode/flutter"_s)
{
    co_return co_await Repo::fetch<QList<AudioBean>>(std::move(call), RepoRequest::get(path), &Repo::list<AudioBean>);
}
} // namespace

class TstRepositorySupport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void paths_data();
    void paths();
    void requestCarriesPathQueryAndBody();
    void refusedIdSendsNothing();
    void loaderShownAndHiddenAroundSuccess();
    void failureGivesEmptyResultAndHidesLoader();
    void typeErrorPropagatesAndLeavesLoaderToItsTimer();
    void overlappingCallsShareOneLoader();
    void resultTellsFailureFromEmpty();
    void raisingCallThrowsTheMessage();
    void transportExceptionIsLoggedAndEmpty();

private:
    // Members are destroyed in reverse order, so the application goes while its temporary
    // directories still exist.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<MivoApp> m_app;
    // Shared with AppNet, so a test can still change the answer and read the recorded requests
    // after handing the wire over.
    std::shared_ptr<ScriptedTransport> m_wire;
};

void TstRepositorySupport::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    // Shortens the loader's second to 60 ms before the app starts; the three-second auto-hide
    // awaited in typeErrorPropagatesAndLeavesLoaderToItsTimer then takes roughly 180 ms.
    GlobalLoader::instance().setSecondMs(60);
    m_app = std::make_unique<MivoApp>();
    QVERIFY(m_app->run());
    m_app->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

// A new wire for each test and data row starts with an empty request list, so requests.at(0) is
// the running test's own first request.
void TstRepositorySupport::init()
{
    m_wire = std::make_shared<ScriptedTransport>();
    AppNet::instance().setTransport(m_wire);
}

void TstRepositorySupport::cleanup()
{
    // Runs after a failed test too, when the loader may still be up and would spoil the next
    // test's checks. The guard keeps an already hidden loader from being hidden again, which is a
    // logged event of its own.
    if (GlobalLoader::instance().isShowing())
        GlobalLoader::instance().hide();
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
}

void TstRepositorySupport::paths_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected"); // empty: refused
    const QString guid = u"3a0f1c2e-8b7d-4e21-9c3a-0f1c2e8b7d4e"_s;
    QTest::addRow("stem + / + id") << u"/api/podcast-management/notifications"_s << guid << QString()
                                   << u"/api/podcast-management/notifications/"_s + guid;
    QTest::addRow("stem ending in / + id + suffix") << u"/api/podcast-management/notifications/"_s << u"n1"_s
                                                    << u"/read"_s << u"/api/podcast-management/notifications/n1/read"_s;
    // The stem's trailing slashes collapse into one separator: "episode//" and "e1" give
    // "episode/e1".
    QTest::addRow("one slash only") << u"/api/podcast-management/episode//"_s << u"e1"_s << u"/fav-unfav"_s
                                    << u"/api/podcast-management/episode/e1/fav-unfav"_s;
    // The id must stay one path segment, so /, ?, = and # are escaped to %2F, %3F, %3D and %23
    // instead of opening a segment, a query or a fragment.
    QTest::addRow("slash and query in id") << u"/api/x"_s << u"a/b?c=1#d"_s << QString() << u"/api/x/a%2Fb%3Fc%3D1%23d"_s;
    // A blank becomes %20 rather than +, a literal + becomes %2B, and 中 is written as its three
    // UTF-8 bytes E4 B8 AD.
    QTest::addRow("plus, blank and Chinese") << u"/api/x"_s << u"C++ 中"_s << QString()
                                             << u"/api/x/C%2B%2B%20%E4%B8%AD"_s;
    // The percent sign is escaped as well: join takes the id as raw text, and an id encoded
    // beforehand would be encoded twice.
    QTest::addRow("percent") << u"/api/x"_s << u"100%"_s << QString() << u"/api/x/100%25"_s;
    QTest::addRow("dots inside an id") << u"/api/x"_s << u"a..b"_s << QString() << u"/api/x/a..b"_s;
    // An id that is exactly . or .. is refused, because URL normalisation removes such a segment
    // and the request would reach another resource. The row above shows that dots within a longer
    // id are fine.
    QTest::addRow("dot-dot refused") << u"/api/x"_s << u".."_s << QString() << QString();
    QTest::addRow("dot refused") << u"/api/x"_s << u"."_s << u"/read"_s << QString();
    QTest::addRow("empty refused") << u"/api/x/"_s << QString() << u"/read"_s << QString();
}

void TstRepositorySupport::paths()
{
    QFETCH(QString, stem);
    QFETCH(QString, id);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    const RepoPath path = suffix.isEmpty() ? RepoPath::join(stem, id) : RepoPath::join(stem, id, suffix);
    // Validity is compared first, and a refused path is never asked for its text.
    QCOMPARE(path.isValid(), !expected.isEmpty());
    if (path.isValid())
        QCOMPARE(path.text(), expected);
}

void TstRepositorySupport::requestCarriesPathQueryAndBody()
{
    // No answer is scripted for this call, so its value stays unchecked; the recorded request is
    // what counts.
    auto got = collect(Repo::fetch<bool>(kQuietCall,
                                         RepoRequest::get(RepoPath::join(u"/api/x/"_s, u"a/b"_s, u"/c"_s),
                                                          {{u"Filter"_s, u"C++ 中文"_s}, {u"SkipCount"_s, 10}}),
                                         &Repo::boolean));
    QTRY_VERIFY(got->done());
    QCOMPARE(m_wire->requests.size(), 1);
    const QUrl url = m_wire->requests.at(0).url;
    // Read fully encoded, since a decoded path would be /api/x/a/b/c and hide whether the slash in
    // the id was escaped.
    QCOMPARE(url.path(QUrl::FullyEncoded), u"/api/x/a%2Fb/c"_s);
    QCOMPARE(url.query(QUrl::FullyEncoded), u"Filter=C%2B%2B%20%E4%B8%AD%E6%96%87&SkipCount=10"_s);

    m_wire->answer = [](const TransportRequest &) { return ScriptedTransport::jsonReply(200, "true"); };
    auto posted = collect(Repo::fetch<bool>(kQuietCall,
                                            RepoRequest::post(u"/api/y"_s, QJsonObject{{u"episodeId"_s, u"e1"_s}}),
                                            &Repo::boolean));
    QTRY_VERIFY(posted->done());
    QCOMPARE(*posted->value, true);
    // Requests pile up on the wire within a test, so the POST is the second entry.
    const TransportRequest &post = m_wire->requests.at(1);
    QCOMPARE(post.method, QByteArray("POST"));
    // Parsed before comparing, so spacing and key order in the sent bytes do not matter.
    QCOMPARE(QJsonDocument::fromJson(post.body).object(), (QJsonObject{{u"episodeId"_s, u"e1"_s}}));
}

// A refused path ends the call before the wire: the caller gets the default false without an
// exception, and the refusal shows up in the log but not as a toast. The call asks for a loader,
// to prove that none stays behind on this early way out.
void TstRepositorySupport::refusedIdSendsNothing()
{
    LogCapture log;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    auto got = collect(Repo::fetch<bool>(kListCall, RepoRequest::deleteRequest(RepoPath::join(u"/api/x"_s, u".."_s)),
                                         &Repo::boolean));
    QTRY_VERIFY(got->done());
    QVERIFY(!got->error);
    QCOMPARE(*got->value, false);
    QVERIFY(m_wire->requests.isEmpty());
    QVERIFY(log.containsPart(u"ERROR: EpisodeRepository  ->  queryPodcastAllEpisodeList:refused identifier"_s));
    QCOMPARE(toasts.size(), 0);
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
}

void TstRepositorySupport::loaderShownAndHiddenAroundSuccess()
{
    GlobalLoader &loader = GlobalLoader::instance();
    // Holds the answer back long enough for the loader to be inserted and read while the call is
    // pending.
    m_wire->delay = std::chrono::milliseconds(100);
    m_wire->answer = [](const TransportRequest &) {
        return ScriptedTransport::jsonReply(200, R"({"items": [{"id": "e1"}, {"id": "e2"}]})");
    };
    auto got = collect(episodes(kListCall));
    // Checked without waiting: the loader has to be requested before the call first suspends. Its
    // insertion in the window needs the event loop, hence the wait on the next line.
    QVERIFY(loader.isShowing());
    QTRY_VERIFY(loader.inserted());
    QCOMPARE(loader.message(), u"加载中…"_s);
    QTRY_VERIFY(got->done());
    QCOMPARE(got->value->size(), 2);
    // No wait here either, as the loader must be gone by the time the caller has its result.
    QVERIFY(!loader.isShowing());

    // A call without a loader leaves it alone.
    auto quiet = collect(episodes(kQuietCall));
    QVERIFY(!loader.isShowing());
    QTRY_VERIFY(quiet->done());
}

void TstRepositorySupport::failureGivesEmptyResultAndHidesLoader()
{
    LogCapture log;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // An error status is still a completed answer. The client takes the toast text from
    // error.message in the body, and the caller sees an empty list, just as in
    // transportExceptionIsLoggedAndEmpty, where the repository does log a line.
    m_wire->answer = [](const TransportRequest &) {
        return ScriptedTransport::jsonReply(500, R"({"error": {"message": "服务器错误"}})");
    };
    auto got = collect(episodes(kListCall));
    QTRY_VERIFY(got->done());
    QVERIFY(!got->error);
    QVERIFY(got->value->isEmpty());
    QVERIFY(!GlobalLoader::instance().isShowing());
    // The client's one toast; the repository adds no line of its own.
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"服务器错误"_s);
    QVERIFY(!log.containsPart(u"EpisodeRepository"_s));
}

void TstRepositorySupport::typeErrorPropagatesAndLeavesLoaderToItsTimer()
{
    LogCapture log;
    m_wire->answer = [](const TransportRequest &) {
        // The duration is a string where the bean expects a number. That mismatch throws
        // JsonTypeError, which reaches the caller although kListCall does not ask for raising.
        return ScriptedTransport::jsonReply(200, R"({"items": [{"id": "e1", "duration": "60"}]})");
    };
    auto got = collect(episodes(kListCall));
    QTRY_VERIFY(got->done());
    QVERIFY(got->error);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, std::rethrow_exception(got->error));
    // Not hidden by the method: the loader goes when its own time runs out.
    QVERIFY(GlobalLoader::instance().isShowing());
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    QVERIFY(log.contains(u"GlobalLoader auto-hide triggered after 3 seconds."_s));
}

void TstRepositorySupport::overlappingCallsShareOneLoader()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    // Keeps the first call open while the second one starts, so that their loaders overlap.
    m_wire->delay = std::chrono::milliseconds(80);
    m_wire->answer = [](const TransportRequest &) { return ScriptedTransport::jsonReply(200, R"({"items": []})"); };
    auto first = collect(episodes(kListCall));
    RepoCall other = kListCall;
    other.loader = RepoLoader::dataLoading();
    auto second = collect(episodes(other));
    QVERIFY(log.contains(u"GlobalLoader is already visible."_s));
    QTRY_VERIFY(loader.inserted());
    // Still the text of standard(), as in loaderShownAndHiddenAroundSuccess: the second call's
    // dataLoading() does not replace the message of a visible loader.
    QCOMPARE(loader.message(), u"加载中…"_s);
    // The first hide removes the one loader; the second only logs.
    QTRY_VERIFY(first->done() && second->done());
    QVERIFY(!loader.isShowing());
    QCOMPARE(log.lines().count(u"GlobalLoader hidden."_s), 1);
    QVERIFY(log.contains(u"GlobalLoader is already hidden or in the process of hiding."_s));
}

// With fetch, both answers below would end as the same empty list. fetchResult keeps them apart
// through ok(), and valueOr supplies the fallback for the failed one.
void TstRepositorySupport::resultTellsFailureFromEmpty()
{
    m_wire->answer = [](const TransportRequest &) { return ScriptedTransport::jsonReply(200, R"({"items": []})"); };
    auto empty = collect(Repo::fetchResult<QList<AudioBean>>(kQuietCall, RepoRequest::get(u"/api/e"_s),
                                                            &Repo::list<AudioBean>));
    QTRY_VERIFY(empty->done());
    QVERIFY(empty->value->ok());
    QVERIFY(empty->value->value().isEmpty());

    m_wire->answer = [](const TransportRequest &) { return ScriptedTransport::jsonReply(404, "{}"); };
    auto failed = collect(Repo::fetchResult<QList<AudioBean>>(kQuietCall, RepoRequest::get(u"/api/e"_s),
                                                             &Repo::list<AudioBean>));
    QTRY_VERIFY(failed->done());
    QVERIFY(!failed->value->ok());
    QCOMPARE(failed->value->failure().status, false);
    QVERIFY(failed->value->valueOr({}).isEmpty());
}

void TstRepositorySupport::raisingCallThrowsTheMessage()
{
    m_wire->answer = [](const TransportRequest &) {
        return ScriptedTransport::jsonReply(400, R"({"error": {"message": "账号不存在"}})");
    };
    // The last field turns on raising: a failed answer then throws AppError instead of giving the
    // default false. Unlike after a type error, the loader is hidden before the exception arrives.
    RepoCall call{u"AccountRepository"_s, u"requestAccountDeletion"_s, RepoLoader::submittingDeletion(), true};
    auto got = collect(Repo::fetch<bool>(call, RepoRequest::post(u"/api/d"_s), &Repo::boolean));
    QTRY_VERIFY(got->done());
    QVERIFY(got->error);
    try {
        std::rethrow_exception(got->error);
    } catch (const AppError &e) {
        QVERIFY2(e.message().startsWith(u"400"_s), qPrintable(e.message()));
    }
    QVERIFY(!GlobalLoader::instance().isShowing());
}

void TstRepositorySupport::transportExceptionIsLoggedAndEmpty()
{
    LogCapture log;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // The return type has to be spelled out, because a lambda that just throws would be deduced to
    // return void and would not fit the answer's signature.
    m_wire->answer = [](const TransportRequest &) -> TransportReply {
        throw TransportException(NetError::connection(u"Connection refused"_s));
    };
    auto got = collect(episodes(kListCall));
    QTRY_VERIFY(got->done());
    QVERIFY(!got->error);
    QVERIFY(got->value->isEmpty());
    QVERIFY(log.contains(u"EpisodeRepository  ->  queryPodcastAllEpisodeList:Connection refused"_s));
    QCOMPARE(toasts.size(), 1);
    QVERIFY(!GlobalLoader::instance().isShowing());
}

// Supplies main with the application object; the moc output is included below because the Q_OBJECT
// class lives in this source file.
QTEST_MAIN(TstRepositorySupport)
#include "tst_repository_support.moc"
