// The session over the production player: a stand-in episode, fetched and
// converted as the app does, played through GStreamer and driven by a desktop
// client on the bus. Runs inside dbus-run-session (set up by CTest).
#include "AudioServiceHook.h"
#include "MprisClient.h"

#include "base/LogUtils.h"
#include "bean/AudioBean.h"
#include "service/audio/AudioPlayerService.h"
#include "service/player/GstMediaPlayer.h"
#include "service/session/MprisMediaSession.h"
#include "support/StandinServer.h"
#include "utils/AppUtils.h"

#include <QDBusObjectPath>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMprisPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void desktopDrivesRealPlayback();

private:
    StandinServer m_server;
};

void TestMprisPlayback::initTestCase()
{
    setupGlobalDebugPrint();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    // A skip in initTestCase() skips the test functions too, so a machine without the decoder does
    // not report a failure.
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    // Set before any player exists. With sync=true the sink takes buffers at clock time, so the
    // position runs at real speed without a sound device.
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true");
    QVERIFY(m_server.start());
}

void TestMprisPlayback::cleanup()
{
    // Runs after a failed check as well, which returns early from the test function.
    AudioPlayerService::resetForTest();
}

void TestMprisPlayback::desktopDrivesRealPlayback()
{
    const QString episodeId = StandinServer::seedId(u"episode/1/1"_s);
    const StandinServer::Reply reply = m_server.get(u"/api/podcast-management/episode/"_s + episodeId);
    QCOMPARE(reply.status, 200);
    MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(AudioBean::fromJson(reply.json().toObject()));
    QVERIFY(!item.title.isEmpty());
    QVERIFY(item.id.startsWith(m_server.baseUrl().toString()));

    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new MprisMediaSession);
    MprisClient client;
    QVERIFY(client.waitForName());
    // The queue and the player's sources are set separately and must agree: index 0 is this
    // episode in both.
    AudioPlayerServiceTestHook::setQueue(service, {item});
    player->setSources({QUrl(item.id)}, 0);
    QTRY_COMPARE_WITH_TIMEOUT(player->processingState(), ProcessingState::Ready, 10000);
    QTRY_COMPARE(client.property(u"PlaybackStatus"_s).toString(), u"Paused"_s);
    const QVariantMap metadata = client.metadata();
    QCOMPARE(metadata.value(u"xesam:title"_s).toString(), item.title);
    // A hyphen is not allowed in a D-Bus object path, so each one appears as its hex code, _2d.
    QCOMPARE(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
             u"/org/heyin/episode/"_s + QString(episodeId).replace(u"-"_s, u"_2d"_s));
    // Lengths are in microseconds. More than 30 s leaves room for the 15 s jump below to land
    // inside the episode.
    QVERIFY(metadata.value(u"mpris:length"_s).toLongLong() > 30'000'000);
    // Drops the signals from loading, so the keys collected at the end come from the desktop's
    // commands alone.
    client.settleAndClear();

    // Play from the desktop; the position runs and is read, never announced.
    QCOMPARE(client.call(MprisClient::kPlayer, u"PlayPause"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(client.property(u"PlaybackStatus"_s).toString(), u"Playing"_s, 5000);
    // Waiting until 1 s has passed sets the floor for the seek: 1 s plus 15 s gives the 16'000'000
    // checked below.
    QTRY_VERIFY_WITH_TIMEOUT(client.property(u"Position"_s).toLongLong() > 1'000'000, 5000);

    // Fast-forward as a media key does.
    QCOMPARE(client.call(MprisClient::kPlayer, u"Seek"_s, {qlonglong(15'000'000)}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!client.seeks.isEmpty(), 5000);
    QVERIFY2(client.seeks.last() >= 16'000'000, qPrintable(QString::number(client.seeks.last())));
    QTRY_VERIFY_WITH_TIMEOUT(client.property(u"Position"_s).toLongLong() >= 16'000'000, 5000);

    QCOMPARE(client.call(MprisClient::kPlayer, u"Pause"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(client.property(u"PlaybackStatus"_s).toString(), u"Paused"_s, 5000);
    client.settle();
    QStringList keys;
    // Gathers the keys of each change since the clear. Position moved by more than 16 s in that
    // time, yet must not be among them.
    for (const auto &change : std::as_const(client.changes))
        keys += change.changed.keys();
    QVERIFY(keys.contains(u"PlaybackStatus"_s));
    QVERIFY2(!keys.contains(u"Position"_s), qPrintable(keys.join(u',')));
}

QTEST_MAIN(TestMprisPlayback)
#include "tst_mpris_playback.moc"
