// The audio player page's controller and view model against the stand-in
// server: the start paths, the deep link, following the audio service, the
// comment and reply paging, the sign-in check, the album indicator, the
// loading-error banner and leaving the page mid-request.
#include "AudioPageFixture.h"
#include "PageHost.h"

#include "support/LogCapture.h"
#include "support/QmlHarness.h"
#include "support/TaskWait.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace AudioPage;

namespace {
// The answers of a request that must stay without effect get this long to arrive.
constexpr int kSettleMs = 400;

// Keeps list order and duplicates, so a caller can find repeated rows by comparing the list's size
// with that of a set made from it.
QStringList commentIds(AudioPlayingViewModel *vm)
{
    QStringList ids;
    for (const CommentBean &c : vm->commentList()->comments())
        ids << c.idValue();
    return ids;
}

// Moves the manual clock in steps until cond holds (at most limitMs).
template<typename F>
bool advanceUntil(ManualClock &clock, F cond, qint64 limitMs, qint64 stepMs = 50)
{
    // Each round gives the network up to 10 ms of real time and then moves the service 50 ms. A
    // limit of 5000 therefore means 101 rounds: about one second of waiting at most, for 5050 ms
    // of service time.
    for (qint64 t = 0; t <= limitMs; t += stepMs) {
        // Real time for the network, then the service's time.
        if (QTest::qWaitFor(cond, 10))
            return true;
        clock.advance(stepMs);
    }
    // The last advance happens after the last check in the loop, so the condition is tried once
    // more.
    return cond();
}
} // namespace

// Most tests here drive AudioPlayingPageState without a window and look at three things: the view
// model's state, the log lines and the requests the server received. Hook puts a queue and a
// current item straight into the service, so a test decides when the page sees a change. A
// LogCapture has to be created before the step whose lines it should catch. Two clocks matter:
// server answers come in real time, service timers on the rig's clock.
class TstAudioPageSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(m_env.server.output())); }
    void cleanupTestCase() { m_env.stop(); }
    void init() { m_env.reset(true); }
    void cleanup() { m_env.cleanup(); }

    void startQueriesOnce();
    void startWaitsForBothIds();
    void deepLink_data();
    void deepLink();
    void episodeChangeDropsOldAnswers();
    void commentAndReplyPaging();
    void signInCheck();
    void barBackground_data();
    void barBackground();
    void albumIndicator_data();
    void albumIndicator();
    void loadingErrorBanner();
    void bannerWidget();
    void leavingMidRequest_data();
    void leavingMidRequest();
    void miniBarRotationStartsStopped();

private:
    AudioPage::Env m_env;
};

void TstAudioPageSetup::startQueriesOnce()
{
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/45"_s);
    setPlaying(rig, item);
    // Read after the item is set and before the page starts, so the counts below cover the page's
    // own requests.
    const qint64 since = m_env.server.lastSequence();
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    // All the answers are awaited before anything is counted. The page could react both to its
    // start and to the current item, and a doubled load would then show as a count of 2.
    QTRY_COMPARE(vm->commentList()->count(), 5);
    QTRY_VERIFY(vm->hasPodcastBean());
    QTRY_VERIFY(!vm->isCollectLoading() && !vm->isSubscribeLoading());
    QCOMPARE(vm->episodeId(), sid(u"episode/1/45"_s));
    QCOMPARE(vm->podcastId(), sid(u"podcast/1"_s));
    QVERIFY(vm->isCollected());
    QVERIFY(vm->isSubscribed());
    QCOMPARE(m_env.count(since, kFavorited), 1);
    QCOMPARE(m_env.count(since, kSubscribed), 1);
    QCOMPARE(m_env.count(since, podcastPath(u"podcast/1"_s)), 1);
    QCOMPARE(m_env.count(since, kComments), 1);
}

