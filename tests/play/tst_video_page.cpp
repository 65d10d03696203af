// The video page in the whole app on the stand-in server: the loading texts on
// a throttled MP4, the play-history saves (pause, slider, leaving), full
// screen with its 5 s hide timer, the error screen with "重试", a downloaded
// file, and the big play button. The player is the real one where the media
// matter and the fake where positions must be exact; the page's waits run on
// a manual clock.
#include "VideoAppRig.h"

#include "base/GlobalLoader.h"
#include "service/audio/AudioPlayerService.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using VideoPage::advanceUntil;
using VideoPage::kHistoryPath;
using VideoPage::sid;

// The cases share one rig and start from the home page, signed in and with the throttle off. Those
// that need exact positions install FakeVideoPlayer first and then open the page through openFake;
// the others load real media. The page's own waits move only when a case advances m_rig.clock,
// while clicks, requests and the real player need real time. That is why advanceUntil and the QTRY
// macros stand side by side. Saves are checked from outside: a case notes the server's last
// sequence number and looks at the requests recorded after it.
class TstVideoPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.start()); }
    void cleanupTestCase() { m_rig.stop(); }
    void init()
    {
        QVERIFY(m_rig.home());
        // The throttle belongs to the server, which outlives a case. statusSequence sets it to
        // 40000, and a failed check there returns before its own reset, so the next case would
        // load slowly.
        m_rig.server.setThrottle(0);
        // playHistory signs out for two of its identities; without this the following cases would
        // inherit that.
        m_rig.signIn(true);
    }

    void formatDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("0") << 0.0 << u"00:00"_s;
        QTest::addRow("65") << 65.0 << u"01:05"_s;
        // Minutes are not folded into hours: 3725 s is 62 full minutes and 5 s, so the text is
        // 62:05.
        QTest::addRow("3725") << 3725.0 << u"62:05"_s;
        // Fractions are cut, not rounded; rounding 59.9 would give 01:00.
        QTest::addRow("59.9 cut") << 59.9 << u"00:59"_s;
    }
    void formatDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(VideoPlayingPageState::formatDuration(seconds), text);
    }

    // The loading texts on a slow MP4, the paused background audio, the grabs.
    void statusSequence()
    {
        // Set before the page opens, because the page starts to load its video on its own once it
        // is open.
        QVERIFY(m_rig.server.setThrottle(40000));
        QVERIFY(m_rig.open(u"/play/video?episodeId="_s + sid(u"episode/2/5"_s)));
        VideoPlayingPageState *state = m_rig.pageState();
        QVERIFY(state);
        // The text of this moment is put in by hand, since a change signalled before the
        // connection below would be missed.
        QStringList texts{state->statusText()};
        // Serves as the context of the connection: when the case returns it is destroyed before
        // texts, so the lambda cannot run on dead locals while the page lives on.
        QObject listener;
        connect(state, &VideoPlayingPageState::changed, &listener, [&] {
            // The signal covers more than the text, so a repeat of the last text is skipped; what
            // the text becomes after initialisation is not part of the sequence.
            if (texts.last() != state->statusText() && !state->isInitialized())
                texts << state->statusText();
        });
        // The real player loads in real time while the page's waits stand on the manual clock, so
        // both have to move. An error ends the wait too, and the next check then prints its
        // message instead of a bare timeout.
        QVERIFY(advanceUntil(m_rig.clock, [&] { return state->isInitialized() || state->hasError(); }, 3000, 50, 30000));
        QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
        // The whole list is compared, so an extra text, such as one for a second attempt, fails as
        // well as a missing one.
        QCOMPARE(texts, (QStringList{u"正在获取视频信息..."_s, u"正在加载视频... (尝试 1/3)"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
        QVERIFY(advanceUntil(m_rig.clock, [&] { return !state->isLoadingDetails(); }));
        // Without an audio service there is nothing that could play, so a null instance passes.
        QVERIFY(!AudioPlayerService::instance() || !AudioPlayerService::instance()->isPlaying());
        QVERIFY(m_rig.visible(u"controlBar"_s));
        QVERIFY(!m_rig.visible(u"bigPlayButton"_s));
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_page_playing"_s));
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_page_playing_wide"_s, 1280, 800));
        m_rig.server.setThrottle(0);
        // grabAsIs takes no size, so the window is widened by hand for the full-screen picture and
        // must be set back to 390 x 844 afterwards, or later cases would run on the wide layout.
        m_rig.window()->resize(1280, 800);
        state->toggleFullScreen();
        QVERIFY(m_rig.grabAsIs(u"video_page_fullscreen"_s));
        state->toggleFullScreen();
        m_rig.window()->resize(390, 844);
        QVERIFY(m_rig.home());
        // Leaving the video must not start the background audio again.
        QVERIFY(!AudioPlayerService::instance() || !AudioPlayerService::instance()->isPlaying());
    }

    // Which saves reach the server's play history, and with what.
    void playHistory_data()
    {
        QTest::addColumn<QString>("identity");   // "user", "device" or "none"
        QTest::addColumn<QString>("album");      // the episode's album id, or empty
        QTest::addColumn<QString>("action");     // "leave0", "pause", "leave", "slider"
        QTest::addColumn<int>("posts");
        // This action leaves the fake at position 0, and leaving there is not worth a save, hence
        // no post.
        QTest::addRow("leave at 0 s") << u"user"_s << u"A1"_s << u"leave0"_s << 0;
        QTest::addRow("pause at 12.7 s, signed in, album") << u"user"_s << u"A1"_s << u"pause"_s << 1;
        QTest::addRow("pause, device only") << u"device"_s << QString() << u"pause"_s << 1;
        // A listener with neither a user id nor a device id is still reported; the body then has
        // no deviceId.
        QTest::addRow("pause, neither") << u"none"_s << QString() << u"pause"_s << 1;
        QTest::addRow("leave at 12.7 s") << u"user"_s << QString() << u"leave"_s << 1;
        // The drag makes several moves, yet the row expects a single post, the one made on
        // release.
        QTest::addRow("slider drag then release") << u"user"_s << QString() << u"slider"_s << 1;
    }
    void playHistory()
    {
        QFETCH(QString, identity);
        QFETCH(QString, album);
        QFETCH(QString, action);
        QFETCH(int, posts);
        // The three identities come from two stored values: "user" has a user id, "device" is
        // signed out but has device-7, and "none" has neither.
        m_rig.signIn(identity == u"user");
        UserData::instance().setStringValue(PrefKeys::myDefId, identity == u"device" ? u"device-7"_s : QString());
        // Has to exist before the page opens, since the page takes its player then; fakes.last()
        // afterwards reaches the one in use.
        FakeVideoPlayer::Install fakes;
        AudioBean episode;
        episode.id = sid(u"episode/2/5"_s);
        episode.name = u"视频节目"_s;
        episode.fullUrl = m_rig.server.url(u"/media/video/"_s + sid(u"episode/2/5"_s) + u".mp4"_s).toString();
        if (!album.isEmpty())
            episode.albumId = sid(u"album/1/2"_s);
        VideoPlayingPageState *state = openFake(QVariant::fromValue(episode));
        QVERIFY(state);
        // Taken once the page is playing, so nothing sent while it opened counts as a save.
        const qint64 since = m_rig.server.lastSequence();
        // 12700 ms is chosen to have a fraction: the saved value is whole seconds, cut to 12,
        // where rounding would give 13.
        if (action != u"leave0")
            fakes.last()->setPosition(12700);
        // The checks of the body rest on the row's identity, so it must still be in place after
        // the page has opened.
        QCOMPARE(UserData::instance().getStringValue(PrefKeys::id).isEmpty(), identity != u"user");
        QCOMPARE(UserData::instance().getStringValue(PrefKeys::myDefId), identity == u"device" ? u"device-7"_s : QString());
        if (action == u"pause") {
            m_rig.click(m_rig.item(u"playPauseButton"_s));
            QTRY_VERIFY(!state->isPlaying());
        } else if (action == u"slider") {
            QQuickItem *slider = m_rig.item(u"positionSlider"_s);
            // The press lands at 20 % of the slider's width, which leaves room for the drag of 60
            // pixels to the right in six steps of 10.
            const QPointF start = slider->mapToScene(QPointF(slider->width() * 0.2, slider->height() / 2));
            QTest::mousePress(m_rig.window(), Qt::LeftButton, {}, start.toPoint());
            for (int dx = 10; dx <= 60; dx += 10)
                QTest::mouseMove(m_rig.window(), (start + QPointF(dx, 0)).toPoint(), 16);
            // The player follows the finger during the drag; only the save waits for the release.
            QTRY_VERIFY(fakes.last()->calls().filter(u"seek"_s).size() > 0);
            // Gives a save sent too early time to reach the server before the count is taken.
            QTest::qWait(200);
            QCOMPARE(postCount(since), 0);
            // Released where the last move ended, so the release itself does not drag any further.
            QTest::mouseRelease(m_rig.window(), Qt::LeftButton, {}, (start + QPointF(60, 0)).toPoint(), 16);
        } else {
            QVERIFY(m_rig.home());
        }
        QTRY_COMPARE(postCount(since), posts);
        // For a row with 0 posts the wait above passes at once, and for the others it stops at the
        // first match. This pause lets an unwanted further post show up in the second count.
        QTest::qWait(200);
        QCOMPARE(postCount(since), posts);
        if (posts == 0)
            return;
        const QJsonObject body = lastPostBody(since);
        QCOMPARE(body.value(u"episodeId").toString(), sid(u"episode/2/5"_s));
        if (action == u"slider") {
            // The position the drag left the player at, not the one before it.
            const QStringList seeks = fakes.last()->calls().filter(u"seek "_s);
            // The fake notes a seek as the word and the milliseconds: "seek 4200" gives 4200 after
            // the space, and 4200 / 1000 is 4 s.
            const qint64 seconds = seeks.last().section(u' ', 1).toLongLong() / 1000;
            // Guards the next check: had the drag ended within second 12, the saved value could
            // not tell the new position from the old one.
            QVERIFY(seconds != 12);
            QCOMPARE(body.value(u"currentDuration").toInteger(), seconds);
        } else {
            QCOMPARE(body.value(u"currentDuration").toInteger(), 12);
        }
        // Without an album the key is left out, not sent empty.
        QCOMPARE(body.contains(u"albumId"), !album.isEmpty());
        QCOMPARE(body.value(u"deviceId").toString(), identity == u"device" ? u"device-7"_s : QString());
        // A missing key also reads as an empty string above, so only this check tells "left out"
        // from "sent empty".
        QCOMPARE(body.contains(u"deviceId"), identity == u"device");
    }

    void fullScreen()
    {
        FakeVideoPlayer::Install fakes;
        VideoPlayingPageState *state = openFake(QVariant::fromValue(m_rig.clipRecord(u"episode/2/5"_s, u"podcast/2"_s)));
        QVERIFY(state);
        QVERIFY(state->isPlaying());
        m_rig.click(m_rig.item(u"fullScreenButton"_s));
        QTRY_VERIFY(state->isFullScreen());
        QVERIFY(state->isPlaying());
        QVERIFY(m_rig.visible(u"controlBar"_s));
        QVERIFY(!m_rig.visible(u"appBar"_s));
        // Pins the limit to the millisecond: at 4999 ms the bar is still there, and the next one
        // hides it.
        m_rig.clock.advance(4999);
        QVERIFY(m_rig.visible(u"controlBar"_s));
        m_rig.clock.advance(1);
        QTRY_VERIFY(!m_rig.visible(u"controlBar"_s));
        // A tap on the video shows them; a button restarts the 5 s.
        m_rig.click(m_rig.item(u"tapLayer"_s));
        QTRY_VERIFY(m_rig.visible(u"controlBar"_s));
        m_rig.clock.advance(4000);
        m_rig.click(m_rig.item(u"muteButton"_s));
        QVERIFY(state->isMuted());
        QVERIFY(fakes.last()->isMuted());
        // By now 8000 ms have passed since the tap on the video, so the bar can still be visible
        // only because the mute button restarted the 5 s.
        m_rig.clock.advance(4000);
        QVERIFY(m_rig.visible(u"controlBar"_s));
        // A tap on the bar between its buttons keeps them too.
        QQuickItem *bar = m_rig.item(u"controlBar"_s);
        QTest::mouseClick(m_rig.window(), Qt::LeftButton, {},
                          bar->mapToScene(QPointF(bar->width() * 0.45, 4)).toPoint());
        m_rig.clock.advance(4000);
        QVERIFY(m_rig.visible(u"controlBar"_s));
        // 4000 + 1000 ms after the tap on the bar the 5 s are over again, so that tap restarted
        // the timer and did not stop it.
        m_rig.clock.advance(1000);
        QTRY_VERIFY(!m_rig.visible(u"controlBar"_s));
        // Paused stays paused across both switches.
        m_rig.click(m_rig.item(u"tapLayer"_s));
        QTRY_VERIFY(m_rig.visible(u"controlBar"_s));
        m_rig.click(m_rig.item(u"playPauseButton"_s));
        QTRY_VERIFY(!state->isPlaying());
        m_rig.click(m_rig.item(u"fullScreenButton"_s));
        QTRY_VERIFY(!state->isFullScreen());
        QVERIFY(m_rig.visible(u"controlBar"_s));
        QVERIFY(m_rig.visible(u"appBar"_s));
        // Lets a wait of the page that falls due shortly after the switch run first, so a late
        // restart of the video would be seen.
        m_rig.clock.advance(100);
        QVERIFY(!state->isPlaying());
        // The same switches once more without the buttons, checked directly after each call.
        state->toggleFullScreen();
        QVERIFY(!state->isPlaying());
        state->toggleFullScreen();
        QVERIFY(!state->isFullScreen());
    }

    // The listener hears what the button shows: the player's own volume
    // follows each tap, both ways, in both display modes.
    void muteThenUnmute_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addRow("normal") << false;
        QTest::addRow("full screen") << true;
    }
    void muteThenUnmute()
    {
        QFETCH(bool, fullScreen);
        FakeVideoPlayer::Install fakes;
        VideoPlayingPageState *state = openFake(QVariant::fromValue(m_rig.clipRecord(u"episode/2/5"_s, u"podcast/2"_s)));
        QVERIFY(state);
        if (fullScreen) {
            m_rig.click(m_rig.item(u"fullScreenButton"_s));
            QTRY_VERIFY(state->isFullScreen());
        }
        FakeVideoPlayer *player = fakes.last();
        QQuickItem *button = m_rig.item(u"muteButton"_s);
        QVERIFY(!player->isMuted());
        // The icon shows the present state, not what a tap would do: volume_up while the sound is
        // on.
        QCOMPARE(button->property("icon").toString(), u"volume_up"_s);
        m_rig.click(button);
        QTRY_VERIFY(player->isMuted());
        QCOMPARE(button->property("icon").toString(), u"volume_off"_s);
        m_rig.click(button);
        QTRY_VERIFY(!player->isMuted());
        QCOMPARE(button->property("icon").toString(), u"volume_up"_s);
        // Beyond the final state, this shows that each tap reached the player exactly once and
        // that the change of display mode sent no mute call.
        QCOMPARE(player->calls().filter(u"mute"_s), (QStringList{u"mute 1"_s, u"mute 0"_s}));
    }

    void errorScreenAndRetry()
    {
        AudioBean episode = m_rig.clipRecord(u"episode/2/5"_s, u"podcast/2"_s);
        // An attachment could supply an address of its own, and the missing file in fullUrl would
        // then not be asked for.
        episode.attachments.clear();
        episode.fullUrl = m_rig.server.url(u"/media/video/no-such-episode.mp4"_s).toString();
        QVERIFY(m_rig.open(u"/play/video"_s, QVariant::fromValue(episode)));
        VideoPlayingPageState *state = m_rig.pageState();
        QVERIFY(advanceUntil(m_rig.clock, [&] { return state->hasError(); }, 3000, 50, 30000));
        QTRY_VERIFY(m_rig.visible(u"errorView"_s));
        QCOMPARE(m_rig.item(u"errorTitle"_s)->property("text").toString(), u"视频加载失败"_s);
        QCOMPARE(m_rig.item(u"errorMessage"_s)->property("text").toString(), u"视频源无效，请联系客服"_s);
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_page_error"_s));
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_page_error_wide"_s, 1280, 800));
        m_rig.click(m_rig.item(u"retryButton"_s));
        // Checked without a wait: the click itself has to clear the error, before any new answer
        // can arrive.
        QVERIFY(!state->hasError());
        // A manual retry counts from the start: the new attempt is number 1, and the text says
        // 1/3. A count carried over from the first failure would give 2.
        QCOMPARE(state->retryCount(), 1);
        QCOMPARE(m_rig.item(u"statusText"_s)->property("text").toString(), u"正在加载视频... (尝试 1/3)"_s);
        QVERIFY(advanceUntil(m_rig.clock, [&] { return state->hasError(); }, 3000, 50, 30000));
        QCOMPARE(state->errorMessage(), u"视频源无效，请联系客服"_s);
    }

    void downloadedFile_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::addRow("in the video folder") << true;
        QTest::addRow("outside") << false;
    }
    void downloadedFile()
    {
        QFETCH(bool, inside);
        const QString folder = inside ? DownloadPaths::videoDir() : DownloadPaths::documentsDir();
        const QString path = folder + u"/local-clip.mp4"_s;
        // QFile::copy refuses to overwrite, so a clip left by an earlier run would make the copy
        // fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(HEYIN_TEST_SOURCE_DIR "/../server/media/video/clip-1.mp4"), path));
        AudioBean episode;
        // The record has an id made up for this case and no address, which leaves localPath as the
        // source of the video.
        episode.id = u"local-only"_s;
        episode.name = u"下载的视频"_s;
        const qint64 since = m_rig.server.lastSequence();
        // Pushed by page name because localPath has to travel beside the record. The push is only
        // spawned here, so the next line waits until the page is current and settled.
        AppZone::spawn(NavigateUtils::instance().pushPage(
            u"VideoPlayingPage"_s, QVariantMap{{u"data"_s, QVariant::fromValue(episode)}, {u"localPath"_s, path}}));
        QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->pageName() == u"VideoPlayingPage"_s && m_rig.settled());
        VideoPlayingPageState *state = m_rig.pageState();
        QVERIFY(advanceUntil(m_rig.clock, [&] { return state->isInitialized() || state->hasError(); }, 3000, 50, 30000));
        if (inside) {
            QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
            QCOMPARE(state->player()->source(), QUrl::fromLocalFile(path));
            QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
            // No request for media may appear on the server: the video came from the disk alone.
            for (const QJsonValue &value : m_rig.server.requests(since))
                QVERIFY(!value.toObject().value(u"path").toString().startsWith(u"/media/"_s));
        } else {
            // The file exists here too, so it is its place outside the video folder that makes the
            // page refuse it.
            QCOMPARE(state->errorMessage(), u"无法获取视频地址"_s);
        }
    }

    void bigPlayButton()
    {
        FakeVideoPlayer::Install fakes;
        ToastSpy toasts;
        VideoPlayingPageState *state = openFake(QVariant::fromValue(m_rig.clipRecord(u"episode/2/5"_s, u"podcast/2"_s)));
        QVERIFY(state);
        QVERIFY(!m_rig.visible(u"bigPlayButton"_s));
        m_rig.click(m_rig.item(u"playPauseButton"_s));
        QTRY_VERIFY(m_rig.visible(u"bigPlayButton"_s));
        // Still paused, but the spinner takes the place of the big button while the player
        // buffers; the button returns when buffering ends.
        fakes.last()->setBuffering(true);
        QVERIFY(!m_rig.visible(u"bigPlayButton"_s));
        QVERIFY(m_rig.visible(u"bufferingSpinner"_s));
        fakes.last()->setBuffering(false);
        QVERIFY(m_rig.visible(u"bigPlayButton"_s));
        // Spoils a single play call: the first tap ends in the toast, and the second one plays, so
        // a failed start leaves the button usable.
        fakes.last()->failNextPlay(u"no sink"_s);
        m_rig.click(m_rig.item(u"bigPlayButton"_s));
        QTRY_VERIFY(toasts.texts().contains(u"视频播放失败，请重试"_s));
        QVERIFY(!state->isPlaying());
        m_rig.click(m_rig.item(u"bigPlayButton"_s));
        QTRY_VERIFY(state->isPlaying());
        QVERIFY(!m_rig.visible(u"bigPlayButton"_s));
    }

