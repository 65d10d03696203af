// The home frame: its five view models and the bar's steps against the
// stand-in server, the one-time play-history restore, the centre button's
// ring, and the frame itself in the app window (slots kept alive, the centre
// button following the audio service).
#include "base/AppError.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MediaSession.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/FakeMediaPlayer.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "support/Recorders.h"
#include "support/TaskWait.h"
#include "ui/ScreenMetrics.h"
#include "ui/SystemChrome.h"
#include "utils/AppUtils.h"
#include "utils/MyTheme.h"
#include "vm/home/HomeMeViewModel.h"
#include "vm/home/HomeParentViewModel.h"
#include "vm/home/HomePlayButtonState.h"
#include "vm/home/HomeRecommendViewModel.h"
#include "vm/home/HomeSubscriptionViewModel.h"
#include "vm/home/StateHomeParentPage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
const QString kUnreadPath = u"/api/podcast-management/flutter-home/get-comment-new-notifications-count"_s;
const QString kSubCountPath = u"/api/podcast-management/flutter-home/get-subscription-new-episodes-count"_s;
const QString kMinePath = u"/api/subscription/flutter/mine"_s;
const QString kMeInfoPath = u"/api/podcast-management/account/get-mine-info"_s;
const QString kDevicePath = u"/api/podcast-management/device"_s;
const QString kHistoryPath = u"/api/podcast-management/play-history/flutter"_s;

// Gives a task without a value a result, so run() can pass it to waitTask and check it. The true
// is returned only if the awaited task ends normally; an exception from it leaves through the
// co_await instead.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Runs a task without a value to its end.
void run(QCoro::Task<> task)
{
    // A failing QVERIFY returns from run() alone, so the calling test goes on with its next line.
    // That is why callers check the state the task should have left behind.
    QVERIFY(waitTask(finished(std::move(task))));
}

// Stands in for the restore routine in restoreThatRaisesIsLogged(). The co_return after the throw
// is never reached, but it makes this function a coroutine: the exception is kept in the task and
// comes out where the task is awaited, not where the function is called.
QCoro::Task<> raiseAfterAnswer()
{
    throw AppError(u"history boom"_s);
    co_return;
}
} // namespace

// Runs the home view models, and later the whole frame, against one server process shared by all
// tests. A test usually picks an identity with setIdentity(), installs a fake-player service with
// makeService() where audio matters, notes the server's last sequence number, acts, and then
// compares requestsSince() with the requests it expects. Settings, sign-in, theme and audio
// service are process-wide, so init() and cleanup() put them back around each test.
class TstHomeFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // 1. Slot changes.
    void changeHomeIndexValue_data();
    void changeHomeIndexValue();
    // 2. Bar taps.
    void barTaps_data();
    void barTaps();
    void slotCallbackOnlyChangesTheIndex();
    // 3. Restore.
    void restoreRunsOnceAtATime();
    void restoreWithoutIdentitySendsNothing();
    void restoreThatRaisesIsLogged();
    // 4. Ring.
    void ringFraction_data();
    void ringFraction();
    void buttonStateFollowsTheService();

    // The frame in the window.
    void serverAwayAtStartThenBack();
    void frameInTheWindow();

private:
    // The argument is a sequence number taken from lastSequence() before the action under test.
    QStringList requestsSince(qint64 since);
    void setIdentity(const QString &identity);
    AudioPlayerService *makeService();

    // The app is started by the one row that needs the window.
    PageRig m_rig;
    // The player behind the service that makeService() built, kept so a test can move the
    // position. The test never deletes it; cleanup() drops the pointer once the service is reset.
    FakeMediaPlayer *m_player = nullptr;
};

// Starts the server only. The two window tests call startApp() themselves, after they have set
// identity, service and server behaviour.
void TstHomeFrame::initTestCase()
{
    QVERIFY2(m_rig.startServer(), qPrintable(m_rig.server.output()));
}

void TstHomeFrame::init()
{
    QVERIFY(m_rig.server.reset());
    UserData::instance().unloadForTesting();
    UserData::getInstance();
    // setIdentity() writes only the keys its identity needs. Without this clearing, a "device" or
    // "none" row that runs after a "user" row would still find the earlier token and id.
    for (QStringView key : {PrefKeys::token, PrefKeys::id, PrefKeys::myDefId, PrefKeys::displayId, PrefKeys::avatar})
        UserData::instance().setStringValue(key, u""_s);
    signOutApp();
    SystemChrome::instance().resetForTest();
    MyTheme::getInstance().setDark(false);
}