void TstAudioPageSetup::startWaitsForBothIds()
{
    AudioServiceRig rig;
    // The empty second argument leaves the item without a podcast id, so the page knows the
    // episode but cannot ask about the podcast yet.
    const MediaItem alone = seededItem(u"episode/1/45"_s, QString());
    Hook::setQueue(rig.service, {alone});
    Hook::setCurrent(rig.service, alone);
    ManualClock::flush();
    LogCapture log;
    const qint64 since = m_env.server.lastSequence();
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    // This line shows that the page has decided to wait. Setting the full item sooner would test
    // an ordinary start instead.
    QTRY_VERIFY(log.containsPart(u"Waiting for media item listener"_s));
    QCOMPARE(state.viewModel()->podcastId(), QString());
    // Both ids known now: one full load, and only one.
    Hook::setCurrent(rig.service, seededItem(u"episode/1/45"_s));
    QTRY_COMPARE(state.viewModel()->commentList()->count(), 5);
    QTRY_VERIFY(!state.viewModel()->isCollectLoading());
    // A count of 1 also rules out an early query made while just the episode id was known.
    QCOMPARE(m_env.count(since, kFavorited), 1);
    QCOMPARE(m_env.count(since, kComments), 1);
    QVERIFY(log.contains(u"🚀 IDs changed or became valid, triggering API calls..."_s));
}

void TstAudioPageSetup::deepLink_data()
{
    QTest::addColumn<QString>("linkId");
    QTest::addColumn<bool>("autoplay");
    QTest::addColumn<qint64>("loadMs");
    QTest::addColumn<QString>("shownEpisode"); // slug, or "" = the link id
    QTest::addColumn<bool>("plays");

    QTest::addRow("autoplay false: nothing plays") << sid(u"episode/1/40"_s) << false << 0LL << QString() << false;
    QTest::addRow("autoplay true, quick load") << sid(u"episode/1/40"_s) << true << 200LL << QString() << true;
    // The load outlasts the other waits in the start path, so the seek has to wait for the load
    // itself and not for a fixed delay.
    QTest::addRow("autoplay true, 5 s load") << sid(u"episode/1/40"_s) << true << 5000LL << QString() << true;
    // This id is passed as it stands, not through sid, so the server knows no such episode. The
    // page must keep the current item and report the failure in the log.
    QTest::addRow("unknown id: current item") << u"no-such-episode"_s << true << 0LL << u"episode/1/45"_s << false;
}

void TstAudioPageSetup::deepLink()
{
    QFETCH(QString, linkId);
    QFETCH(bool, autoplay);
    QFETCH(qint64, loadMs);
    QFETCH(QString, shownEpisode);
    QFETCH(bool, plays);

    AudioServiceRig rig;
    const MediaItem current = seededItem(u"episode/1/45"_s);
    Hook::setQueue(rig.service, {current});
    Hook::setCurrent(rig.service, current);
    ManualClock::flush();
    // Setting the queue and the current item may have called the player, and the checks for absent
    // calls below must not see that.
    rig.player->clearCalls();
    LogCapture log;
    AudioPlayingPageState state;
    // The timestamp is in seconds, the player's position in milliseconds: 120 must end as 120000.
    state.start(QVariantMap{{u"EpisodeId"_s, linkId}, {u"autoplay"_s, autoplay}, {u"timestamp"_s, 120}});
    AudioPlayingViewModel *vm = state.viewModel();

    if (plays) {
        // The load is left unfinished on purpose: the test waits until the player is loading, lets
        // loadMs pass, and then completes it by hand. Completing it before it had begun would have
        // nothing to act on.
        QVERIFY(advanceUntil(rig.clock, [&] { return rig.player->isLoading(); }, 5000));
        rig.clock.advance(loadMs);
        rig.player->completeLoad(600000);
        QVERIFY(advanceUntil(rig.clock, [&] { return rig.player->position() == 120000; }, 10000));
        QVERIFY(log.contains(u"Playback started"_s));
        QVERIFY(log.contains(u"Seeking to timestamp: 120 seconds"_s));
        // The position is reached after the new item was made current, so the optional holds a
        // value here.
        QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), linkId);
    } else {
        // The 500 ms settle runs on the service's clock.
        QVERIFY(advanceUntil(rig.clock, [&] { return !vm->episodeId().isEmpty() && !vm->podcastId().isEmpty(); },
                             5000));
        // Neither a new source nor a seek may reach the player, although the link carries a
        // timestamp. With autoplay off, the timestamp alone starts nothing.
        QVERIFY(rig.player->calls().filter(u"setSources"_s).isEmpty());
        QVERIFY(rig.player->calls().filter(u"seek"_s).isEmpty());
    }
    // An empty shownEpisode stands for the link's own id. The other value is a slug and needs sid
    // before it can be compared.
    const QString expected = shownEpisode.isEmpty() ? linkId : sid(shownEpisode);
    QVERIFY(advanceUntil(rig.clock, [&] { return vm->episodeId() == expected; }, 5000));
    QCOMPARE(vm->podcastId(), sid(u"podcast/1"_s));
    // The end of the deep link's work is read from the log. The row with the unknown id ends in
    // the failure line, and the others, including the one that plays nothing, end in the
    // completion line.
    if (!shownEpisode.isEmpty())
        QVERIFY(advanceUntil(rig.clock, [&] { return log.containsPart(u"!!! Failed to play episode from deeplink: "_s); },
                             5000));
    else
        QVERIFY(advanceUntil(rig.clock, [&] { return log.contains(u"Deeplink episode processing complete"_s); }, 5000));
}

