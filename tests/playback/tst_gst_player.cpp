// The production player against real GStreamer and generated local files.
#include "service/audio/AudioPlayerService.h"
#include "service/player/GstMediaPlayer.h"
#include "support/MediaFixtures.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QMutex>
#include <QScopeGuard>
#include <gst/gst.h>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Collects the mono 16-bit samples that reach the audio sink.
struct Capture
{
    // The sink's callback appends from a GStreamer streaming thread while the test reads from its
    // own, so both sides hold this mutex around samples.
    QMutex mutex;
    QList<qint16> samples;
};

// Connected to the appsink in doubleSpeedKeepsPitch, which passes its Capture as data. That
// Capture has to outlive the pipeline, since this can run until the pipeline is down.
GstFlowReturn onNewSample(GstElement *sink, gpointer data)
{
    auto *capture = static_cast<Capture *>(data);
    GstSample *sample = nullptr;
    // The signal hands over a reference, released by the unref at the end. It gives null when the
    // sink has stopped or reached the end of the stream. The buffer below is only borrowed from
    // the sample and gets no unref of its own.
    g_signal_emit_by_name(sink, "pull-sample", &sample);
    if (!sample)
        return GST_FLOW_ERROR;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        QMutexLocker lock(&capture->mutex);
        const auto *pcm = reinterpret_cast<const qint16 *>(map.data);
        // The map's size is in bytes and a sample takes two, so 4096 bytes give 2048 samples. This
        // holds only because the sink's caps demand mono S16LE.
        for (gsize i = 0; i < map.size / 2; ++i)
            capture->samples.append(pcm[i]);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Frequency from upward zero crossings, with a little hysteresis against noise.
double measureFrequency(const QList<qint16> &samples, int rate)
{
    // Counts whole periods: the first crossing only marks where the measured span begins and is
    // not counted itself.
    int crossings = 0;
    int first = -1;
    int last = -1;
    bool armed = false;
    for (int i = 0; i < samples.size(); ++i) {
        // A crossing needs a dip below -500 followed by a rise above 500. Small wobbles around
        // zero never do both, so they add no false crossings, and silence adds none at all.
        if (samples[i] < -500)
            armed = true;
        else if (armed && samples[i] > 500) {
            armed = false;
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    // With fewer than two upward crossings there is no full period to measure, and last - first
    // would be zero below.
    if (crossings < 1)
        return 0;
    // Periods divided by the seconds they span. For instance, 440 periods between sample 50 and
    // sample 44150 at 44100 Hz span one second and give 440 Hz.
    return crossings * double(rate) / double(last - first);
}

// Runs a request and records how it ended.
struct Outcome
{
    // Turns true once the request has ended, whether it succeeded or threw a PlayerException;
    // error tells the two apart.
    bool done = false;
    std::optional<PlayerError> error;
};

// Both parameters are taken by value, so the coroutine's frame keeps the request and the outcome
// alive even when a failed check makes the test return early.
QCoro::Task<> track(QCoro::Task<> request, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await std::move(request);
    } catch (const PlayerException &e) {
        outcome->error = e.error();
    }
    // Set after error, so whoever sees done can read the final error. An exception of another type
    // skips this line, and the waiting test then times out.
    outcome->done = true;
}

// The task begins to run within this call, up to its first suspension, and goes on after the
// returned task object is dropped. The rest needs the event loop, so callers wait with QTRY macros
// or qWaitFor.
std::shared_ptr<Outcome> start(QCoro::Task<> request)
{
    auto outcome = std::make_shared<Outcome>();
    track(std::move(request), outcome);
    return outcome;
}

} // namespace

// Qt Test runs initTestCase first and then the tests in the order declared, calling
// endOfItemFollowsLoopMode once for each row of its _data slot. The tests make their own players
// and share only the files in m_dir.
class TestGstPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loadsAtInitialIndexAndSeeks();
    void endOfItemFollowsLoopMode_data();
    void endOfItemFollowsLoopMode();
    void lastItemCompletesAndKeepsPlayingFlag();
    void speedSurvivesSourceChange();
    void newerLoadInterruptsOlder();
    void stopKeepsPosition();
    void refusesOtherSchemes();
    void missingFileGivesOneError();
    void doubleSpeedKeepsPitch();
    void stopAfterCurrentStaysOnItem();
    void unshownPositionStillEndsTheItem();

private:
    QList<QUrl> tones() const;
    bool load(GstMediaPlayer &player, QList<QUrl> sources, int index);
    // Holds the generated tones and is deleted with the test object, so the files last for the
    // whole run.
    QTemporaryDir m_dir;
    // The two files name0.mp3 and name1.mp3 written at the start, as queue
    // items of 3 s with the episode ids episode0 and episode1.
    QList<MediaItem> fileItems(const QString &name, const QString &episode) const
    {
        QList<MediaItem> items;
        for (int i = 0; i < 2; ++i) {
            MediaItem item;
            item.id = QUrl::fromLocalFile(m_dir.filePath(name + QString::number(i) + u".mp3"_s)).toString();
            item.title = name + QString::number(i);
            // In whole seconds. The end files really last 3.6 s, and
            // unshownPositionStillEndsTheItem expects the finished item to be reported at these 3
            // s, as 3000 ms.
            item.duration = 3;
            item.extras.insert(MediaItemKeys::playingEpisodeId, QString(episode + QString::number(i)));
            items << item;
        }
        return items;
    }
};

