// Item switches at random, hundreds of them, through real GStreamer against
// the stand-in over loopback: taps on the queue, the skip buttons, the end of
// an item, the desktop's Next/Previous over a private session bus and a
// restore from the stored profile, among streamed and downloaded entries in
// every format podcasts publish in (MP3, M4A, Ogg Vorbis, Opus, FLAC, WAV),
// served with their own type and as audio/mpeg, paused and playing, at every
// offered speed, while downloads finish and the cache is cleared. It is meant
// to run under the sanitizers (./dev sanitize, ./dev sanitize thread), where a
// race between the player's thread and GStreamer's streaming threads shows as
// a report instead of a rare crash.
//
// HEYIN_STRESS_SWITCHES sets the number of switches of each row;
// HEYIN_STRESS_SEED replays a run (each run logs its seed first, and every
// step as it takes it).
#include "AudioServiceRig.h"
#include "mpris/MprisClient.h"

#include "base/AppZone.h"
#include "base/CacheManager.h"
#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "db/DatabaseHelper.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "service/download/DownloadHelper.h"
#include "service/download/DownloadManagerService.h"
#include "service/player/GstMediaPlayer.h"
#include "service/session/MprisMediaSession.h"
#include "support/AppSignIn.h"
#include "support/SlowBuild.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "vm/play/PlayerControls.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The speeds the speed picker offers.
constexpr double kStressSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

// The episodes of the stand-in's album in every format podcasts publish in
// (an 80-s episode each, and a 7-s Ogg under ".oga"): they go into the queue
// between the restored album's MP3 episodes, so neighbours differ in format.
constexpr const char *kStressFormats[] = {"mp3", "m4a", "vorbis", "opus", "flac", "wav", "short"};

enum class Step {
    Tap,
    Next,
    Previous,
    MprisNext,
    MprisPrevious,
    ToTheEnd,
    Restore,
    NewQueue,
    PlayPause,
    Speed,
    Download,
    ClearCache,
};

struct StepWeight
{
    Step step;
    const char *name;
    int weight;
    bool switches; // counts as an item switch
};
constexpr StepWeight kStressSteps[] = {
    {Step::Tap, "tap", 6, true},
    {Step::Next, "next", 4, true},
    {Step::Previous, "previous", 4, true},
    {Step::MprisNext, "mpris-next", 3, true},
    {Step::MprisPrevious, "mpris-previous", 3, true},
    {Step::ToTheEnd, "to-the-end", 2, true},
    {Step::Restore, "restore", 1, true},
    {Step::NewQueue, "new-queue", 2, true},
    {Step::PlayPause, "play-pause", 5, false},
    {Step::Speed, "speed", 3, false},
    {Step::Download, "download", 2, false},
    {Step::ClearCache, "clear-cache", 1, false},
};

int stressSwitchCount()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("HEYIN_STRESS_SWITCHES", &ok);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 1000;
#else
    return 300;
#endif
}

// Straight to the error stream: Qt Test stops printing messages after its
// warnings limit, long before a run ends, and the app logs plenty.
template<typename... Args>
void stressLog(const char *format, Args... args)
{
    std::fprintf(stderr, format, args...);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The app's log during the run, whole: Qt Test would drop it after its limit.
void stressMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

quint32 stressSeed()
{
    bool ok = false;
    const uint fromEnvironment = qEnvironmentVariable("HEYIN_STRESS_SEED").toUInt(&ok);
    return ok ? quint32(fromEnvironment) : QRandomGenerator::global()->generate();
}

} // namespace

class TestSwitchStress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void randomSwitches_data();
    void randomSwitches();

private:
    void letLoopRun(int ms);
    // Waits, with the loop running, until the current load has ended.
    bool settle(int ms);
    void takeStep(const StepWeight &step);
    // The restored album's episodes with the formats album's between them.
    QList<MediaItem> mixedQueue();

    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
    std::unique_ptr<MprisClient> m_client;
    GstMediaPlayer *m_player = nullptr;
    AudioPlayerService *m_service = nullptr;
    QRandomGenerator m_random;
    QList<MediaItem> m_restored;
    QList<MediaItem> m_formats;
};

