// One list started end to end: the stand-in's seeded episodes through the
// production player over loopback HTTP.
#include "app/AppQuit.h"
#include "base/LogUtils.h"
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "net/AppNet.h"
#include "playback/AudioServiceRig.h"
#include "service/player/GstMediaPlayer.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

class TstStartersMedia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void listStartsAtTheTappedEpisode();

private:
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
};

void TstStartersMedia::initTestCase()
{
    setupGlobalDebugPrint();
    // With sync=true fakesink takes buffers at clock speed, so the position advances as in real
    // playback without a sound device; by default it would swallow them as fast as they come.
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true"); // before GStreamer starts its threads
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    // The address is read from the running server, so this has to follow start().
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
    AppRouter::initialize();
}

void TstStartersMedia::cleanupTestCase()
{
    // The test does these two steps itself at its end, but a failed check returns from it early;
    // they are repeated here for that case.
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    // As the app does on quit: the start still waiting for the player page it
    // opened (never closed here) ends, and with it what it holds.
    AppQuit::finishSuspendedWork();
}

void TstStartersMedia::listStartsAtTheTappedEpisode()
{
    Navigator navigator;
    navigator.attach();
    navigator.start();

    QList<AudioBean> episodes;
    // Each episode goes through the app's own JSON parsing, so the list has the shape the app
    // would get from the server.
    for (int n : {41, 42, 43}) {
        const QString id = StandinServer::seedId(u"episode/1/%1"_s.arg(n));
        const StandinServer::Reply reply = m_server.get(u"/api/podcast-management/episode/flutter/"_s + id);
        QCOMPARE(reply.status, 200);
        episodes << AudioBean::fromJson(reply.json().toObject());
        QCOMPARE(episodes.last().idValue(), id);
        QVERIFY(episodes.last().fullUrl);
    }

    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    AppUtils::instance().audioService = service;
    // Taken after the episodes were fetched, so that the requests examined below are those made
    // from the start of the list onwards.
    const qint64 since = m_server.lastSequence();

    EpisodeNavigationUtils::navigateToEpisodeList(episodes, 1);
    QCOMPARE(navigator.current()->location(), u"/play/audio"_s);
    // A position beyond 500 shows that media really is running through the pipeline, which the
    // playing flag alone would not.
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 500, 15000);
    // All three episodes are expected in the queue, so the tapped index 1 is also the player's
    // index.
    QCOMPARE(player->currentIndex(), std::optional<int>(1));
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), episodes.at(1).idValue());
    QCOMPARE(service->queue().size(), 3);

    // Set once the tapped episode's file is requested and kept from then on; requests for other
    // paths neither help nor fail the check.
    bool mediaAsked = false;
    for (const QJsonValue &request : m_server.requests(since)) {
        const QString path = request.toObject().value(u"path"_s).toString();
        if (path.contains(u"play-history"_s))
            continue; // the service's start record of the new episode
        mediaAsked = mediaAsked || path == u"/media/audio/"_s + episodes.at(1).idValue() + u".mp3"_s;
    }
    QVERIFY(mediaAsked);
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
}

QTEST_MAIN(TstStartersMedia)
#include "tst_starters_media.moc"
