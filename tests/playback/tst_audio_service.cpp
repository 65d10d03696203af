// The audio service's model, listeners and loading errors, on the fake player
// and a manual clock.
#include "AudioServiceRig.h"
#include "base/LogUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "support/FakeMediaPlayer.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;



namespace {

// The episode id goes into the extras, where sameEpisode finds it. Titles can differ between two
// items with the same id, which lets indexFollowsQueue tell which of them was published.
MediaItem item(const QString &episodeId, const QString &title)
{
    MediaItem m;
    m.id = u"http://127.0.0.1/media/audio/"_s + episodeId + u".mp3"_s;
    m.title = title;
    m.extras.insert(MediaItemKeys::playingEpisodeId, episodeId);
    return m;
}

template<typename T>
struct Recorder
{
    QList<T> values;
    int closed = 0;
};

} // namespace

// Most tests call make(), which builds a service on a fake player and a manual clock, then drive
// the player and read the service's streams, log lines and recorded player calls. Time moves just
// when a test advances the clock, so limits such as 30 s are checked to the millisecond. Hook
// reaches service state that is otherwise internal. pauseOutlivingItsService uses an
// AudioServiceRig in place of make().
class TestAudioService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }
    void init();
    void cleanup();

    void getInstanceCreatesOnce();
    void initialStreamValues();
    void failedSessionRegistrationIsOnlyLogged();
    void indexFollowsQueue();
    void bufferingWatch_data();
    void bufferingWatch();
    void bufferingDuringInitialLoadStartsNoWatch();
    void eventErrors_data();
    void eventErrors();
    void errorClearClock();
    void transformEvent_data();
    void transformEvent();
    void disposeClosesFourStreams();
    void loadOutlivingItsPlayer();
    void loadOutlivingItsService();
    void pauseOutlivingItsService_data();
    void pauseOutlivingItsService();

private:
    AudioPlayerService *make(bool failSession = false);
    // Belongs to the test and is deleted in cleanup(), after the service that uses it.
    ManualClock *m_clock = nullptr;
    // Belongs to the service as its child object, so the pointer dangles once the service or the
    // player has been deleted.
    FakeMediaPlayer *m_player = nullptr;
    CountingSession *m_session = nullptr;
    AudioPlayerService *m_service = nullptr;
    // The probe set in make() reads this at the time of the call, so a test can change it after
    // the service exists.
    bool m_network = true;
};

// Leaves the service to make(), so a test can put its LogCapture in place first and catch the
// lines of the initialisation.
void TestAudioService::init()
{
    m_clock = new ManualClock;
    m_network = true;
}

// The order matters: the service goes first, since it holds the clock's address, then the
// remaining waits are ended, and the clock is deleted last. This also runs after tests that have
// already reset the service themselves.
void TestAudioService::cleanup()
{
    AudioPlayerService::resetForTest();
    RouteResult::finishAll();
    m_service = nullptr;
    delete m_clock;
    m_clock = nullptr;
}

AudioPlayerService *TestAudioService::make(bool failSession)
{
    m_player = new FakeMediaPlayer;
    m_session = new CountingSession;
    // Must be set before createForTest, because the session is registered while the service is
    // being set up.
    m_session->fail = failSession;
    m_service = AudioPlayerService::createForTest(m_player, m_clock, m_session);
    m_service->setNetworkProbeForTest([this] { return m_network; });
    // Lets queued start-up work run, so that tests begin with a finished service.
    ManualClock::flush();
    return m_service;
}

void TestAudioService::getInstanceCreatesOnce()
{
    LogCapture log;
    make();
    AudioPlayerService *first = nullptr;
    AudioPlayerService *second = nullptr;
    // The pointers are passed as parameters, not captured. A coroutine copies its parameters into
    // its frame, while captures live in the lambda object, which is a temporary here and is gone
    // after this statement.
    [](AudioPlayerService **a, AudioPlayerService **b) -> QCoro::Task<> {
        *a = co_await AudioPlayerService::getInstance();
        *b = co_await AudioPlayerService::getInstance();
    }(&first, &second);
    // second is assigned last, so waiting for it covers both calls.
    QTRY_VERIFY(second);
    QCOMPARE(first, m_service);
    QCOMPARE(second, m_service);
    QCOMPARE(AudioPlayerService::instance(), m_service);
    QCOMPARE(m_session->registrations, 1);
    QCOMPARE(m_player->parent(), m_service);
    // Exactly one START and one END: neither getInstance() call initialised the service again.
    QCOMPARE(log.lines().count(u"🎵 === AudioPlayerService._initialize START ==="_s), 1);
    QCOMPARE(log.lines().count(u"🎵 === AudioPlayerService._initialize END ==="_s), 1);
}

