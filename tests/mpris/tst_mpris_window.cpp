// What the window says about playback agrees with the player and with the
// desktop's media controls: the whole app on the stand-in, episodes played
// through GStreamer, the desktop a client on a private bus (dbus-run-session,
// set up by CTest). The play buttons after an item stopped by itself, the
// time labels at the end, the slider while the next item loads, and the
// player after a sign-out.
#include "AudioServiceHook.h"
#include "MprisClient.h"

#include "bean/AudioBean.h"
#include "service/audio/AudioPlayerService.h"
#include "service/player/GstMediaPlayer.h"
#include "service/session/MprisMediaSession.h"
#include "support/AppSignIn.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "utils/AppUtils.h"
#include "vm/play/PlayerControls.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class TstMprisWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void endOfTheQueueShowsStopped();
    void endOfTheQueueShowsOneSecond();
    void sliderShowsTheNextItemWhileItLoads();
    void signOutEmptiesThePlayer();

private:
    bool playToTheEnd();
    // An audio episode of the seeded catalogue whose file is `mediaFile`, as
    // the app converts it for the queue.
    MediaItem episodeWithMedia(const QString &mediaFile);
    QQuickItem *item(const QString &name) { return PageRig::visibleItem(m_rig->window()->contentItem(), name); }
    QString text(const QString &name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    bool playing(const QString &name) { return item(name) && item(name)->property("playing").toBool(); }

    std::unique_ptr<PageRig> m_rig;
    AudioPlayerService *m_service = nullptr;
    std::unique_ptr<MprisClient> m_desktop;
};

void TstMprisWindow::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true");
}

void TstMprisWindow::init()
{
    m_rig = std::make_unique<PageRig>();
    QVERIFY(m_rig->startServer());
    m_service = AudioPlayerService::createForTest(new GstMediaPlayer, &QtClock::instance(), new MprisMediaSession);
    AppUtils::instance().audioService = m_service;
    QVERIFY(m_rig->startApp());
    QVERIFY(m_rig->home());
    m_desktop = std::make_unique<MprisClient>();
    QVERIFY(m_desktop->waitForName());
}

void TstMprisWindow::cleanup()
{
    m_desktop.reset();
    if (m_rig)
        m_rig->stop();
    m_rig.reset();
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    m_service = nullptr;
}

MediaItem TstMprisWindow::episodeWithMedia(const QString &mediaFile)
{
    const QString id = m_rig->server.storeValue(u"SELECT id FROM episodes WHERE media_file = ? ORDER BY id LIMIT 1"_s,
                                                {mediaFile}).toString();
    const StandinServer::Reply reply = m_rig->server.get(u"/api/podcast-management/episode/"_s + id);
    if (id.isEmpty() || reply.status != 200)
        return {};
    return AppUtils::convertAudioBeanToMediaItemBean(AudioBean::fromJson(reply.json().toObject()));
}

// The queue's only episode (35.97 s long; the catalogue says 36 s) played to
// its end from near it, as the desktop's position control puts it; false
// when it did not get there.
bool TstMprisWindow::playToTheEnd()
{
    const MediaItem episode = episodeWithMedia(u"audio/voice-5.mp3"_s);
    if (episode.id.isEmpty() || episode.duration != 36)
        return false;
    waitTask(m_service->playNewQueue({episode}, 0), 20000);
    if (!m_rig->open(u"/play/audio"_s))
        return false;
    const auto status = [this] { return m_desktop->property(u"PlaybackStatus"_s).toString(); };
    if (!QTest::qWaitFor([&] { return status() == u"Playing"_s; }, 10000))
        return false;
    const QVariant track = m_desktop->metadata().value(u"mpris:trackid"_s);
    if (m_desktop->call(MprisClient::kPlayer, u"SetPosition"_s, {track, qlonglong(33'000'000)}).type()
        != QDBusMessage::ReplyMessage)
        return false;
    return QTest::qWaitFor([&] { return status() == u"Stopped"_s; }, 15000)
           && m_service->processingState() == ProcessingState::Completed;
}

// Stopped at its end, every play button shows "play".
void TstMprisWindow::endOfTheQueueShowsStopped()
{
    QVERIFY(playToTheEnd());
    QTRY_VERIFY(!playing(u"playerHead"_s));
    QVERIFY(m_rig->open(u"/home/updateToday"_s));
    QTRY_VERIFY(item(u"botPlayWidget"_s));
    QVERIFY(!playing(u"botPlayWidget"_s));
    QVERIFY(m_rig->home());
    QVERIFY(item(u"playToggle"_s));
    QVERIFY(!item(u"playToggle"_s)->property("showsPause").toBool());
    QCOMPARE(item(u"playSign"_s)->property("name").toString(), u"play_circle_filled"_s);
}