void TestGstPlayer::initTestCase()
{
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true"); // before GStreamer starts its threads
    // A skip in initTestCase skips the whole class, including the tests that need no MP3.
    if (!GstMediaPlayer::canDecodeMp3())
        QSKIP("no GStreamer MP3 decoder installed");
    QVERIFY(m_dir.isValid());
    const double freqs[] = {330, 440, 550};
    for (int i = 0; i < 3; ++i)
        QVERIFY(MediaFixtures::writeTone(m_dir.filePath(u"tone%1.mp3"_s.arg(i)), freqs[i], 4.0));
    for (int i = 0; i < 2; ++i)
        QVERIFY(MediaFixtures::writeTone(m_dir.filePath(u"short%1.mp3"_s.arg(i)), freqs[i], 3.0));
    // Their last second lasts 0.6 s: long enough to be met by a report.
    for (int i = 0; i < 2; ++i)
        QVERIFY(MediaFixtures::writeTone(m_dir.filePath(u"end%1.mp3"_s.arg(i)), freqs[i], 3.6));
}

QList<QUrl> TestGstPlayer::tones() const
{
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i)
        urls << QUrl::fromLocalFile(m_dir.filePath(u"tone%1.mp3"_s.arg(i)));
    return urls;
}

// Waits in a running event loop, without which the load could not finish. False means either an
// error or no end within 10 s.
bool TestGstPlayer::load(GstMediaPlayer &player, QList<QUrl> sources, int index)
{
    auto outcome = start(player.setSources(std::move(sources), index));
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000))
        return false;
    return !outcome->error;
}

void TestGstPlayer::loadsAtInitialIndexAndSeeks()
{
    GstMediaPlayer player;
    QVERIFY(load(player, tones(), 1));
    QCOMPARE(player.currentIndex(), std::optional<int>(1));
    QCOMPARE(player.processingState(), ProcessingState::Ready);
    QVERIFY(player.duration().has_value());
    // MP3 is coded in whole frames with padding, so the length is only near the 4000 ms written.
    QVERIFY(qAbs(*player.duration() - 4000) < 300);

    player.seek(2500);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 2500, 5000);
    QVERIFY2(player.position() < 3000, qPrintable(QString::number(player.position())));
}

// There are three tones, so from index 1 Off leads to 2 and One stays on 1, while All leads from
// the last index, 2, back to 0.
void TestGstPlayer::endOfItemFollowsLoopMode_data()
{
    QTest::addColumn<LoopMode>("mode");
    QTest::addColumn<int>("startIndex");
    QTest::addColumn<int>("expectedIndex");
    QTest::addRow("off moves on") << LoopMode::Off << 1 << 2;
    QTest::addRow("one restarts") << LoopMode::One << 1 << 1;
    QTest::addRow("all wraps") << LoopMode::All << 2 << 0;
}

void TestGstPlayer::endOfItemFollowsLoopMode()
{
    QFETCH(LoopMode, mode);
    QFETCH(int, startIndex);
    QFETCH(int, expectedIndex);
    GstMediaPlayer player;
    player.setLoopMode(mode);
    QVERIFY(load(player, tones(), startIndex));
    QSignalSpy positions(&player, &IMediaPlayer::positionChanged);
    // Leaves about 0.4 s of the 4 s tone, so the end comes soon.
    player.seek(3600);
    player.play();
    // After the end: the expected item plays again from its start.
    QTRY_VERIFY_WITH_TIMEOUT(player.currentIndex() == expectedIndex && player.processingState() == ProcessingState::Ready
                                 && player.position() > 100 && player.position() < 2000,
                             8000);
    // Reaching the end and starting again does not clear the playing flag. The position limit of
    // 2000 above matters for the One row: its index is the same before and after the end, and only
    // a position well below 3600 shows the restart.
    QVERIFY(player.playing());
}

void TestGstPlayer::lastItemCompletesAndKeepsPlayingFlag()
{
    GstMediaPlayer player;
    QVERIFY(load(player, tones(), 2));
    player.seek(3700);
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(player.processingState(), ProcessingState::Completed, 8000);
    // Completed does not clear the flag: it still says that playing is wanted, though nothing is
    // left to play.
    QVERIFY(player.playing());
    QCOMPARE(player.currentIndex(), std::optional<int>(2));
}

