// Transport controls, completion rules and play order, on the fake player.
#include "AudioServiceRig.h"
#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// Ids follow the position in the list: `transportItems(3)` gives e0, e1, e2, each 60 long. A test
// can therefore read an expected id straight off a queue index, and a list built a second time
// holds the same ids as the queue already playing.
QList<MediaItem> transportItems(int n)
{
    QList<MediaItem> list;
    for (int i = 0; i < n; ++i)
        list << testItem(u"e%1"_s.arg(i), QString(), 60);
    return list;
}

struct Reports
{
    // The seconds come from an integer division of milliseconds: 30000 reads as "@30", 60400 as
    // "@60" and 999 as "@0".
    QStringList made; // "episodeId@seconds"
};

// Starts the service on a queue of `count` items at `index`, playing.
void startQueue(AudioServiceRig &rig, int count, int index)
{
    // Set before the queue starts, so that its loads complete with a length of 60000 ms, matching
    // the 60 given to each item.
    rig.player->setAutoCompleteLoads(60000);
    auto start = startTask(rig.service->playNewQueue(transportItems(count), index));
    rig.runUntil(start, 3000);
}
} // namespace

// Qt Test runs each `_data` slot before the test of the same name, then calls that test once per
// row. Each test builds its own rig and moves its clock by hand, so delays of seconds cost no real
// time and the order of events is fixed. The tests drive the service, then compare the call list
// kept by the player, the toasts and the reports.
class TestAudioTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }
    void controls_data();
    void controls();
    void failures_data();
    void failures();
    void playClearsLoadingError();
    void stopAfterCurrent();
    void reportHoldEndsAtNextStart_data();
    void reportHoldEndsAtNextStart();
    void completionKeepsToItsItem_data();
    void completionKeepsToItsItem();
    void passedOverItemSendsNoStartRecord();
    void controlsAfterDisposeDoNothing();
    void shuffleJumpsToRandomItem();
    void lastItemAtFullLengthStops_data();
    void lastItemAtFullLengthStops();
    void completionsWhileRunningAreDropped();
    void oneCompletionPerPlaying();
    void raisingStepReachesZone();
    void toggleGoesFullCircle();
    void speedAndSwitchSetters();
};

// `setup` names the state prepared before the control is called, `calls` is the exact list of
// player calls the control may make, and an empty `toast` means that none may appear. `reports`
// counts progress reports only; start records are filtered out by the test.
void TestAudioTransport::controls_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("reports");

    QTest::addRow("play, nothing to play") << u"empty"_s << u"play"_s << QStringList() << u"没有可播放的音频"_s << 0;
    // A finished item is sent back to 0 before it plays. In the skip rows the part after @ is the
    // index of the target item; this restart stays on the item and shows a dash.
    QTest::addRow("play, completed") << u"completed"_s << u"play"_s << QStringList{u"seek(0,@-)"_s, u"play"_s}
                                     << QString() << 0;
    QTest::addRow("play, paused") << u"paused"_s << u"play"_s << QStringList{u"play"_s} << QString() << 0;
    QTest::addRow("pause, playing") << u"playing"_s << u"pause"_s << QStringList{u"pause"_s} << QString() << 1;
    // A second pause works as a toggle: it ends in the player's `play`, tells the listener so and
    // reports nothing.
    QTest::addRow("pause, paused") << u"paused"_s << u"pause"_s << QStringList{u"play"_s}
                                   << u"检测到错误调用，重定向到 play()"_s << 0;
    // With the video flag the toggle is off: pausing what is already paused makes no call, and the
    // row below pauses without sending a report.
    QTest::addRow("video pause, paused") << u"paused"_s << u"videoPause"_s << QStringList() << QString() << 0;
    QTest::addRow("video pause, playing") << u"playing"_s << u"videoPause"_s << QStringList{u"pause"_s}
                                          << QString() << 0;
    QTest::addRow("stop, paused") << u"paused"_s << u"stop"_s << QStringList() << QString() << 0;
    QTest::addRow("stop, playing") << u"playing"_s << u"stop"_s << QStringList{u"stop"_s} << QString() << 0;
    // From index 1 the target is 2. The report belongs to the item being left, e1 at 30 seconds,
    // and is due because that item was playing.
    QTest::addRow("next, playing middle") << u"playing"_s << u"next"_s
                                          << QStringList{u"seekToNext"_s, u"seek(0,@2)"_s, u"play"_s} << QString() << 1;
    QTest::addRow("next, last item") << u"last"_s << u"next"_s << QStringList() << u"已经是最后一首了"_s << 0;
    QTest::addRow("next, one item") << u"oneItem"_s << u"next"_s << QStringList() << u"已经是最后一首了"_s << 0;
    // An empty queue, a queue of one and the last of several all give the same answer: one toast
    // and no player call.
    QTest::addRow("next, empty queue") << u"empty"_s << u"next"_s << QStringList() << u"已经是最后一首了"_s << 0;
    QTest::addRow("previous, first item") << u"first"_s << u"previous"_s << QStringList() << u"已经是第一首了"_s << 0;
    // The move starts playback although the player was paused, and a paused item is left without a
    // report.
    QTest::addRow("previous, paused middle") << u"paused"_s << u"previous"_s
                                             << QStringList{u"seekToPrevious"_s, u"seek(0,@0)"_s, u"play"_s}
                                             << QString() << 0;
    // In repeat one the target is the current index, 1 and not 2, but the item still reports the
    // 30 seconds it had reached.
    QTest::addRow("next in repeat one restarts") << u"repeatOne"_s << u"next"_s
                                                 << QStringList{u"seekToNext"_s, u"seek(0,@1)"_s, u"play"_s}
                                                 << QString() << 1;
}

