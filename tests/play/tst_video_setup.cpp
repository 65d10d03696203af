// The video page's set-up against the stand-in server with a fake player: how
// the episode and its video are found, the outcome of preparing the player
// (time limit, error texts, resume, autoplay), the programme, favourite,
// subscription and comment queries, and the silent pause of background audio.
#include "VideoPageFixture.h"

#include "support/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace VideoPage;

// Lets outcomes_data use a Script as a column, since test columns store their values through the
// meta-type system.
Q_DECLARE_METATYPE(FakeVideoPlayer::Script)

namespace {
// Builds the page's argument with the record under the given key; the page looks under "data" as
// well as "episode".
QVariantMap withRecord(const QString &key, const AudioBean &episode)
{
    return {{key, QVariant::fromValue(episode)}};
}

// Requests of any method whose path ends with suffix.
int anyRequests(AudioPage::Env &env, qint64 since, const QString &suffix)
{
    int n = 0;
    for (const QJsonValue &value : env.server.requests(since))
        n += value.toObject().value(u"path").toString().endsWith(suffix) ? 1 : 0;
    return n;
}

QStringList videoCommentIds(VideoPlayingViewModel *vm)
{
    // The ids keep the list's order, so comparing two results finds doubled, lost and reordered
    // comments alike.
    QStringList ids;
    for (const CommentBean &c : vm->commentList()->comments())
        ids << c.idValue();
    return ids;
}
} // namespace

