// The production player and the audio service against the stand-in server's
// generated MP3s over loopback HTTP (with Range), through real GStreamer.
#include "AudioServiceRig.h"
#include "base/LogUtils.h"
#include "service/download/DownloadPaths.h"
#include "service/player/GstMediaPlayer.h"
#include "support/StandinServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gst/gst.h>

using namespace Qt::StringLiterals;

// Drives a real GstMediaPlayer, alone or under an AudioPlayerService, and judges it by the
// position, state, index and signals it reports. One server, started in initTestCase, serves the
// whole run, while each playback test builds its own player. Most player tests first go through
// load(), which waits for the setSources task, and then act and poll with the QTRY macros, so the
// event loop keeps turning while GStreamer works. The service tests hand their player to
// createForTest, wait on the service's tasks and finish with resetForTest.
class TestMediaHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loadsSeeksAndMovesOn();
    void endOfItem_data();
    void endOfItem();
    void speedCarriesOverSwitch();
    void lateLowBufferingLevelIsStale();
    void notFoundGivesOneErrorWithStatus();
    void newerLoadInterrupts();
    void serviceSwitchesToSavedPosition();
    void serviceSwitchPlaysDownloadedCopy();

private:
    QUrl episodeUrl(int n) const;
    QList<QUrl> three() const { return {episodeUrl(41), episodeUrl(42), episodeUrl(43)}; }
    MediaItem episodeItem(int n) const;
    bool load(IMediaPlayer &player, QList<QUrl> sources, int index);
    StandinServer m_server;
};

void TestMediaHttp::initTestCase()
{
    setupGlobalDebugPrint();
    // With sync=true fakesink holds each buffer until its clock time, so positions advance at
    // playing speed. Without it a file would rush through and the time windows in the tests would
    // mean nothing.
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true"); // before GStreamer starts its threads
    // A skip here, like a failed check, keeps Qt Test from running the test functions that follow.
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
}

QUrl TestMediaHttp::episodeUrl(int n) const
{
    // The id comes from the same seed text that episodeItem uses, so address and item for one n
    // name the same episode.
    return m_server.url(u"/media/audio/"_s + StandinServer::seedId(u"episode/1/%1"_s.arg(n)) + u".mp3"_s);
}

MediaItem TestMediaHttp::episodeItem(int n) const
{
    MediaItem item = testItem(StandinServer::seedId(u"episode/1/%1"_s.arg(n)), u"第%1集"_s.arg(n));
    // Replaces the id given to testItem with the address: id is where the playable source goes, as
    // serviceSwitchPlaysDownloadedCopy shows by putting a file path there.
    item.id = episodeUrl(n).toString();
    return item;
}

// Gives false both when 15 s pass without an end and when the task ends with an error. The error
// text is dropped, so tests that check it start setSources themselves.
bool TestMediaHttp::load(IMediaPlayer &player, QList<QUrl> sources, int index)
{
    auto outcome = startTask(player.setSources(std::move(sources), index));
    // Waiting runs the event loop; a plain sleep would block the thread on which the task has to
    // go on.
    if (!QTest::qWaitFor([&] { return outcome->done; }, 15000))
        return false;
    return outcome->error.isEmpty();
}

void TestMediaHttp::loadsSeeksAndMovesOn()
{
    GstMediaPlayer player;
    QVERIFY(load(player, three(), 1));
    QCOMPARE(player.currentIndex(), std::optional<int>(1));
    QCOMPARE(player.processingState(), ProcessingState::Ready);
    QVERIFY(player.duration().has_value());
    // Over 30 s of audio leaves the seek to 20000 below well inside the item.
    QVERIFY(*player.duration() > 30000);
    player.seek(20000);
    player.play();
    // Strictly above 20000 means playback moved on from the seek target, not merely that the
    // target was reported back.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 20000 && player.processingState() == ProcessingState::Ready, 8000);
    // The wait above ends soon after the position passes 20000, so 20800 or more would mean that
    // the seek landed too far on.
    QVERIFY2(player.position() < 20500 + 300, qPrintable(QString::number(player.position())));
}