void TestAudioService::initialStreamValues()
{
    make();
    // Readable at once...
    QCOMPARE(m_service->playbackModeStream().value(), PlaybackMode::sequential);
    QCOMPARE(m_service->stopAfterCurrentStream().value(), false);
    QCOMPARE(m_service->playbackSpeedStream().value(), 1.0);
    // This stream has no value at all at first, which differs from holding an empty error. That is
    // why its listener below is not called and errors stays 0.
    QVERIFY(!m_service->loadingErrorStream().hasValue());
    QVERIFY(!m_service->currentMediaItem().has_value());
    QVERIFY(m_service->queue().isEmpty());
    QCOMPARE(m_service->playbackStateStream().value().processingState, ProcessingState::Idle);
    QVERIFY(!m_service->playbackStateStream().value().playing);

    // ...and given first to a new listener, never inside listen().
    QObject receiver;
    QList<PlaybackMode> modes;
    QList<bool> stops;
    QList<double> speeds;
    int errors = 0;
    m_service->playbackModeStream().listen(&receiver, [&](const PlaybackMode &m) { modes << m; });
    m_service->stopAfterCurrentStream().listen(&receiver, [&](const bool &b) { stops << b; });
    m_service->playbackSpeedStream().listen(&receiver, [&](const double &d) { speeds << d; });
    m_service->loadingErrorStream().listen(&receiver, [&](const std::optional<LoadingError> &) { ++errors; });
    // Delivery inside listen() would have filled the list by now; the values arrive with the
    // flush.
    QVERIFY(modes.isEmpty());
    ManualClock::flush();
    QCOMPARE(modes, QList<PlaybackMode>{PlaybackMode::sequential});
    QCOMPARE(stops, QList<bool>{false});
    QCOMPARE(speeds, QList<double>{1.0});
    QCOMPARE(errors, 0);
}

// Registers with a session that fails, then selects index 1 on the player. The current item
// becoming e2 shows that the link from player index to queue works without a media session.
void TestAudioService::failedSessionRegistrationIsOnlyLogged()
{
    LogCapture log;
    make(true);
    QVERIFY(log.containsPart(u"media session initialisation failed: no session bus"_s));
    QVERIFY(!log.containsPart(u"mainErr:"_s));
    // Playback inside the app goes on.
    Hook::setQueue(m_service, {item(u"e1"_s, u"一"_s), item(u"e2"_s, u"二"_s)});
    m_player->setSources({QUrl(u"http://a/1"_s), QUrl(u"http://a/2"_s)}, 1);
    ManualClock::flush();
    QCOMPARE(episodeIdOf(*m_service->currentMediaItem()), u"e2"_s);
}