// The shared pointer is cleared before the service is reset, so AppUtils never points at a service
// that is gone. restoreWithoutIdentitySendsNothing() also calls this in mid-test to reach the
// state without a service, so it has to stand being run twice in a row.
void TstHomeFrame::cleanup()
{
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    m_player = nullptr;
    MyTheme::getInstance().setDark(false);
}

void TstHomeFrame::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_rig.stop();
}

// Turns the server's log after the given sequence number into lines such as "GET
// /api/subscription/flutter/mine". Query strings are left out, so comparisons cover method, path
// and order, not parameters.
QStringList TstHomeFrame::requestsSince(qint64 since)
{
    QStringList lines;
    for (const QJsonValue &value : m_rig.server.requests(since)) {
        const QJsonObject request = value.toObject();
        lines.append(request.value(u"method"_s).toString() + u' ' + request.value(u"path"_s).toString());
    }
    return lines;
}

// "user": signed in as user/demo with its "id"; "device": signed out with a
// stored "myDefId"; "none": signed out, no identity at all.
void TstHomeFrame::setIdentity(const QString &identity)
{
    // "none" matches neither branch and writes nothing; it relies on init() having emptied the
    // keys and signed the app out.
    UserData &store = UserData::instance();
    if (identity == u"user"_s) {
        const QString token = m_rig.server.tokenFor(u"user/demo"_s);
        store.setStringValue(PrefKeys::token, token);
        store.setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
        // The token goes to the store and to the network layer separately. With the store alone
        // filled, the view models would see a user id while nothing here had given AppNet the
        // token to send.
        AppNet::instance().addTokenToHead(token);
    } else if (identity == u"device"_s) {
        // No token is written here, so the app stays signed out and only the device id identifies
        // the listener.
        store.setStringValue(PrefKeys::myDefId, StandinServer::seedId(u"device/seeded"_s));
    }
}

// Builds the audio service on a fake player, a null media session and the Qt clock, then publishes
// it through AppUtils. HomeParentViewModel is constructed without a service argument, so this has
// to run before a restore that should find one.
AudioPlayerService *TstHomeFrame::makeService()
{
    m_player = new FakeMediaPlayer;
    // Loads finish by themselves with a duration of 1,800,000 ms. buttonStateFollowsTheService()
    // depends on the figure: its position of 900,000 ms is exactly half.
    m_player->setAutoCompleteLoads(1800'000);
    AudioPlayerService *service = AudioPlayerService::createForTest(m_player, &QtClock::instance(), new NullMediaSession);
    // Reports the network as present whatever the state of the machine running the tests.
    service->setNetworkProbeForTest([] { return true; });
    AppUtils::instance().audioService = service;
    return service;
}

// ---- 1 ----

void TstHomeFrame::changeHomeIndexValue_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addRow("light theme") << false;
    QTest::addRow("dark theme") << true;
}

void TstHomeFrame::changeHomeIndexValue()
{
    QFETCH(bool, dark);
    MyTheme::getInstance().setDark(dark);
    HomeParentViewModel vm;
    QSignalSpy notified(&vm, &HomeParentViewModel::changed);
    SystemChromeRecorder chrome;

    // The index starts at 0, so asking for 0 changes nothing: no signal is sent and the system
    // bars are not restyled.
    vm.changeHomeIndexValue(0);
    QCOMPARE(notified.size(), 0);
    QCOMPARE(chrome.styles.size(), 0);

    // A real change gives one signal and one bar style. The status bar is fully transparent, and
    // the navigation bar takes its colour from the theme: black with light icons when dark, white
    // with dark icons when light.
    vm.changeHomeIndexValue(3);
    QCOMPARE(vm.homeIndex(), 3);
    QCOMPARE(notified.size(), 1);
    QCOMPARE(chrome.styles.size(), 1);
    const SystemUiOverlayStyle style = chrome.styles.first();
    QCOMPARE(style.statusBarColor.alpha(), 0);
    QCOMPARE(style.navigationBarColor, dark ? QColor(Qt::black) : QColor(Qt::white));
    QCOMPARE(style.navigationBarLightIcons, dark);
    QCOMPARE(style.statusBarLightIcons, dark);

    // Repeating the current index leaves both counts at 1, so the check for an unchanged index
    // covers any slot and not just the initial one.
    vm.changeHomeIndexValue(3);
    QCOMPARE(notified.size(), 1);
    QCOMPARE(chrome.styles.size(), 1);
}

