// The audio service's controls for the player pages, on a scripted player
// that rewinds on stop as Qt's does.
#include "playback/AudioServiceRig.h"
#include "EntryPointFixture.h"
#include "support/LogCapture.h"

#include <QQmlEngine>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Qt's player goes back to 0 on stop; this one does too, and can fail there.
class RewindingPlayer : public FakeMediaPlayer
{
public:
    // Stays on until cleared, so when it is set before a retry, both of the retry's stops throw.
    bool failStop = false;
    // And, like Qt 6.4's GStreamer backend, a new source plays at rate 1.0.
    QCoro::Task<> setSources(QList<QUrl> sources, int initialIndex) override
    {
        // Goes straight to the base player, so the reset is recorded as setSpeed(1) just ahead of
        // setSources, the order the retry rows list. After a load the rate stays at 1.0 until the
        // service sets its own speed again.
        QCoro::Task<> reset = FakeMediaPlayer::setSpeed(1.0);
        co_await std::move(reset);
        QCoro::Task<> load = FakeMediaPlayer::setSources(std::move(sources), initialIndex);
        co_await std::move(load);
    }
    QCoro::Task<> stop() override
    {
        QCoro::Task<> base = FakeMediaPlayer::stop();
        co_await std::move(base);
        // Rewinds before the throw, so a failed stop loses the position too. To resume at 42000 ms
        // the service has to read the position before it calls stop().
        setPosition(0);
        if (failStop)
            throw AppError(u"pipeline busy"_s);
    }
};

// A task with nothing to wait for: a plain lambda can record its arguments and return this without
// being a coroutine itself.
QCoro::Task<> finished()
{
    co_return;
}

// Puts the service on a hand-driven clock and the rewinding player. Time passes only when a test
// advances the clock, so a wait of 20 seconds costs hardly any real time.
struct ControlsRig
{
    ManualClock clock;
    RewindingPlayer *player = new RewindingPlayer;
    AudioPlayerService *service = nullptr;

    ControlsRig()
    {
        service = AudioPlayerService::createForTest(player, &clock, new CountingSession);
        service->setNetworkProbeForTest([] { return true; });
        // Progress reports stay off the network in these tests.
        service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
        player->setAutoCompleteLoads(600000);
        // Delivers what creating the service has queued, so it can't turn up later among the calls
        // or signals a test counts.
        ManualClock::flush();
    }
    // The body runs before the members are destroyed, so the service is reset while the clock it
    // was given still exists.
    ~ControlsRig() { AudioPlayerService::resetForTest(); }

    // Alternates one round of the event loop with a 10 ms step of the clock, because a task may be
    // waiting for either. With limitMs 100 it makes at most 11 passes, t = 0 to 100.
    bool runUntil(const std::function<bool()> &condition, qint64 limitMs = 20000)
    {
        for (qint64 t = 0; t <= limitMs && !condition(); t += 10) {
            QCoreApplication::processEvents();
            clock.advance(10);
        }
        // Asked once more, so a condition that the last step made true still counts.
        return condition();
    }
    // True means only that the task ended within the limit; an error it ended with is not looked
    // at here, so tests check the effects themselves.
    bool finish(QCoro::Task<> task)
    {
        auto outcome = startTask(std::move(task));
        return runUntil([outcome] { return outcome->done; });
    }
};

} // namespace

// Each test builds its own ControlsRig, and a data-driven one does so for each row, so queue,
// speed and recorded calls don't carry over. AudioPlayerService::isUpdate is static and does,
// which is why sliderReport() puts it back.
class TstAudioControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void playOrderToggles();
    void freshSubscriberGetsTheCurrentValues();
    void speed_data();
    void speed();
    void speedSurvivesASourceChange();
    void stopAfterCurrentIsStoredThenPublished();
    void streamsOfThePlayer();
    void pauseWithDurationIsTheOrdinaryPause();
    void sliderReport_data();
    void sliderReport();
    void retry_data();
    void retry();
};