// Each row starts at one index of the three items and names the index expected once that item
// ends: with LoopMode::All, start 2 is the last item, so 0 follows.
void TestMediaHttp::endOfItem_data()
{
    QTest::addColumn<LoopMode>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected"); // -1: Completed
    QTest::addRow("off moves on") << LoopMode::Off << 1 << 2;
    QTest::addRow("one restarts") << LoopMode::One << 1 << 1;
    QTest::addRow("all wraps") << LoopMode::All << 2 << 0;
    QTest::addRow("off completes after the last") << LoopMode::Off << 2 << -1;
}

void TestMediaHttp::endOfItem()
{
    QFETCH(LoopMode, mode);
    QFETCH(int, start);
    QFETCH(int, expected);
    GstMediaPlayer player;
    player.setLoopMode(mode);
    QVERIFY(load(player, three(), start));
    // Attached after the load, so an index change caused by loading is not counted.
    QSignalSpy indexChanges(&player, &IMediaPlayer::currentIndexChanged);
    // Leaves 1.2 s to play, so the real end of the stream is reached quickly.
    player.seek(*player.duration() - 1200);
    player.play();
    if (expected < 0) {
        QTRY_COMPARE_WITH_TIMEOUT(player.processingState(), ProcessingState::Completed, 10000);
        // playing() stays true after completion: it tells what was asked for, and the processing
        // state tells that nothing is left to play.
        QVERIFY(player.playing());
        QCOMPARE(indexChanges.count(), 0);
        return;
    }
    // With LoopMode::One the index matches from the outset, so the position has to prove the
    // restart: below 5000 rules out the tail of the first pass, and above 200 shows that the new
    // pass is running.
    QTRY_VERIFY_WITH_TIMEOUT(player.currentIndex() == expected && player.processingState() == ProcessingState::Ready
                                 && player.position() > 200 && player.position() < 5000,
                             10000);
    // A restart of the same item must not signal an index change; a move or a wrap signals exactly
    // one.
    QCOMPARE(indexChanges.count(), expected == start ? 0 : 1);
    QVERIFY(player.playing());
}

void TestMediaHttp::speedCarriesOverSwitch()
{
    GstMediaPlayer player;
    QVERIFY(load(player, three(), 0));
    // Set while item 0 is current; the seek on the next line then switches to item 1, which has to
    // take the speed over.
    player.setSpeed(1.5);
    player.seek(0, 1);
    player.play();
    // Measuring starts only past 300 ms, which keeps the start-up of the new item out of the first
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(player.currentIndex() == 1 && player.processingState() == ProcessingState::Ready
                                 && player.position() > 300,
                             8000);
    // Position against the wall clock over one-second windows on the second
    // item: at 1.5 a window advances ~1.5 s, at the default speed ~1 s. A
    // loaded machine can starve playback for a while (a window then reads
    // low), so the first clean window counts; a lost speed never gives one.
    QStringList ratios;
    bool atSpeed = false;
    for (int window = 0; window < 6 && !atSpeed; ++window) {
        const qint64 from = player.position();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(1000);
        // Once the player has left the second item, its position counts from another start and the
        // difference would say nothing.
        if (player.currentIndex() != 1)
            break;
        // Divides by the measured time because qWait may overrun: 1500 ms of audio in 1010 ms
        // gives 1.49, which passes, while the default speed gives about 1.0, below the 1.3 limit.
        const double ratio = double(player.position() - from) / double(wall.elapsed());
        ratios.append(QString::number(ratio, 'f', 2));
        atSpeed = ratio > 1.3 && ratio < 1.7;
    }
    QVERIFY2(atSpeed, qPrintable(ratios.join(u", "_s)));
}