// The queue is e1, e2, e1 again, and the player's index is moved with seek. Titles show which item
// was published and the spy counts the changes: 1 after the start, still 1 for the same episode at
// index 2, then 2 for e2.
void TestAudioService::indexFollowsQueue()
{
    LogCapture log;
    make();
    QSignalSpy changed(m_service, &AudioPlayerService::currentMediaItemChanged);
    const QList<MediaItem> items{item(u"e1"_s, u"一"_s), item(u"e2"_s, u"二"_s), item(u"e1"_s, u"一again"_s)};
    Hook::setQueue(m_service, items);
    m_player->setAutoCompleteLoads(60000);
    m_player->setSources({QUrl(u"http://a/1"_s), QUrl(u"http://a/2"_s), QUrl(u"http://a/3"_s)}, 0);
    QCOMPARE(m_service->currentMediaItem()->title, u"一"_s);
    QCOMPARE(changed.count(), 1);

    // Skipped while an item switch sets the item itself.
    Hook::setManual(m_service, true);
    m_player->seek(0, 1);
    QCOMPARE(m_service->currentMediaItem()->title, u"一"_s);
    QVERIFY(log.containsPart(u"skipping automatic update"_s));
    // Lowering the flag does not catch up on the skipped change: the current item is still the
    // first one, which the next step relies on.
    Hook::setManual(m_service, false);

    // Same episode id at another index: not published again.
    m_player->seek(0, 2);
    QCOMPARE(m_service->currentMediaItem()->title, u"一"_s);
    QCOMPARE(changed.count(), 1);
    QVERIFY(log.containsPart(u"Media item unchanged, episode id: e1"_s));

    // Another episode: published.
    m_player->seek(0, 1);
    QCOMPARE(m_service->currentMediaItem()->title, u"二"_s);
    QCOMPARE(changed.count(), 2);

    // An index outside the queue changes nothing.
    Hook::setQueue(m_service, {items.at(0)});
    m_player->seek(0, 2);
    QCOMPARE(m_service->currentMediaItem()->title, u"二"_s);
    QCOMPARE(changed.count(), 2);

    // Two items without an episode id count as the same episode.
    MediaItem a;
    a.title = u"a"_s;
    MediaItem b;
    b.title = u"b"_s;
    QVERIFY(sameEpisode(a, b));
    // An absent id matches another absent id, but not e1.
    QVERIFY(!sameEpisode(a, items.at(0)));
}

// The title says which message the timeout must show; it depends on the network state. In the last
// row no timeout comes, so the title stays empty.
void TestAudioService::bufferingWatch_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<int>("readyAfterMs"); // -1: stays buffering
    QTest::addColumn<QString>("title");
    QTest::addRow("30 s with network") << true << -1 << u"缓冲超时"_s;
    QTest::addRow("30 s without network") << false << -1 << u"网络已断开"_s;
    QTest::addRow("ready within 30 s") << true << 29000 << QString();
}

// Buffering starts a 30 s watch. If the player gets ready first, the watch is dropped; otherwise
// the service shows an error and pauses the player.
void TestAudioService::bufferingWatch()
{
    QFETCH(bool, network);
    QFETCH(int, readyAfterMs);
    QFETCH(QString, title);
    LogCapture log;
    make();
    m_network = network;
    m_player->setAutoCompleteLoads(60000);
    m_player->setSources({QUrl(u"http://a/1"_s)}, 0);
    m_player->play();
    m_service->notifyLoadingError(u"旧"_s, u"shown before"_s);
    m_clock->advance(1000);
    // Forgets the play call, so the lists checked below hold just what the watch does.
    m_player->clearCalls();

    m_player->setBuffering();
    QVERIFY(log.containsPart(u"🔄 Buffering started at: "_s));
    if (readyAfterMs >= 0) {
        m_clock->advance(readyAfterMs);
        m_player->setReady();
        QVERIFY(log.contains(u"✅ Buffering ended, duration: 29s"_s));
        QVERIFY(!m_service->currentLoadingError());
        // 29 s and 5 s make 34 s, past the point where a watch left running would have fired.
        m_clock->advance(5000);
        QVERIFY(!log.containsPart(u"Buffering timeout"_s));
        QVERIFY(m_player->calls().isEmpty());
        return;
    }
    // Stops 1 ms short of the limit, so the next step pins the timeout to exactly 30000 ms.
    m_clock->advance(29999);
    QVERIFY(!log.containsPart(u"Buffering timeout"_s));
    m_clock->advance(1);
    QVERIFY(log.contains(u"⚠️ Buffering timeout after 30 seconds"_s));
    QCOMPARE(m_service->currentLoadingError()->title, title);
    // The player's own pause, nothing else (no report through the service).
    QCOMPARE(m_player->calls(), QStringList{u"pause"_s});
    QVERIFY(!m_player->playing());
    // The user resumes with play.
    m_player->play();
    QVERIFY(m_player->playing());
}

// Buffering is normal while the first load runs, so it must not be timed. 31 s pass without a log
// line or an error, and the same event is then watched once the flag is down.
void TestAudioService::bufferingDuringInitialLoadStartsNoWatch()
{
    LogCapture log;
    make();
    Hook::setInitialLoading(m_service, true);
    m_player->setBuffering();
    m_clock->advance(31000);
    QVERIFY(!log.containsPart(u"Buffering started"_s));
    QVERIFY(!m_service->currentLoadingError());
    Hook::setInitialLoading(m_service, false);
    // The player goes through ready first, so that the buffering after it is a new change of
    // state.
    m_player->setReady();
    m_player->setBuffering();
    QVERIFY(log.containsPart(u"Buffering started"_s));
    // Just the new watch is pending; the buffering during the load left no timer behind.
    QCOMPARE(m_clock->pendingTimers(), 1);
}

