// The restore of the last heard episode against the stand-in's seeded play
// history, on the fake player: queue, current item, paused load at the saved
// second; and the report a pause then sends, read from the request log.
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MediaSession.h"
#include "support/AppSignIn.h"
#include "support/FakeMediaPlayer.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
// The same resource has two paths: the restore reads from the one ending in /flutter, and reports
// are posted to the shorter one. Requests are matched on the whole path, so neither is mistaken
// for the other.
const QString kListPath = u"/api/podcast-management/play-history/flutter"_s;
const QString kReportPath = u"/api/podcast-management/play-history"_s;

// Turns a task without a result into one that yields true on completion, which gives run a value
// to verify.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Runs the event loop until the task ends. A failed check here marks the test as failed but
// returns from run alone, so the caller carries on with its next line.
void run(QCoro::Task<> task)
{
    QVERIFY(waitTask(finished(std::move(task))));
}

// A queue item of a seeded episode (the fake player never fetches it).
MediaItem seededItem(const QString &slug, qint64 durationS = 1800)
{
    MediaItem item;
    item.id = u"http://127.0.0.1/media/audio/"_s + StandinServer::seedId(slug) + u".mp3"_s;
    item.title = slug;
    // Given in seconds; the default 1800 matches the 1800'000 ms that the fake player reports for
    // a load.
    item.duration = durationS;
    // No album id is set, so the reports for these items are expected without an albumId, unlike
    // those for an episode restored from an album.
    item.extras.insert(MediaItemKeys::playingEpisodeId, StandinServer::seedId(slug));
    return item;
}

// The server logs a body as text. An empty or unreadable one gives an empty object, so a
// comparison with the expected report fails cleanly.
QJsonObject bodyOf(const QJsonValue &request)
{
    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(request.toObject().value(u"body"_s).toString().toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? body.object() : QJsonObject();
}
} // namespace

// Every test follows one pattern: set the identity, make the service, note the server's last
// sequence number, act, then read what was logged after that number. The server process is shared
// by the tests, and init puts its data back before each row.
class TstAudioRestore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void restore_data();
    void restore();
    void pauseAfterRestoreReportsOnce();
    void restoreWhilePlayingReportsFirst();
    void overlappingRestoresOlderDrops();
    void listenerChoiceDuringRestoreWins_data();
    void listenerChoiceDuringRestoreWins();
    void switchAfterRestoreSendsStartRecord_data();
    void switchAfterRestoreSendsStartRecord();
    void stopAfterCurrentThenNextItemReports();

private:
    AudioPlayerService *makeService();
    QJsonArray requestsTo(qint64 since, const QString &method, const QString &path);
    // The reports after `since` that the server has read whole. It logs a
    // request as soon as its head has come and adds the body and the status
    // once it has read the rest: a report still on its way has an empty body.
    QJsonArray reportsRead(qint64 since);

    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
    // Replaced by each makeService call and null before the first, so a test has to make its
    // service before touching the player.
    FakeMediaPlayer *m_player = nullptr;
};

void TstAudioRestore::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    // The server comes up before its address is handed to AppNet; if it does not start, its own
    // output becomes the failure message.
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
}

void TstAudioRestore::init()
{
    QVERIFY(m_server.reset());
    UserData::instance().unloadForTesting();
    UserData::getInstance();
    // The preferences file outlives a row: every row starts without identity.
    UserData::instance().setStringValue(PrefKeys::id, u""_s);
    UserData::instance().setStringValue(PrefKeys::myDefId, u""_s);
    // Nor a kept second: a row that ends before its last report's answer
    // arrived leaves the record pending, and the next row would send it first.
    UserData::instance().setStringValue(PrefKeys::keptPlayPosition, u""_s);
    signOutApp();
}

// The service goes first, because it still works with the preferences and the sign-in that the
// following calls take away.
void TstAudioRestore::cleanup()
{
    AudioPlayerService::resetForTest();
    UserData::instance().unloadForTesting();
    signOutApp();
}