void TestAudioTransport::controls()
{
    QFETCH(QString, setup);
    QFETCH(QString, control);
    QFETCH(QStringList, calls);
    QFETCH(QString, toast);
    QFETCH(int, reports);
    AudioServiceRig rig;
    Reports made;
    // Takes the place of the service's report routine, so the item and position handed over are
    // checked without any sending. It finishes without suspending, so it adds no delay to the
    // control under test.
    rig.service->setReportRoutineForTest([&made](MediaItem item, qint64 ms) -> QCoro::Task<> {
        made.made << episodeIdOf(item) + u"@"_s + QString::number(ms / 1000);
        co_return;
    });
    // The setup "empty" matches no branch, which leaves the service without a queue. For
    // "completed" the stop flag must be in place before `finishItem`, so that the player comes to
    // rest on the finished item.
    if (setup == u"completed"_s) {
        startQueue(rig, 3, 2);
        rig.player->setStopAtItemEnd(true);
        rig.player->finishItem();
    } else if (setup == u"paused"_s || setup == u"playing"_s || setup == u"repeatOne"_s) {
        startQueue(rig, 3, 1);
        if (setup == u"repeatOne"_s)
            rig.player->setLoopMode(LoopMode::One);
        if (setup == u"paused"_s)
            rig.player->pause();
    } else if (setup == u"last"_s) {
        startQueue(rig, 3, 2);
    } else if (setup == u"first"_s) {
        startQueue(rig, 3, 0);
    } else if (setup == u"oneItem"_s) {
        startQueue(rig, 1, 0);
    }
    // Half way through a 60 second item: far from the end, so no completion starts, and above
    // zero, so a report made here can't be mistaken for a start record.
    rig.player->setPosition(30000);
    // Lets work still queued by the setup run now. Without this it could land in the lists after
    // they are cleared and be counted as the control's doing.
    ManualClock::flush();
    made.made.clear();
    rig.player->clearCalls();
    // Created after the setup, so it counts only toasts raised by the control.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);

    // A plain lambda that is called at once and hands on the service's task. It is no coroutine
    // itself, so its reference captures are not needed once it has returned. A control name that
    // matches no branch means `skipToPrevious`.
    QCoro::Task<> task = [&]() -> QCoro::Task<> {
        if (control == u"play"_s)
            return rig.service->play();
        if (control == u"pause"_s)
            return rig.service->pause();
        if (control == u"videoPause"_s)
            return rig.service->pause(true);
        if (control == u"stop"_s)
            return rig.service->stop();
        if (control == u"next"_s)
            return rig.service->skipToNext();
        return rig.service->skipToPrevious();
    }();
    auto outcome = startTask(std::move(task));
    QVERIFY(rig.runUntil(outcome, 1000));
    QCOMPARE(rig.player->calls(), calls);
    QCOMPARE(toasts.count(), toast.isEmpty() ? 0 : 1);
    if (!toast.isEmpty())
        QCOMPARE(toasts.at(0).at(0).toString(), toast);
    // Moving to another item can add a start record such as e2@0. Removing those leaves the
    // progress reports that the column counts.
    made.made.removeIf([](const QString &r) { return r.endsWith(u"@0"_s); }); // start records
    QCOMPARE(made.made.size(), reports);
    // The rows that expect a report all start on index 1 at 30000 ms, so one fixed text fits them.
    if (reports)
        QCOMPARE(made.made.first(), u"e1@30"_s);
}