// Pins the order inside one toggle: the toast comes first, then the backend calls, and the new
// mode is published last. Each entry in seen carries the calls made so far, so a step that moves
// changes the text of an entry.
void TstAudioControls::playOrderToggles()
{
    ControlsRig rig;
    rig.player->clearCalls();
    QStringList seen; // toasts and publications, each with the backend calls made before it
    // The toast host outlives the test. With the service as context, the connection ends together
    // with the service.
    QObject::connect(&ToastHost::instance(), &ToastHost::toastRequested, rig.service, [&](const QString &text) {
        seen << text + u" after ["_s + rig.player->calls().join(u", "_s) + u"]"_s;
    });
    QObject::connect(rig.service, &AudioPlayerService::playbackModeChanged, rig.service, [&] {
        seen << PlaybackModeNs::name(rig.service->playbackMode()) + u" after ["_s
                + rig.player->calls().join(u", "_s) + u"]"_s;
    });
    // Three toggles go once round the cycle: sequential to shuffle, to repeatOne, and back to
    // sequential.
    for (int i = 0; i < 3; ++i)
        QVERIFY(rig.finish(rig.service->togglePlaybackMode()));
    // The calls are not cleared between toggles, so the lists grow. The second toast still shows
    // the two calls of the first toggle, and repeatOne is published once setLoopMode(One) has been
    // added to them.
    QCOMPARE(seen, (QStringList{
                       u"随机播放 after []"_s,
                       u"shuffle after [reshuffle, setLoopMode(Off)]"_s,
                       u"单曲循环 after [reshuffle, setLoopMode(Off)]"_s,
                       u"repeatOne after [reshuffle, setLoopMode(Off), setLoopMode(One)]"_s,
                       u"顺序播放 after [reshuffle, setLoopMode(Off), setLoopMode(One)]"_s,
                       u"sequential after [reshuffle, setLoopMode(Off), setLoopMode(One), setLoopMode(All)]"_s,
                   }));
    QCOMPARE(rig.service->playbackMode(), PlaybackMode::sequential);
    QCOMPARE(rig.service->playbackModeStream().value(), PlaybackMode::sequential);
}

// A late listener gets the present value without waiting for a change, and gets it once: each list
// must hold exactly one entry.
void TstAudioControls::freshSubscriberGetsTheCurrentValues()
{
    ControlsRig rig;
    QObject receiver;
    QList<PlaybackMode> modes;
    QList<double> speeds;
    QList<bool> stops;
    rig.service->playbackModeStream().listen(&receiver, [&](const PlaybackMode &m) { modes << m; });
    rig.service->playbackSpeedStream().listen(&receiver, [&](const double &v) { speeds << v; });
    rig.service->stopAfterCurrentStream().listen(&receiver, [&](const bool &v) { stops << v; });
    ManualClock::flush();
    QCOMPARE(modes, QList<PlaybackMode>{PlaybackMode::sequential});
    QCOMPARE(speeds, QList<double>{1.0});
    QCOMPARE(stops, QList<bool>{false});
    QQmlEngine engine;
    QCOMPARE(rig.service->property("playbackMode").value<PlaybackMode>(), PlaybackMode::sequential);
    // Read by name through the meta-object, as QML does. A property that did not exist would give
    // 0 here, not 1.0.
    QCOMPARE(rig.service->property("playbackSpeed").toDouble(), 1.0);
    QCOMPARE(rig.service->property("stopAfterCurrent").toBool(), false);
}

// The "published" column is what the speed stream holds afterwards. A refused value leaves it at
// the initial 1.0 and makes no player call.
void TstAudioControls::speed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("published");
    QTest::addColumn<QStringList>("calls");
    QTest::addRow("2.75") << 2.75 << 2.75 << QStringList{u"setSpeed(2.75)"_s};
    QTest::addRow("0 ignored") << 0.0 << 1.0 << QStringList{};
    QTest::addRow("negative ignored") << -1.0 << 1.0 << QStringList{};
    // NaN compares false with everything, so a test such as speed <= 0 alone would let it through;
    // infinity passes that test as well, being greater than 0.
    QTest::addRow("NaN ignored") << qQNaN() << 1.0 << QStringList{};
    QTest::addRow("infinity ignored") << qInf() << 1.0 << QStringList{};
}