void TstAudioPageSetup::episodeChangeDropsOldAnswers()
{
    AudioServiceRig rig;
    const MediaItem first = seededItem(u"episode/1/40"_s);
    const MediaItem second = seededItem(u"episode/1/41"_s);
    Hook::setQueue(rig.service, {first, second});
    Hook::setCurrent(rig.service, first);
    ManualClock::flush();
    // The first episode's comment page answers late, after the move.
    QVERIFY(m_env.server.delayNext(u"GET"_s, u"/api/podcast-management/comments/flutter/episode-comments"_s, 1200));
    const qint64 since = m_env.server.lastSequence();
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    // The delay applies to the next comment request, so episode 40's must have reached the server
    // before the move. Otherwise episode 41's request could be the one held back.
    QTRY_COMPARE(m_env.count(since, kComments, {{u"EpisodeId"_s, sid(u"episode/1/40"_s)}}), 1);
    Hook::setCurrent(rig.service, second);
    // Episode 41's ten comments arrive while episode 40's answer is still held, so the new load
    // does not wait for the old one.
    QTRY_COMPARE(vm->commentList()->count(), 10);
    QTRY_VERIFY(vm->hasPodcastBean());
    QCOMPARE(vm->episodeId(), sid(u"episode/1/41"_s));
    // One query for each of the two episodes.
    QCOMPARE(m_env.count(since, kFavorited), 2);
    // Wait for the late answer, then check it changed nothing.
    QTRY_VERIFY(answered(m_env.requests(since, u"GET"_s, kComments, {{u"EpisodeId"_s, sid(u"episode/1/40"_s)}}).at(0)));
    // The server marks a request answered before the client has dealt with the reply, so the page
    // gets a little longer to react. If the late page were applied, ids such as e40-1 would turn
    // up in the list.
    settle(kSettleMs);
    const QStringList ids = commentIds(vm);
    QCOMPARE(ids.size(), 10);
    for (int n = 1; n <= 12; ++n)
        QVERIFY(!ids.contains(sid(u"comment/e40-%1"_s.arg(n))));
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 10);
}