// Each control puts its own wording in front of the player's message, "boom".
void TestAudioTransport::failures_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("toast");
    QTest::addRow("play") << u"play"_s << u"播放失败: boom"_s;
    QTest::addRow("next") << u"next"_s << u"切换下一首失败: boom"_s;
    QTest::addRow("previous") << u"previous"_s << u"切换上一首失败: boom"_s;
}

// The three controls all end in the player's `play`, so one armed failure serves each of them.
// They turn the error into a toast and finish normally, while `seek` lets its error through to
// whoever awaits it.
void TestAudioTransport::failures()
{
    QFETCH(QString, control);
    QFETCH(QString, toast);
    AudioServiceRig rig;
    startQueue(rig, 3, 1);
    // Pauses the player directly instead of through the service, so that `play()` has something to
    // start and the service's own pause handling stays out of the test.
    rig.player->pause();
    rig.player->failNextPlay(u"boom"_s);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    auto outcome = startTask(control == u"play"_s   ? rig.service->play()
                             : control == u"next"_s ? rig.service->skipToNext()
                                                    : rig.service->skipToPrevious());
    QVERIFY(rig.runUntil(outcome, 1000));
    QVERIFY(outcome->error.isEmpty()); // never raised
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), toast);

    // A seek failure reaches its caller.
    rig.player->failNextSeek(u"bad seek"_s);
    auto seek = startTask(rig.service->seek(1000));
    QVERIFY(rig.runUntil(seek, 100));
    QCOMPARE(seek->error, u"bad seek"_s);
}

void TestAudioTransport::playClearsLoadingError()
{
    // Created before the rig, so it also sees what the service logs while it is built.
    LogCapture log;
    AudioServiceRig rig;
    startQueue(rig, 2, 0);
    rig.player->pause();
    // Plants the error by hand. The play that follows succeeds, and that success is what must
    // remove it.
    rig.service->notifyLoadingError(u"播放错误"_s, u"x"_s);
    auto outcome = startTask(rig.service->play());
    QVERIFY(rig.runUntil(outcome, 100));
    QVERIFY(!rig.service->currentLoadingError());
    QVERIFY(log.contains(u"✅ Playback started, clearing previous error state"_s));
    QVERIFY(log.contains(u"🎵 Audio session activated"_s));
    QVERIFY(log.contains(u"🎵 ==================== PLAY FINISHED ===================="_s));
}