// ---- 2 ----

void TstHomeFrame::barTaps_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QList<int>>("taps");
    // The complete list in the order expected, so an extra, missing or swapped request fails the
    // row.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("homeIndex");
    QTest::addColumn<int>("notifications"); // of the frame's view model
    // Keys have the form "owner.property". "sub.subCount" reads the property subCount of the
    // subscription view model, while "pref." keys read the stored settings instead.
    QTest::addColumn<QVariantMap>("fields");

    const QString userId = StandinServer::seedId(u"user/demo"_s);
    const QString deviceId = StandinServer::seedId(u"device/seeded"_s);
    const QString unread = u"GET "_s + kUnreadPath, subCount = u"GET "_s + kSubCountPath;
    const QString mine = u"GET "_s + kMinePath, meInfo = u"GET "_s + kMeInfoPath;
    const QString device = u"POST "_s + kDevicePath;

    // The frame already shows slot 0, so the tap sends no change signal and still refreshes both
    // counters. The 3 comes from the canned answer that barTaps() installs for signed-in rows.
    QTest::addRow("首页 while shown: counts, one after the other")
        << u"user"_s << QList<int>{0} << QStringList{unread, subCount} << 0 << 0
        << QVariantMap{{u"recommend.msgCount"_s, 3}};
    QTest::addRow("订阅 signed in") << u"user"_s << QList<int>{1} << QStringList{mine} << 1 << 1
                                  << QVariantMap{{u"sub.userId"_s, userId}, {u"sub.subCount"_s, 4},
                                                 {u"sub.checkSubIndex"_s, 0}, {u"sub.isLoading"_s, false}};
    // The list needs a sign-in: signed out it is not asked at all.
    QTest::addRow("订阅 signed out: nothing asked, empty strip")
        << u"device"_s << QList<int>{1} << QStringList{} << 1 << 1
        << QVariantMap{{u"sub.userId"_s, u""_s}, {u"sub.subCount"_s, 0}, {u"sub.isLoading"_s, false}};
    // The second tap finds the index already at 1, hence a single notification, but loading does
    // not depend on the index having changed.
    QTest::addRow("订阅 twice: two loads, one index change")
        << u"user"_s << QList<int>{1, 1} << QStringList{mine, mine} << 1 << 1
        << QVariantMap{{u"sub.subCount"_s, 4}, {u"sub.isLoading"_s, false}};
    QTest::addRow("分类") << u"user"_s << QList<int>{3} << QStringList{} << 3 << 1 << QVariantMap{};
    QTest::addRow("分类 twice") << u"user"_s << QList<int>{3, 3} << QStringList{} << 3 << 1 << QVariantMap{};
    QTest::addRow("我的 signed in: profile")
        << u"user"_s << QList<int>{4} << QStringList{meInfo} << 4 << 1
        << QVariantMap{{u"me.userId"_s, userId}, {u"me.userName"_s, u"demo"_s}};
    QTest::addRow("我的 twice signed in: profile twice")
        << u"user"_s << QList<int>{4, 4} << QStringList{meInfo, meInfo} << 4 << 1
        << QVariantMap{{u"me.userId"_s, userId}, {u"me.userName"_s, u"demo"_s}};
    QTest::addRow("我的 signed out with a device id: nothing asked")
        << u"device"_s << QList<int>{4} << QStringList{} << 4 << 1
        << QVariantMap{{u"me.userId"_s, u""_s}, {u"pref.myDefId"_s, deviceId}};
    // The new device id comes from the server's answer and cannot be known here, so the special
    // key "pref.myDefId.set" asks only that something was stored.
    QTest::addRow("我的 signed out without a device id: one is asked for")
        << u"none"_s << QList<int>{4} << QStringList{device} << 4 << 1
        << QVariantMap{{u"me.userId"_s, u""_s}, {u"pref.myDefId.set"_s, true}};
}

