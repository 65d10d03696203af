// The MPRIS session as a desktop client sees it: the app's audio service on
// the fake player, its session on the test's session bus, and a client on a
// connection of its own. Runs inside dbus-run-session (set up by CTest).
#include "AudioServiceHook.h"
#include "MprisClient.h"

#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MprisMediaSession.h"
#include "service/session/MprisMetadata.h"
#include "support/FakeMediaPlayer.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using Hook = AudioPlayerServiceTestHook;

namespace {

// Takes a single digit: eleven zeros and n fill the twelve places of the last group, and a larger
// n would make it too long.
QString uuid(int n)
{
    return u"3a7b1c2d-5e6f-4a8b-9c0d-00000000000%1"_s.arg(n);
}

// The expected path is spelled out with _2d for each hyphen instead of calling trackIdFor(), so
// the tests check the escaping against an independent value.
QString trackPath(int n)
{
    return u"/org/heyin/episode/3a7b1c2d_2d5e6f_2d4a8b_2d9c0d_2d00000000000%1"_s.arg(n);
}

// The id is the media URL that loadQueue() gives the player as its source, while the episode's
// uuid travels in extras. The duration is in seconds: the default 110 is 110'000 ms for the player
// and 110'000'000 µs on the bus.
MediaItem episode(int n, qint64 durationSeconds = 110)
{
    MediaItem m;
    m.id = u"http://127.0.0.1/media/audio/%1.mp3"_s.arg(uuid(n));
    m.title = u"第%1集 晨间故事"_s.arg(n);
    m.album = u"晨读专辑"_s;
    m.artist = u"禾音晨读"_s;
    m.duration = durationSeconds;
    m.artUri = QUrl(u"http://127.0.0.1/media/image/cover-0%1.png"_s.arg(n));
    m.extras.insert(MediaItemKeys::playingEpisodeId, uuid(n));
    return m;
}

// Keeps duplicates, so count() on the result tells how many signals carried a property.
QStringList keysOf(const QList<MprisClient::Change> &changes)
{
    QStringList keys;
    for (const auto &change : changes)
        keys += change.changed.keys();
    return keys;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// starts with a fresh clock, fake player, session, service and client. A test loads a queue with
// loadQueue(), acts either through the client or on the fake player, and then compares what the
// other side saw.
class TestMprisSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void trackIds_data();
    void trackIds();
    void rootInterface_data();
    void rootInterface();
    void rootMethods();
    void commands_data();
    void commands();
    void playerProperties_data();
    void playerProperties();
    void noLoopOrShuffleInAnyPlayOrder_data();
    void noLoopOrShuffleInAnyPlayOrder();
    void lengthFallsBackToThePlayer_data();
    void lengthFallsBackToThePlayer();
    void changesAreCoalescedAndNeverCarryPosition();
    void seekedAfterSeeksAndItemChanges();
    void secondInstanceGetsInstanceName();
    void noSessionBusLeavesPlaybackAlone();
    void disposeGivesUpTheName();

private:
    enum Setup { NoItem, Playing, Paused, Completed };
    void startService(MprisMediaSession *session);
    void loadQueue(const QList<MediaItem> &items, int index, std::optional<qint64> playerDurationMs);
    // Lets the player report the same length as the item at index, converted from seconds to
    // milliseconds. The index must lie inside the list, since at() does not accept any other.
    void loadQueue(const QList<MediaItem> &items, int index)
    {
        loadQueue(items, index, items.at(index).duration * 1000);
    }

    // The clock belongs to the test and is deleted in cleanup(). The player and the session are
    // handed to createForTest() and are not deleted here, so these pointers must not be used after
    // resetForTest().
    ManualClock *m_clock = nullptr;
    FakeMediaPlayer *m_player = nullptr;
    MprisMediaSession *m_session = nullptr;
    AudioPlayerService *m_service = nullptr;
    std::unique_ptr<MprisClient> m_client;
};

void TestMprisSession::initTestCase()
{
    setupGlobalDebugPrint();
    // A failure here makes Qt Test leave out the test functions, instead of letting each of them
    // time out on a missing bus.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
}

void TestMprisSession::init()
{
    m_clock = new ManualClock;
    startService(new MprisMediaSession);
    m_client = std::make_unique<MprisClient>();
    // Runs the event loop until the session owns its name; without an owner, the client's calls
    // would have no one to answer them.
    QVERIFY(m_client->waitForName());
}

void TestMprisSession::cleanup()
{
    // Taken down in reverse order of creation. The clock goes last because the service was built
    // on it and must not outlive it.
    m_client.reset();
    AudioPlayerService::resetForTest();
    m_service = nullptr;
    m_session = nullptr;
    delete m_clock;
    m_clock = nullptr;
}

// Separate from init() so that noSessionBusLeavesPlaybackAlone() can start the service again with
// a session of its own choosing.
void TestMprisSession::startService(MprisMediaSession *session)
{
    m_player = new FakeMediaPlayer;
    m_session = session;
    m_service = AudioPlayerService::createForTest(m_player, m_clock, session);
    // A fixed answer keeps the outcome independent of the network of the machine running the
    // tests.
    m_service->setNetworkProbeForTest([] { return true; });
    // Progress reports stay off the network in these tests.
    m_service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
    // Start-up work has to be done before this returns: one test reads the log for the
    // registration's failure straight afterwards.
    ManualClock::flush();
}

// Fills the service's queue and the player's sources in the same order, so one index names the
// same episode in both. Without a value for playerDurationMs the load still completes, but the
// player knows no length.
void TestMprisSession::loadQueue(const QList<MediaItem> &items, int index, std::optional<qint64> playerDurationMs)
{
    Hook::setQueue(m_service, items);
    QList<QUrl> sources;
    for (const MediaItem &item : items)
        sources << QUrl(item.id);
    // Has to come before setSources(), which starts the load that this setting applies to.
    m_player->setAutoCompleteLoads(playerDurationMs);
    m_player->setSources(sources, index);
}

// Letters, digits and underscores stay as they are; any other byte of the UTF-8 text becomes an
// underscore and two hex digits. So 晨, which is e6 99 a8 in UTF-8, gives _e6_99_a8, and a slash
// gives _2f. An empty id still needs a character, because an object path may not end in a slash.
void TestMprisSession::trackIds_data()
{
    QTest::addColumn<QString>("episodeId");
    QTest::addColumn<QString>("path");
    QTest::addRow("uuid") << uuid(1) << trackPath(1);
    QTest::addRow("plain") << u"Ep_42"_s << u"/org/heyin/episode/Ep_42"_s;
    QTest::addRow("non-ascii") << u"晨"_s << u"/org/heyin/episode/_e6_99_a8"_s;
    QTest::addRow("slash and dot") << u"a/b.c"_s << u"/org/heyin/episode/a_2fb_2ec"_s;
    QTest::addRow("empty id") << QString() << u"/org/heyin/episode/_"_s;
}

void TestMprisSession::trackIds()
{
    QFETCH(QString, episodeId);
    QFETCH(QString, path);
    const QDBusObjectPath id = MprisMetadata::trackIdFor(episodeId);
    QCOMPARE(id.path(), path);
    // The D-Bus rule for object paths: non-empty elements of ASCII letters, digits and
    // underscores, each after a slash.
    static const QRegularExpression valid(u"^(/[A-Za-z0-9_]+)+$"_s);
    QVERIFY(valid.match(id.path()).hasMatch());
    // Ids that differ only where escaping happens stay apart.
    QVERIFY(MprisMetadata::trackIdFor(uuid(1)) != MprisMetadata::trackIdFor(uuid(1).remove(u'-')));
}

void TestMprisSession::rootInterface_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("Identity") << u"Identity"_s << QVariant(u"禾音"_s);
    QTest::addRow("DesktopEntry") << u"DesktopEntry"_s << QVariant(u"heyin"_s);
    QTest::addRow("CanRaise") << u"CanRaise"_s << QVariant(true);
    QTest::addRow("CanQuit") << u"CanQuit"_s << QVariant(false);
    QTest::addRow("HasTrackList") << u"HasTrackList"_s << QVariant(false);
    // The empty lists go with rootMethods(), where OpenUri is answered with NotSupported.
    QTest::addRow("SupportedUriSchemes") << u"SupportedUriSchemes"_s << QVariant(QStringList());
    QTest::addRow("SupportedMimeTypes") << u"SupportedMimeTypes"_s << QVariant(QStringList());
}