// With the switch on, the end of e0 must stop the player in place of moving to e1, still report
// the full 60 seconds, turn the switch off again and keep e0 as the current item.
void TestAudioTransport::stopAfterCurrent()
{
    AudioServiceRig rig;
    Reports made;
    rig.service->setReportRoutineForTest([&made](MediaItem item, qint64 ms) -> QCoro::Task<> {
        made.made << episodeIdOf(item) + u"@"_s + QString::number(ms / 1000);
        co_return;
    });
    startQueue(rig, 3, 0);
    QObject receiver;
    QList<bool> switchValues;
    rig.service->stopAfterCurrentStream().listen(&receiver, [&](const bool &v) { switchValues << v; });
    rig.service->setStopAfterCurrent(true);
    // Delivers the switch value `true` before the item ends. The calls made so far are then
    // cleared, so the `stop` found later comes from the completion.
    ManualClock::flush();
    rig.player->clearCalls();
    rig.player->finishItem();
    rig.clock.advance(100);
    QCOMPARE(rig.player->processingState(), ProcessingState::Idle); // stopped after Completed
    QCOMPARE(rig.player->currentIndex(), std::optional<int>(0));    // never moved on
    QVERIFY(rig.player->calls().contains(u"stop"_s));
    made.made.removeIf([](const QString &r) { return r.endsWith(u"@0"_s); }); // start records
    QCOMPARE(made.made, QStringList{u"e0@60"_s});
    // The first `false` is the value held at the time of listening, `true` is the switch being
    // set, and the last `false` is the service resetting it after the stop.
    QCOMPARE(switchValues, (QList<bool>{false, true, false}));
    // `isUpdate` is static, so it is shared by all services in the process and outlives this rig.
    // The play at the end of the test is what sets it back to false.
    QVERIFY(AudioPlayerService::isUpdate); // reports are held after the stop
    QVERIFY(!rig.service->stopAfterCurrent());
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"e0"_s);
    // ...until the listener plays again.
    auto play = startTask(rig.service->play());
    QVERIFY(rig.runUntil(play, 100));
    QVERIFY(!AudioPlayerService::isUpdate);
}

void TestAudioTransport::reportHoldEndsAtNextStart_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("bodies"); // "episodeId@seconds" after the stop
    // Playing the stopped item again sends no start record, so the later pause gives the only
    // body. The other two rows begin a different item and send its start at 0 first.
    QTest::addRow("play again") << u"play"_s << QStringList{u"e0@30"_s};
    QTest::addRow("switch to the next item") << u"switch"_s << QStringList{u"e1@0"_s, u"e1@30"_s};
    QTest::addRow("a new queue") << u"queue"_s << QStringList{u"e2@0"_s, u"e2@30"_s};
}

// Replaces the sender and not the whole report routine, so the service's own code that builds and
// holds back reports is still in the path. Each way of starting again must lift the hold left by
// the stop.
void TestAudioTransport::reportHoldEndsAtNextStart()
{
    QFETCH(QString, next);
    QFETCH(QStringList, bodies);
    AudioServiceRig rig;
    QStringList sent;
    rig.service->setReportSenderForTest([&sent](QVariantMap body) -> QCoro::Task<> {
        sent << body.value(u"episodeId"_s).toString() + u"@"_s + body.value(u"currentDuration"_s).toString();
        co_return;
    });
    startQueue(rig, 3, 0);
    rig.service->setStopAfterCurrent(true);
    rig.player->finishItem();
    rig.clock.advance(100);
    QVERIFY(AudioPlayerService::isUpdate);
    // Drops what was sent for the first playing of e0, its start and its end, so that the
    // comparison covers only bodies sent after the stop.
    sent.clear();

    std::shared_ptr<TaskOutcome> start;
    if (next == u"play"_s)
        start = startTask(rig.service->play());
    else if (next == u"switch"_s)
        start = startTask(rig.service->playMediaItemWithCurrentDuration(transportItems(3).at(1)));
    else
        start = startTask(rig.service->playNewQueue(transportItems(3), 2));
    QVERIFY(rig.runUntil(start, 3000));
    // The start task can be done while its record is still on the way; this short step lets it
    // arrive before the position changes.
    rig.clock.advance(10);
    QVERIFY(rig.service->isPlaying());
    rig.player->setPosition(30000);
    auto pause = startTask(rig.service->pause());
    QVERIFY(rig.runUntil(pause, 100));
    rig.clock.advance(10);
    QCOMPARE(sent, bodies);
    QVERIFY(!AudioPlayerService::isUpdate);
}

// Each toggle moves one mode onward from sequential: one gives shuffle, two give repeat one. These
// are the modes whose completion rule would itself seek.
void TestAudioTransport::completionKeepsToItsItem_data()
{
    QTest::addColumn<int>("toggles");
    QTest::addRow("shuffle") << 1;
    QTest::addRow("repeat one") << 2;
}