namespace {
// The network queue inside the pipeline the given sink plays into.
GstElement *networkQueueOf(GstElement *sink)
{
    // Takes a reference of its own, so that the loop can drop one at each step. The caller's
    // reference to the sink stays untouched.
    GstObject *top = GST_OBJECT(gst_object_ref(sink));
    // gst_object_get_parent returns a new reference, so each step swaps the child's for the
    // parent's, and exactly one is left to release at the end.
    while (GstObject *parent = gst_object_get_parent(top)) {
        gst_object_unref(top);
        top = parent;
    }
    GstElement *found = nullptr;
    if (GST_IS_BIN(top)) {
        GstIterator *queues = gst_bin_iterate_all_by_element_factory_name(GST_BIN(top), "queue2");
        GValue item = G_VALUE_INIT;
        // Takes the first queue2 found at any depth, and leaves the result null if there is none.
        // The duplicate is a reference that the caller must release, since the unset below drops
        // the iterator's own.
        if (gst_iterator_next(queues, &item) == GST_ITERATOR_OK)
            found = GST_ELEMENT(g_value_dup_object(&item));
        g_value_unset(&item);
        gst_iterator_free(queues);
    }
    gst_object_unref(top);
    return found;
}
} // namespace

// The network queue can post a level it measured before a newer 100 % it has
// already posted (two of its threads race for the lock it posts under). With
// the whole file in, no later message follows: the player must not wait in
// buffering for a level the queue no longer has.
void TestMediaHttp::lateLowBufferingLevelIsStale()
{
    GstElement *sink = nullptr;
    // Keeps hold of the sink the player will use, because it is the test's way into the player's
    // pipeline.
    GstMediaPlayer::setAudioSinkFactoryForTest([&sink]() -> GstElement * {
        sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", TRUE, nullptr);
        // The extra reference belongs to the test and is given back in the guard below.
        return GST_ELEMENT(gst_object_ref(sink));
    });
    // Declared before the player, so it runs after the player is destroyed. The factory holds a
    // reference to the local sink pointer and must be removed before that goes out of scope.
    auto unref = qScopeGuard([&] {
        GstMediaPlayer::setAudioSinkFactoryForTest({});
        if (sink)
            gst_object_unref(sink);
    });
    GstMediaPlayer player;
    QVERIFY(load(player, {episodeUrl(44)}, 0));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 500 && player.processingState() == ProcessingState::Ready, 8000);
    QVERIFY(sink);
    GstElement *queue = networkQueueOf(sink);
    QVERIFY(queue);
    auto unrefQueue = qScopeGuard([queue] { gst_object_unref(queue); });
    // The whole file has arrived: the queue itself is no longer filling.
    QTRY_VERIFY_WITH_TIMEOUT(([queue] {
                                 GstQuery *query = gst_query_new_buffering(GST_FORMAT_PERCENT);
                                 // Starts as busy, so a query that fails counts as still filling
                                 // and the wait goes on.
                                 gboolean busy = TRUE;
                                 if (gst_element_query(queue, query))
                                     gst_query_parse_buffering_percent(query, &busy, nullptr);
                                 gst_query_unref(query);
                                 return !busy;
                             }()),
                             5000);

    QSignalSpy states(&player, &IMediaPlayer::playerStateChanged);
    // Imitates the late message: it says 12 % although the queue, asked directly, has just
    // reported that it is not filling.
    gst_element_post_message(queue, gst_message_new_buffering(GST_OBJECT(queue), 12));
    const qint64 from = player.position();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > from + 1500, 5000);
    QCOMPARE(player.processingState(), ProcessingState::Ready);
    // Looks through the recorded changes too, since a short dip into Buffering could be over
    // before the check above.
    for (const QList<QVariant> &change : std::as_const(states))
        QVERIFY(change.first().value<PlayerState>().processingState != ProcessingState::Buffering);
    player.pause();
}