void TstAudioPageSetup::commentAndReplyPaging()
{
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/40"_s);
    setPlaying(rig, item);
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    // Checks the model's signals and indexes on each change while pages are appended, and reports
    // a mismatch as a test failure.
    QAbstractItemModelTester tester(vm->commentList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(vm, &AudioPlayingViewModel::changed);

    QTRY_COMPARE(vm->commentList()->count(), 10);
    // One reply query for each of the ten comments. Counting from 0 relies on the log holding no
    // reply requests from earlier tests.
    QTRY_COMPARE(m_env.count(0, kReplies), 10);
    QTRY_VERIFY(vm->commentList()->at(0).replies.size() == 2);
    QVERIFY(vm->hasMoreComments());
    QCOMPARE(vm->commentList()->at(0).idValue(), sid(u"comment/e40-1"_s));
    // The first comment has three replies and shows two, so more remain. The second has none left
    // to fetch.
    QVERIFY(vm->commentList()->at(0).hasMoreReplies);
    QVERIFY(!vm->commentList()->at(1).hasMoreReplies);

    // Page 1 appends ten and asks replies for those ten only.
    qint64 since = m_env.server.lastSequence();
    QVERIFY(waitTask(done(vm->loadMoreDoSomething())));
    QTRY_COMPARE(vm->commentList()->count(), 20);
    QTRY_COMPARE(m_env.count(since, kReplies), 10);
    // The first comment was served with page 0. Asking for its replies again would mean that the
    // whole list was walked and not just the new rows.
    QCOMPARE(m_env.count(since, kReplies, {{u"repliedCommentId"_s, sid(u"comment/e40-1"_s)}}), 0);
    // Page 1 skips the 10 comments already shown. The episode has 23, so the pages hold 10, 10 and
    // 3, and the short last one ends the paging.
    QCOMPARE(m_env.count(since, kComments, {{u"SkipCount"_s, 10}, {u"MaxResultCount"_s, 10}}), 1);
    QVERIFY(vm->hasMoreComments());

    // Page 2: the last three.
    since = m_env.server.lastSequence();
    QVERIFY(waitTask(done(vm->loadMoreDoSomething())));
    QTRY_COMPARE(vm->commentList()->count(), 23);
    QTRY_VERIFY(!vm->hasMoreComments());
    QTRY_COMPARE(m_env.count(since, kReplies), 3);

    // The comment with three replies: two shown, then the third.
    since = m_env.server.lastSequence();
    const int before = int(changed.count());
    QVERIFY(waitTask(done(vm->showMoreReplyComment(sid(u"comment/e40-1"_s)))));
    // Two replies are already shown, so the next request skips 2 and asks for up to 5. One comes
    // back, making three and clearing the mark for more.
    QCOMPARE(m_env.count(since, kReplies, {{u"SkipCount"_s, 2}, {u"MaxResultCount"_s, 5}}), 1);
    QCOMPARE(vm->commentList()->at(0).replies.size(), 3);
    QVERIFY(!vm->commentList()->at(0).hasMoreReplies);
    // The count is compared with the one taken before the call, because the view model has already
    // notified many times during loading.
    QVERIFY(changed.count() > before);
}

void TstAudioPageSetup::signInCheck()
{
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/45"_s);
    setPlaying(rig, item);
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    QTRY_VERIFY(vm->isCollected() && vm->isSubscribed());
    QTRY_COMPARE(vm->commentList()->count(), 5);

    // Signed out elsewhere while in the background.
    LogCapture log;
    qint64 since = m_env.server.lastSequence();
    // The stored id is emptied without telling the page, which keeps its old state until the
    // application becomes active.
    UserData::instance().setStringValue(PrefKeys::id, QString());
    signOutApp();
    // The signal is emitted by hand, so the check runs without a real change of window focus.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_VERIFY(!vm->isCollected() && !vm->isSubscribed());
    QVERIFY(log.contains(u"🔄 Login status changed: "_s + sid(u"user/demo"_s) + u" -> "_s));
    QCOMPARE(vm->userId(), QString());
    // The page remembers the last id it saw. It must be empty now, or the later sign-in with the
    // same id would look like no change.
    QCOMPARE(state.lastUserId(), QString());
    // Signing out clears the marks locally and asks the server nothing.
    for (const QString &path : {kFavorited, kSubscribed, kComments, podcastPath(u"podcast/1"_s)})
        QCOMPARE(m_env.count(since, path), 0);

    // Signed in again: the five queries run.
    since = m_env.server.lastSequence();
    // The id and the session are restored before the signal, because the page compares ids at that
    // moment and its queries need the signed-in session.
    UserData::instance().setStringValue(PrefKeys::id, sid(u"user/demo"_s));
    signInAs(m_env.server);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_VERIFY(vm->isCollected() && vm->isSubscribed());
    QTRY_COMPARE(m_env.count(since, kComments), 1);
    QCOMPARE(m_env.count(since, kFavorited), 1);
    QCOMPARE(m_env.count(since, kSubscribed), 1);
    QTRY_COMPARE(m_env.count(since, podcastPath(u"podcast/1"_s)), 1);
}

void TstAudioPageSetup::barBackground_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("alpha");
    // Rows 5 and 10 lie on the flat part at 0, and 150 lies past the end, where 150 / 100 * 255 =
    // 382.5 is held at 255.
    QTest::addRow("5") << 5.0 << 0;
    QTest::addRow("10") << 10.0 << 0;
    QTest::addRow("50") << 50.0 << 128;
    QTest::addRow("100") << 100.0 << 255;
    QTest::addRow("150") << 150.0 << 255;
}