// A completion belongs to the item that ended. If the listener switches while its report is under
// way, the rules for shuffle or repeat must not act on the new item.
void TestAudioTransport::completionKeepsToItsItem()
{
    QFETCH(int, toggles);
    LogCapture log;
    AudioServiceRig rig;
    // Only reports above 0 are slow. A start record returns at once, so picking e1 isn't held up
    // by the same delay.
    rig.service->setReportRoutineForTest([&rig](MediaItem, qint64 ms) -> QCoro::Task<> {
        if (ms > 0)
            co_await rig.clock.sleep(2000); // a slow server
    });
    startQueue(rig, 3, 0);
    for (int i = 0; i < toggles; ++i) {
        auto toggle = startTask(rig.service->togglePlaybackMode());
        QVERIFY(rig.runUntil(toggle, 100));
    }
    // If the shuffle rule did run, it would seek to index 2. That would show in the call list and
    // differ from the expected index 1.
    rig.service->setRandomSourceForTest([](int) { return 2; });
    rig.player->setPosition(60000); // e0 completes; its report is on its way
    rig.clock.advance(10);
    QVERIFY(Hook::handlingCompletion(rig.service));
    // Meanwhile the listener picks e1.
    auto pick = startTask(rig.service->playMediaItemWithCurrentDuration(transportItems(3).at(1)));
    // The limit of 1500 ms keeps the pick inside the 2000 ms report: at most 1510 ms have passed
    // since the completion began, so it is still being handled on the next line.
    QVERIFY(rig.runUntil(pick, 1500));
    QVERIFY(Hook::handlingCompletion(rig.service));
    // Removes the calls made by the pick itself; whatever appears from here on would come from the
    // old completion.
    rig.player->clearCalls();
    rig.clock.advance(2000);
    QVERIFY(!Hook::handlingCompletion(rig.service));
    QCOMPARE(rig.player->calls(), QStringList()); // e1 is neither restarted nor replaced
    QCOMPARE(rig.player->currentIndex(), std::optional<int>(1));
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"e1"_s);
    QVERIFY(log.containsPart(u"completion rules skipped"_s));
}

void TestAudioTransport::passedOverItemSendsNoStartRecord()
{
    AudioServiceRig rig;
    QStringList starts;
    // A `currentDuration` of 0 marks a start record; bodies with a later position are ignored.
    rig.service->setReportSenderForTest([&starts](QVariantMap body) -> QCoro::Task<> {
        if (body.value(u"currentDuration"_s).toLongLong() == 0)
            starts << body.value(u"episodeId"_s).toString();
        co_return;
    });
    startQueue(rig, 3, 0);
    rig.clock.advance(10);
    QCOMPARE(starts, QStringList{u"e0"_s});
    starts.clear();

    // Two quick taps while the first one's load is slow.
    rig.player->setAutoCompleteLoads(std::nullopt);
    auto first = startTask(rig.service->playMediaItemWithCurrentDuration(transportItems(3).at(1)));
    // Steps up to 100 times 10 ms until the first load is under way. The second pick must arrive
    // during that load, or there would be no item to pass over.
    for (int i = 0; i < 100 && !rig.player->isLoading(); ++i)
        rig.clock.advance(10);
    QVERIFY(rig.player->isLoading());
    auto second = startTask(rig.service->playMediaItemWithCurrentDuration(transportItems(3).at(2)));
    // The second pick is the current item at once, before either load has finished.
    rig.clock.advance(10);
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"e2"_s);
    // Automatic loading comes back before the held load is released, so that a load begun for e2
    // as a result can finish by itself.
    rig.player->setAutoCompleteLoads(60000);
    rig.player->completeLoad(60000);
    QVERIFY(rig.runUntil(first, 3000));
    QVERIFY(rig.runUntil(second, 3000));
    rig.clock.advance(10);
    // Both tasks have ended, yet only e2 has a start record: e1 was replaced before its load
    // completed.
    QCOMPARE(starts, QStringList{u"e2"_s});
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"e2"_s);
    QCOMPARE(rig.player->currentIndex(), std::optional<int>(2));
    QVERIFY(rig.service->isPlaying());
}