void TstHomeFrame::barTaps()
{
    QFETCH(QString, identity);
    QFETCH(QList<int>, taps);
    QFETCH(QStringList, requests);
    QFETCH(int, homeIndex);
    QFETCH(int, notifications);
    QFETCH(QVariantMap, fields);

    setIdentity(identity);
    // The seeded user has three unread comment notifications.
    if (identity == u"user"_s)
        QVERIFY(m_rig.server.canned(u"GET"_s, kUnreadPath, 200, R"({"count":3})"));
    StateHomeParentPage state;
    QSignalSpy notified(state.parentViewModel(), &HomeParentViewModel::changed);
    // Taken after the page state is built, so anything logged during construction is not counted
    // as the result of a tap.
    const qint64 since = m_rig.server.lastSequence();
    // The taps follow each other without waiting for answers. In the rows that tap twice, the
    // second tap may therefore arrive while the first load is still under way, and both requests
    // are still expected.
    for (int slot : taps)
        state.tapTab(slot);

    // Index and signal count are compared without waiting, because a tap must change them before
    // it returns. Only the network results further down are polled for.
    QCOMPARE(state.parentViewModel()->homeIndex(), homeIndex);
    QCOMPARE(notified.size(), notifications);
    QTRY_COMPARE(requestsSince(since), requests);
    const QMap<QString, QObject *> objects{{u"recommend"_s, state.recommendViewModel()},
                                           {u"sub"_s, state.subscriptionViewModel()},
                                           {u"me"_s, state.meViewModel()}};
    // Splits each key at its first dot: "me.userName" gives owner "me" and property "userName",
    // and "pref.myDefId.set" gives "pref" and "myDefId.set".
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString owner = it.key().section(u'.', 0, 0);
        const QString name = it.key().section(u'.', 1);
        if (owner == u"pref"_s) {
            if (name == u"myDefId.set"_s)
                QTRY_VERIFY(!UserData::instance().getStringValue(PrefKeys::myDefId).isEmpty());
            else
                QCOMPARE(UserData::instance().getStringValue(name), it.value().toString());
            continue;
        }
        QObject *object = objects.value(owner);
        // An owner prefix missing from the map above stops the row here, with the key as the
        // message.
        QVERIFY2(object, qPrintable(it.key()));
        // Polled, because these properties are filled in when the server's answer has been
        // handled, which can be later than the request appearing in its log.
        QTRY_COMPARE(object->property(name.toLatin1().constData()), it.value());
    }
    // Nothing more went out once the answers were in.
    QCOMPARE(requestsSince(since), requests);
}

// selectSlot() and tapTab() both move the index, but only tapTab() starts the slot's load. Slot 1
// shows the difference: a signed-in tap there requests the list, while selecting it leaves
// isLoading() false.
void TstHomeFrame::slotCallbackOnlyChangesTheIndex()
{
    setIdentity(u"user"_s);
    StateHomeParentPage state;
    const qint64 since = m_rig.server.lastSequence();
    state.selectSlot(1);
    QCOMPARE(state.parentViewModel()->homeIndex(), 1);
    QVERIFY(!state.subscriptionViewModel()->isLoading());
    state.selectSlot(3);
    QCOMPARE(state.parentViewModel()->homeIndex(), 3);
    QCOMPARE(requestsSince(since), QStringList());
}

// ---- 3 ----

void TstHomeFrame::restoreRunsOnceAtATime()
{
    setIdentity(u"device"_s);
    makeService();
    // Holding the answer for 300 ms keeps the first restore under way while the second call is
    // made.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kHistoryPath, 300));
    HomeParentViewModel vm;
    QSignalSpy notified(&vm, &HomeParentViewModel::changed);
    const qint64 since = m_rig.server.lastSequence();

    // The loading flag and its signal come at once, before any answer, so the button can show the
    // restore from its first moment.
    vm.startLoadPlayHistory();
    QVERIFY(vm.isLoadingHistory());
    QCOMPARE(notified.size(), 1);
    // This call finds a restore running and is dropped. The signal count would otherwise pass 2,
    // which is one for the start and one for the end.
    vm.startLoadPlayHistory();
    QTRY_VERIFY(vm.historyLoaded());
    QVERIFY(!vm.isLoadingHistory());
    QCOMPARE(notified.size(), 2);
    const QStringList history{u"GET "_s + kHistoryPath};
    // Filtered to the history path, so other requests made during the restore do not matter; a
    // second history request would make the list too long.
    QCOMPARE(requestsSince(since).filter(kHistoryPath), history);

    // Done once: a later call sends nothing and notifies nothing.
    const qint64 after = m_rig.server.lastSequence();
    // loadPlayHistory() is the awaitable form, so when run() returns the call is over and the
    // comparisons need no polling.
    run(vm.loadPlayHistory());
    QCOMPARE(notified.size(), 2);
    QCOMPARE(requestsSince(after), QStringList());
}