void TstAudioPageSetup::barBackground()
{
    QFETCH(double, offset);
    QFETCH(int, alpha);
    AudioPlayingViewModel vm;
    vm.changeBarBackground(30); // from another value, so every row is a change or a kept value
    QSignalSpy changed(&vm, &AudioPlayingViewModel::changed);
    vm.changeBarBackground(offset);
    QCOMPARE(vm.barAlpha(), alpha);
    // The starting offset of 30 gives an alpha unlike that of any row, so one notification is due
    // in every case.
    QCOMPARE(changed.count(), 1);
    vm.changeBarBackground(offset);
    QCOMPARE(changed.count(), 1); // the same value again notifies nothing
}

void TstAudioPageSetup::albumIndicator_data()
{
    QTest::addColumn<QString>("end");
    QTest::addRow("queue grows") << u"queue"_s;
    QTest::addRow("500 ms after playing") << u"playing"_s;
    QTest::addRow("loading error") << u"error"_s;
    QTest::addRow("3 s limit") << u"timeout"_s;
}

void TstAudioPageSetup::albumIndicator()
{
    QFETCH(QString, end);
    // Set again before the rig is built, since init has already reset the server with the other
    // value.
    m_env.reset(false);
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/45"_s, u"podcast/1"_s, u"album/1/2"_s);
    setPlaying(rig, item);
    LogCapture log;
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    // This wait uses real time only. The rig's clock stands still, so the limits measured below
    // begin at zero.
    QTRY_VERIFY(state.isLoadingAlbum());
    QVERIFY(log.contains(u"🎵 Initial check: album loading state detected"_s));
    if (end == u"queue"_s) {
        // The queue held the single item until now. A second track is taken as the sign that the
        // album has arrived.
        Hook::setQueue(rig.service, {item, seededItem(u"episode/1/44"_s)});
        ManualClock::flush();
        QVERIFY(!state.isLoadingAlbum());
        QVERIFY(log.contains(u"🎵 Album loaded successfully: 2 tracks"_s));
    } else if (end == u"playing"_s) {
        QVERIFY(waitTask(done(rig.player->play())));
        // Lets the page see that playback has begun before the clock moves, so the 500 ms are
        // counted from there: still shown at 400, hidden at 400 + 100.
        ManualClock::flush();
        rig.clock.advance(400);
        QVERIFY(state.isLoadingAlbum());
        rig.clock.advance(100);
        QVERIFY(!state.isLoadingAlbum());
        QVERIFY(log.contains(u"🎵 Audio playing, hiding loading state"_s));
    } else if (end == u"error"_s) {
        rig.service->notifyLoadingError(u"加载超时"_s, u"音频加载超时，请检查网络后重试"_s);
        ManualClock::flush();
        QVERIFY(!state.isLoadingAlbum());
        QVERIFY(state.loadingError().isValid());
        // Its timer is gone with it.
        rig.clock.advance(3000);
        QVERIFY(!log.contains(u"🎵 Album loading timeout"_s));
    } else {
        // Stops just short of the limit, so that hiding too early fails as well: 2900 + 100 =
        // 3000.
        rig.clock.advance(2900);
        QVERIFY(state.isLoadingAlbum());
        rig.clock.advance(100);
        QVERIFY(!state.isLoadingAlbum());
        QVERIFY(log.contains(u"🎵 Album loading timeout"_s));
    }
}