// After `dispose()` every control must still give a task that ends without an error, and none may
// show a toast, though the player no longer exists.
void TestAudioTransport::controlsAfterDisposeDoNothing()
{
    AudioServiceRig rig;
    startQueue(rig, 3, 1);
    rig.player->setPosition(30000);
    // A QPointer turns null when its object is destroyed, which makes the delayed deletion visible
    // without touching the freed player.
    QPointer<FakeMediaPlayer> player = rig.player;
    rig.service->dispose();
    QCOMPARE(rig.session->unregistrations, 1);
    rig.clock.advance(200); // the player goes after a short delay
    QVERIFY(!player);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    AudioPlayerService *s = rig.service;
    // QCoro tasks start running at the call, so each control has already met the disposed service
    // when it is stored here. The loop below then drives them to their end one by one.
    std::vector<QCoro::Task<>> controls;
    controls.push_back(s->play());
    controls.push_back(s->pause());
    controls.push_back(s->pause(true));
    controls.push_back(s->stop());
    controls.push_back(s->seek(5000));
    controls.push_back(s->skipToNext());
    controls.push_back(s->skipToPrevious());
    controls.push_back(s->togglePlaybackMode());
    controls.push_back(s->playMediaItemWithCurrentDuration(transportItems(3).at(0), 1000));
    controls.push_back(s->playNewQueue(transportItems(2), 0));
    controls.push_back(s->cleanPlayOldList());
    controls.push_back(s->retryCurrentAudio());
    controls.push_back(s->updatePlayHistoryToServer());
    controls.push_back(s->restoreFromServerPlayHistory());
    for (QCoro::Task<> &control : controls) {
        auto outcome = startTask(std::move(control));
        QVERIFY(rig.runUntil(outcome, 1000));
        QVERIFY2(outcome->error.isEmpty(), qPrintable(outcome->error));
    }
    // These setters give no task to await, so the clock is moved on to let any work they queued
    // run before the toasts are counted.
    s->setPlaybackSpeed(1.5);
    s->setStopAfterCurrent(true);
    rig.clock.advance(100);
    QCOMPARE(toasts.count(), 0);
}

// Reaching the full length at index 0 of 4 makes shuffle ask the random source for an index. The
// answer 2 becomes a single seek; no `play` follows, as the player is already playing.
void TestAudioTransport::shuffleJumpsToRandomItem()
{
    AudioServiceRig rig;
    startQueue(rig, 4, 0);
    auto toggle = startTask(rig.service->togglePlaybackMode());
    QVERIFY(rig.runUntil(toggle, 100));
    rig.service->setRandomSourceForTest([](int) { return 2; });
    rig.player->clearCalls();
    rig.player->setPosition(60000); // end of a non-last item
    rig.clock.advance(100);
    QCOMPARE(rig.player->calls(), QStringList{u"seek(0,@2)"_s});
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"e2"_s);
    QVERIFY(!Hook::handlingCompletion(rig.service));
}

// One toggle sets shuffle. Both rows run with the loop off, so the last item has nothing after it.
void TestAudioTransport::lastItemAtFullLengthStops_data()
{
    QTest::addColumn<int>("toggles");
    QTest::addRow("sequential before any toggle") << 0;
    QTest::addRow("shuffle") << 1;
}

// The end is signalled twice, by the position reaching 60000 and by the finished item, but gives
// exactly one `stop`. In shuffle too, the last item stops and no random item is chosen.
void TestAudioTransport::lastItemAtFullLengthStops()
{
    QFETCH(int, toggles);
    AudioServiceRig rig;
    startQueue(rig, 3, 2);
    for (int i = 0; i < toggles; ++i) {
        auto toggle = startTask(rig.service->togglePlaybackMode());
        QVERIFY(rig.runUntil(toggle, 100));
    }
    rig.player->clearCalls();
    rig.player->setPosition(60000);
    rig.player->finishItem(); // loop off: Completed at the full length
    rig.clock.advance(100);
    QCOMPARE(rig.player->calls(), QStringList{u"stop"_s});
}