// The network state comes before the status code: the same 404 text reads as a resource error with
// network and as a network error without. 403 is treated like 404, while 500 falls under playback
// errors. An interrupted load expects no error, so its title and message are empty.
void TestAudioService::eventErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("interrupted");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addRow("404 with network") << u"Not Found (HTTP 404)"_s << false << true << u"资源错误"_s
                                      << u"音频资源无法访问，可能已过期或被删除"_s;
    QTest::addRow("403 with network") << u"Forbidden (HTTP 403)"_s << false << true << u"资源错误"_s
                                      << u"音频资源无法访问，可能已过期或被删除"_s;
    QTest::addRow("404 without network") << u"Not Found (HTTP 404)"_s << false << false << u"网络错误"_s
                                         << u"网络连接已断开，请检查网络设置"_s;
    QTest::addRow("other text") << u"Internal data stream error."_s << false << true << u"播放错误"_s
                                << u"音频播放出现问题：音频无法播放，文件可能已损坏或格式不受支持"_s;
    // The player's English text goes to the log; the listener reads which kind of failure it was.
    QTest::addRow("server away, network up") << u"NetworkError: Could not establish connection to server."_s << false
                                             << true << u"播放错误"_s << u"音频播放出现问题：无法连接服务器，请稍后重试"_s;
    QTest::addRow("server error") << u"Internal Server Error (HTTP 500)"_s << false << true << u"播放错误"_s
                                  << u"音频播放出现问题：服务器暂时无法提供音频，请稍后重试"_s;
    QTest::addRow("interrupted") << u"Loading interrupted"_s << true << true << QString() << QString();
}

// Emits a player error and checks what the listener sees, what is logged and that the player is
// paused once. An interruption is logged too, but neither shown nor answered with a pause, since a
// load cut short is no failure.
void TestAudioService::eventErrors()
{
    QFETCH(QString, text);
    QFETCH(bool, interrupted);
    QFETCH(bool, network);
    QFETCH(QString, title);
    QFETCH(QString, message);
    LogCapture log;
    make();
    m_network = network;
    // The log line checked below reports the playing state at the time of the error, so playback
    // has to be on.
    m_player->play();
    m_player->clearCalls();
    QSignalSpy errorChanges(m_service, &AudioPlayerService::loadingErrorChanged);
    m_player->emitError(text, interrupted ? PlayerError::Kind::Interrupted : PlayerError::Kind::Failed);
    ManualClock::flush();
    QVERIFY(log.containsPart(u"Playback event stream error: "_s));
    if (interrupted) {
        QVERIFY(!m_service->currentLoadingError());
        QCOMPARE(errorChanges.count(), 0);
        QVERIFY(m_player->calls().isEmpty());
        return;
    }
    QCOMPARE(m_service->currentLoadingError(), (LoadingError{title, message}));
    QCOMPARE(m_service->loadingErrorValue().toMap().value(u"title"_s).toString(), title);
    QVERIFY(log.contains(u"🔴 Loading error notified: "_s + title + u" - "_s + message));
    QVERIFY(log.contains(u"🔴 Current playing: true"_s));
    QCOMPARE(m_player->calls(), QStringList{u"pause"_s});
    // The subscription lives on: a second error is handled too.
    m_player->emitError(text);
    ManualClock::flush();
    QCOMPARE(m_player->calls(), (QStringList{u"pause"_s, u"pause"_s}));
}