void TestGstPlayer::speedSurvivesSourceChange()
{
    GstMediaPlayer player;
    QVERIFY(load(player, tones(), 0));
    player.setSpeed(1.5);
    // The second argument is the item index, so this changes the source while the speed stays set.
    player.seek(0, 1);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.currentIndex() == 1 && player.processingState() == ProcessingState::Ready
                                 && player.position() > 200,
                             8000);
    const qint64 from = player.position();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    // Divides by the measured time, since qWait may overrun. Moving 1500 ms in 1000 ms gives 1.5,
    // and the bounds shut out both 1.0 and 2.0.
    const double ratio = double(player.position() - from) / double(wall.elapsed());
    QVERIFY2(ratio > 1.3 && ratio < 1.7, qPrintable(QString::number(ratio)));
    QCOMPARE(player.speed(), 1.5);
}

void TestGstPlayer::newerLoadInterruptsOlder()
{
    GstMediaPlayer player;
    // Neither load is awaited before the other is made, so the second arrives while the first is
    // pending. The first must then end with Interrupted instead of never ending.
    auto first = start(player.setSources(tones(), 0));
    auto second = start(player.setSources(tones(), 2));
    QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 10000);
    QVERIFY(first->error.has_value());
    QCOMPARE(first->error->kind, PlayerError::Kind::Interrupted);
    QVERIFY(!second->error.has_value());
    QCOMPARE(player.currentIndex(), std::optional<int>(2));
}

void TestGstPlayer::stopKeepsPosition()
{
    GstMediaPlayer player;
    QVERIFY(load(player, tones(), 0));
    player.seek(1500);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 1700, 5000);
    player.stop();
    // Read straight after stop() with no event loop in between, so the state, the flag and the
    // kept position must all be right when the call returns.
    const qint64 at = player.position();
    QVERIFY(at > 1700);
    QCOMPARE(player.processingState(), ProcessingState::Idle);
    QVERIFY(!player.playing());
    QTest::qWait(300);
    QCOMPARE(player.position(), at);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.processingState() == ProcessingState::Ready && player.position() > at, 5000);
    QVERIFY(player.position() < at + 1500);
}

void TestGstPlayer::refusesOtherSchemes()
{
    GstMediaPlayer player;
    QSignalSpy errors(&player, &IMediaPlayer::playbackError);
    auto outcome = start(player.setSources({QUrl(u"ftp://127.0.0.1/a.mp3"_s)}, 0));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->error.has_value());
    QCOMPARE(outcome->error->kind, PlayerError::Kind::Failed);
    QCOMPARE(outcome->error->text, u"unsupported source"_s);
    // The failure reaches the caller as an exception and listeners as one signal.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(player.processingState(), ProcessingState::Idle);
}

void TestGstPlayer::missingFileGivesOneError()
{
    GstMediaPlayer player;
    QSignalSpy errors(&player, &IMediaPlayer::playbackError);
    auto outcome = start(player.setSources({QUrl::fromLocalFile(m_dir.filePath(u"missing.mp3"_s))}, 0));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 5000);
    QVERIFY(outcome->error.has_value());
    // One broken source can make a pipeline post more than one error. The wait gives a second
    // signal time to arrive before the count.
    QTest::qWait(200);
    QCOMPARE(errors.count(), 1);
}

void TestGstPlayer::doubleSpeedKeepsPitch()
{
    const QString wav = m_dir.filePath(u"a440.wav"_s);
    QVERIFY(MediaFixtures::writeTone(wav, 440, 8.0));
    Capture capture;
    GstMediaPlayer::setAudioSinkFactoryForTest([&capture]() -> GstElement * {
        GstElement *sink = gst_element_factory_make("appsink", nullptr);
        // These caps make the pipeline convert to the exact format that onNewSample reads and to
        // the rate given to measureFrequency.
        GstCaps *caps = gst_caps_from_string("audio/x-raw,format=S16LE,channels=1,rate=44100,layout=interleaved");
        // An appsink emits new-sample only with emit-signals on. With sync it takes buffers at
        // clock pace, without which the speed ratio below would mean nothing.
        g_object_set(sink, "caps", caps, "emit-signals", TRUE, "sync", TRUE, nullptr);
        gst_caps_unref(caps);
        g_signal_connect(sink, "new-sample", G_CALLBACK(onNewSample), &capture);
        return sink;
    });
    {
        GstMediaPlayer player;
        // Cleared as soon as the player is constructed, so players made by later tests do not get
        // a sink that writes to this test's Capture.
        GstMediaPlayer::setAudioSinkFactoryForTest({});
        player.setSpeed(2.0);
        QVERIFY(load(player, {QUrl::fromLocalFile(wav)}, 0));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 300, 5000);
        const qint64 from = player.position();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(1200);
        const double ratio = double(player.position() - from) / double(wall.elapsed());
        QVERIFY2(ratio > 1.7 && ratio < 2.3, qPrintable(QString::number(ratio)));
        player.pause();
    }
    QList<qint16> samples;
    {
        QMutexLocker lock(&capture.mutex);
        samples = capture.samples;
    }
    QVERIFY2(samples.size() > 44100, qPrintable(QString::number(samples.size())));
    // Drops the first 4410 samples, 0.1 s, so that the start of playback does not disturb the
    // measurement.
    const double frequency = measureFrequency(samples.mid(4410), 44100);
    // Three percent allows about 427 to 453 Hz. Double speed without pitch correction would give
    // about 880 Hz.
    QVERIFY2(std::abs(frequency - 440.0) <= 440.0 * 0.03, qPrintable(QString::number(frequency)));
}