void TstAudioControls::speed()
{
    QFETCH(double, speed);
    QFETCH(double, published);
    QFETCH(QStringList, calls);
    ControlsRig rig;
    rig.player->clearCalls();
    QStringList atPublication;
    // Takes a copy of the player's calls at the moment of the signal, which later calls can't
    // alter.
    QObject::connect(rig.service, &AudioPlayerService::speedChanged, rig.service,
                     [&] { atPublication = rig.player->calls(); });
    LogCapture log;
    rig.service->setPlaybackSpeed(speed);
    QCOMPARE(rig.service->playbackSpeedStream().value(), published);
    if (!calls.isEmpty())
        QCOMPARE(atPublication, QStringList{}); // published before the backend is asked
    else
        QVERIFY(log.containsPart(u"Ignoring playback speed"_s));
    // The player is asked after setPlaybackSpeed() has returned, so the call is waited for, up to
    // 100 ms of the rig's clock.
    QVERIFY(rig.runUntil([&] { return rig.player->calls() == calls; }, 100));
}

// The player falls back to 1.0 on each setSources, so reading 1.5 after a load shows that the
// service applied its speed again.
void TstAudioControls::speedSurvivesASourceChange()
{
    ControlsRig rig;
    rig.service->setPlaybackSpeed(1.5);
    QVERIFY(rig.finish(rig.service->playNewQueue({testItem(u"a"_s), testItem(u"b"_s)}, 0)));
    QCOMPARE(rig.player->speed(), 1.5);
    QVERIFY(rig.finish(rig.service->playMediaItemWithCurrentDuration(testItem(u"c"_s), 0, 2)));
    // Makes sure the second play did load new sources; without a second load the speed check after
    // it would prove nothing.
    QVERIFY(rig.player->calls().filter(u"setSources"_s).size() >= 2);
    QCOMPARE(rig.player->speed(), 1.5);
    QCOMPARE(rig.service->playbackSpeedStream().value(), 1.5);
}

void TstAudioControls::stopAfterCurrentIsStoredThenPublished()
{
    ControlsRig rig;
    bool storedAtPublication = false;
    // The slot runs inside setStopAfterCurrent(), so it sees what the getter returns at that
    // moment. If the signal came before the store, it would read the old false.
    QObject::connect(rig.service, &AudioPlayerService::stopAfterCurrentChanged, rig.service,
                     [&] { storedAtPublication = rig.service->stopAfterCurrent(); });
    rig.service->setStopAfterCurrent(true);
    QVERIFY(storedAtPublication);
    QCOMPARE(rig.service->stopAfterCurrentStream().value(), true);
}

void TstAudioControls::streamsOfThePlayer()
{
    ControlsRig rig;
    // The session made by ControlsRig is not kept anywhere, so this test creates the service again
    // with one whose states it can count.
    auto *session = new CountingSession;
    rig.service = AudioPlayerService::createForTest(rig.player = new RewindingPlayer, &rig.clock, session);
    rig.service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
    rig.player->setAutoCompleteLoads(600000);
    ManualClock::flush();
    // The spies start after the flush, so events from creating the service are not in the counts.
    QSignalSpy events(rig.player, &IMediaPlayer::playbackEvent);
    QSignalSpy durations(rig.service, &AudioPlayerService::durationChanged);
    const qsizetype statesBefore = session->states.size();

    // Every backend event reaches the session, unfiltered.
    rig.player->setPosition(1000);
    // Three settings give two publications: 30000 is published, the repeated 30000 is not, and the
    // absent value is.
    rig.player->setDuration(30000);
    rig.player->setDuration(30000);
    rig.player->setDuration(std::nullopt);
    // The lower bound keeps the equality below from being met by zero events on both sides.
    QVERIFY(events.count() >= 3);
    QCOMPARE(session->states.size() - statesBefore, events.count());
    // An equal duration is not published twice; an unknown one is published as absent.
    QCOMPARE(durations.count(), 2);
    // An unknown duration must read as absent, which a listener can tell from a length of 0.
    QCOMPARE(rig.service->durationStream().value(), std::optional<qint64>());
    QCOMPARE(rig.service->positionStream().value(), qint64(1000));
}