void TestMediaHttp::notFoundGivesOneErrorWithStatus()
{
    GstMediaPlayer player;
    QSignalSpy errors(&player, &IMediaPlayer::playbackError);
    auto outcome = startTask(player.setSources({m_server.url(u"/media/audio/no-such-episode.mp3"_s)}, 0));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
    QVERIFY2(outcome->error.contains(u"404"_s), qPrintable(outcome->error));
    // Leaves time for a second report of the same failure, which would raise the count to 2.
    QTest::qWait(300);
    QCOMPARE(errors.count(), 1);
    QVERIFY(errors.at(0).at(0).value<PlayerError>().text.contains(u"(HTTP 404)"_s));
    QCOMPARE(player.processingState(), ProcessingState::Idle);
}

void TestMediaHttp::newerLoadInterrupts()
{
    GstMediaPlayer player;
    auto first = startTask(player.setSources(three(), 0));
    // Started before the event loop runs again, so the first load is still pending when the second
    // replaces it.
    auto second = startTask(player.setSources(three(), 2));
    // The replaced task has to finish as well; otherwise whoever awaits it would hang.
    QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 15000);
    QCOMPARE(first->error, u"Loading interrupted"_s);
    QVERIFY(second->error.isEmpty());
    QCOMPARE(player.currentIndex(), std::optional<int>(2));
}

void TestMediaHttp::serviceSwitchesToSavedPosition()
{
    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    const QList<MediaItem> queue{episodeItem(41), episodeItem(42), episodeItem(43)};
    auto start = startTask(service->playNewQueue(queue, 0));
    QTRY_VERIFY_WITH_TIMEOUT(start->done, 15000);
    auto sw = startTask(service->playMediaItemWithCurrentDuration(queue.at(2), 20000));
    QTRY_VERIFY_WITH_TIMEOUT(sw->done, 15000);
    QCOMPARE(player->currentIndex(), std::optional<int>(2));
    QVERIFY(player->playing());
    // The player keeps running while the task finishes, so 20000 is met within 3 s: 17001 to 22999
    // pass, and a start from 0 fails.
    QVERIFY2(qAbs(player->position() - 20000) < 3000, qPrintable(QString::number(player->position())));
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), episodeIdOf(queue.at(2)));
    AudioPlayerService::resetForTest();
}

void TestMediaHttp::serviceSwitchPlaysDownloadedCopy()
{
    // Test-mode folders only: changing the environment while GStreamer's
    // threads read it would race inside the C library.
    QStandardPaths::setTestModeEnabled(true);
    // The title in the file name is the one episodeItem(43) gives its item.
    const QString path = DownloadPaths::audioDir() + u"/第43集.mp3"_s;
    auto removeCopy = qScopeGuard([&] { QFile::remove(path); });
    {
        const StandinServer::Reply body = m_server.get(episodeUrl(43).path());
        QCOMPARE(body.status, 200);
        // The file closes at the end of this block, so its whole content is written out before the
        // player opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body.body);
    }
    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    // Read after the test's own download, so that request is not held against the player.
    const qint64 since = m_server.lastSequence();
    MediaItem local = episodeItem(43);
    local.id = path;
    auto sw = startTask(service->playMediaItemWithCurrentDuration(local, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(sw->done, 15000);
    QVERIFY(player->playing());
    QCOMPARE(player->processingState(), ProcessingState::Ready);
    QVERIFY2(qAbs(player->position() - 20000) < 3000, qPrintable(QString::number(player->position())));
    // Gives a stray network request time to reach the server before its log is read.
    QTest::qWait(300);
    for (const QJsonValue &request : m_server.requests(since))
        QVERIFY2(!request.toObject().value(u"path"_s).toString().contains(u"/media/"_s),
                 qPrintable(request.toObject().value(u"path"_s).toString()));
    AudioPlayerService::resetForTest();
}

QTEST_GUILESS_MAIN(TestMediaHttp)
#include "tst_media_http.moc"