// The slow report keeps the first completion open for 1000 ms. A second signal 10 ms later must be
// dropped and not queued, so the count is still 1 after the first has ended.
void TestAudioTransport::completionsWhileRunningAreDropped()
{
    AudioServiceRig rig;
    int reportsStarted = 0;
    rig.service->setReportRoutineForTest([&](MediaItem, qint64 ms) -> QCoro::Task<> {
        if (ms == 0)
            co_return; // a start record
        ++reportsStarted;
        co_await rig.clock.sleep(1000); // a slow server
    });
    startQueue(rig, 3, 0);
    rig.player->setPosition(60000);
    rig.clock.advance(10);
    QVERIFY(Hook::handlingCompletion(rig.service));
    // The value differs from 60000, so it is a new position, but 60500 / 1000 is still 60.
    rig.player->setPosition(60500); // same whole second, another value: dropped while running
    rig.clock.advance(10);
    QCOMPARE(reportsStarted, 1);
    rig.clock.advance(1000);
    QVERIFY(!Hook::handlingCompletion(rig.service));
    QCOMPARE(reportsStarted, 1);
}

// The completion (the full length reported, the item finished) is one event
// per playing of an item: not at every position past a length the stream got
// wrong, once where a length that changed while playing now ends, and again
// only after the item played before its end once more.
void TestAudioTransport::oneCompletionPerPlaying()
{
    AudioServiceRig rig;
    Reports made;
    rig.service->setReportRoutineForTest([&made](MediaItem item, qint64 ms) -> QCoro::Task<> {
        if (ms > 0)
            made.made << episodeIdOf(item) + u"@"_s + QString::number(ms / 1000);
        co_return;
    });
    startQueue(rig, 3, 2);
    // Positions from 60000 to 60999 all read as "@60", so a repeated completion at 60200 or 60400
    // would raise this count as well.
    const auto completions = [&made] { return made.made.count(u"e2@60"_s); };
    // A length of one second where the file holds sixty: positions past it
    // are no end.
    rig.player->setDuration(1000);
    // Seventeen positions, all past the one second length, with time after each for a completion
    // to be handled.
    for (qint64 ms = 2000; ms <= 6000; ms += 250) {
        rig.player->setPosition(ms);
        rig.clock.advance(10);
    }
    QCOMPARE(completions(), 0);
    // The stream now gives its true length: its end completes, once, however
    // many positions it takes.
    rig.player->setDuration(60000);
    // Of the eight positions, 60000, 60200 and 60400 lie at or past the end; only the first of
    // them may complete.
    for (qint64 ms = 59000; ms <= 60400; ms += 200) {
        rig.player->setPosition(ms);
        rig.clock.advance(10);
    }
    QCOMPARE(completions(), 1);
    rig.player->finishItem(); // the end of the stream after it: the same completion
    rig.clock.advance(10);
    QCOMPARE(completions(), 1);
    // Played again from before its end: its next end completes again.
    auto again = startTask(rig.service->seek(10000));
    // The seek to 10000 puts the item before its end again, and that is what allows the next
    // arrival at 60000 to count.
    QVERIFY(rig.runUntil(again, 100));
    rig.player->setPosition(60000);
    rig.clock.advance(10);
    QCOMPARE(completions(), 2);
}

// A report that throws ends its completion before the shuffle seek. The error must reach the log,
// and the handling flag must be released, or later completions would be dropped.
void TestAudioTransport::raisingStepReachesZone()
{
    LogCapture log;
    AudioServiceRig rig;
    bool failReport = true;
    rig.service->setReportRoutineForTest([&](MediaItem, qint64 ms) -> QCoro::Task<> {
        // `ms > 0` is tested first, so a start record doesn't use up the failure. `std::exchange`
        // then clears the flag while reading it, so the first progress report throws and later
        // ones succeed.
        if (ms > 0 && std::exchange(failReport, false))
            throw AppError(u"report failed"_s);
        co_return;
    });
    startQueue(rig, 3, 0);
    auto toggle = startTask(rig.service->togglePlaybackMode()); // shuffle
    QVERIFY(rig.runUntil(toggle, 100));
    rig.service->setRandomSourceForTest([](int) { return 1; });
    rig.player->clearCalls();
    rig.player->setPosition(60000);
    rig.clock.advance(10);
    QVERIFY(log.contains(u"mainErr:report failed"_s));
    QVERIFY(!Hook::handlingCompletion(rig.service));
    QVERIFY(rig.player->calls().isEmpty());
    // The next completion is handled again.
    rig.player->setPosition(60200);
    // The position never went back before the end, yet this one is handled: a completion that
    // failed doesn't count as the one for this playing.
    rig.clock.advance(10);
    QCOMPARE(rig.player->calls(), QStringList{u"seek(0,@1)"_s});
}