// Checks the 10 s life of an error with the last millisecond on its own: still there at 9999 ms,
// gone at 10000 ms.
void TestAudioService::errorClearClock()
{
    LogCapture log;
    make();
    QObject receiver;
    QList<std::optional<LoadingError>> seen;
    m_service->loadingErrorStream().listen(&receiver, [&](const std::optional<LoadingError> &e) { seen << e; });

    m_service->notifyLoadingError(u"一"_s, u"first"_s);
    m_clock->advance(9999);
    QVERIFY(m_service->currentLoadingError());
    m_clock->advance(1);
    QVERIFY(!m_service->currentLoadingError());
    QVERIFY(log.contains(u"⏰ Auto-clearing error after 10 seconds"_s));
    QVERIFY(log.contains(u"✅ Loading error cleared"_s));
    // One entry for the error and one for its clearing; the clearing is published as an empty
    // value.
    QCOMPARE(seen.size(), 2);
    QVERIFY(!seen.last().has_value());

    // A second error 5 s after the first lives until 10 s after its own.
    m_service->notifyLoadingError(u"一"_s, u"first"_s);
    m_clock->advance(5000);
    // Raised at 5 s. Were the first timer still running, it would clear this error at 10 s, but at
    // 14999 ms it is still shown and at 15000 ms it goes.
    m_service->notifyLoadingError(u"二"_s, u"second"_s);
    m_clock->advance(9999);
    QCOMPARE(m_service->currentLoadingError()->title, u"二"_s);
    m_clock->advance(1);
    QVERIFY(!m_service->currentLoadingError());
    // Replacing an error has to cancel its timer, not leave it to fire on nothing.
    QCOMPARE(m_clock->pendingTimers(), 0);
}

// The middle control names what a press would do, not the current state: Play while paused, Pause
// while playing.
void TestAudioService::transformEvent_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("middle");
    QTest::addRow("paused") << false << u"Play"_s;
    QTest::addRow("playing") << true << u"Pause"_s;
}

// Brings the player to a known state and checks the playback state derived from it, which the
// media session receives as well.
void TestAudioService::transformEvent()
{
    QFETCH(bool, playing);
    QFETCH(QString, middle);
    make();
    // The load completes by itself, which is what makes the state Ready below.
    m_player->setAutoCompleteLoads(120000);
    m_player->setSources({QUrl(u"http://a/1"_s)}, 0);
    if (playing)
        m_player->play();
    m_player->setSpeed(1.5);
    m_player->seek(42000);
    ManualClock::flush();
    const PlaybackState state = m_service->playbackStateStream().value();
    QCOMPARE(state.controls.size(), 3);
    QCOMPARE(state.controls.at(0).label, u"Previous"_s);
    QCOMPARE(state.controls.at(1).label, middle);
    QCOMPARE(state.controls.at(2).label, u"Next"_s);
    // The compact view shows the same three controls, given as positions in the controls list.
    QCOMPARE(state.compactControlIndices, (QList<int>{0, 1, 2}));
    QCOMPARE(state.systemActions.size(), 5);
    QCOMPARE(state.processingState, ProcessingState::Ready);
    QCOMPARE(state.playing, playing);
    QCOMPARE(state.positionMs, 42000);
    QCOMPARE(state.speed, 1.5);
    // The clock has not moved since the event, so the time stamp must equal the present. A
    // listener can work out the current position from it together with position and speed.
    QCOMPARE(state.updateTimeMs, m_clock->nowMs());
    QCOMPARE(state.repeatMode, SessionRepeatMode::None);
    QCOMPARE(state.shuffleMode, SessionShuffleMode::None);
    QVERIFY(!m_session->states.isEmpty());
}

// Listens to seven streams, of which dispose() closes four. The streams for the error, the media
// item and the playback state stay open. It then follows the player, which is stopped at once and
// deleted 100 ms later.
void TestAudioService::disposeClosesFourStreams()
{
    LogCapture log;
    make();
    QObject receiver;
    QStringList closed;
    // Generic, because the streams carry different value types. The name is copied into the close
    // callback, which runs long after this call has returned.
    auto watch = [&](const auto &stream, const QString &name) {
        stream.listen(&receiver, [](const auto &) {}, [&closed, name] { closed << name; });
    };
    watch(m_service->queueStream(), u"queue"_s);
    watch(m_service->playbackModeStream(), u"mode"_s);
    watch(m_service->stopAfterCurrentStream(), u"stop"_s);
    watch(m_service->playbackSpeedStream(), u"speed"_s);
    watch(m_service->loadingErrorStream(), u"error"_s);
    watch(m_service->mediaItemStream(), u"item"_s);
    watch(m_service->playbackStateStream(), u"state"_s);
    QSignalSpy gone(m_player, &FakeMediaPlayer::destroyedFake);
    // Starts the 10 s clear timer, so that dispose() has a running timer to cancel.
    m_service->notifyLoadingError(u"一"_s, u"x"_s);

    m_service->dispose();
    ManualClock::flush();
    // The order in which the streams close is not part of the check.
    closed.sort();
    QCOMPARE(closed, (QStringList{u"mode"_s, u"queue"_s, u"speed"_s, u"stop"_s}));
    QVERIFY(log.contains(u"Disposing AudioPlayerService..."_s));
    QVERIFY(log.contains(u"AudioPlayerService disposed successfully"_s));
    QVERIFY(m_player->calls().contains(u"stop"_s));
    // Timers are gone: the error stays, no clear fires.
    QCOMPARE(gone.count(), 0);
    m_clock->advance(99);
    QCOMPARE(gone.count(), 0);
    m_clock->advance(1);
    QCOMPARE(gone.count(), 1);
    // Twice the 10 s after which the error above would have been cleared.
    m_clock->advance(20000);
    QVERIFY(!log.containsPart(u"Auto-clearing"_s));
}