void TstHomeFrame::restoreWithoutIdentitySendsNothing()
{
    makeService();
    HomeParentViewModel vm;
    const qint64 since = m_rig.server.lastSequence();
    // With a service but neither user nor device id there is nothing to ask for. The restore still
    // ends as loaded, so it does not count as a failure.
    run(vm.loadPlayHistory());
    QVERIFY(vm.historyLoaded());
    QCOMPARE(requestsSince(since), QStringList());

    // No audio service at all counts as done too.
    cleanup();
    // A fresh view model is needed, since the first one has already reached historyLoaded() and
    // could no longer show what a missing service does.
    HomeParentViewModel without;
    run(without.loadPlayHistory());
    QVERIFY(without.historyLoaded());
}

void TstHomeFrame::restoreThatRaisesIsLogged()
{
    HomeParentViewModel vm;
    // The replacement skips the server altogether, so the outcome depends only on how
    // loadPlayHistory() deals with an exception.
    vm.setRestoreRoutineForTest(raiseAfterAnswer);
    QSignalSpy notified(&vm, &HomeParentViewModel::changed);
    LogCapture log;
    // The exception does not reach the caller: it ends up in the log and the awaited task finishes
    // normally.
    run(vm.loadPlayHistory());
    QVERIFY(log.containsPart(u"Error loading play history: "_s));
    QVERIFY(log.containsPart(u"history boom"_s));
    // A failed restore stays not loaded, unlike the cases with no identity or no service. The
    // loading flag is still lowered, which accounts for the second signal.
    QVERIFY(!vm.historyLoaded());
    QVERIFY(!vm.isLoadingHistory());
    QCOMPARE(notified.size(), 2);
}

// ---- 4 ----

