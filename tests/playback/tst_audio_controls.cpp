// The audio service's controls for the player pages, on a scripted player
// that rewinds on stop as Qt's does.
#include "AudioServiceRig.h"
#include "EntryPointFixture.h"
#include "support/LogCapture.h"

using namespace Qt::StringLiterals;

namespace {

// Qt's player goes back to 0 on stop; this one does too, and can fail there.
class RewindingPlayer : public FakeMediaPlayer
{
public:
    // Makes stop() throw after it has been recorded and has rewound.
    bool failStop = false;
    QCoro::Task<> stop() override
    {
        QCoro::Task<> base = FakeMediaPlayer::stop();
        co_await std::move(base);
        // The rewind comes before the throw, so the position is lost even when the stop fails. A
        // retry has to read the position before it stops the player.
        setPosition(0);
        if (failStop)
            throw AppError(u"pipeline busy"_s);
    }
};

// A smaller rig than AudioServiceRig, which creates the plain fake player itself and so can't take
// the rewinding one.
struct ControlsRig
{
    ManualClock clock;
    RewindingPlayer *player = new RewindingPlayer;
    AudioPlayerService *service = nullptr;

    ControlsRig()
    {
        service = AudioPlayerService::createForTest(player, &clock, new CountingSession);
        service->setNetworkProbeForTest([] { return true; });
        // Loads complete on their own with a length of 600 s, so no test here has to answer them.
        player->setAutoCompleteLoads(600000);
        ManualClock::flush();
    }
    ~ControlsRig() { AudioPlayerService::resetForTest(); }

    // Waits for any condition, not just a task, and runs posted events before each clock step. The
    // default limit allows 2001 steps of 10 ms.
    bool runUntil(const std::function<bool()> &condition, qint64 limitMs = 20000)
    {
        for (qint64 t = 0; t <= limitMs && !condition(); t += 10) {
            QCoreApplication::processEvents();
            clock.advance(10);
        }
        return condition();
    }
    // True means that the task ended, not that it succeeded: its error text is dropped here. The
    // cases judge the result by the service's state instead.
    bool finish(QCoro::Task<> task)
    {
        auto outcome = startTask(std::move(task));
        return runUntil([outcome] { return outcome->done; });
    }
};

} // namespace

class TstAudioControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void retry_data();
    void retry();
};

// The kind picks the setup in retry(); the other columns hold what the retry must leave behind.
void TstAudioControls::retry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("calls");       // player calls made by the retry
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("errorTitle");      // loading error after the retry; empty: none
    QTest::addColumn<QStringList>("toasts");

    QTest::addRow("no item: the error is only cleared")
        << u"noItem"_s << QStringList{} << qint64(0) << QString() << QStringList{};
    // The first stop is the retry's own and the second is the loader's, which stops the player
    // before it hands over sources. The position comes back through a seek after the load, as the
    // stop has rewound the player to 0.
    QTest::addRow("item at 42 s reloads at 42 s")
        << u"item"_s << QStringList{u"stop"_s, u"stop"_s, u"setSources(1,@0)"_s, u"seek(42000,@-)"_s, u"play"_s}
        << qint64(42000) << QString() << QStringList{};
    // Both stops throw in this row, yet the calls are the same as in the row above.
    QTest::addRow("a failing stop is logged, the retry goes on")
        << u"stopFails"_s << QStringList{u"stop"_s, u"stop"_s, u"setSources(1,@0)"_s, u"seek(42000,@-)"_s, u"play"_s}
        << qint64(42000) << QString() << QStringList{};
    // The player is gone in this row, so its calls and position are not compared.
    QTest::addRow("the reload raises")
        << u"raise"_s << QStringList{} << qint64(0) << u"重试失败"_s << QStringList{};
    // No setSources follows the retry's stop, because the missing file is noticed before the
    // hand-over. It ends in a toast and leaves no loading error.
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
        // Plays a one-item queue first, so that the retry has a current item and a source to load
        // again.
        QVERIFY(rig.finish(rig.service->playNewQueue({testItem(u"ep1"_s, u"一"_s, 600)}, 0)));
        rig.player->setPosition(42000);
        // Set after the first load, which calls stop() itself and would meet the failure too
        // early.
        rig.player->failStop = kind == u"stopFails"_s;
    } else if (kind == u"engine"_s) {
        // A downloaded copy that has gone from the disk.
        MediaItem local = testItem(u"ep2"_s);
        local.id = u"/nonexistent/heyin/ep2.mp3"_s;
        // Put in place through the hook, so the missing file is first met by the retry and not by
        // a play call.
        Hook::setQueue(rig.service, {local});
        Hook::setCurrent(rig.service, local);
    }
    // An old error gives the retry something to clear. Its title differs from the one in the raise
    // row, so a leftover can't pass for the new error.
    rig.service->notifyLoadingError(u"加载失败"_s, u"音频加载失败"_s);
    // Drops the calls of the setup, so the comparison covers the retry alone.
    rig.player->clearCalls();
    // With its player deleted the service can't reload, which drives the retry into its error
    // path. The rig's pointer must not be used after this.
    if (kind == u"raise"_s)
        delete rig.player;

    // Created after the setup, so it holds the retry's toasts alone.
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
    QCOMPARE(error ? error->title : QString(), errorTitle);
    if (!errorTitle.isEmpty()) {
        QCOMPARE(error->message, u"无法重新加载音频，请稍后再试"_s);
        // The retry error goes away by itself after about ten seconds: it is still there at 9990
        // ms and gone at 10010 ms.
        rig.clock.advance(9990);
        QVERIFY(rig.service->currentLoadingError());
        rig.clock.advance(20);
        QVERIFY(!rig.service->currentLoadingError());
    }
}

QTEST_MAIN(TstAudioControls)
#include "tst_audio_controls.moc"