// Runs on a QCoreApplication, without a GUI. The tests defined below this line run as well, since
// they are declared as slots of the class.
QTEST_GUILESS_MAIN(TestAudioService)
#include "tst_audio_service.moc"

// A load that is still stopping the old episode when the service is disposed
// (the app going away) wakes to a player that is gone: it ends as a failure
// instead of handing the new source to no player.
void TestAudioService::loadOutlivingItsPlayer()
{
    LogCapture log;
    make();
    // Turns null when the player is deleted, which m_player would not do.
    QPointer<FakeMediaPlayer> player = m_player;
    auto outcome = startTask(Hook::load(m_service, {QUrl(u"http://127.0.0.1/media/audio/e1.mp3"_s)}, 0, std::nullopt));
    ManualClock::flush();
    QVERIFY(log.contains(u"Player stopped"_s));
    // Shows that the load is waiting at this point; disposing after it had ended would test
    // nothing.
    QVERIFY(!outcome->done);

    m_service->dispose();
    // The player is deleted 100 ms after dispose(), while the load is still waiting. The 300 ms
    // that follow wake the load.
    m_clock->advance(100);
    ManualClock::flush();
    QVERIFY(!player);
    m_clock->advance(300);
    ManualClock::flush();
    QVERIFY(outcome->done);
    QVERIFY(!outcome->error.isEmpty());
    // A failed load must lower this flag too, or the service would go on as if a source were still
    // being set.
    QVERIFY(!Hook::settingSource(m_service));
}

// The service deleted (the app torn down) while a load waits for the old
// episode to stop: the load ends as a failure, and its later steps never run
// on the freed service.
void TestAudioService::loadOutlivingItsService()
{
    LogCapture log;
    make();
    auto outcome = startTask(Hook::load(m_service, {QUrl(u"http://127.0.0.1/media/audio/e1.mp3"_s)}, 0, std::nullopt));
    ManualClock::flush();
    QVERIFY(log.contains(u"Player stopped"_s));

    AudioPlayerService::resetForTest();
    // The service is deleted, so the pointer is dropped at once and nothing below can use it.
    m_service = nullptr;
    // Long enough for the later steps of the load to show themselves, had any been left waiting on
    // the clock.
    m_clock->advance(30500);
    ManualClock::flush();
    QVERIFY(outcome->done);
    QCOMPARE(outcome->error, u"player disposed"_s);
    QVERIFY(!log.contains(u"Player is ready for new audio source"_s));
}

namespace {
// The places where pauseOutlivingItsService deletes the service. The value travels through the
// data table as an int and is cast back in the switch.
enum class PausedStep { CleanStop, NewQueue, HandOver, StartPosition, SameEpisodeSeek, Retry };
} // namespace