// A typical case installs the fake player, notes the server's last sequence number, builds a Page
// with the argument to test, lets it settle, and then compares three things: the state, the calls
// the fake recorded and the requests the server saw. The fake has to be in place before the Page,
// which starts its set-up when it is built. Time limits run on m_clock, so a case reaches the 30 s
// limit by advancing it, while requests to the server take real time.
class TstVideoSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(m_env.server.output())); }
    void cleanupTestCase() { m_env.stop(); }
    void init()
    {
        m_env.reset(true);
        // The clock is set for the class, not for one state, so it must be in place before a case
        // builds its page, and cleanup has to take it back.
        VideoPlayingPageState::setClock(&m_clock);
        // silentPause points this at a service owned by a local rig. If a check there fails, the
        // case returns before its own reset, and the next page would find a dangling pointer.
        AppUtils::instance().audioService = nullptr;
    }
    void cleanup()
    {
        VideoPlayingPageState::setClock(nullptr);
        m_env.cleanup();
    }

    void initialValues()
    {
        VideoPlayingPageState state;
        // No start has been called yet. The loading flags are up from construction, so the page
        // opens on its loading text and not on an empty player.
        QVERIFY(state.isLoading());
        QVERIFY(state.isLoadingDetails());
        QVERIFY(state.isLoadingEpisode());
        QVERIFY(state.showControls());
        QVERIFY(!state.isInitialized() && !state.hasError() && !state.isFullScreen() && !state.isMuted());
        QCOMPARE(state.retryCount(), 0);
        QCOMPARE(state.errorMessage(), QString());
        QCOMPARE(state.statusText(), u"正在获取视频信息..."_s);
    }

    // Which episode the page plays, by the argument it was given.
    void arguments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expectedSlug"); // empty: "没有节目数据"
        QTest::addRow("map data, episodeId fetched") << u"mapData"_s << u"episode/2/5"_s;
        QTest::addRow("data record wins over episode") << u"dataAndEpisode"_s << u"episode/3/5"_s;
        QTest::addRow("episode record") << u"episode"_s << u"episode/4/5"_s;
        QTest::addRow("id only in play history") << u"history"_s << u"episode/3/5"_s;
        QTest::addRow("id found nowhere") << u"nowhere"_s << QString();
        QTest::addRow("no argument") << u"none"_s << QString();
    }
    void arguments()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expectedSlug);
        FakeVideoPlayer::Install fakes;
        QVariant argument;
        if (kind == u"mapData") {
            // Here "data" holds a plain map and no record, so it is passed over and the episodeId
            // beside it is fetched.
            argument = QVariantMap{{u"data"_s, QVariantMap{{u"a"_s, 1}}}, {u"episodeId"_s, sid(u"episode/2/5"_s)}};
        } else if (kind == u"dataAndEpisode") {
            // Two different episodes, so the id the page ends up with tells which key won.
            QVariantMap map = withRecord(u"data"_s, record(u"episode/3/5"_s));
            map.insert(u"episode"_s, QVariant::fromValue(record(u"episode/4/5"_s)));
            argument = map;
        } else if (kind == u"episode") {
            argument = withRecord(u"episode"_s, record(u"episode/4/5"_s));
        } else if (kind == u"history") {
            // The server does not know the id any more; user/demo's history does.
            QVERIFY(m_env.server.failNext(u"GET"_s, kEpisodePath + sid(u"episode/3/5"_s), 404));
            // The 404 set above answers the page's fetch, which sends it on to look for the id in
            // the play history.
            argument = QVariantMap{{u"episodeId"_s, sid(u"episode/3/5"_s)}};
        } else if (kind == u"nowhere") {
            argument = QVariantMap{{u"episodeId"_s, u"no-such-episode"_s}};
        }
        const qint64 since = m_env.server.lastSequence();
        Page page(m_clock, argument);
        QVERIFY(page.settle());
        if (expectedSlug.isEmpty()) {
            QVERIFY(page.state->hasError());
            QCOMPARE(page.state->errorMessage(), u"没有节目数据"_s);
            QVERIFY(!page.state->isLoadingEpisode());
            // Without an episode the set-up stops before it creates a player.
            QVERIFY(fakes.players.isEmpty());
            return;
        }
        QVERIFY2(page.state->isInitialized(), qPrintable(page.state->errorMessage()));
        QCOMPARE(page.vm()->episodeId(), sid(expectedSlug));
        QVERIFY(fakes.last()->source().path().endsWith(u"/media/video/"_s + sid(expectedSlug) + u".mp4"_s));
        if (kind == u"history") {
            QCOMPARE(m_env.count(since, kHistoryListPath), 1);
            // Read together with the line above: there was one history request in all, and it was
            // the one asking for the first 100 entries, so no second page was fetched.
            QCOMPARE(m_env.count(since, kHistoryListPath, {{u"MaxResultCount"_s, 100}, {u"SkipCount"_s, 0}}), 1);
        }
    }

    void wrongEpisodeValueFailsTheSetUp()
    {
        FakeVideoPlayer::Install fakes;
        // A value of the wrong type under "episode" is not passed over like the plain map under
        // "data" in arguments; it ends the set-up with an error.
        Page page(m_clock, QVariantMap{{u"episode"_s, u"not a record"_s}});
        QVERIFY(page.settle());
        QVERIFY(page.state->errorMessage().startsWith(u"播放器初始化失败: "_s));
        // This way out has to lower the loading flags too, or the page would go on showing that it
        // loads.
        QVERIFY(!page.state->isLoading() && !page.state->isLoadingEpisode());
    }

    // Which address the player gets.
    void sources_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("empty attachment fullUrl hides its url") << u"attachment"_s;
        QTest::addRow("empty fullUrl: one refetch, then no address") << u"emptyFullUrl"_s;
        QTest::addRow("local file") << u"local"_s;
        QTest::addRow("local path outside the video folder") << u"outside"_s;
        QTest::addRow("address of another scheme") << u"scheme"_s;
    }
    void sources()
    {
        QFETCH(QString, kind);
        FakeVideoPlayer::Install fakes;
        const AudioBean seeded = record(u"episode/2/5"_s);
        const QString mediaUrl = m_env.server.url(u"/media/video/"_s + sid(u"episode/2/5"_s) + u".mp4"_s).toString();
        AudioBean episode;
        episode.id = sid(u"episode/2/5"_s);
        episode.podcastId = seeded.podcastId;
        episode.name = seeded.name;
        QVariantMap argument;
        if (kind == u"attachment") {
            AttachmentsBean attachment;
            attachment.resourceType = 2;
            // The attachment has a url but an empty fullUrl. The page does not fall back to that
            // url; it goes on to the record's own fullUrl, which the check below expects as the
            // source.
            attachment.fullUrl = u""_s;
            attachment.url = u"v.mp4"_s;
            episode.attachments = {attachment};
            episode.fullUrl = mediaUrl;
        } else if (kind == u"emptyFullUrl" || kind == u"outside") {
            // The server does not know this id, so fetching the episode again brings no address
            // either, and the bare url v.mp4 must not be used in its place.
            episode.id = u"no-such-episode"_s;
            episode.fullUrl = u""_s;
            episode.url = u"v.mp4"_s;
        } else if (kind == u"scheme") {
            episode.id = u"no-such-episode"_s;
            // The address is complete but not one the page plays, so the result is the same as for
            // no address at all.
            episode.fullUrl = u"ftp://example.org/v.mp4"_s;
        } else {
            episode.fullUrl = mediaUrl;
        }
        argument.insert(u"data"_s, QVariant::fromValue(episode));
        QString local;
        // The record also carries a working network address in this row, so the check of the
        // source shows that the downloaded file goes first.
        if (kind == u"local")
            local = downloadedClip();
        if (kind == u"outside") {
            // A real copy of the clip is put there, so the refusal comes from the place of the
            // file and not from its absence.
            local = m_env.dirs->root() + u"/elsewhere.mp4"_s;
            QVERIFY(QFile::copy(QStringLiteral(HEYIN_TEST_SOURCE_DIR "/../server/media/video/clip-1.mp4"), local));
        }
        if (!local.isEmpty())
            argument.insert(u"localPath"_s, local);
        const qint64 since = m_env.server.lastSequence();
        Page page(m_clock, argument);
        QVERIFY(page.settle());
        if (kind == u"attachment") {
            QVERIFY(page.state->isInitialized());
            QCOMPARE(fakes.last()->source().toString(), mediaUrl);
        } else if (kind == u"local") {
            QVERIFY(page.state->isInitialized());
            QCOMPARE(fakes.last()->source(), QUrl::fromLocalFile(local));
            QVERIFY(anyRequests(m_env, since, u"/media/video/"_s + sid(u"episode/2/5"_s) + u".mp4"_s) == 0);
        } else {
            QCOMPARE(page.state->errorMessage(), u"无法获取视频地址"_s);
            // The address is settled before a player is created, so a refused one leaves no player
            // behind.
            QVERIFY(fakes.players.isEmpty());
            QVERIFY(!page.state->isLoading());
            // With an empty fullUrl the episode is fetched once more by its id, and not
            // repeatedly. The scheme row does have an address, so this count is not asked of it.
            if (kind != u"scheme")
                QCOMPARE(m_env.count(since, kEpisodePath + u"no-such-episode"_s), 1);
        }
    }

    // What the page shows when preparing ends, or does not.
    void outcomes_data()
    {
        QTest::addColumn<FakeVideoPlayer::Script>("script");
        QTest::addColumn<QString>("message");
        using M = FakeVideoPlayer::Mode;
        // In Wait mode the fake's open does not end until completeOpen is called, which leaves the
        // page's own time limit to end the attempt.
        QTest::addRow("no answer in 30 s") << FakeVideoPlayer::Script{M::Wait, {}, 8000}
                                           << u"视频加载超时，请检查网络连接后重试"_s;
        QTest::addRow("http 404") << FakeVideoPlayer::Script{M::Fail, u"Not Found (HTTP 404)"_s, 0}
                                  << u"视频源无效，请联系客服"_s;
        // The player's wording decides the text shown: this message leads to the advice about the
        // network.
        QTest::addRow("unreachable") << FakeVideoPlayer::Script{M::Fail, u"NetworkError: Could not establish connection to server."_s, 0}
                                     << u"网络连接失败，请检查网络设置"_s;
        // The word "Network" alone is not enough for the network text. The message falls through
        // to the general one, which carries the player's own words behind the colon.
        QTest::addRow("Network, capital N") << FakeVideoPlayer::Script{M::Fail, u"Network is down"_s, 0}
                                            << u"视频初始化失败: Network is down"_s;
        // No status code here and another case of letters than in the 404 row, yet both lead to
        // the text for an invalid source.
        QTest::addRow("not found, lower case") << FakeVideoPlayer::Script{M::Fail, u"resource not found"_s, 0}
                                               << u"视频源无效，请联系客服"_s;
    }
    void outcomes()
    {
        QFETCH(FakeVideoPlayer::Script, script);
        QFETCH(QString, message);
        FakeVideoPlayer::Install fakes(script);
        LogCapture log;
        Page page(m_clock, withRecord(u"data"_s, record(u"episode/2/5"_s)));
        if (script.mode == FakeVideoPlayer::Mode::Wait) {
            // The limit can only be tested once the preparation is under way, and the player's
            // presence shows that it is.
            QTRY_VERIFY(fakes.last());
            QCOMPARE(page.state->statusText(), u"正在加载视频... (尝试 1/3)"_s);
            // One millisecond short of the limit the page must still be waiting; the next step of
            // 1 ms ends the attempt.
            m_clock.advance(VideoPlayingPageState::kPrepareLimitMs - 1);
            QVERIFY(!page.state->hasError());
            m_clock.advance(1);
            QVERIFY(log.containsPart(u"Video loading timeout after 30 seconds (attempt 1/3)"_s));
            // A preparation that ends after the limit changes nothing.
            fakes.last()->completeOpen();
            // Runs the event loop once, so that anything the late completion wakes has its turn
            // before the checks below.
            QTest::qWait(0);
        } else {
            QVERIFY(page.settle());
        }
        QVERIFY(page.state->hasError());
        QVERIFY(!page.state->isLoading());
        QVERIFY(!page.state->isInitialized());
        QCOMPARE(page.state->errorMessage(), message);
        QVERIFY(log.containsPart(u"Video initialization error (attempt 1/3): "_s));
        // Holds for the late completion as well: a player that becomes ready after the limit must
        // not start behind the error screen.
        QVERIFY(!fakes.last()->calls().contains(u"play"_s));
    }

    void resume_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("95 s") << 95 << QStringList{u"seek 95000"_s, u"play"_s};
        // A saved position of 0 needs no seek, so play is the only call expected.
        QTest::addRow("0 s") << 0 << QStringList{u"play"_s};
    }
    void resume()
    {
        QFETCH(int, saved);
        QFETCH(QStringList, calls);
        FakeVideoPlayer::Install fakes;
        AudioBean episode = record(u"episode/2/5"_s);
        // Records keep the position in seconds and the player counts milliseconds: 95 becomes
        // "seek 95000".
        episode.currentDuration = saved;
        Page page(m_clock, withRecord(u"data"_s, episode));
        QVERIFY(page.settle());
        QTRY_VERIFY(page.state->isPlaying());
        // The first recorded call is left out. The rest must match exactly, which also fixes the
        // order: seek before play, so that playback does not begin at the start and then jump.
        QCOMPARE(fakes.last()->calls().mid(1), calls);
        // 95 s lies beyond the length of 8000 ms checked next, so the saved position is handed on
        // without being limited to the length.
        QCOMPARE(page.state->currentPosition(), qint64(saved) * 1000);
        QCOMPARE(page.state->totalDuration(), qint64(8000));
        QCOMPARE(page.state->retryCount(), 0);
        QVERIFY(!page.state->isLoading());
    }

    void failedSeekAndPlayAreOnlyLogged()
    {
        // Wait mode holds the set-up at the open, which leaves time to arm both failures;
        // otherwise seek and play could be over before the case reached the player.
        FakeVideoPlayer::Install fakes({FakeVideoPlayer::Mode::Wait, {}, 8000});
        LogCapture log;
        AudioBean episode = record(u"episode/2/5"_s);
        episode.currentDuration = 5;
        Page second(m_clock, withRecord(u"data"_s, episode));
        QTRY_VERIFY(fakes.last());
        fakes.last()->failNextSeek(u"seek refused"_s);
        fakes.last()->failNextPlay(u"no sink"_s);
        fakes.last()->completeOpen();
        QVERIFY(second.settle());
        QTRY_VERIFY(log.containsPart(u"Video autoplay failed: no sink"_s));
        // The failed seek did not end the set-up: play was still tried, or the autoplay failure
        // awaited above could not have been logged.
        QVERIFY(log.containsPart(u"Failed to seek to resume position: seek refused"_s));
        QVERIFY(second.state->isInitialized());
        // Since the video itself loaded, neither failure may bring up the error screen; the page
        // stays ready and paused.
        QVERIFY(!second.state->hasError());
        QVERIFY(!second.state->isPlaying());
    }

    void positionAndBuffering()
    {
        FakeVideoPlayer::Install fakes;
        Page page(m_clock, withRecord(u"data"_s, record(u"episode/2/5"_s)));
        QVERIFY(page.settle());
        // Attached after the set-up, so that only the three changes made below are counted.
        QSignalSpy changes(page.state.get(), &VideoPlayingPageState::changed);
        fakes.last()->setPosition(4200);
        QCOMPARE(page.state->currentPosition(), qint64(4200));
        fakes.last()->setBuffering(true);
        QVERIFY(page.state->isBuffering());
        fakes.last()->setBuffering(false);
        QVERIFY(!page.state->isBuffering());
        // At least one signal for each of the three changes; more are allowed, as one change may
        // be announced more than once.
        QVERIFY(changes.size() >= 3);
    }

    // What loads beside the video.
    void details_data()
    {
        QTest::addColumn<QString>("episodeSlug");
        QTest::addColumn<QString>("podcastSlug"); // empty: the record has no programme
        QTest::addColumn<int>("comments");
        QTest::addRow("comments enabled") << u"episode/3/5"_s << u"podcast/3"_s << 10;
        // This record has a programme but gets no comments, which separates "disabled" from the
        // row below, where there is no programme to ask about.
        QTest::addRow("comments disabled") << u"episode/8/1"_s << u"podcast/8"_s << 0;
        QTest::addRow("no programme") << u"episode/3/5"_s << QString() << 0;
    }
    void details()
    {
        QFETCH(QString, episodeSlug);
        QFETCH(QString, podcastSlug);
        QFETCH(int, comments);
        FakeVideoPlayer::Install fakes;
        AudioBean episode = record(episodeSlug);
        // A missing programme is an empty optional, not an id with empty text.
        episode.podcastId = podcastSlug.isEmpty() ? std::nullopt : std::optional<QString>(sid(podcastSlug));
        // Puts an address into the record, so the rows differ only in what loads beside the video.
        episode.fullUrl = m_env.server.url(u"/media/video/clip.mp4"_s).toString();
        const qint64 since = m_env.server.lastSequence();
        Page page(m_clock, withRecord(u"data"_s, episode));
        // Attached before the event loop runs, so it watches the list while comments and replies
        // come in and not just the finished result.
        QAbstractItemModelTester tester(page.vm()->commentList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(page.settle());
        QVERIFY(page.details());
        // These two queries have flags of their own, so the end of the details does not show that
        // they have ended.
        QTRY_VERIFY(!page.vm()->isSubscribeLoading() && !page.vm()->isCollectLoading());
        QCOMPARE(m_env.count(since, u"/is-favorited"_s), 1);
        QCOMPARE(m_env.count(since, AudioPage::kSubscribed), podcastSlug.isEmpty() ? 0 : 1);
        // Without a programme the path is built from a slug that serves as filler, since the
        // expected count is 0 anyway.
        QCOMPARE(m_env.count(since, AudioPage::podcastPath(podcastSlug.isEmpty() ? u"none"_s : podcastSlug)),
                 podcastSlug.isEmpty() ? 0 : 1);
        QCOMPARE(page.vm()->hasPodcastBean(), !podcastSlug.isEmpty());
        if (podcastSlug.isEmpty())
            QVERIFY(!page.vm()->isSubscribed());
        if (comments == 0) {
            // Nothing can be waited for when no query is expected, so a fixed pause gives a wrong
            // one time to arrive.
            AudioPage::settle(300);
            QCOMPARE(m_env.count(since, AudioPage::kComments), 0);
            QCOMPARE(page.vm()->commentList()->count(), 0);
            return;
        }
        // Each comment asks for its replies on its own: 10 comments make 10 requests beside the
        // single one for the list.
        QTRY_COMPARE(m_env.count(since, AudioPage::kReplies), comments);
        QTRY_COMPARE(page.vm()->commentList()->count(), comments);
        QCOMPARE(m_env.count(since, AudioPage::kComments), 1);
        const CommentBean first = page.vm()->commentList()->at(0);
        QCOMPARE(first.idValue(), sid(u"comment/v35-1"_s));
        // Replies are filled in after the list is there. The comment is read anew at each try,
        // because first is a copy taken earlier and would not show them.
        QTRY_COMPARE(page.vm()->commentList()->at(0).replies.size(), 2);
        // The programme's picture and name replace the episode's.
        QCOMPARE(page.vm()->artist(), page.vm()->podcastBean()->nameValue());
        QCOMPARE(page.vm()->authorIcon(), page.vm()->podcastBean()->logoFullUrlValue());

        // "重试" runs the details again: the same ten, each once.
        const QStringList before = videoCommentIds(page.vm());
        // The counts go on from the same sequence number, so after the second round the replies
        // stand at 2 * 10 = 20 and the list at 2. A second player shows that the video was set up
        // anew too.
        page.state->retry();
        QVERIFY(advanceUntil(m_clock, [&] {
            return fakes.players.size() == 2 && m_env.count(since, AudioPage::kReplies) == 2 * comments
                && !page.state->isLoadingDetails();
        }));
        QCOMPARE(m_env.count(since, AudioPage::kComments), 2);
        // The second load replaces the first. Appending would give 20 ids here, and 4 replies in
        // the check that follows.
        QCOMPARE(videoCommentIds(page.vm()), before);
        QCOMPARE(page.vm()->commentList()->at(0).replies.size(), 2);
    }

    void detailsWithoutProgrammeSendNoNotification()
    {
        FakeVideoPlayer::Install fakes;
        VideoPlayingViewModel vm;
        QSignalSpy changes(&vm, &VideoPlayingViewModel::changed);
        // A view model without an episode has no programme to ask for; the query must still
        // finish, and without telling the view that something changed.
        waitTask(vm.queryPodcastDetails());
        QCOMPARE(changes.size(), 0);
    }

    // Background audio stops without a report when the page opens.
    void silentPause()
    {
        AudioServiceRig rig;
        AppUtils::instance().audioService = rig.service;
        auto started = startTask(rig.player->play());
        QVERIFY(rig.player->playing());
        // Drops what starting the audio recorded, so the pause found below comes from the opening
        // page.
        rig.player->clearCalls();
        FakeVideoPlayer::Install fakes;
        const qint64 since = m_env.server.lastSequence();
        {
            // The page lives in a block of its own, so that leaving it also falls before the
            // checks on posts and playback.
            Page page(m_clock, withRecord(u"data"_s, record(u"episode/2/5"_s)));
            QTRY_VERIFY(rig.player->calls().contains(u"pause"_s));
            QVERIFY(!rig.player->playing());
            QVERIFY(page.settle());
        }
        AudioPage::settle(300);
        // The fake stays at position 0, where the page saves nothing on leaving. A post here would
        // therefore report the audio's pause, which has to stay silent.
        QVERIFY(m_env.requests(since, u"POST"_s, kHistoryPath).isEmpty());
        QVERIFY(!rig.player->playing());
        // The service goes away with rig at the end of the case, so the shared pointer must not
        // keep it.
        AppUtils::instance().audioService = nullptr;
    }

    void attemptLimit()
    {
        FakeVideoPlayer::Install fakes({FakeVideoPlayer::Mode::Wait, {}, 8000});
        LogCapture log;
        Page page(m_clock, withRecord(u"data"_s, record(u"episode/2/5"_s)));
        QTRY_VERIFY(fakes.last());
        // Lets the whole limit pass at once; the fake never answers, so the attempt ends in an
        // error and counts as 1.
        m_clock.advance(VideoPlayingPageState::kPrepareLimitMs);
        QVERIFY(page.state->hasError());
        QCOMPARE(page.state->retryCount(), 1);
        // Only "重试" runs the set-up again, from a count of 0.
        page.state->retry();
        QCOMPARE(page.state->statusText(), u"正在加载视频... (尝试 1/3)"_s);
        // The count was reset and the new attempt made it 1 again; carried over, it would be 2 and
        // the text above would say 2/3.
        QCOMPARE(page.state->retryCount(), 1);
        // One player from the first attempt and one from the retry: the page did not try again by
        // itself after the time limit.
        QCOMPARE(fakes.players.size(), 2);
        QVERIFY(!page.state->hasError());
        fakes.last()->completeOpen();
        QVERIFY(page.settle());
        QVERIFY(page.state->isInitialized());
        // A successful set-up clears the count, so a later failure starts from the first attempt
        // again.
        QCOMPARE(page.state->retryCount(), 0);
        QVERIFY(log.containsPart(u"User manually retried, retry count reset"_s));
    }

    void leavingMidRequestChangesNothing()
    {
        FakeVideoPlayer::Install fakes;
        const QString path = kEpisodePath + sid(u"episode/2/5"_s);
        // Holds the answer back for 1500 ms, long enough for the page to be destroyed while its
        // request is still open.
        QVERIFY(m_env.server.delayNext(u"GET"_s, path, 1500));
        const qint64 since = m_env.server.lastSequence();
        // Kept in a unique_ptr so that the case can destroy the page in the middle of the request.
        auto page = std::make_unique<Page>(m_clock, QVariantMap{{u"episodeId"_s, sid(u"episode/2/5"_s)}});
        QTRY_COMPARE(m_env.count(since, path), 1);
        // Makes sure the case tests what it claims: with an answer already given, the page would
        // have left after the request and the rest would pass without proof.
        QVERIFY2(!AudioPage::answered(m_env.requests(since, u"GET"_s, path).at(0)),
                 "answered before the page left: the case did not run");
        page.reset();
        // The held answer arrives into a coroutine whose page is gone.
        QTRY_VERIFY_WITH_TIMEOUT(AudioPage::answered(m_env.requests(since, u"GET"_s, path).at(0)), 6000);
        // The server has answered, but the reply still has to reach the waiting coroutine; the
        // pause gives it time to do harm, if it would.
        AudioPage::settle(400);
        // A player is created once the episode is known, so an empty list shows that the set-up
        // went no further after the page had gone.
        QVERIFY(fakes.players.isEmpty());
    }

private:
    AudioPage::Env m_env;
    // Pages reach it through the pointer set in init. As a member it outlives the pages, which are
    // local to their cases.
    ManualClock m_clock;
};

QTEST_MAIN(TstVideoSetup)
#include "tst_video_setup.moc"