void TstHomeFrame::ringFraction_data()
{
    QTest::addColumn<std::optional<qint64>>("duration");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<double>("fraction");
    QTest::addRow("no duration") << std::optional<qint64>() << qint64(10'000) << 0.0;
    // Times are in milliseconds and are cut to whole seconds first. 800 ms becomes 0 s, which is
    // treated like no duration and so never becomes a divisor.
    QTest::addRow("under one second") << std::optional<qint64>(800) << qint64(500) << 0.0;
    // Both values lose their fraction before the division: 120,500 ms gives 120 s and 59,900 ms
    // gives 59 s, hence 59/120.
    QTest::addRow("whole seconds") << std::optional<qint64>(120'500) << qint64(59'900) << 59.0 / 120.0;
    // 90 s of 60 s would be 1.5; the fraction is held at 1.0 so the ring never goes beyond full.
    QTest::addRow("past the end") << std::optional<qint64>(60'000) << qint64(90'000) << 1.0;
    QTest::addRow("half way") << std::optional<qint64>(60'000) << qint64(30'000) << 0.5;
}

void TstHomeFrame::ringFraction()
{
    QFETCH(std::optional<qint64>, duration);
    QFETCH(qint64, position);
    QFETCH(double, fraction);
    QCOMPARE(HomePlayButtonState::ringFraction(duration, position), fraction);
}

void TstHomeFrame::buttonStateFollowsTheService()
{
    // No service: empty ring, no cover, not playing.
    HomePlayButtonState none(static_cast<AudioPlayerService *>(nullptr));
    QCOMPARE(none.progress(), 0.0);
    QCOMPARE(none.coverUrl(), QString());
    QVERIFY(!none.playing());

    AudioPlayerService *service = makeService();
    // Created while the service is still empty, so everything checked below has to arrive through
    // later changes of the service.
    HomePlayButtonState state(service);
    QCOMPARE(state.progress(), 0.0);
    QCOMPARE(state.coverUrl(), QString());

    MediaItem item;
    item.id = m_rig.server.url(u"/media/audio/a.mp3"_s).toString();
    item.title = u"one"_s;
    // The button's cover address is read from the item's extras under playingAlbumIcon.
    item.extras = {{MediaItemKeys::playingEpisodeId, u"e1"_s}, {MediaItemKeys::playingAlbumIcon, u"https://x/cover.png"_s}};
    run(service->playNewQueue({item}, 0));
    QTRY_COMPARE(state.coverUrl(), u"https://x/cover.png"_s);
    QTRY_VERIFY(state.playing());
    // 900 s of the fake player's 1,800 s gives a fraction of 0.5.
    m_player->setPosition(900'000);
    QTRY_COMPARE(state.progress(), 0.5);
    run(service->pause());
    QTRY_VERIFY(!state.playing());
}

// ---- The frame in the window ----

// A signed-in listener starts the app while the server is away: nothing is
// restored, and the player opened from the centre button is empty with its
// controls off. The server comes back and the listener's 重试 loads the
// home: the last episode is restored, once.
void TstHomeFrame::serverAwayAtStartThenBack()
{
    setIdentity(u"user"_s);
    // In place before startApp(), because the restore that the started app performs has to end up
    // in this service, where the test looks for it.
    AudioPlayerService *service = makeService();
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    // The expected episode is asked of the server directly, while the app's address still works:
    // the first item of a one-item history page.
    const QString lastEpisode =
        m_rig.server.get(kHistoryPath + u"?MaxResultCount=1&SkipCount=0&EpisodeType=1"_s, token)
            .json()["items"_L1][0]["episodeId"_L1]
            .toString();
    QVERIFY(!lastEpisode.isEmpty());
    // Away: nothing listens at the app's address.
    const QString address = m_rig.server.baseUrl().toString();
    // Only the app's address changes. The server keeps running, so the test can still query its
    // log.
    AppNet::instance().setBaseUrl(u"http://127.0.0.1:1"_s);
    const auto back = qScopeGuard([&] { AppNet::instance().setBaseUrl(address); });
    LogCapture log;
    QVERIFY(m_rig.startApp());
    // Guards run in reverse order of declaration, so on any exit the app is stopped before the
    // base address is put back.
    const auto stopApp = qScopeGuard([this] { m_rig.stopApp(); });
    QQuickItem *frame = nullptr;
    // The assignment is repeated on each poll, so frame ends up holding the page that passed the
    // name check.
    QTRY_VERIFY((frame = m_rig.currentPage()) && frame->objectName() == u"HomeParentPage"_s);
    QTRY_VERIFY_WITH_TIMEOUT(log.containsPart(u"Play history not reached"_s), 20000);
    QVERIFY(!service->currentMediaItem());

    // The empty player: every control of the episode is off, and ⏭ says nothing.
    PushRecorder pushes;
    m_rig.click(frame->findChild<QQuickItem *>(u"homePlayButton"_s));
    QTRY_COMPARE(pushes.locations(), QStringList{u"/play/audio"_s});
    QQuickItem *player = nullptr;
    QTRY_VERIFY((player = m_rig.currentPage()) && player->objectName() == u"audioPlayingPage"_s && m_rig.settled());
    // Used twice: every control here is off in the empty player and on once an episode is
    // restored. The queue button is left out because it stays enabled without an episode.
    const QStringList controls{u"previousButton"_s, u"nextButton"_s, u"playButton"_s, u"positionSlider"_s,
                               u"timerButton"_s,    u"favouriteButton"_s, u"downloadButton"_s, u"shareButton"_s,
                               u"subscribeCapsule"_s};
    for (const QString &name : controls) {
        auto *control = player->findChild<QQuickItem *>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(!control->isEnabled(), qPrintable(name));
    }
    QVERIFY(player->findChild<QQuickItem *>(u"queueButton"_s)->isEnabled());
    ToastSpy toasts;
    auto *next = player->findChild<QQuickItem *>(u"nextButton"_s);
    m_rig.click(next);
    m_rig.click(player->findChild<QQuickItem *>(u"subscribeCapsule"_s));
    // Gives a toast time to appear; checked straight after the clicks, its absence would prove
    // little.
    QTest::qWait(200);
    // (The home's own requests may still toast that the server is away.)
    QVERIFY2(!toasts.texts().contains(u"已经是最后一首了"_s), qPrintable(toasts.texts().join(u'|')));
    QVERIFY(!log.containsPart(u"refused identifier"_s));
    QVERIFY(m_rig.grab(u"player_empty"_s));
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.currentPage() == frame && m_rig.settled());

    // Back: the recommend tab's 重试.
    const qint64 since = m_rig.server.lastSequence();
    AppNet::instance().setBaseUrl(address);
    QQuickItem *retry = nullptr;
    QTRY_VERIFY((retry = PageRig::visibleItem(frame, u"errorRetry"_s)));
    m_rig.click(retry);
    // The presence test comes first because the item is an optional that the second half
    // dereferences.
    QTRY_VERIFY_WITH_TIMEOUT(service->currentMediaItem() && episodeIdOf(*service->currentMediaItem()) == lastEpisode,
                             15000);
    // Restoring puts the episode in place but does not start it.
    QVERIFY(!service->isPlaying());
    // Once: later loads ask no more.
    m_rig.click(frame->findChild<QQuickItem *>(u"tabSubscription"_s));
    // Waits until no request is in flight, so a repeated history request caused by the tab change
    // would be in the log before the count is taken.
    QTRY_VERIFY(PlainTransport::inFlightCount() == 0);
    QCOMPARE(requestsSince(since).filter(kHistoryPath).size(), 1);

    // The player now has an episode: its controls are on.
    QVERIFY((player = m_rig.open(u"/play/audio"_s)));
    for (const QString &name : controls)
        QTRY_VERIFY2(player->findChild<QQuickItem *>(name)->isEnabled(), qPrintable(name));
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.currentPage() == frame && m_rig.settled());
}