// A direct load ends with the error "player disposed", while a new queue, a seek in the same
// episode and a retry end without one. Stopping the old episode appears twice for the load,
// because on quit it must end without another turn of the event loop.
void TestAudioService::pauseOutlivingItsService_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("pausedAfter"); // the last line logged before the pause
    QTest::addColumn<QString>("error");       // how the awaiting task ends
    QTest::addColumn<bool>("onQuit");         // no later turn of the event loop comes
    QTest::addRow("load stopping the old episode")
        << int(PausedStep::CleanStop) << u"Player stopped"_s << u"player disposed"_s << false;
    QTest::addRow("load stopping the old episode, on quit")
        << int(PausedStep::CleanStop) << u"Player stopped"_s << u"player disposed"_s << true;
    QTest::addRow("new queue stopping the old episode")
        << int(PausedStep::NewQueue) << u"Player stopped"_s << QString() << false;
    QTest::addRow("load handing over, on quit")
        << int(PausedStep::HandOver) << u"Setting audio source with initial index: 0"_s << u"player disposed"_s
        << true;
    QTest::addRow("load waiting for the duration")
        << int(PausedStep::StartPosition) << u"Waiting for audio duration to be available, attempt 1"_s
        << u"player disposed"_s << false;
    QTest::addRow("same episode seeking")
        << int(PausedStep::SameEpisodeSeek) << u"Executing seek for same episode to 90s..."_s << QString() << false;
    QTest::addRow("retry stopping the player")
        << int(PausedStep::Retry) << u"🔄 Retrying current audio playback..."_s << QString() << false;
}

// The service deleted (the app torn down) while one of its steps pauses: the
// step wakes in a later turn (or as the app quits) to a service that is gone
// and ends there, and so does every step awaiting it; none of them touches
// the freed service, and nothing of it runs later.
void TestAudioService::pauseOutlivingItsService()
{
    QFETCH(int, step);
    QFETCH(QString, pausedAfter);
    QFETCH(QString, error);
    QFETCH(bool, onQuit);
    LogCapture log;
    AudioServiceRig rig;
    const QList<MediaItem> items{testItem(u"e0"_s, {}, 600), testItem(u"e1"_s, {}, 600)};
    // Returns a bool instead of checking inside, so the QVERIFY at the call ends the test itself.
    // It starts item 1, which makes the later request for items.at(1) one for the same episode.
    const auto playing = [&] {
        rig.player->setAutoCompleteLoads(600000);
        auto start = startTask(rig.service->playNewQueue(items, 1));
        return rig.runUntil(start, 2000) && start->error.isEmpty() && rig.service->isPlaying();
    };
    std::shared_ptr<TaskOutcome> outcome;
    switch (PausedStep(step)) {
    case PausedStep::CleanStop:
        outcome = startTask(Hook::load(rig.service, {QUrl(items.at(0).id)}, 0, std::nullopt));
        break;
    case PausedStep::NewQueue:
        outcome = startTask(rig.service->playNewQueue(items, 0));
        break;
    case PausedStep::HandOver:
        outcome = startTask(Hook::load(rig.service, {QUrl(items.at(0).id)}, 0, std::nullopt));
        // Takes the load past its wait for the old episode to stop, up to the handing over of the
        // source. Loads do not complete by themselves here, so it stays there.
        rig.clock.advance(300);
        break;
    case PausedStep::StartPosition:
        outcome = startTask(Hook::load(rig.service, {QUrl(items.at(0).id)}, 0, 120000));
        rig.clock.advance(300);
        // Completes the load without a duration. The start at 120 s needs one, so the load goes on
        // waiting for it.
        rig.player->completeLoad(std::nullopt);
        break;
    case PausedStep::SameEpisodeSeek:
        QVERIFY(playing());
        outcome = startTask(rig.service->playMediaItemWithCurrentDuration(items.at(1), 90000));
        break;
    case PausedStep::Retry:
        QVERIFY(playing());
        outcome = startTask(rig.service->retryCurrentAudio());
        break;
    }
    ManualClock::flush();
    // Makes sure the step has reached the pause this row is about, and the next check that it is
    // still in it.
    QVERIFY(log.contains(pausedAfter));
    QVERIFY(!outcome->done);

    // Taken before the reset, so lines written by the reset itself would count as well.
    const int logged = int(log.lines().size());
    AudioPlayerService::resetForTest();
    if (onQuit)
        RouteResult::finishAll(); // as the app does after its event loop has ended
    else
        ManualClock::flush();
    QVERIFY(outcome->done);
    QCOMPARE(outcome->error, error);
    // Past the 30 s limits, so any timer left behind would have fired and logged before the last
    // check.
    rig.clock.advance(31000);
    QCOMPARE(log.lines().mid(logged), QStringList());
}