AudioPlayerService *TstAudioRestore::makeService()
{
    m_player = new FakeMediaPlayer;
    // Loads finish by themselves with a length of 30 minutes. Passing std::nullopt instead leaves
    // a load open until the test ends it, as switchAfterRestoreSendsStartRecord does.
    m_player->setAutoCompleteLoads(1800'000);
    AudioPlayerService *service = AudioPlayerService::createForTest(m_player, &QtClock::instance(), new NullMediaSession);
    // A fixed answer keeps the tests independent of the machine's real network state.
    service->setNetworkProbeForTest([] { return true; });
    return service;
}

// Returns the matching log entries in the server's order. The query string is a separate field of
// an entry and plays no part in the match.
QJsonArray TstAudioRestore::requestsTo(qint64 since, const QString &method, const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &request : m_server.requests(since)) {
        const QJsonObject object = request.toObject();
        if (object.value(u"method"_s).toString() == method && object.value(u"path"_s).toString() == path)
            matching.append(object);
    }
    return matching;
}

QJsonArray TstAudioRestore::reportsRead(qint64 since)
{
    QJsonArray read;
    for (const QJsonValue &report : requestsTo(since, u"POST"_s, kReportPath)) {
        // A missing status reads as 0, which leaves out a report that is still coming in.
        if (report.toObject().value(u"status"_s).toInt() != 0)
            read.append(report);
    }
    return read;
}

void TstAudioRestore::restore_data()
{
    QTest::addColumn<QString>("identity");  // "user", "device" or ""
    QTest::addColumn<QString>("setup");     // "", "fault500", "onlySingle", "outside30", "zero"
    QTest::addColumn<QString>("episode");   // slug of the restored episode; "" = nothing restored
    QTest::addColumn<QString>("album");     // slug of its album; "" = the episode alone
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("historyQueries");

    // The seeded user's latest entry, at 20 seconds; the other tests that restore as this user
    // rely on the same episode and second.
    QTest::addRow("signed-in user, album entry") << u"user"_s << u""_s << u"episode/1/45"_s << u"album/1/2"_s << 20 << 1;
    QTest::addRow("device, album entry") << u"device"_s << u""_s << u"episode/2/2"_s << u"album/2/1"_s << 12 << 1;
    QTest::addRow("device, single episode") << u"device"_s << u"onlySingle"_s << u"episode/4/1"_s << u""_s << 25 << 1;
    // Without a user id or a device id there is nobody to ask about, so the service must not send
    // the query at all.
    QTest::addRow("no identity: no request") << u""_s << u""_s << u""_s << u""_s << 0 << 0;
    QTest::addRow("device without history") << u"freshDevice"_s << u""_s << u""_s << u""_s << 0 << 1;
    // One query is expected even after a failure: the restore does not try again by itself.
    QTest::addRow("server answers 500") << u"user"_s << u"fault500"_s << u""_s << u""_s << 0 << 1;
    QTest::addRow("episode outside the album's first 30: nothing changes")
        << u"device"_s << u"outside30"_s << u""_s << u""_s << 0 << 1;
    // Same entry as in the plain device row, with its 12 seconds set to 0; queue and current item
    // must come out alike.
    QTest::addRow("saved position 0: no seek") << u"device"_s << u"zero"_s << u"episode/2/2"_s << u"album/2/1"_s << 0 << 1;
}