void TestGstPlayer::stopAfterCurrentStaysOnItem()
{
    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    // Runs on every way out, including the early return of a failed check, so the service does not
    // carry over into the next test.
    auto cleanup = qScopeGuard([] { AudioPlayerService::resetForTest(); });
    // No report reaches the network: no server listens here, and a report
    // still waiting for one when the test ends would never finish.
    service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
    const QList<MediaItem> items = fileItems(u"short"_s, u"s"_s);
    auto started = start(service->playNewQueue(items, 0));
    QTRY_VERIFY_WITH_TIMEOUT(started->done, 10000);
    QVERIFY(player->playing());
    service->setStopAfterCurrent(true);
    // Created once the first item is playing, so the index change of the load is not counted and
    // any signal means the player moved on.
    QSignalSpy indexChanges(player, &IMediaPlayer::currentIndexChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), 8000);
    QTest::qWait(300);
    QCOMPARE(indexChanges.count(), 0);
    QCOMPARE(player->currentIndex(), std::optional<int>(0));
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), u"s0"_s);
    // The request holds for one item only: meeting the end clears it.
    QVERIFY(!service->stopAfterCurrent());
    QVERIFY(AudioPlayerService::isUpdate); // reports held after the stop...
    auto resumed = start(service->play());
    QTRY_VERIFY_WITH_TIMEOUT(resumed->done, 5000);
    QVERIFY(!AudioPlayerService::isUpdate); // ...until the next play
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 5000);
}

// With nothing on screen showing the position, the player reports it seldom,
// yet the audio service still meets the item's end: the finished item is
// reported at its full length and the next one plays.
void TestGstPlayer::unshownPositionStillEndsTheItem()
{
    auto *player = new GstMediaPlayer;
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    auto cleanup = qScopeGuard([] { AudioPlayerService::resetForTest(); });
    // The precondition of this test: the seldom reports checked below apply only while nothing
    // shows the position.
    QVERIFY(!service->positionShown());
    QList<std::pair<QString, qint64>> reports;
    // Takes the place of the whole report routine, so the item and position the service chose are
    // recorded as they are and nothing is sent.
    service->setReportRoutineForTest([&reports](MediaItem item, qint64 positionMs) -> QCoro::Task<> {
        reports.append({episodeIdOf(item), positionMs});
        co_return;
    });
    const QList<MediaItem> items = fileItems(u"end"_s, u"e"_s);
    QList<qint64> firstItemReports;
    connect(player, &IMediaPlayer::positionChanged, player, [&firstItemReports, player](qint64 positionMs) {
        if (player->currentIndex() == 0)
            firstItemReports << positionMs;
    });
    auto started = start(service->playNewQueue(items, 0));
    QTRY_VERIFY_WITH_TIMEOUT(started->done, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->currentIndex() == 1 && player->playing(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reports.contains(std::pair<QString, qint64>(u"e0"_s, 3000)), 5000);
    // The first report belongs to the start of the first item, at 0; the one at 3000 comes later.
    QCOMPARE(reports.value(0), (std::pair<QString, qint64>(u"e0"_s, 0)));
    // Seldom: none in the item's first seconds (a busy machine only delays a
    // report), one in its last second.
    for (qint64 at : firstItemReports)
        QVERIFY2(at < 200 || at >= 2000, qPrintable(QString::number(at)));
    // The item's stated length is 3 s and its file runs to 3.6 s, so a reading such as 3200
    // counts. At least one is needed for the service to notice the end.
    QVERIFY(std::any_of(firstItemReports.cbegin(), firstItemReports.cend(), [](qint64 at) { return at >= 3000; }));
}

QTEST_GUILESS_MAIN(TestGstPlayer)
#include "tst_gst_player.moc"