void TstAudioPageSetup::loadingErrorBanner()
{
    m_env.reset(false);
    AudioServiceRig rig;
    // The retry reloads the item: the load completes, so nothing is left pending.
    rig.player->setAutoCompleteLoads(600000);
    const MediaItem item = seededItem(u"episode/1/45"_s);
    setPlaying(rig, item);
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    QTRY_VERIFY(!state.viewModel()->episodeId().isEmpty());

    rig.service->notifyLoadingError(u"加载超时"_s, u"音频加载超时，请检查网络后重试"_s);
    ManualClock::flush();
    QCOMPARE(state.loadingError().toMap().value(u"title"_s).toString(), u"加载超时"_s);
    // Close: the page's error only.
    state.closeLoadingError();
    QVERIFY(state.loadingError().isNull());
    // Closing hides the message on the page while the service keeps its error. Retrying, by
    // contrast, clears the service's error too.
    QVERIFY(rig.service->currentLoadingError().has_value());

    // A newer error replaces the shown one; retry clears it at once.
    rig.service->notifyLoadingError(u"播放失败"_s, u"无法播放"_s);
    ManualClock::flush();
    QCOMPARE(state.loadingError().toMap().value(u"title"_s).toString(), u"播放失败"_s);
    state.retryLoading();
    ManualClock::flush();
    QVERIFY(state.loadingError().isNull());

    // The service's own clear after 10 s hides it too.
    rig.service->notifyLoadingError(u"加载超时"_s, u"x"_s);
    ManualClock::flush();
    // Confirms that the error was shown, since otherwise the empty value after the 10 s would
    // prove nothing.
    QVERIFY(!state.loadingError().isNull());
    rig.clock.advance(10000);
    ManualClock::flush();
    QVERIFY(state.loadingError().isNull());
}

void TstAudioPageSetup::bannerWidget()
{
    QmlHarness qml;
    // The widget stands alone here, without a service or a page. The alias makes it reachable from
    // C++, and its width is 390 - 32 = 358.
    const QByteArray scene = R"(
        import QtQuick
        import Heyin
        Rectangle {
            width: 390; height: 160; color: "#EEEEEE"
            property alias banner: banner
            AudioErrorToastWidget { id: banner; x: 16; y: 40; width: parent.width - 32 }
        })";
    std::unique_ptr<QObject> root = qml.createFromSource(scene);
    QVERIFY2(root, qPrintable(qml.warningText()));
    auto *banner = root->property("banner").value<QQuickItem *>();
    QVERIFY(banner);
    // Signals declared in QML have no C++ member pointer, so the string form of the spy is needed.
    QSignalSpy retry(banner, SIGNAL(retry()));
    QSignalSpy close(banner, SIGNAL(close()));
    banner->setProperty("error", QVariantMap{{u"title"_s, u"加载超时"_s}, {u"message"_s, u"音频加载超时，请检查网络后重试"_s}});
    auto *text = banner->findChild<QQuickItem *>(u"errorText"_s);
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), u"加载超时: 音频加载超时，请检查网络后重试"_s);
    // With plain text, any markup in a title or message is shown literally and not interpreted.
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    QMetaObject::invokeMethod(banner->findChild<QQuickItem *>(u"retryButton"_s), "clicked");
    QMetaObject::invokeMethod(banner->findChild<QQuickItem *>(u"closeButton"_s), "clicked");
    QCOMPARE(retry.count(), 1);
    QCOMPARE(close.count(), 1);

    QQuickWindow window;
    window.resize(390, 160);
    auto *rootItem = qobject_cast<QQuickItem *>(root.get());
    // This sets the visual parent only. The unique_ptr still owns the root item, and the window,
    // declared later, is destroyed before it.
    rootItem->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grabWindow().save(u"audio_error_banner.png"_s);

    // A long message is cut after two lines.
    banner->setProperty("error", QVariantMap{{u"title"_s, u"加载超时"_s},
                                             {u"message"_s, QString(u"音频加载超时，请检查网络后重试。"_s).repeated(8)}});
    // The sentence has 16 characters, so eight copies make 128 and would need more than two lines
    // at this width. The line count follows the layout, hence the wait.
    QTRY_COMPARE(text->property("lineCount").toInt(), 2);
    QVERIFY(text->property("truncated").toBool());
    window.grabWindow().save(u"audio_error_banner_long.png"_s);
    QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warningText()));
}