void TstAudioRestore::restore()
{
    QFETCH(QString, identity);
    QFETCH(QString, setup);
    QFETCH(QString, episode);
    QFETCH(QString, album);
    QFETCH(int, seconds);
    QFETCH(int, historyQueries);

    const QString userId = StandinServer::seedId(u"user/demo"_s);
    // The second id belongs to no seeded history, so its query succeeds and returns nothing to
    // restore.
    const QString deviceId = identity == u"freshDevice"_s ? StandinServer::seedId(u"device/none-such"_s)
                                                          : StandinServer::seedId(u"device/seeded"_s);
    if (identity == u"user"_s) {
        UserData::instance().setStringValue(PrefKeys::id, userId);
        UserData::instance().setStringValue(PrefKeys::myDefId, deviceId); // the user's id wins
        signInAs(m_server);
    } else if (!identity.isEmpty()) {
        UserData::instance().setStringValue(PrefKeys::myDefId, deviceId);
    }
    // Any row count will do, zero included; what matters is that the entries with an album are
    // gone and the single episode is the latest left.
    if (setup == u"onlySingle"_s)
        QVERIFY(m_server.execSql(u"DELETE FROM play_history WHERE owner_kind = 'device' AND album_id IS NOT NULL"_s) >= 0);
    if (setup == u"fault500"_s)
        QVERIFY(m_server.failNext(u"GET"_s, kListPath, 500));
    // At least one row has to change, or the restore would still find the seeded 12 seconds.
    if (setup == u"zero"_s)
        QVERIFY(m_server.execSql(u"UPDATE play_history SET current_duration = 0 WHERE owner_kind = 'device'"_s) > 0);
    if (setup == u"outside30"_s) {
        // The 31st episode of a 35-episode album becomes the last one heard.
        const QString album = StandinServer::seedId(u"album/1/1"_s);
        // Skipping 30 and taking 1 gives the episode at index 30, the first one beyond the 30 that
        // the restore loads.
        const QJsonArray page = m_server
                                    .get(u"/api/podcast-management/album-episode/flutter?MaxResultCount=1&SkipCount=30&albumId="_s
                                         + album)
                                    .json()
                                    .toObject()
                                    .value(u"items"_s)
                                    .toArray();
        QCOMPARE(page.size(), 1);
        const QJsonObject entry = page.first().toObject();
        // The id is read from the entry itself, or from its nested episode when the entry has
        // none.
        QString episodeId = entry.value(u"episodeId"_s).toString();
        if (episodeId.isEmpty())
            episodeId = entry.value(u"episode"_s).toObject().value(u"id"_s).toString();
        QVERIFY(!episodeId.isEmpty());
        // The date far in the future puts this entry ahead of the seeded ones. The adjacent
        // literals join into one, so the u prefix and the _s suffix cover the whole statement.
        QCOMPARE(m_server.execSql(u"INSERT OR REPLACE INTO play_history (id, owner_kind, owner_id, episode_id, album_id, "
                                  "current_duration, total_duration, finished, last_played_at) "
                                  "VALUES (?, 'device', ?, ?, ?, 15, 0, 0, '2999-01-01T00:00:00.000Z')"_s,
                                  {StandinServer::seedId(u"play-history/outside-30"_s), deviceId, episodeId, album}),
                 1);
    }

    AudioPlayerService *service = makeService();
    // Compared again in the rows that restore nothing, where the queue must keep its size.
    const QList<MediaItem> queueBefore = service->queue();
    LogCapture log;
    // Taken after the set-up, so the album page fetched above does not count among the restore's
    // requests.
    const qint64 since = m_server.lastSequence();
    run(service->restoreFromServerPlayHistory());

    const QJsonArray queries = requestsTo(since, u"GET"_s, kListPath);
    // Guards the access to the first query below, which the row without identity does not have.
    QCOMPARE(queries.size(), historyQueries);
    if (historyQueries > 0) {
        const QUrlQuery query(queries.first().toObject().value(u"query"_s).toString());
        QCOMPARE(query.queryItemValue(u"EpisodeType"_s), u"1"_s);
        QCOMPARE(query.queryItemValue(u"MaxResultCount"_s), u"1"_s);
        // The device rule: a signed-in listener's query carries no device id.
        QCOMPARE(query.hasQueryItem(u"deviceId"_s), identity != u"user"_s);
        if (identity != u"user"_s)
            QCOMPARE(query.queryItemValue(u"deviceId"_s), deviceId);
    }
    // The device id is never logged in clear.
    QVERIFY(!log.containsPart(deviceId));
    if (historyQueries > 0 && identity != u"user"_s)
        QVERIFY(log.containsPart(u"deviceId=***"_s));

    // Rows that restore nothing share these checks: no current item, nothing loaded in the player
    // and no success line. The return keeps them away from the checks on a restored item.
    if (episode.isEmpty()) {
        QCOMPARE(service->queue().size(), queueBefore.size());
        QVERIFY(!service->currentMediaItem());
        QVERIFY(m_player->sources().isEmpty());
        QVERIFY(!log.containsPart(u"🎵 Play history restored successfully"_s));
        if (setup == u"fault500"_s)
            QVERIFY(log.containsPart(u"🎵 Invalid response from play history API"_s));
        return;
    }

    const QString episodeId = StandinServer::seedId(episode);
    const auto current = service->currentMediaItem();
    QVERIFY(current);
    QCOMPARE(episodeIdOf(*current), episodeId);
    const QList<MediaItem> queue = service->queue();
    QCOMPARE(m_player->sources().size(), queue.size());
    // Service and player each keep an order of items; the player has to stand on the very entry
    // that holds the restored episode, which need not be the first.
    QCOMPARE(m_player->currentIndex().value_or(-1), service->findPlayTagInQueue(episodeId));
    if (album.isEmpty()) {
        QCOMPARE(queue.size(), 1);
        // A single episode carries its saved second on the item as well, in seconds, here 25.
        QCOMPARE(current->extras.value(MediaItemKeys::playingPlayedDuration).toLongLong(), qint64(seconds));
    } else {
        // An album brings its neighbours along, up to the 30 of one page, and each item names the
        // album so that later reports can include it.
        QVERIFY(queue.size() > 1 && queue.size() <= 30);
        for (const MediaItem &item : queue)
            QCOMPARE(item.extras.value(MediaItemKeys::playingAlbumId).toString(), StandinServer::seedId(album));
    }
    // Saved seconds become milliseconds, 20 giving 20'000. The seek may land after the restore's
    // task has ended, hence the wait.
    QTRY_COMPARE(m_player->position(), qint64(seconds) * 1000);
    // Both sides must agree: a saved position leads to a seek, and position 0 leads to none.
    QCOMPARE(m_player->calls().filter(u"seek"_s).isEmpty(), seconds == 0);
    // A restore prepares the episode without starting it, in the player and in the service's own
    // state.
    QVERIFY(!m_player->playing());
    QVERIFY(!service->isPlaying());
    QVERIFY(log.containsPart(u"🎵 Play history restored successfully"_s));
    // Nothing is reported by the restore itself.
    QCOMPARE(requestsTo(since, u"POST"_s, kReportPath).size(), 0);
}

