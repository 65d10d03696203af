// A cold start's restore as the app makes it: the real connectivity provider
// before the process has sent any request, the production GStreamer player
// and the stand-in's media; the seeded device's last episode ends up paused
// at its saved second.
#include "base/Clock.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "service/player/GstMediaPlayer.h"
#include "service/session/MediaSession.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QCoro::Task<bool> coldStartFinished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}
} // namespace

class TstRestoreColdStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void restoresBeforeAnyOtherRequest();

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
};

void TstRestoreColdStart::initTestCase()
{
    setupGlobalDebugPrint();
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true"); // before GStreamer starts its threads
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
}

void TstRestoreColdStart::cleanupTestCase()
{
    AudioPlayerService::resetForTest();
}

void TstRestoreColdStart::restoresBeforeAnyOtherRequest()
{
    // Nothing has gone through the REST client yet: its cached flag says no network.
    QVERIFY(!AppNet::instance().hasNetwork());
    UserData::getInstance();
    UserData::instance().setStringValue(PrefKeys::myDefId, StandinServer::seedId(u"device/seeded"_s));
    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    LogCapture log;
    const qint64 since = m_server.lastSequence();
    QVERIFY(waitTask(coldStartFinished(service->restoreFromServerPlayHistory()), 60000));

    QVERIFY(!log.containsPart(u"🎵 No network connection available"_s));
    const QJsonArray requests = m_server.requests(since);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().toObject().value(u"path"_s).toString(),
             u"/api/podcast-management/play-history/flutter"_s);
    const auto current = service->currentMediaItem();
    QVERIFY(current);
    QCOMPARE(episodeIdOf(*current), StandinServer::seedId(u"episode/2/2"_s));
    QVERIFY(log.containsPart(u"🎵 Play history restored successfully"_s));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->position() - 12'000) < 1000, 10000);
    QVERIFY(!player->playing());
    QVERIFY(!service->isPlaying());
}

QTEST_MAIN(TstRestoreColdStart)
#include "tst_restore_cold_start.moc"