void TstAudioPageSetup::leavingMidRequest_data()
{
    QTest::addColumn<QStringList>("held"); // paths whose answers the server holds back
    QTest::addColumn<bool>("wholePage");   // the page in its window, not only its controller
    // The server's delays and its raw log use full paths, so the constants get this prefix before
    // they are compared.
    const QString base = u"/api/podcast-management"_s;
    const QString comments = base + kComments;
    QTest::addRow("comment page") << QStringList{comments} << false;
    // Reply queries run one after another, so holding the first keeps the other nine from being
    // sent.
    QTest::addRow("reply page") << QStringList{base + kReplies} << false;
    QTest::addRow("every state query")
        << QStringList{base + u"/episode/"_s + sid(u"episode/1/40"_s) + kFavorited,
                       base + u"/podcast/"_s + sid(u"podcast/1"_s) + kSubscribed, base + podcastPath(u"podcast/1"_s),
                       comments}
        << false;
    QTest::addRow("page in its window, comment page") << QStringList{comments} << true;
}

void TstAudioPageSetup::leavingMidRequest()
{
    QFETCH(QStringList, held);
    QFETCH(bool, wholePage);
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/40"_s);
    setPlaying(rig, item);
    // Long enough that the page is surely gone before any held answer comes.
    constexpr int kHeldMs = 1500;
    // The delays are set before the page starts, or its first requests would be answered at once.
    for (const QString &path : std::as_const(held))
        QVERIFY(m_env.server.delayNext(u"GET"_s, path, kHeldMs));
    const qint64 since = m_env.server.lastSequence();
    // Reads the log afresh on each call, so the same helper shows first that the requests arrived
    // and later that they were answered.
    const auto heldRequests = [&] {
        QJsonArray out;
        for (const QJsonValue &r : m_env.server.requests(since))
            if (held.contains(r.toObject().value(u"path"_s).toString()))
                out.append(r);
        return out;
    };

    std::unique_ptr<PageHost> host;
    std::unique_ptr<AudioPlayingPageState> state;
    // A QPointer turns null when its object is deleted, which lets the test see the view model go
    // without owning it.
    QPointer<AudioPlayingViewModel> vm;
    if (wholePage) {
        host = std::make_unique<PageHost>();
        QVERIFY2(host->open(u"/play/audio"_s), qPrintable(host->qml.warningText()));
        auto *pageState = host->item()->property("pageState").value<AudioPlayingPageState *>();
        QVERIFY(pageState);
        vm = pageState->viewModel();
    } else {
        state = std::make_unique<AudioPlayingPageState>();
        vm = state->viewModel();
        state->start(QVariantMap{});
    }
    // The page may leave once the server has every held request. Leaving sooner would test a page
    // that had asked nothing.
    QTRY_COMPARE(heldRequests().size(), held.size());
    for (const QJsonValue &r : heldRequests())
        QVERIFY2(!answered(r), "answered before the page left: the case did not run");
    // Warnings are read now because the harness that collects them is destroyed with the host.
    if (host)
        QVERIFY2(host->qml.warnings().isEmpty(), qPrintable(host->qml.warningText()));
    host.reset();
    state.reset();
    // The view model must be gone at once, so a request still waiting for its answer may not keep
    // it alive.
    QVERIFY(!vm);

    // The held answers arrive into coroutines whose page is gone.
    const auto allAnswered = [&] {
        const QJsonArray requests = heldRequests();
        return std::all_of(requests.begin(), requests.end(), answered);
    };
    // Allows 1500 * 4 = 6000 ms for answers held for 1500 ms. An empty list would also satisfy
    // all_of, but the requests were counted before the page left.
    QTRY_VERIFY_WITH_TIMEOUT(allAnswered(), kHeldMs * 4);
    settle(kSettleMs);
    // Nothing went on for a page nobody shows: no reply page beyond a held one.
    QCOMPARE(m_env.count(since, kReplies), held.contains(u"/api/podcast-management"_s + kReplies) ? 1 : 0);
}

void TstAudioPageSetup::miniBarRotationStartsStopped()
{
    AudioServiceRig rig;
    QmlHarness qml;
    std::unique_ptr<QObject> bar = qml.create(QUrl(u"qrc:/qt/qml/Heyin/qml/widget/BotPlayWidget.qml"_s));
    QVERIFY2(bar, qPrintable(qml.warningText()));
    // Read straight after creation, before any playback, so the bar's own starting values are
    // tested and not a reaction to the service.
    QCOMPARE(bar->property("rotationRunning").toBool(), false);
    QCOMPARE(bar->property("turns").toDouble(), 0.0);
    QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warningText()));
}

QTEST_MAIN(TstAudioPageSetup)
#include "tst_audio_page_setup.moc"