void TestSwitchStress::initTestCase()
{
    setupGlobalDebugPrint();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    // Before GStreamer starts its threads: they read the environment.
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true");
    m_dirs = std::make_unique<TempAppDirs>();
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
    UserData::getInstance();
    storeSignIn(m_server);

    m_player = new GstMediaPlayer;
    m_service = AudioPlayerService::createForTest(m_player, &QtClock::instance(), new MprisMediaSession);
    m_service->setNetworkProbeForTest([] { return true; });
    m_client = std::make_unique<MprisClient>();
    QVERIFY(m_client->waitForName());

    // The start of a signed-in listener: the last heard episode with its album as the queue.
    waitTask(m_service->restoreFromServerPlayHistory(), 60000);
    QVERIFY2(m_service->queue().size() >= 3, "the restore gave no album to switch in");
    QTRY_VERIFY_WITH_TIMEOUT(m_player->processingState() == ProcessingState::Ready, 30000);
    m_restored = m_service->queue();

    const QString token = m_server.tokenFor();
    for (const char *key : kStressFormats) {
        const StandinServer::Reply reply = m_server.get(
            u"/api/podcast-management/episode/flutter/"_s + StandinServer::seedId(u"episode/formats/"_s + QLatin1StringView(key)),
            token);
        QCOMPARE(reply.status, 200);
        m_formats << AppUtils::convertAudioBeanToMediaItemBean(AudioBean::fromJson(reply.json().toObject()));
        QVERIFY2(AudioPlayerService::isNetworkId(m_formats.last().id), qPrintable(m_formats.last().id));
    }
}

void TestSwitchStress::cleanupTestCase()
{
    m_client.reset();
    AudioPlayerService::resetForTest();
    DownloadManagerService::resetInstanceForTests();
    DatabaseHelper::instance().close();
    UserData::instance().unloadForTesting();
    m_dirs.reset();
}

void TestSwitchStress::letLoopRun(int ms)
{
    QDeadlineTimer gap(ms);
    while (!gap.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, gap.remainingTime())));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestSwitchStress::settle(int ms)
{
    return QTest::qWaitFor(
        [this] {
            const ProcessingState state = m_player->processingState();
            return state != ProcessingState::Loading;
        },
        ms);
}

QList<MediaItem> TestSwitchStress::mixedQueue()
{
    QList<MediaItem> items;
    for (qsizetype i = 0; i < qMax(m_restored.size(), m_formats.size()); ++i) {
        if (i < m_restored.size())
            items << m_restored.at(i);
        if (i < m_formats.size())
            items << m_formats.at(i);
    }
    return items;
}

void TestSwitchStress::takeStep(const StepWeight &step)
{
    const QList<MediaItem> queue = m_service->queue();
    switch (step.step) {
    case Step::Tap:
        if (!queue.isEmpty())
            PlayerControls::instance().playQueueItem(int(m_random.bounded(int(queue.size()))));
        break;
    case Step::Next:
        AppZone::spawn(m_service->skipToNext());
        break;
    case Step::Previous:
        AppZone::spawn(m_service->skipToPrevious());
        break;
    case Step::MprisNext:
        m_client->call(MprisClient::kPlayer, u"Next"_s);
        break;
    case Step::MprisPrevious:
        m_client->call(MprisClient::kPlayer, u"Previous"_s);
        break;
    case Step::ToTheEnd:
        // The item plays out and the next one starts by itself.
        if (settle(20000) && m_player->duration() && m_player->processingState() == ProcessingState::Ready) {
            AppZone::spawn(m_service->seek(qMax<qint64>(0, *m_player->duration() - 400)));
            AppZone::spawn(m_service->play());
        }
        break;
    case Step::Restore:
        AppZone::spawn(m_service->restoreFromServerPlayHistory());
        break;
    case Step::NewQueue:
        // A play from an episode list: the mixed queue again (a restore
        // gives the last heard album alone), at any of its entries.
        AppZone::spawn(m_service->playNewQueue(mixedQueue(), int(m_random.bounded(int(mixedQueue().size())))));
        break;
    case Step::PlayPause:
        PlayerControls::instance().miniBarPlayPause();
        break;
    case Step::Speed:
        PlayerControls::applySpeedPickerResult(
            QVariantMap{{u"data"_s, kStressSpeeds[m_random.bounded(int(std::size(kStressSpeeds)))]}});
        break;
    case Step::Download:
        // The player's download button, on an entry still streamed.
        if (!queue.isEmpty()) {
            const MediaItem &item = queue.at(int(m_random.bounded(int(queue.size()))));
            if (AudioPlayerService::isNetworkId(item.id))
                DownloadHelper::instance().downloadFromMediaItem(item);
        }
        break;
    case Step::ClearCache:
        AppZone::spawn(DownloadManagerService::instance().clearWithFiles(&CacheManager::clearApplicationCache));
        break;
    }
}