void TstAudioControls::pauseWithDurationIsTheOrdinaryPause()
{
    ControlsRig rig;
    QVERIFY(rig.finish(rig.service->playNewQueue({testItem(u"a"_s, u"一"_s, 600)}, 0)));
    QVERIFY(rig.service->isPlaying());
    rig.player->clearCalls();
    QVERIFY(rig.finish(rig.service->pauseWithDuration()));
    QVERIFY(!rig.service->isPlaying());
    // The whole list is compared, so an extra stop or seek made along with the pause would fail
    // here.
    QCOMPARE(rig.player->calls(), QStringList{u"pause"_s});
}

void TstAudioControls::sliderReport_data()
{
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<bool>("reportInProgress");
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<QList<qint64>>("reported");
    QTest::addColumn<QString>("logLine");
    // The position is handed on in milliseconds as it is: 12900, not cut to 12 or 12000.
    QTest::addRow("12.9 s") << true << false << qint64(12900) << QList<qint64>{12900} << QString();
    QTest::addRow("0.4 s: nothing") << true << false << qint64(400) << QList<qint64>{} << QString();
    QTest::addRow("report in progress") << true << true << qint64(12900) << QList<qint64>{}
                                        << u"Play history update already in progress, skipping"_s;
    QTest::addRow("no item") << false << false << qint64(12900) << QList<qint64>{}
                             << u"No media item to save play history for"_s;
}

void TstAudioControls::sliderReport()
{
    QFETCH(bool, withItem);
    QFETCH(bool, reportInProgress);
    QFETCH(qint64, positionMs);
    QFETCH(QList<qint64>, reported);
    QFETCH(QString, logLine);
    ControlsRig rig;
    if (withItem)
        QVERIFY(rig.finish(rig.service->playNewQueue({testItem(u"a"_s, u"一"_s, 600)}, 0)));
    QList<qint64> seen;
    QStringList items;
    // Takes the place of the real report routine, so the test sees which item and position would
    // be reported.
    rig.service->setReportRoutineForTest([&](MediaItem item, qint64 ms) {
        items << episodeIdOf(item);
        seen << ms;
        return finished();
    });
    // Set after the queue has loaded, so that the load can't replace the position under test.
    rig.player->setPosition(positionMs);
    AudioPlayerService::isUpdate = reportInProgress;
    LogCapture log;
    QVERIFY(rig.finish(rig.service->updatePlayHistoryToServer()));
    // The flag belongs to the class, not to this rig; left true, it would make reports in later
    // tests be skipped.
    AudioPlayerService::isUpdate = false;
    QCOMPARE(seen, reported);
    if (!reported.isEmpty())
        QCOMPARE(items, QStringList{u"a"_s});
    if (!logLine.isEmpty())
        QVERIFY(log.contains(logLine));
}