void TestMprisSession::rootInterface()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    const QVariant value = m_client->property(name, MprisClient::kRoot);
    // Needed for the two list rows: a failed read gives an invalid variant, which converts to an
    // empty list and would otherwise match the expected value.
    QVERIFY2(value.isValid(), qPrintable(name));
    if (expected.userType() == QMetaType::QStringList)
        QCOMPARE(value.toStringList(), expected.toStringList());
    else
        QCOMPARE(value, expected);
}

void TestMprisSession::rootMethods()
{
    QCOMPARE(m_client->call(MprisClient::kRoot, u"Raise"_s).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_client->call(MprisClient::kRoot, u"Quit"_s).type(), QDBusMessage::ReplyMessage);
    // Quit leaves the player where it was.
    QVERIFY(m_client->nameHasOwner(m_client->busName()));

    loadQueue({episode(1)}, 0);
    // Forgets the calls made by loading, so an empty list below means that OpenUri did not reach
    // the player.
    m_player->clearCalls();
    const QDBusMessage open = m_client->call(MprisClient::kPlayer, u"OpenUri"_s, {u"file:///tmp/x.mp3"_s});
    QCOMPARE(open.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(open.errorName(), u"org.freedesktop.DBus.Error.NotSupported"_s);
    QVERIFY(m_player->calls().isEmpty());
}

// Each row puts a queue of three at an index and a position, sends one method call and lists the
// calls the fake player must record. In that text, seek(42000,@-) is a position in milliseconds
// with no item index, and seek(0,@2) also moves to index 2. The bus side counts in microseconds,
// so 42'000'000 there is 42000 here.
void TestMprisSession::commands_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("index"); // in a queue of three 110 s items
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<QStringList>("calls"); // recorded by the fake player
    QTest::addColumn<QString>("toast");
    // Progress reports the service made (positions in ms); absent: not looked at.
    QTest::addColumn<std::optional<QList<qint64>>>("reports");

    using Reports = std::optional<QList<qint64>>;
    const auto track = [](const QString &path) { return QVariant::fromValue(QDBusObjectPath(path)); };
    const QStringList none;
    // An empty list demands that no report was made, whereas a default Reports() holds no value
    // and switches the check off.
    const Reports noReport = QList<qint64>();
    const QVariantList noArgs;
    QTest::addRow("PlayPause while paused")
        << u"PlayPause"_s << noArgs << false << 1 << qint64(0) << QStringList{u"play"_s} << QString() << noReport;
    QTest::addRow("PlayPause while playing") << u"PlayPause"_s << noArgs << true << 1 << qint64(30'000)
                                             << QStringList{u"pause"_s} << QString() << Reports(QList<qint64>{30'000});
    QTest::addRow("Play while paused")
        << u"Play"_s << noArgs << false << 1 << qint64(0) << QStringList{u"play"_s} << QString() << noReport;
    QTest::addRow("Pause while playing") << u"Pause"_s << noArgs << true << 1 << qint64(30'000)
                                         << QStringList{u"pause"_s} << QString() << Reports(QList<qint64>{30'000});
    QTest::addRow("Pause while paused")
        << u"Pause"_s << noArgs << false << 1 << qint64(30'000) << none << QString() << noReport;
    // The report carries 20'000, the position reached in the item being left, not the start of the
    // new one.
    QTest::addRow("Next on the middle item")
        << u"Next"_s << noArgs << true << 1 << qint64(20'000)
        << QStringList{u"seekToNext"_s, u"seek(0,@2)"_s, u"play"_s} << QString() << Reports(QList<qint64>{20'000});
    // Index 2 is the end of the queue: the player gets no call, and the user sees a toast saying
    // that this is already the last one.
    QTest::addRow("Next on the last item")
        << u"Next"_s << noArgs << true << 2 << qint64(0) << none << u"已经是最后一首了"_s << noReport;
    // The row starts paused and still expects play: moving to another item also starts it.
    QTest::addRow("Previous on the middle item")
        << u"Previous"_s << noArgs << false << 1 << qint64(0)
        << QStringList{u"seekToPrevious"_s, u"seek(0,@0)"_s, u"play"_s} << QString() << noReport;
    QTest::addRow("Previous on the first item")
        << u"Previous"_s << noArgs << true << 0 << qint64(0) << none << u"已经是第一首了"_s << noReport;
    // Landing on the end of the item: the completion rules report its length.
    QTest::addRow("Seek +15 s at 100 s of 110 s")
        << u"Seek"_s << QVariantList{qlonglong(15'000'000)} << true << 1 << qint64(100'000)
        << QStringList{u"seek(110000,@-)"_s} << QString() << Reports(QList<qint64>{110'000});
    // 5 s less 15 s would be -10 s, so the seek is held at 0.
    QTest::addRow("Seek -15 s at 5 s") << u"Seek"_s << QVariantList{qlonglong(-15'000'000)} << true << 1
                                       << qint64(5'000) << QStringList{u"seek(0,@-)"_s} << QString() << noReport;
    // 30'000 ms plus 15'000 ms gives 45'000. The player is paused, and no play call follows: a
    // seek leaves the play state alone.
    QTest::addRow("Seek +15 s at 30 s") << u"Seek"_s << QVariantList{qlonglong(15'000'000)} << false << 1
                                        << qint64(30'000) << QStringList{u"seek(45000,@-)"_s} << QString()
                                        << noReport;
    QTest::addRow("SetPosition 42 s on the current item")
        << u"SetPosition"_s << QVariantList{track(trackPath(2)), qlonglong(42'000'000)} << true << 1 << qint64(0)
        << QStringList{u"seek(42000,@-)"_s} << QString() << noReport;
    // Index 1 holds episode 2, so the path of episode 1 names an item that is not current. The
    // request is ignored, yet it is answered with a normal reply and not an error.
    QTest::addRow("SetPosition with a stale track id")
        << u"SetPosition"_s << QVariantList{track(trackPath(1)), qlonglong(42'000'000)} << true << 1 << qint64(0)
        << none << QString() << noReport;
    // 111 s lies past the 110 s item. Unlike Seek, which stops at the end, SetPosition ignores a
    // position out of range, and the next row shows the same below zero.
    QTest::addRow("SetPosition beyond the length")
        << u"SetPosition"_s << QVariantList{track(trackPath(2)), qlonglong(111'000'000)} << true << 1 << qint64(0)
        << none << QString() << noReport;
    QTest::addRow("SetPosition before the start")
        << u"SetPosition"_s << QVariantList{track(trackPath(2)), qlonglong(-1)} << true << 1 << qint64(0) << none
        << QString() << noReport;
    // The stop's own report belongs to the service's report rules.
    QTest::addRow("Stop while playing") << u"Stop"_s << noArgs << true << 1 << qint64(30'000)
                                        << QStringList{u"stop"_s} << QString() << Reports();
    // Paused already counts as stopped enough: the player receives no stop call.
    QTest::addRow("Stop while paused")
        << u"Stop"_s << noArgs << false << 1 << qint64(30'000) << none << QString() << noReport;
}

void TestMprisSession::commands()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    QFETCH(bool, playing);
    QFETCH(int, index);
    QFETCH(qint64, positionMs);
    QFETCH(QStringList, calls);
    QFETCH(QString, toast);
    QFETCH(std::optional<QList<qint64>>, reports);
    loadQueue({episode(1), episode(2), episode(3)}, index);
    if (playing)
        m_player->play();
    // The position is set after play() and before clearCalls(), so the set-up leaves no trace in
    // the recorded calls. The toast spy and the report routine are installed later still, and see
    // just the effects of the method call.
    m_player->setPosition(positionMs);
    ManualClock::flush();
    m_player->clearCalls();
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QList<qint64> reported;
    m_service->setReportRoutineForTest([&reported](MediaItem, qint64 positionMs) -> QCoro::Task<> {
        if (positionMs > 0) // start records (0 s) are not what these rows count
            reported << positionMs;
        co_return;
    });

    const QDBusMessage reply = m_client->call(MprisClient::kPlayer, method, args);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // Waits for the expected calls to turn up. For a row that expects none this would pass at once
    // and prove nothing, so the settle and flush below give a late or surplus call time to appear
    // before the list is compared again.
    if (!calls.isEmpty())
        QTRY_COMPARE(m_player->calls(), calls);
    m_client->settle();
    ManualClock::flush();
    QCOMPARE(m_player->calls(), calls);
    QStringList shown;
    for (const auto &args : std::as_const(toasts))
        shown << args.at(0).toString();
    QCOMPARE(shown, toast.isEmpty() ? QStringList() : QStringList{toast});
    if (reports)
        QCOMPARE(reported, *reports);
}

void TestMprisSession::playerProperties_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("status");
    QTest::addRow("no item") << int(NoItem) << u"Stopped"_s;
    QTest::addRow("playing") << int(Playing) << u"Playing"_s;
    QTest::addRow("paused") << int(Paused) << u"Paused"_s;
    QTest::addRow("completed") << int(Completed) << u"Stopped"_s;
}

void TestMprisSession::playerProperties()
{
    QFETCH(int, setup);
    QFETCH(QString, status);
    if (setup != NoItem) {
        // Completed uses the last item, index 1, so that finishing it leaves no next item to move
        // on to. That is why the expected episode number below is 2 in that case.
        loadQueue({episode(1), episode(2)}, setup == Completed ? 1 : 0);
        m_player->play();
        if (setup == Paused)
            m_player->pause();
        if (setup == Completed)
            m_player->finishItem();
    }
    ManualClock::flush();

    QCOMPARE(m_client->property(u"PlaybackStatus"_s).toString(), status);
    const QVariantMap metadata = m_client->metadata();
    const bool hasItem = setup != NoItem;
    const int n = setup == Completed ? 2 : 1;
    const QVariant trackId = metadata.value(u"mpris:trackid"_s);
    // The type is checked as well as the value, since MPRIS wants an object path here and a plain
    // string would not do. The length below is checked for a 64-bit integer in the same way.
    QCOMPARE(trackId.userType(), qMetaTypeId<QDBusObjectPath>());
    if (hasItem) {
        QCOMPARE(trackId.value<QDBusObjectPath>().path(), trackPath(n));
        QCOMPARE(metadata.value(u"xesam:title"_s).toString(), u"第%1集 晨间故事"_s.arg(n));
        QCOMPARE(metadata.value(u"xesam:album"_s).toString(), u"晨读专辑"_s);
        QCOMPARE(metadata.value(u"xesam:artist"_s).toStringList(), QStringList{u"禾音晨读"_s});
        QCOMPARE(metadata.value(u"mpris:length"_s).userType(), QMetaType::LongLong);
        QCOMPARE(metadata.value(u"mpris:length"_s).toLongLong(), 110'000'000LL);
        QCOMPARE(metadata.value(u"mpris:artUrl"_s).toString(),
                 u"http://127.0.0.1/media/image/cover-0%1.png"_s.arg(n));
    } else {
        // The path MPRIS reserves for having no current track. It is then the sole metadata entry,
        // with no empty title or zero length beside it.
        QCOMPARE(trackId.value<QDBusObjectPath>().path(), u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s);
        QCOMPARE(metadata.size(), 1);
    }
    // These three follow whether there is an item, not whether it plays: they stay true after
    // completion, when the status is Stopped.
    for (const QString &flag : {u"CanPlay"_s, u"CanPause"_s, u"CanSeek"_s})
        QCOMPARE(m_client->property(flag).toBool(), hasItem);
    // True in each setup, even with no item at all, so they do not show up in the change signal
    // when a queue is loaded.
    for (const QString &flag : {u"CanGoNext"_s, u"CanGoPrevious"_s, u"CanControl"_s})
        QCOMPARE(m_client->property(flag).toBool(), true);
    QCOMPARE(m_client->property(u"Rate"_s).toDouble(), 1.0);
    QCOMPARE(m_client->property(u"MinimumRate"_s).toDouble(), 0.5);
    QCOMPARE(m_client->property(u"MaximumRate"_s).toDouble(), 3.0);
    QCOMPARE(m_client->property(u"Volume"_s).toDouble(), 1.0);
}

void TestMprisSession::noLoopOrShuffleInAnyPlayOrder_data()
{
    QTest::addColumn<PlaybackMode>("mode");
    QTest::addColumn<LoopMode>("loop");
    QTest::addRow("sequential") << PlaybackMode::sequential << LoopMode::All;
    QTest::addRow("shuffle") << PlaybackMode::shuffle << LoopMode::Off;
    QTest::addRow("repeatOne") << PlaybackMode::repeatOne << LoopMode::One;
}

// Sets both the service's play order and the player's loop mode to each pairing, and expects the
// desktop to see neither of them.
void TestMprisSession::noLoopOrShuffleInAnyPlayOrder()
{
    QFETCH(PlaybackMode, mode);
    QFETCH(LoopMode, loop);
    loadQueue({episode(1), episode(2)}, 0);
    Hook::setMode(m_service, mode);
    m_player->setLoopMode(loop);
    m_player->play();
    QCOMPARE(m_client->property(u"LoopStatus"_s).toString(), u"None"_s);
    // Compared as a variant, because toBool() would turn a failed read into the expected false.
    QCOMPARE(m_client->property(u"Shuffle"_s), QVariant(false));
}

// The length is cut to whole seconds, not rounded: 109'600 ms from the player gives 109'000'000
// µs, although the item itself says 110 s.
void TestMprisSession::lengthFallsBackToThePlayer_data()
{
    QTest::addColumn<qint64>("itemSeconds");
    QTest::addColumn<std::optional<qint64>>("playerMs");
    QTest::addColumn<qint64>("lengthUs"); // -1: left out
    // The window shows the player's length once it knows it: so does the desktop.
    QTest::addRow("player's once known") << qint64(110) << std::optional<qint64>(109'600) << qint64(109'000'000);
    QTest::addRow("item's own before") << qint64(110) << std::optional<qint64>() << qint64(110'000'000);
    QTest::addRow("player's when the item has none") << qint64(0) << std::optional<qint64>(200'000)
                                                     << qint64(200'000'000);
    QTest::addRow("neither") << qint64(0) << std::optional<qint64>() << qint64(-1);
}

void TestMprisSession::lengthFallsBackToThePlayer()
{
    QFETCH(qint64, itemSeconds);
    QFETCH(std::optional<qint64>, playerMs);
    QFETCH(qint64, lengthUs);
    // Passes the player's length explicitly; the shorter overload would always make it equal to
    // the item's.
    loadQueue({episode(1, itemSeconds)}, 0, playerMs);
    const QVariantMap metadata = m_client->metadata();
    // With neither length known the key has to be missing altogether, not present with 0.
    QCOMPARE(metadata.contains(u"mpris:length"_s), lengthUs >= 0);
    if (lengthUs >= 0)
        QCOMPARE(metadata.value(u"mpris:length"_s).toLongLong(), lengthUs);
}

void TestMprisSession::changesAreCoalescedAndNeverCarryPosition()
{
    // Lets the signals from start-up arrive and drops them, so the count below starts from
    // nothing.
    m_client->settleAndClear();

    // Queue, item, load and start in one turn: one signal with all of it.
    loadQueue({episode(1), episode(2)}, 0);
    m_player->play();
    QTRY_COMPARE(m_client->changes.size(), 1);
    const MprisClient::Change first = m_client->changes.constFirst();
    QCOMPARE(first.interface, MprisClient::kPlayer);
    QStringList keys = first.changed.keys();
    keys.sort();
    // Just the properties that differ from the state without an item. CanGoNext and CanGoPrevious
    // were true before, and Rate is still 1.0, so none of them is listed.
    QCOMPARE(keys, (QStringList{u"CanPause"_s, u"CanPlay"_s, u"CanSeek"_s, u"Metadata"_s, u"PlaybackStatus"_s}));
    QCOMPARE(first.changed.value(u"PlaybackStatus"_s).toString(), u"Playing"_s);
    QCOMPARE(first.changed.value(u"Metadata"_s).toMap().value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
             trackPath(1));

    // Five seconds of playback: position ticks, a pause, a resume, a new speed.
    m_client->settleAndClear();
    // 25 ticks of 200 ms make 5 s. The pause comes at 2.0 s, the resume at 2.4 s and the new speed
    // at 4.0 s. The position is set by hand on each tick whatever the state or speed, which is why
    // it ends at exactly 5'000'000 µs.
    for (int tick = 1; tick <= 25; ++tick) {
        m_clock->advance(200);
        m_player->setPosition(tick * 200);
        if (tick == 10)
            m_player->pause();
        if (tick == 12)
            m_player->play();
        if (tick == 20)
            m_player->setSpeed(1.5);
        // Ends the turn on each tick. Without it the pause and the resume could merge into one
        // signal, and the Paused status would be lost.
        QCoreApplication::processEvents();
    }
    m_client->settle();
    QStringList statuses;
    for (const auto &change : std::as_const(m_client->changes)) {
        if (change.changed.contains(u"PlaybackStatus"_s))
            statuses << change.changed.value(u"PlaybackStatus"_s).toString();
    }
    QCOMPARE(statuses, (QStringList{u"Paused"_s, u"Playing"_s}));
    const QStringList all = keysOf(m_client->changes);
    QCOMPARE(all.count(u"Rate"_s), 1);
    QVERIFY2(!all.contains(u"Position"_s), qPrintable(all.join(u',')));
    QVERIFY2(!all.contains(u"Metadata"_s), "the item did not change");
    QCOMPARE(m_client->property(u"Rate"_s).toDouble(), 1.5);
    // Position is there for the asking.
    QCOMPARE(m_client->property(u"Position"_s).toLongLong(), 5'000'000LL);
}

void TestMprisSession::seekedAfterSeeksAndItemChanges()
{
    m_client->settleAndClear();
    loadQueue({episode(1), episode(2)}, 0);
    m_player->play();
    // The new item is announced at position 0, even though nothing has called seek() yet.
    QTRY_COMPARE(m_client->seeks, QList<qlonglong>{0});

    // A seek made inside the app, at the slider for example.
    m_clock->advance(1000);
    m_player->seek(42'000);
    // The player's 42'000 ms arrives as 42'000'000 µs, once.
    QTRY_COMPARE(m_client->seeks, (QList<qlonglong>{0, 42'000'000}));

    // Playing on and pausing where the clock says is no jump.
    m_clock->advance(3000);
    // 42'000 ms plus the 3'000 ms the clock has moved is 45'000, just where steady playback would
    // be, so the pause must not add a third entry.
    m_player->setPosition(45'000);
    m_player->pause();
    m_client->settle();
    QCOMPARE(m_client->seeks.size(), 2);

    // The next item starts at its beginning.
    m_player->seek(0, 1);
    // Waits on the count, since the new entry is another 0 and looks like the first one.
    QTRY_COMPARE(m_client->seeks.size(), 3);
    QCOMPARE(m_client->seeks.last(), 0);
    QCOMPARE(m_client->metadata().value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(), trackPath(2));
}

void TestMprisSession::secondInstanceGetsInstanceName()
{
    const QString plain = u"org.mpris.MediaPlayer2.heyin"_s;
    // The process id keeps the fallback name unique: with process id 4711 it would end in
    // heyin.instance4711.
    const QString instance = plain + u".instance"_s + QString::number(QCoreApplication::applicationPid());
    QCOMPARE(m_session->busName(), plain);

    // A second app on the same bus: a connection of its own, as another
    // process would have.
    const QString connectionName = u"second-app"_s;
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName).isConnected());
    {
        // The inner block ends the second session and its client before the checks below, which
        // look for the name being released.
        MprisMediaSession second(connectionName);
        // Registration is a coroutine; waiting for it here means the bus name is settled before
        // busName() is read.
        QCoro::waitFor(second.registerHandler(m_service, MediaSessionConfig{}));
        QCOMPARE(second.busName(), instance);
        MprisClient other(instance);
        QVERIFY(other.nameHasOwner(instance));
        QCOMPARE(other.property(u"Identity"_s, MprisClient::kRoot).toString(), u"禾音"_s);
        // Stopped, because this session was registered with the same service and no queue has been
        // loaded in this test.
        QCOMPARE(other.property(u"PlaybackStatus"_s).toString(), u"Stopped"_s);
    }
    // Gone with its session; the first keeps its name.
    QVERIFY(!m_client->nameHasOwner(instance));
    QVERIFY(m_client->nameHasOwner(plain));
    // Done after the block, as the second session used this connection by its name until it was
    // destroyed.
    QDBusConnection::disconnectFromBus(connectionName);
}

void TestMprisSession::disposeGivesUpTheName()
{
    loadQueue({episode(1), episode(2)}, 0);
    m_player->play();
    ManualClock::flush();
    const QString name = m_session->busName();
    QVERIFY(m_client->nameHasOwner(name));
    // Clears the calls from loading and playing, so the final list starts at dispose().
    m_player->clearCalls();
    m_service->dispose();
    QTRY_VERIFY(!m_client->nameHasOwner(name));
    // A request the desktop sent just before reaches a session that no
    // longer drives the player.
    m_session->pause();
    m_session->next();
    m_session->play();
    ManualClock::flush();
    // A single stop proves that the pause, next and play sent to the disposed session did not get
    // through to the player.
    QCOMPARE(m_player->calls(), QStringList{u"stop"_s}); // the dispose's own stop
}

void TestMprisSession::noSessionBusLeavesPlaybackAlone()
{
    // Takes down what init() built, except the clock, which the new service uses again. The client
    // goes first, as in cleanup().
    m_client.reset();
    AudioPlayerService::resetForTest();
    const QString connectionName = u"no-bus"_s;
    // The failed attempt leaves an unconnected connection under this name, which the session below
    // then finds.
    QVERIFY(!QDBusConnection::connectToBus(u"unix:path=/nonexistent/heyin-test-bus"_s, connectionName).isConnected());

    // Both observers must be in place before startService(), because the failure happens while the
    // service starts.
    LogCapture log;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    startService(new MprisMediaSession(connectionName));
    const QStringList failures = log.lines().filter(u"media session initialisation failed"_s);
    // Exactly one line: the failure is logged once and not repeated.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.constFirst().contains(u"no D-Bus session bus"_s), qPrintable(failures.constFirst()));
    QVERIFY(!log.containsPart(u"mainErr:"_s));
    // An empty bus name shows that the session did not take one.
    QVERIFY(m_session->busName().isEmpty());

    // Playback goes on as before.
    loadQueue({episode(1), episode(2)}, 1);
    m_player->play();
    ManualClock::flush();
    // Index 1 of the queue is episode 2, so playback picked the requested item even with no
    // session to announce it.
    QCOMPARE(episodeIdOf(*m_service->currentMediaItem()), uuid(2));
    QVERIFY(m_service->isPlaying());
    QCOMPARE(toasts.size(), 0);
    QDBusConnection::disconnectFromBus(connectionName);
}

QTEST_MAIN(TestMprisSession)
#include "tst_mpris_session.moc"