private:
    // The page with the fake player, set up and playing.
    VideoPlayingPageState *openFake(const QVariant &episode)
    {
        if (!m_rig.open(u"/play/video"_s, episode))
            return nullptr;
        VideoPlayingPageState *state = m_rig.pageState();
        // An error ends the wait as well as playing does. Null comes back when the page cannot be
        // opened, has no state, or reaches neither in time.
        if (!state || !advanceUntil(m_rig.clock, [&] { return state->isPlaying() || state->hasError(); }))
            return nullptr;
        // The details load beside the video; waiting for them keeps their requests ahead of any
        // sequence number the case takes next.
        advanceUntil(m_rig.clock, [&] { return !state->isLoadingDetails(); });
        return state;
    }
    QJsonArray postsSince(qint64 since)
    {
        // Keeps the order of the server's log, so the last element is the newest save.
        QJsonArray out;
        for (const QJsonValue &value : m_rig.server.requests(since)) {
            const QJsonObject r = value.toObject();
            if (r.value(u"method").toString() == u"POST" && r.value(u"path").toString() == kHistoryPath)
                out.append(r);
        }
        return out;
    }
    int postCount(qint64 since) { return int(postsSince(since).size()); }
    QJsonObject lastPostBody(qint64 since)
    {
        // Needs at least one post, since last() on an empty array is not allowed; playHistory
        // returns before this when it expects none. The log holds the body as text, so it is
        // parsed again here.
        const QJsonArray all = postsSince(since);
        return QJsonDocument::fromJson(all.last().toObject().value(u"body").toString().toUtf8()).object();
    }

    VideoAppRig m_rig;
};

QTEST_MAIN(TstVideoPage)
#include "tst_video_page.moc"