void TstHomeFrame::frameInTheWindow()
{
    // A signed-in listener with history: the restore at start is held 1.5 s
    // by the server.
    setIdentity(u"user"_s);
    AudioPlayerService *service = makeService();
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kHistoryPath, 1500));
    ScreenMetrics::instance().reset();

    QVERIFY(m_rig.startApp());
    QQuickWindow *window = m_rig.window();
    // The phone size is below the window's own minimum.
    window->setMinimumSize(QSize(0, 0));
    window->resize(390, 844);
    QTRY_COMPARE(window->contentItem()->width(), 390.0);
    // Set after start-up and resizing, so only warnings from here on fail the test.
    failOnAnyWarning();

    QQuickItem *stack = m_rig.stack();
    QVERIFY(stack);
    QQuickItem *frame = nullptr;
    QTRY_VERIFY((frame = m_rig.currentPage()));
    QCOMPARE(frame->objectName(), u"HomeParentPage"_s);
    // Every slot page exists from the first build.
    QList<QQuickItem *> slotPages;
    // The slots are looked up by the names slot0 to slot4, and all must exist before any tab has
    // been clicked.
    for (int i = 0; i < 5; ++i) {
        auto *page = frame->findChild<QQuickItem *>(u"slot"_s + QString::number(i));
        QVERIFY2(page, qPrintable(u"slot "_s + QString::number(i)));
        slotPages.append(page);
    }
    QVERIFY(slotPages[0]->isVisible());

    auto *spinner = frame->findChild<QQuickItem *>(u"restoreSpinnerBox"_s);
    auto *toggle = frame->findChild<QQuickItem *>(u"playToggle"_s);
    auto *centre = frame->findChild<QQuickItem *>(u"homePlayButton"_s);
    QVERIFY(spinner && toggle && centre);

    // While the restore runs: the spinner, and a click opens nothing.
    PushRecorder pushes;
    QTRY_VERIFY(spinner->isVisible());
    QVERIFY(!toggle->isVisible());
    m_rig.click(centre);
    // Lets anything the click queued run first, so that an empty record means nothing was opened.
    QCoreApplication::processEvents();
    QCOMPARE(pushes.pushes.size(), 0);
    QVERIFY(m_rig.grabAsIs(u"home_restoring"_s));

    // After it: the play sign; a click opens the audio page with no arguments.
    QTRY_VERIFY(!spinner->isVisible());
    QVERIFY(toggle->isVisible());
    QVERIFY(!toggle->property("showsPause").toBool());
    m_rig.click(centre);
    QTRY_COMPARE(pushes.locations(), QStringList{u"/play/audio"_s});
    // A click without arguments is still recorded with the defaults filled in: no autoplay and
    // timestamp 0.
    const QVariantMap defaults{{u"autoplay"_s, false}, {u"timestamp"_s, 0}};
    QCOMPARE(pushes.pushes.first().argument.toMap(), defaults);
    QVERIFY(!service->isPlaying());
    NavigateUtils::instance().pop();
    // The stack can already name the frame as current while its transition runs, so busy has to be
    // false as well.
    QTRY_VERIFY(stack->property("currentItem").value<QQuickItem *>() == frame && !stack->property("busy").toBool());

    // Slot 0 keeps its scroll position across a visit to slot 3.
    auto *scroller = frame->findChild<QQuickItem *>(u"recommendScroller"_s);
    QVERIFY(scroller);
    // The tab's content must be tall enough to hold the position.
    QTRY_VERIFY(scroller->property("contentHeight").toReal() >= scroller->height() + 300);
    // A scroller's furthest position is its content height minus its own height, which is why the
    // line above waits for 300 more than the visible height.
    scroller->setProperty("contentY", 300);
    QTRY_COMPARE(scroller->property("contentY").toReal(), 300.0);
    m_rig.click(frame->findChild<QQuickItem *>(u"tabSort"_s));
    QTRY_VERIFY(slotPages[3]->isVisible());
    QVERIFY(!slotPages[0]->isVisible());
    m_rig.click(frame->findChild<QQuickItem *>(u"tabRecommend"_s));
    QTRY_VERIFY(slotPages[0]->isVisible());
    // Compared without waiting: the page was only hidden, so its position must be there as soon as
    // it is visible again.
    QCOMPARE(scroller->property("contentY").toReal(), 300.0);

    // Slot 2 is never shown, whatever is clicked.
    for (const QString &tab : {u"tabRecommend"_s, u"tabSubscription"_s, u"tabSort"_s, u"tabMe"_s}) {
        // These four tabs lead to slots 0, 1, 3 and 4. Index 2 is the place of the centre button,
        // which opens a page rather than a slot.
        m_rig.click(frame->findChild<QQuickItem *>(tab));
        QTRY_VERIFY(!frame->property("viewModel").value<HomeParentViewModel *>() ||
                    frame->property("viewModel").value<HomeParentViewModel *>()->homeIndex() != 2);
        QVERIFY(!slotPages[2]->isVisible());
    }
    // Tabs switch slots inside the frame and push nothing, so the stack still holds the frame
    // alone.
    QCOMPARE(stack->property("depth").toInt(), 1);

    // Playing: the pause sign, and the cover turns; paused, it stands; playing
    // again, it goes on from where it stood.
    m_rig.click(frame->findChild<QQuickItem *>(u"tabRecommend"_s));
    QTRY_VERIFY(slotPages[0]->isVisible());
    // The item comes from the restore at start; play() below has no queue of its own to begin
    // from.
    QVERIFY(service->currentMediaItem().has_value());
    run(service->play());
    QTRY_VERIFY(toggle->property("showsPause").toBool());
    auto *cover = frame->findChild<QQuickItem *>(u"playCover"_s);
    QVERIFY(cover);
    QTRY_VERIFY(cover->rotation() > 1.0);
    QVERIFY(m_rig.grabAsIs(u"home_portrait"_s));
    run(service->pause());
    QTRY_VERIFY(!toggle->property("showsPause").toBool());
    const qreal stood = cover->rotation();
    QTRY_COMPARE(cover->rotation(), stood);
    const qreal held = cover->rotation();
    run(service->play());
    QTRY_VERIFY(cover->rotation() > held);
    // With the lower bound above, this places the resumed cover less than a quarter turn past
    // where it stood. Held at 40 degrees, it must be found between 40 and 130.
    QVERIFY(cover->rotation() < held + 90);

    window->resize(1280, 800);
    QTRY_COMPARE(frame->width(), 1280.0);
    QVERIFY(m_rig.grabAsIs(u"home_landscape"_s));
    run(service->pause());

    m_rig.stopApp();
}

QTEST_MAIN(TstHomeFrame)
#include "tst_home_frame.moc"