void TstAudioRestore::pauseAfterRestoreReportsOnce()
{
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    signInAs(m_server);
    AudioPlayerService *service = makeService();
    run(service->restoreFromServerPlayHistory());
    QTRY_COMPARE(m_player->position(), qint64(20'000));

    const qint64 since = m_server.lastSequence();
    run(service->play());
    QTRY_VERIFY(m_player->playing());
    m_player->setPosition(25'400);
    run(service->pause());
    // Waits for a report that was read whole, because its body is compared below. The count then
    // runs over every logged POST, so a second report still on its way would show too.
    QTRY_COMPARE(reportsRead(since).size(), 1);
    // The first play resumes at the saved second: no 0-second start record
    // overwrites it; the pause reports the whole seconds heard.
    const QJsonArray posts = requestsTo(since, u"POST"_s, kReportPath);
    QCOMPARE(posts.size(), 1);
    const QJsonObject expected{{u"episodeId"_s, StandinServer::seedId(u"episode/1/45"_s)},
                               {u"currentDuration"_s, 25},
                               {u"albumId"_s, StandinServer::seedId(u"album/1/2"_s)}};
    const QJsonDocument body = QJsonDocument::fromJson(posts.first().toObject().value(u"body"_s).toString().toUtf8());
    QCOMPARE(body.object(), expected);
}

void TstAudioRestore::restoreWhilePlayingReportsFirst()
{
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    signInAs(m_server);
    AudioPlayerService *service = makeService();
    // Not a seeded episode: its reports do not become the history restored.
    const MediaItem playing = seededItem(u"episode/none-such"_s);
    const qint64 start = m_server.lastSequence();
    run(service->playNewQueue({playing}, 0));
    QTRY_VERIFY(m_player->playing());
    QTRY_COMPARE(requestsTo(start, u"POST"_s, kReportPath).size(), 1); // its start record
    // A save made while another is running is skipped, so the start record has to be finished
    // before the restore wants to send its report.
    QTRY_VERIFY(!AudioPlayerService::isUpdate);
    m_player->setPosition(30'700);
    // Drops the calls of the first load, so that the indexes below belong to the restore.
    m_player->clearCalls();
    const qint64 since = m_server.lastSequence();
    run(service->restoreFromServerPlayHistory());

    // The restore does not wait for the server to take its report.
    QTRY_COMPARE(reportsRead(since).size(), 1);
    const QJsonArray posts = requestsTo(since, u"POST"_s, kReportPath);
    QCOMPARE(posts.size(), 1);
    // 30'700 ms is reported as 30, for the episode that was playing and not for the one being
    // restored.
    QCOMPARE(bodyOf(posts.first()),
             (QJsonObject{{u"episodeId"_s, episodeIdOf(playing)}, {u"currentDuration"_s, 30}}));
    // The report left before the player was stopped for the restored load.
    const QStringList calls = m_player->calls();
    QVERIFY(calls.indexOf(u"stop"_s) >= 0);
    // indexOf with an expression matches whole entries, which is why the pattern ends in .*;
    // filter, used elsewhere, accepts a partial match and is anchored with ^ instead. A missing
    // setSources gives -1 and fails the comparison.
    QVERIFY2(calls.indexOf(u"stop"_s) < calls.indexOf(QRegularExpression(u"setSources.*"_s)), qPrintable(calls.join(u',')));
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), StandinServer::seedId(u"episode/1/45"_s));
    QTRY_COMPARE(m_player->position(), qint64(20'000));
    QVERIFY(!m_player->playing());
}

void TstAudioRestore::overlappingRestoresOlderDrops()
{
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    signInAs(m_server);
    AudioPlayerService *service = makeService();
    LogCapture log;
    // Set before either restore starts, so the delay falls on the history query that is sent
    // first.
    QVERIFY(m_server.delayNext(u"GET"_s, kListPath, 1500));
    auto older = service->restoreFromServerPlayHistory();
    auto newer = service->restoreFromServerPlayHistory();
    // The newer restore is awaited first and loads the player. The older one then gets its turn,
    // finds itself replaced and ends without a second setSources.
    run(std::move(newer));
    run(std::move(older));
    QCOMPARE(m_player->calls().filter(QRegularExpression(u"^setSources"_s)).size(), 1);
    QVERIFY(log.containsPart(u"🎵 A newer restore is running, dropping this one"_s));
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), StandinServer::seedId(u"episode/1/45"_s));
    // No wait is needed: both restores have ended, and the older one must not have moved the
    // position.
    QCOMPARE(m_player->position(), qint64(20'000));
}

void TstAudioRestore::listenerChoiceDuringRestoreWins_data()
{
    QTest::addColumn<bool>("newQueue");
    QTest::addRow("a tapped episode") << false;
    QTest::addRow("a new queue played") << true;
}

// The start-up restore still waits for the server when the listener chooses
// an episode: the choice stays, the restore's late answer changes nothing.
void TstAudioRestore::listenerChoiceDuringRestoreWins()
{
    QFETCH(bool, newQueue);
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    signInAs(m_server);
    AudioPlayerService *service = makeService();
    LogCapture log;
    QVERIFY(m_server.delayNext(u"GET"_s, kListPath, 1500));
    auto restore = service->restoreFromServerPlayHistory();
    // Makes sure that the restore is under way before the choice is made; a choice made earlier
    // would test a different order.
    QTRY_VERIFY(log.containsPart(u"🎵 Fetching play history with params"_s));

    const QList<MediaItem> chosen{seededItem(u"episode/1/1"_s), seededItem(u"episode/1/2"_s)};
    // Item 1 is chosen in both variants, so a player that fell back to the first entry would be
    // noticed. Neither episode is the one the history would restore.
    if (newQueue)
        run(service->playNewQueue(chosen, 1));
    else
        run(service->playMediaItemWithCurrentDuration(chosen.at(1), 0));
    QTRY_VERIFY(m_player->playing());
    QVERIFY(!log.containsPart(u"🎵 Found play history"_s)); // the answer was still held
    // Lets the late answer arrive and be handled before the checks, which would otherwise pass too
    // early.
    run(std::move(restore));

    QCOMPARE(episodeIdOf(*service->currentMediaItem()), episodeIdOf(chosen.at(1)));
    QVERIFY(m_player->playing());
    QVERIFY(service->isPlaying());
    // A new queue stays whole with its two items, while a tapped episode makes a queue of its own
    // with one.
    const QList<MediaItem> expectedQueue = newQueue ? chosen : QList<MediaItem>{chosen.at(1)};
    QCOMPARE(service->queue().size(), expectedQueue.size());
    for (int i = 0; i < expectedQueue.size(); ++i)
        QCOMPARE(episodeIdOf(service->queue().at(i)), episodeIdOf(expectedQueue.at(i)));
    // The single load is the listener's; a second one would come from the restore.
    QCOMPARE(m_player->calls().filter(QRegularExpression(u"^setSources"_s)).size(), 1);
    QVERIFY(!log.containsPart(u"🎵 Play history restored successfully"_s));
}

void TstAudioRestore::switchAfterRestoreSendsStartRecord_data()
{
    QTest::addColumn<bool>("loadFails");
    QTest::addRow("restored at its saved second") << false;
    QTest::addRow("the restore's load failed") << true;
}

// A restored episode starts without a 0-second record, as pauseAfterRestoreReportsOnce shows. That
// exception must end with the restored episode and not swallow the start record of the next one,
// whether or not the restored load succeeded.
void TstAudioRestore::switchAfterRestoreSendsStartRecord()
{
    QFETCH(bool, loadFails);
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    signInAs(m_server);
    AudioPlayerService *service = makeService();
    if (loadFails) {
        // Keeps the load open so that it can be failed by hand. The restore is not awaited yet,
        // since it cannot be expected to end before its load does.
        m_player->setAutoCompleteLoads(std::nullopt);
        auto restore = service->restoreFromServerPlayHistory();
        QTRY_VERIFY(m_player->isLoading());
        m_player->failLoad(u"boom"_s);
        run(std::move(restore));
        // Switched back on, or the next episode's load would never finish and playback would not
        // start.
        m_player->setAutoCompleteLoads(1800'000);
    } else {
        run(service->restoreFromServerPlayHistory());
        QTRY_COMPARE(m_player->position(), qint64(20'000));
    }
    // The listener starts another episode from its beginning instead.
    const qint64 since = m_server.lastSequence();
    const MediaItem other = seededItem(u"episode/1/2"_s);
    run(service->playMediaItemWithCurrentDuration(other, 0));
    QTRY_VERIFY(m_player->playing());
    QTRY_COMPARE(reportsRead(since).size(), 1);
    // The switch starts at 0, and the record has to say so for the new episode.
    QCOMPARE(bodyOf(reportsRead(since).first()),
             (QJsonObject{{u"episodeId"_s, episodeIdOf(other)}, {u"currentDuration"_s, 0}}));
}

// Stopping at the end of an item must not leave reporting blocked: the item started afterwards has
// to send both its start record and its pause report.
void TstAudioRestore::stopAfterCurrentThenNextItemReports()
{
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    signInAs(m_server);
    AudioPlayerService *service = makeService();
    const QList<MediaItem> items{seededItem(u"episode/1/1"_s), seededItem(u"episode/1/2"_s)};
    const qint64 start = m_server.lastSequence();
    run(service->playNewQueue(items, 0));
    QTRY_VERIFY(m_player->playing());
    // The first item's start record is done before it finishes.
    QTRY_COMPARE(requestsTo(start, u"POST"_s, kReportPath).size(), 1);
    QTRY_VERIFY(!AudioPlayerService::isUpdate);
    // Set while the first item plays, so the queue does not move on to the second when finishItem
    // ends it.
    service->setStopAfterCurrent(true);
    const qint64 before = m_server.lastSequence();
    m_player->finishItem();
    // The finished item's full length, then the stop.
    QTRY_COMPARE(requestsTo(before, u"POST"_s, kReportPath).size(), 1);
    // The stop has to be through before the next sequence number is taken, which separates the
    // finished item's report from those of the second.
    QTRY_VERIFY(!m_player->playing());

    const qint64 since = m_server.lastSequence();
    run(service->playMediaItemWithCurrentDuration(items.at(1), 0));
    QTRY_VERIFY(m_player->playing());
    QTRY_COMPARE(requestsTo(since, u"POST"_s, kReportPath).size(), 1); // its start record
    // A save made while another is still on its way is skipped: the server
    // may log the start record before its answer reaches the service.
    QTRY_VERIFY(!AudioPlayerService::isUpdate);
    m_player->setPosition(12'300);
    run(service->pause());
    // Two reports in the order they were sent: 0 for the start, then 12 for the pause at 12'300
    // ms.
    QTRY_COMPARE(reportsRead(since).size(), 2);
    const QJsonArray posts = reportsRead(since);
    QCOMPARE(bodyOf(posts.at(0)), (QJsonObject{{u"episodeId"_s, episodeIdOf(items.at(1))}, {u"currentDuration"_s, 0}}));
    QCOMPARE(bodyOf(posts.at(1)), (QJsonObject{{u"episodeId"_s, episodeIdOf(items.at(1))}, {u"currentDuration"_s, 12}}));
}

// Each test waits through the event loop of the application object that this macro creates.
QTEST_MAIN(TstAudioRestore)
#include "tst_audio_restore.moc"