// At the end the time labels show one second, never past the length, and
// the desktop the same one.
void TstMprisWindow::endOfTheQueueShowsOneSecond()
{
    QVERIFY(playToTheEnd());
    QTRY_VERIFY(text(u"durationLabel"_s) == u"00:35"_s);
    const qint64 length = m_desktop->metadata().value(u"mpris:length"_s).toLongLong() / 1'000'000;
    const qint64 position = m_desktop->property(u"Position"_s).toLongLong() / 1'000'000;
    QCOMPARE(text(u"positionLabel"_s), u"00:35"_s);
    QCOMPARE(length, 35);
    QCOMPARE(position, 35);
}

// While the next episode loads (its file held back by the server), the time
// and the slider show where it starts, not where the one before stood.
void TstMprisWindow::sliderShowsTheNextItemWhileItLoads()
{
    const MediaItem first = episodeWithMedia(u"audio/voice-3.mp3"_s);
    const MediaItem second = episodeWithMedia(u"audio/voice-4.mp3"_s);
    QVERIFY(!first.id.isEmpty() && !second.id.isEmpty());
    waitTask(m_service->playNewQueue({first, second}, 0), 20000);
    QVERIFY(m_rig->open(u"/play/audio"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->property(u"PlaybackStatus"_s).toString(), u"Playing"_s, 10000);
    const QVariant track = m_desktop->metadata().value(u"mpris:trackid"_s);
    QCOMPARE(m_desktop->call(MprisClient::kPlayer, u"SetPosition"_s, {track, qlonglong(17'000'000)}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(text(u"positionLabel"_s), u"00:17"_s, 5000);

    QVERIFY(m_rig->server.delayNext(u"GET"_s, QUrl(second.id).path(), 8000, 3));
    QVERIFY(item(u"nextButton"_s));
    m_rig->click(item(u"nextButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(episodeIdOf(*m_service->currentMediaItem()), episodeIdOf(second), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(text(u"positionLabel"_s), u"00:00"_s, 3000);
    QCOMPARE(item(u"positionSlider"_s)->property("value").toDouble(), 0.0);
    // Still loading: what showed was the load's own start.
    QCOMPARE(m_service->processingState(), ProcessingState::Loading);
}

// A listener signs out while an episode plays, another signs in: the player
// and its queue hold nothing of the first, and nothing the second does
// reports the first's episode into the second's history.
void TstMprisWindow::signOutEmptiesThePlayer()
{
    storeSignIn(m_rig->server, u"user/demo"_s);
    const MediaItem episode = episodeWithMedia(u"audio/voice-3.mp3"_s);
    QVERIFY(!episode.id.isEmpty());
    waitTask(m_service->playNewQueue({episode}, 0), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->property(u"PlaybackStatus"_s).toString(), u"Playing"_s, 10000);

    QVERIFY(m_rig->open(u"/mine/setting"_s));
    QVERIFY(item(u"logoutRow"_s));
    PageRig::scrollIntoView(item(u"logoutRow"_s));
    m_rig->click(item(u"logoutRow"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_service->queue().isEmpty() && !m_service->currentMediaItem(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->property(u"PlaybackStatus"_s).toString(), u"Stopped"_s, 5000);
    QVERIFY(m_rig->home());

    const QString newbie = StandinServer::seedId(u"user/newbie"_s);
    const auto historyOfNewbie = [&] {
        return m_rig->server.execSql(u"SELECT COUNT(*) FROM play_history WHERE owner_id = ?"_s, {newbie});
    };
    QCOMPARE(historyOfNewbie(), 0);
    storeSignIn(m_rig->server, u"user/newbie"_s);
    waitTask(m_service->restorePlayHistoryAfterLogin(), 20000);
    QVERIFY(m_service->queue().isEmpty());
    QVERIFY(!m_service->currentMediaItem());
    // The listener presses play (the home's centre button does the same).
    const qint64 since = m_rig->server.lastSequence();
    ToastSpy toasts;
    PlayerControls::instance().playStartAudio();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"没有可播放的音频"_s) || m_service->isPlaying(), 10000);
    QVERIFY(!m_service->isPlaying());
    QCOMPARE(m_rig->requestCount(u"/api/podcast-management/play-history"_s, since, u"POST"_s), 0);
    QCOMPARE(historyOfNewbie(), 0);
}

QTEST_MAIN(TstMprisWindow)
#include "tst_mpris_window.moc"