void TestSwitchStress::randomSwitches_data()
{
    // Served with each format's own type, then every file as audio/mpeg (as
    // some hosts label them): the player has to find the format itself.
    QTest::addColumn<bool>("asMpeg");
    QTest::addRow("own types") << false;
    QTest::addRow("as audio/mpeg") << true;
}

void TestSwitchStress::randomSwitches()
{
    QFETCH(bool, asMpeg);
    const quint32 seed = stressSeed();
    const int switches = stressSwitchCount();
    stressLog("switch stress: seed %u, %d switches (HEYIN_STRESS_SEED=%u replays it)", seed, switches, seed);
    m_random.seed(seed);
    const QtMessageHandler testMessages = qInstallMessageHandler(stressMessages);
    auto restoreMessages = qScopeGuard([testMessages] { qInstallMessageHandler(testMessages); });
    QVERIFY(m_server.setAudioAsMpeg(asMpeg));
    // Every entry streamed again (the row before downloaded some), in every
    // format the stand-in serves, as one queue.
    waitTask(DownloadManagerService::instance().clearWithFiles(&CacheManager::clearApplicationCache), 60000);
    waitTask(m_service->playNewQueue(mixedQueue(), 0));

    int total = 0;
    for (const StepWeight &step : kStressSteps)
        total += step.weight;
    int done = 0;
    int steps = 0;
    while (done < switches) {
        int pick = int(m_random.bounded(total));
        const StepWeight *step = &kStressSteps[0];
        for (const StepWeight &candidate : kStressSteps) {
            if (pick < candidate.weight) {
                step = &candidate;
                break;
            }
            pick -= candidate.weight;
        }
        ++steps;
        if (step->switches)
            ++done;
        stressLog("switch stress step %d (switch %d): %s", steps, done, step->name);
        takeStep(*step);
        // Some steps follow at once, inside the load or the buffering the
        // one before started; others after it has settled.
        const int gap = int(m_random.bounded(6));
        if (gap == 0)
            continue;
        if (gap == 5)
            settle(20000);
        else
            letLoopRun(int(m_random.bounded(gap * 60)));
    }

    // Still one working player: a tap plays the entry tapped. Switches and
    // restores still in line go first (a restore that was waiting for the
    // server when the run ended would still take its turn after the tap).
    for (int quiet = 0; quiet < 2; ++quiet) {
        QTRY_VERIFY_WITH_TIMEOUT(!Hook::settingSource(m_service), slowBuildMs(120000));
        letLoopRun(3000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->queue().isEmpty(), 20000);
    const int last = int(m_service->queue().size()) - 1;
    PlayerControls::instance().playQueueItem(last);
    const auto describe = [this] {
        return u"index %1, state %2, playing %3, service item %4, setting source %5"_s
            .arg(m_player->currentIndex().value_or(-1))
            .arg(int(m_player->processingState()))
            .arg(m_player->playing())
            .arg(m_service->currentMediaItem() ? m_service->currentMediaItem()->title : u"none"_s)
            .arg(Hook::settingSource(m_service));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(m_player->currentIndex() == last && m_player->processingState() == ProcessingState::Ready
                                  && m_player->playing(),
                              qPrintable(describe()), slowBuildMs(120000));
    stressLog("switch stress: %d switches in %d steps, seed %u", done, steps, seed);
}

QTEST_MAIN(TestSwitchStress)
#include "tst_switch_stress.moc"