void TestAudioTransport::toggleGoesFullCircle()
{
    AudioServiceRig rig;
    // The player starts with its loop off although the mode is sequential. After a full circle the
    // mode is sequential again, but the loop is All.
    QCOMPARE(rig.player->loopMode(), LoopMode::Off);
    QObject receiver;
    QList<PlaybackMode> modes;
    QStringList callsAtPublish;
    rig.service->playbackModeStream().listen(&receiver, [&](const PlaybackMode &m) {
        modes << m;
        // Keeps the player calls made up to the moment a mode is delivered, which shows later
        // whether the player was changed before the listener heard of it.
        callsAtPublish << rig.player->calls().join(u',');
    });
    ManualClock::flush();
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    for (int i = 0; i < 3; ++i) {
        auto toggle = startTask(rig.service->togglePlaybackMode());
        QVERIFY(rig.runUntil(toggle, 100));
        // Delivers this toggle's mode before the next toggle starts. Otherwise the stored call
        // list could already hold calls of a later toggle.
        ManualClock::flush();
    }
    QCOMPARE(toasts.count(), 3);
    QCOMPARE(toasts.at(0).at(0).toString(), u"随机播放"_s);
    QCOMPARE(toasts.at(1).at(0).toString(), u"单曲循环"_s);
    QCOMPARE(toasts.at(2).at(0).toString(), u"顺序播放"_s);
    // Shuffle takes two calls, a new order and then the loop off; the other modes take one each.
    QCOMPARE(rig.player->calls(), (QStringList{u"reshuffle"_s, u"setLoopMode(Off)"_s, u"setLoopMode(One)"_s,
                                               u"setLoopMode(All)"_s}));
    // Four values for three toggles, because listening first delivers the current mode.
    QCOMPARE(modes, (QList<PlaybackMode>{PlaybackMode::sequential, PlaybackMode::shuffle, PlaybackMode::repeatOne,
                                         PlaybackMode::sequential}));
    // Each value reached its listener after the player calls of its toggle.
    QCOMPARE(callsAtPublish.at(1), u"reshuffle,setLoopMode(Off)"_s);
    QCOMPARE(callsAtPublish.at(2), u"reshuffle,setLoopMode(Off),setLoopMode(One)"_s);
    QCOMPARE(rig.player->loopMode(), LoopMode::All);
    QCOMPARE(rig.service->playbackMode(), PlaybackMode::sequential);
}

void TestAudioTransport::speedAndSwitchSetters()
{
    AudioServiceRig rig;
    rig.service->setPlaybackSpeed(1.5);
    // The stream holds the new speed as soon as the setter returns; the player's call is checked
    // after the flush.
    QCOMPARE(rig.service->playbackSpeedStream().value(), 1.5);
    ManualClock::flush();
    QCOMPARE(rig.player->calls(), QStringList{u"setSpeed(1.5)"_s});
    rig.service->setStopAfterCurrent(true);
    QVERIFY(rig.service->stopAfterCurrentStream().value());
    // No flush is needed here: the player has the flag by the time the setter returns, in both
    // directions.
    QCOMPARE(rig.player->calls().last(), u"setStopAtItemEnd(true)"_s);
    rig.service->setStopAfterCurrent(false);
    QCOMPARE(rig.player->calls().last(), u"setStopAtItemEnd(false)"_s);
}

// Supplies `main` for this test program. The `.moc` include after it is needed because the
// `Q_OBJECT` class is defined in a source file and not in a header.
QTEST_MAIN(TestAudioTransport)
#include "tst_audio_transport.moc"