void TstAudioControls::retry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("calls");       // player calls made by the retry
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("errorTitle");      // loading error after the retry; empty: none
    QTest::addColumn<QStringList>("toasts");

    QTest::addRow("no item: the error is only cleared")
        << u"noItem"_s << QStringList{} << qint64(0) << QString() << QStringList{};
    // The retry stops twice, loads the one item at index 0, and then seeks back to 42000 ms before
    // it plays. The setSpeed(1) comes from the player's own reset during setSources.
    QTest::addRow("item at 42 s reloads at 42 s")
        << u"item"_s << QStringList{u"stop"_s, u"stop"_s, u"setSpeed(1)"_s, u"setSources(1,@0)"_s, u"seek(42000,@-)"_s, u"play"_s}
        << qint64(42000) << QString() << QStringList{};
    QTest::addRow("a failing stop is logged, the retry goes on")
        << u"stopFails"_s << QStringList{u"stop"_s, u"stop"_s, u"setSpeed(1)"_s, u"setSources(1,@0)"_s, u"seek(42000,@-)"_s, u"play"_s}
        << qint64(42000) << QString() << QStringList{};
    QTest::addRow("the reload raises")
        << u"raise"_s << QStringList{} << qint64(0) << u"重试失败"_s << QStringList{};
    // The missing file is noticed before any setSources, so one stop is the only call. The failure
    // is told by a toast, and the old loading error is gone.
    QTest::addRow("the engine fails the reload")
        << u"engine"_s << QStringList{u"stop"_s} << qint64(0) << QString() << QStringList{u"音频文件不存在"_s};
}

void TstAudioControls::retry()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, calls);
    QFETCH(qint64, position);
    QFETCH(QString, errorTitle);
    QFETCH(QStringList, toasts);

    ControlsRig rig;
    LogCapture log;
    if (kind == u"item"_s || kind == u"stopFails"_s || kind == u"raise"_s) {
        QVERIFY(rig.finish(rig.service->playNewQueue({testItem(u"ep1"_s, u"一"_s, 600)}, 0)));
        rig.player->setPosition(42000);
        // Switched on only after the queue is playing, so that a stop made while loading it does
        // not fail the set-up.
        rig.player->failStop = kind == u"stopFails"_s;
    } else if (kind == u"engine"_s) {
        // A downloaded copy that has gone from the disk.
        MediaItem local = testItem(u"ep2"_s);
        local.id = u"/nonexistent/heyin/ep2.mp3"_s;
        // Queue and current item are put in place directly, so the missing file is first met by
        // the retry and not by the set-up.
        Hook::setQueue(rig.service, {local});
        Hook::setCurrent(rig.service, local);
    }
    // Puts an error in place for the retry to clear; the rows with an empty errorTitle expect it
    // to be gone afterwards.
    rig.service->notifyLoadingError(u"加载失败"_s, u"音频加载失败"_s);
    rig.player->clearCalls();
    // With the player gone the reload raises. From here on rig.player must not be read, hence the
    // condition around the player checks below.
    if (kind == u"raise"_s)
        delete rig.player;

    ToastLog toastLog;
    QVERIFY(rig.finish(rig.service->retryCurrentAudio()));
    QVERIFY(log.contains(u"🔄 Retrying current audio playback..."_s));
    if (kind != u"raise"_s) {
        QCOMPARE(rig.player->calls(), calls);
        QCOMPARE(rig.player->position(), position);
    }
    if (kind == u"noItem"_s)
        QVERIFY(log.contains(u"No current media item to retry"_s));
    if (kind == u"stopFails"_s)
        QVERIFY(log.containsPart(u"Error stopping player before retry: "_s));
    QCOMPARE(toastLog.texts(), toasts);
    const std::optional<LoadingError> error = rig.service->currentLoadingError();
    // No error reads as an empty title, so one comparison covers both the cleared and the failed
    // rows.
    QCOMPARE(error ? error->title : QString(), errorTitle);
    if (!errorTitle.isEmpty()) {
        QCOMPARE(error->message, u"无法重新加载音频，请稍后再试"_s);
        // The error goes away by itself after about ten seconds: still there 9990 ms later, gone
        // at 10010 ms.
        rig.clock.advance(9990);
        QVERIFY(rig.service->currentLoadingError());
        rig.clock.advance(20);
        QVERIFY(!rig.service->currentLoadingError());
    }
}

QTEST_MAIN(TstAudioControls)
#include "tst_audio_controls.moc"
