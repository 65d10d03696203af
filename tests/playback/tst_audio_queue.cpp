// The serialised loader and the queue switches, on the fake player.
#include "AudioServiceRig.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "service/download/DownloadPaths.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// The tag keeps lists apart in comparisons: n = 2 with tag b gives b/0.mp3 and b/1.mp3.
QList<QUrl> urls(int n, const QString &tag)
{
    QList<QUrl> list;
    for (int i = 0; i < n; ++i)
        list << QUrl(u"http://h/%1/%2.mp3"_s.arg(tag).arg(i));
    return list;
}

// Gives equal items at each call, e0 onwards and 600 s long, so items(3).at(1) in a later call
// names the same episode as the one already queued.
QList<MediaItem> items(int n)
{
    QList<MediaItem> list;
    for (int i = 0; i < n; ++i)
        list << testItem(u"e%1"_s.arg(i), QString(), 600);
    return list;
}

// Matches by prefix because the recorded calls carry their arguments, as in seek(120000,@-).
int countOf(const QStringList &calls, const QString &prefix)
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const QString &c) { return c.startsWith(prefix); }));
}
} // namespace

// Each case builds its own rig, so no queue, flag or clock time passes from one to the next.
// ToastHost and AppUtils are shared by the whole process: toasts are counted with a new spy, and
// the service pointer is put back.
class TestAudioQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }

    void loadsAreSerialised();
    void threeOverlappingLoadsEndWithTheLast();
    void tapsPassedOverNeverLoad();
    void loadThatNeverCompletes();
    void rejectedLoad();
    void startPosition_data();
    void startPosition();
    void positionKnownLate();
    void positionNeverReached();
    void acceptedLoadClearsError();
    void bufferingWatchDuringLoad();

    void sameEpisodePlaying();
    void sameEpisodeSeekCorrects();
    void sameEpisodePausedReloads();
    void sameEpisodeFinishedPlaysAgain();
    void insertPosition_data();
    void insertPosition();
    void missingLocalFile_data();
    void missingLocalFile();
    void downloadedFilePlays();
    void startPositionAgainstDuration_data();
    void startPositionAgainstDuration();
    void newQueueWithoutPlayableIndex_data();
    void newQueueWithoutPlayableIndex();
    void newQueuePlaysAtPosition();
    void failedSwitchToasts();
    void lookupsAndCleaning();
    void skipFlagClearKeepsNewerSwitch();
    void jumpAndPlayAudio_data();
    void jumpAndPlayAudio();
};

// Two loads overlap while the first is held open by hand. The second must wait for the loader's
// lock before it touches the player.
void TestAudioQueue::loadsAreSerialised()
{
    AudioServiceRig rig;
    auto first = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, std::nullopt));
    rig.clock.advance(10);
    auto second = startTask(Hook::load(rig.service, urls(2, u"b"_s), 1, std::nullopt));
    // A full second gives the second load time to go ahead if the lock did not hold it back.
    rig.clock.advance(1000);
    // The first is handed over and pending; the second has not even stopped the player.
    QCOMPARE(rig.player->calls(), (QStringList{u"stop"_s, u"setSources(1,@0)"_s}));
    // Set before the first load is released, because the second starts right after it and has to
    // complete by itself.
    rig.player->setAutoCompleteLoads(60000);
    rig.player->completeLoad(60000);
    QVERIFY(rig.runUntil(second, 2000));
    QVERIFY(first->done && first->error.isEmpty());
    QCOMPARE(rig.player->calls(), (QStringList{u"stop"_s, u"setSources(1,@0)"_s, u"stop"_s, u"setSources(2,@1)"_s}));
    QVERIFY(second->error.isEmpty());
    QCOMPARE(rig.player->sources(), urls(2, u"b"_s));
}

// The loader itself drops nothing: all three loads reach the player, in the order they were
// started. Passing over outdated requests is done further up, in the play methods.
void TestAudioQueue::threeOverlappingLoadsEndWithTheLast()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(60000);
    auto a = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, std::nullopt));
    rig.clock.advance(10);
    auto b = startTask(Hook::load(rig.service, urls(2, u"b"_s), 0, std::nullopt));
    rig.clock.advance(10);
    auto c = startTask(Hook::load(rig.service, urls(3, u"c"_s), 0, std::nullopt));
    QVERIFY(rig.runUntil(c, 5000));
    QVERIFY(a->done && b->done);
    QCOMPARE(rig.player->sources(), urls(3, u"c"_s));
    const QStringList calls = rig.player->calls();
    QCOMPARE(calls.filter(u"setSources"_s), (QStringList{u"setSources(1,@0)"_s, u"setSources(2,@0)"_s,
                                                         u"setSources(3,@0)"_s}));
    // The flag must be down after the last load; one left up by an overlapped load would show
    // here.
    QVERIFY(!Hook::settingSource(rig.service));
}

// Four taps while the first one's episode still loads: the two between are
// passed over before their turn and never load; the last tap plays.
void TestAudioQueue::tapsPassedOverNeverLoad()
{
    AudioServiceRig rig;
    const QList<MediaItem> episodes = items(4);
    QList<std::shared_ptr<TaskOutcome>> taps;
    for (const MediaItem &episode : episodes) {
        taps << startTask(rig.service->playMediaItemWithCurrentDuration(episode));
        rig.clock.advance(10);
    }
    rig.clock.advance(1000);
    // One second on, the first tap's load is still pending and the other three are waiting behind
    // it.
    QCOMPARE(rig.player->loadedSources().size(), 1);
    rig.player->setAutoCompleteLoads(600000);
    rig.player->completeLoad(600000);
    for (const auto &tap : taps)
        QVERIFY(rig.runUntil(tap, 5000));
    // The first and the last tap; the second and third found a newer request when their turn came.
    QCOMPARE(rig.player->loadedSources().size(), 2);
    QCOMPARE(rig.service->currentMediaItem()->id, episodes.last().id);
    QVERIFY(rig.player->playing());
    QVERIFY(!Hook::settingSource(rig.service));
}

// The load is never answered, so the loader's own time limit has to end it and leave the service
// usable.
void TestAudioQueue::loadThatNeverCompletes()
{
    LogCapture log;
    AudioServiceRig rig;
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, std::nullopt));
    // The hand-over to the player happens within these 300 ms, and the 30 s limit counts from
    // there. The load is open at 300 + 29999 ms and ends at 30300 ms.
    rig.clock.advance(300);
    QVERIFY(Hook::initialLoading(rig.service));
    rig.clock.advance(29999);
    QVERIFY(!load->done);
    rig.clock.advance(1);
    QVERIFY(load->done);
    // The caller gets one text and the stored loading error below holds another, with its own
    // title.
    QCOMPARE(load->error, u"音频加载超时，请检查网络连接"_s);
    QVERIFY(log.contains(u"⚠️ Audio source loading timeout after 30 seconds"_s));
    QCOMPARE(rig.service->currentLoadingError(), (LoadingError{u"加载超时"_s, u"音频加载超时，请检查网络后重试"_s}));
    // The player is stopped after the timeout, so the abandoned source isn't left loading.
    QCOMPARE(rig.player->calls().last(), u"stop"_s);
    QVERIFY(!Hook::initialLoading(rig.service));
    QVERIFY(!Hook::settingSource(rig.service));
    // The lock is free for the next load.
    rig.player->setAutoCompleteLoads(1000);
    auto next = startTask(Hook::load(rig.service, urls(2, u"b"_s), 0, std::nullopt));
    QVERIFY(rig.runUntil(next, 2000));
    QVERIFY(next->error.isEmpty());
}

// The player refuses the source. The caller receives the player's raw message, while the loading
// error holds a text made for the listener.
void TestAudioQueue::rejectedLoad()
{
    LogCapture log;
    AudioServiceRig rig;
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, std::nullopt));
    // The source has to be handed over before the player can reject it.
    rig.clock.advance(300);
    rig.player->failLoad(u"Not Found (HTTP 404)"_s);
    QVERIFY(rig.runUntil(load, 1000));
    QCOMPARE(load->error, u"Not Found (HTTP 404)"_s);
    QCOMPARE(rig.service->currentLoadingError(),
             (LoadingError{u"加载失败"_s, u"音频加载失败：音频资源无法访问，可能已过期或被删除"_s}));
    QVERIFY(log.containsPart(u"Error in safe audio source setting: "_s));
    QCOMPARE(rig.player->calls().last(), u"stop"_s);
    QVERIFY(!Hook::settingSource(rig.service));
}

// An absent position and an explicit 0 are different values that must lead to the same result,
// with no seek.
void TestAudioQueue::startPosition_data()
{
    QTest::addColumn<std::optional<qint64>>("position");
    QTest::addRow("none") << std::optional<qint64>();
    QTest::addRow("zero") << std::optional<qint64>(0);
}

void TestAudioQueue::startPosition()
{
    QFETCH(std::optional<qint64>, position);
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, position));
    QVERIFY(rig.runUntil(load, 2000));
    QCOMPARE(countOf(rig.player->calls(), u"seek"_s), 0);
}

// The load completes before the length is known. The loader then polls for a duration and seeks
// once it has one.
void TestAudioQueue::positionKnownLate()
{
    LogCapture log;
    AudioServiceRig rig;
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, 120000));
    rig.clock.advance(300);
    // Accepts the source without telling its duration.
    rig.player->completeLoad(std::nullopt);
    rig.clock.advance(1000);
    QVERIFY(log.contains(u"Waiting for audio duration to be available, attempt 1"_s));
    rig.player->setDuration(600000);
    QVERIFY(rig.runUntil(load, 3000));
    QVERIFY(load->error.isEmpty());
    // One seek is enough here, since the fake player lands right on the target.
    QCOMPARE(rig.player->calls().filter(u"seek"_s), QStringList{u"seek(120000,@-)"_s});
    QVERIFY(log.contains(u"✅ Initial position set successfully"_s));
    QVERIFY(log.contains(u"Seek attempt 1 - Target: 120s, Actual: 120s, Diff: 0s"_s));
}

// A missed start position is no failure: the load ends without an error and the item can still
// play.
void TestAudioQueue::positionNeverReached()
{
    LogCapture log;
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    // Lands each seek 5 s off the 120 s target, beyond what the loader accepts as reached.
    rig.player->setSeekOffset(5000);
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, 120000));
    QVERIFY(rig.runUntil(load, 5000));
    QVERIFY(load->error.isEmpty());
    QCOMPARE(countOf(rig.player->calls(), u"seek"_s), 3);
    // The third miss logs the same line although no fourth seek follows.
    QCOMPARE(log.lines().count(u"❌ Position mismatch, retrying..."_s), 3);
    QVERIFY(log.contains(u"⚠️ Failed to set initial position after 3 attempts"_s));
    QVERIFY(log.contains(u"Safe audio source setting completed successfully"_s));

    // A duration that never comes: the item plays from its start.
    rig.player->setAutoCompleteLoads(std::nullopt);
    // Automatic completion is off again, so this load stays open until it is answered by hand
    // without a duration.
    auto later = startTask(Hook::load(rig.service, urls(1, u"b"_s), 0, 90000));
    rig.clock.advance(300);
    rig.player->completeLoad(std::nullopt);
    QVERIFY(rig.runUntil(later, 10000));
    QVERIFY(later->error.isEmpty());
    QVERIFY(log.contains(u"Audio duration not available after waiting, cannot set initial position"_s));
    // The calls were not cleared in between, so the three are still those of the first load; the
    // second made none.
    QCOMPARE(countOf(rig.player->calls(), u"seek"_s), 3);
}

// An error from before must not outlive a load that the player has accepted.
void TestAudioQueue::acceptedLoadClearsError()
{
    AudioServiceRig rig;
    rig.service->notifyLoadingError(u"旧"_s, u"old"_s);
    rig.player->setAutoCompleteLoads(1000);
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, std::nullopt));
    QVERIFY(rig.runUntil(load, 1000));
    QVERIFY(!rig.service->currentLoadingError());
}

void TestAudioQueue::bufferingWatchDuringLoad()
{
    LogCapture log;
    AudioServiceRig rig;
    // The position matters here: with no duration known, the loader stays in its start-position
    // routine after the hand-over, and that is the second moment checked.
    auto load = startTask(Hook::load(rig.service, urls(1, u"a"_s), 0, 120000));
    rig.clock.advance(300);
    rig.player->setBuffering(); // during the hand-over: not watched
    QVERIFY(!log.containsPart(u"Buffering started"_s));
    rig.player->completeLoad(std::nullopt);
    rig.clock.advance(10);
    rig.player->setBuffering(); // during the start-position routine: watched
    QVERIFY(log.containsPart(u"🔄 Buffering started at: "_s));
    // Ends both waits, the one for the duration and the one for the buffering.
    rig.player->setDuration(600000);
    rig.player->setReady();
    QVERIFY(rig.runUntil(load, 3000));
}

// Tapping the episode that already plays, with no saved position, must not interrupt it: no stop,
// load or seek reaches the player.
void TestAudioQueue::sameEpisodePlaying()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 1));
    QVERIFY(rig.runUntil(start, 2000));
    QVERIFY(rig.service->isPlaying());
    rig.player->clearCalls();
    auto again = startTask(rig.service->playMediaItemWithCurrentDuration(items(3).at(1), 0));
    QVERIFY(rig.runUntil(again, 2000));
    QVERIFY(rig.player->calls().isEmpty());
}

// The episode that plays is asked for at another position. The service seeks within the loaded
// source and doesn't load it again.
void TestAudioQueue::sameEpisodeSeekCorrects()
{
    LogCapture log;
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 1));
    QVERIFY(rig.runUntil(start, 2000));
    rig.player->clearCalls();
    // Each seek lands 4 s off, which is enough to call for the correction. There is one corrective
    // seek and no third, even though the second misses as well.
    rig.player->setSeekOffset(4000);
    auto again = startTask(rig.service->playMediaItemWithCurrentDuration(items(3).at(1), 90000));
    // Looks while the seek is still under way, when the flag that keeps the start of play from
    // being saved is up.
    rig.clock.advance(50);
    QVERIFY(Hook::skipStart(rig.service));
    QVERIFY(rig.runUntil(again, 2000));
    QCOMPARE(rig.player->calls(), (QStringList{u"seek(90000,@-)"_s, u"seek(90000,@-)"_s}));
    QVERIFY(log.contains(u"Same episode position mismatch detected, attempting corrective seek..."_s));
    QVERIFY(log.contains(u"Same episode historical position seek process completed successfully"_s));
    // The flag is taken down with a delay, within 500 ms after the switch has ended.
    rig.clock.advance(500);
    QVERIFY(!Hook::skipStart(rig.service));
}

// A paused episode takes the full path of stop, load and play, even though its source is still
// loaded. The queue keeps its three items and the load points at index 1.
void TestAudioQueue::sameEpisodePausedReloads()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 1));
    QVERIFY(rig.runUntil(start, 2000));
    rig.player->pause();
    ManualClock::flush();
    rig.player->clearCalls();
    auto again = startTask(rig.service->playMediaItemWithCurrentDuration(items(3).at(1), 0));
    QVERIFY(rig.runUntil(again, 2000));
    QCOMPARE(rig.player->calls(), (QStringList{u"stop"_s, u"setSources(3,@1)"_s, u"play"_s}));
    QVERIFY(!Hook::manual(rig.service));
    QVERIFY(!Hook::forceStart(rig.service)); // consumed by the start detection
}

// The last item played to its end (its length as the player reads it a
// second short of the catalogue's, so no stop follows): the player keeps its
// playing flag, but nothing sounds and the window shows it stopped. A tap on
// it in the list plays it again.
void TestAudioQueue::sameEpisodeFinishedPlaysAgain()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    // Starts at index 2, the last of three, so no next item can take over when it finishes.
    auto start = startTask(rig.service->playNewQueue(items(3), 2));
    QVERIFY(rig.runUntil(start, 2000));
    rig.player->finishItem();
    ManualClock::flush();
    QCOMPARE(rig.player->processingState(), ProcessingState::Completed);
    // This flag alone would make the tap look like one on a playing episode, which does nothing.
    // The service has to go by playsNow().
    QVERIFY(rig.player->playing());
    QVERIFY(!rig.service->playsNow());
    rig.player->clearCalls();
    auto again = startTask(rig.service->playMediaItemWithCurrentDuration(items(3).at(2), 0));
    QVERIFY(rig.runUntil(again, 2000));
    // The whole queue is loaded again at the item's index. On a failure the recorded calls are
    // printed.
    QVERIFY2(rig.player->calls().contains(u"setSources(3,@2)"_s), qPrintable(rig.player->calls().join(u',')));
    QVERIFY(rig.service->playsNow());
}

// The new item goes into a queue of three. An index equal to the size appends; one past it or
// below 0 falls back to the front.
void TestAudioQueue::insertPosition_data()
{
    QTest::addColumn<int>("tagIndex");
    QTest::addColumn<int>("expected");
    QTest::addRow("3 of 3 appends") << 3 << 3;
    QTest::addRow("4 goes to the front") << 4 << 0;
    QTest::addRow("-1 goes to the front") << -1 << 0;
    QTest::addRow("1 in the middle") << 1 << 1;
}

void TestAudioQueue::insertPosition()
{
    QFETCH(int, tagIndex);
    QFETCH(int, expected);
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 0));
    QVERIFY(rig.runUntil(start, 2000));
    QObject receiver;
    int queueValues = 0;
    rig.service->queueStream().listen(&receiver, [&](const QList<MediaItem> &) { ++queueValues; });
    // Delivers the current queue to the new listener. This is the one value counted at the end.
    ManualClock::flush();
    QSignalSpy queueSignals(rig.service, &AudioPlayerService::queueChanged);
    const MediaItem extra = testItem(u"new"_s);
    auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(extra, 0, tagIndex));
    QVERIFY(rig.runUntil(sw, 2000));
    QCOMPARE(rig.service->queue().size(), 4);
    QCOMPARE(rig.service->findPlayTagInQueue(u"new"_s), expected);
    // Queue, player index and load call must agree, or the player would sound another item than
    // the one shown as current.
    QCOMPARE(rig.player->currentIndex(), std::optional<int>(expected));
    QCOMPARE(rig.player->calls().filter(u"setSources"_s).last(), u"setSources(4,@%1)"_s.arg(expected));
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"new"_s);
    // In place: the stream is not told, the QML property is.
    QCOMPARE(queueValues, 1);
    QVERIFY(queueSignals.count() >= 1);
}

// The last two rows name a file outside the downloads folder, and they must be answered just like
// a deleted download.
void TestAudioQueue::missingLocalFile_data()
{
    QTest::addColumn<QString>("id");
    QTest::addRow("deleted download") << u"@downloads/gone.mp3"_s;
    QTest::addRow("server-sent file URL") << u"file:///etc/hosts"_s;
    QTest::addRow("server-sent path") << u"/etc/hosts"_s;
}

void TestAudioQueue::missingLocalFile()
{
    QFETCH(QString, id);
    TempAppDirs dirs;
    LogCapture log;
    AudioServiceRig rig;
    // The table can't hold the real path, as the folder is known once the temporary directories
    // exist. The prefix is 11 characters long, so mid(11) leaves gone.mp3.
    if (id.startsWith(u"@downloads/"_s))
        id = DownloadPaths::audioDir() + u"/"_s + id.mid(11);
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(2), 0));
    QVERIFY(rig.runUntil(start, 2000));
    // Kept to show that the player still holds the old queue after the refused switch.
    const QList<QUrl> before = rig.player->sources();
    rig.player->clearCalls();
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    MediaItem local = testItem(u"local"_s);
    local.id = id;
    auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(local, 0));
    QVERIFY(rig.runUntil(sw, 2000));
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"音频文件不存在"_s);
    QVERIFY(log.contains(u"Local audio file not found: "_s + id));
    // The switch is refused late: the item is already current and in the queue, and just the load
    // is left out.
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"local"_s);
    QVERIFY(rig.service->findPlayTagInQueue(u"local"_s) >= 0);
    QCOMPARE(rig.player->sources(), before);
    QCOMPARE(rig.player->calls().filter(u"setSources"_s).size(), 0);
    // The toast is the whole report; no loading error is stored for a missing file.
    QVERIFY(!rig.service->currentLoadingError());
    // The early way out must take down all three switch flags, or they would act on the next start
    // of play.
    QVERIFY(!Hook::manual(rig.service) && !Hook::forceStart(rig.service) && !Hook::skipStart(rig.service));
}

void TestAudioQueue::downloadedFilePlays()
{
    TempAppDirs dirs;
    AudioServiceRig rig;
    const QString path = DownloadPaths::audioDir() + u"/第一集.mp3"_s;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content doesn't matter to the fake player; the file just has to exist under the
    // downloads folder.
    file.write("ID3");
    file.close();
    rig.player->setAutoCompleteLoads(600000);
    MediaItem local = testItem(u"local"_s);
    local.id = path;
    auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(local, 0));
    QVERIFY(rig.runUntil(sw, 2000));
    QCOMPARE(rig.player->sources(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(rig.player->playing());
    // Ids of other kinds in the queue are never opened as files.
    QCOMPARE(AudioPlayerService::switchSourceFor(u"/etc/hosts"_s), QUrl());
    // An empty URL means that there is nothing to load. It is also the answer for the plain path
    // above, whether or not such a file exists.
    QCOMPARE(AudioPlayerService::switchSourceFor(u"file:///etc/hosts"_s), QUrl());
    // Remote addresses pass through unchanged.
    QCOMPARE(AudioPlayerService::switchSourceFor(u"https://h/a.mp3"_s), QUrl(u"https://h/a.mp3"_s));
}

void TestAudioQueue::startPositionAgainstDuration_data()
{
    QTest::addColumn<qint64>("itemDurationS");
    QTest::addColumn<qint64>("requestMs");
    QTest::addColumn<QStringList>("seeks");
    // A start at or past the end is dropped: 600000 ms is the full 600 s of the item, so it plays
    // from its beginning.
    QTest::addRow("600 s on a 600 s item") << qint64(600) << qint64(600000) << QStringList();
    // A duration of 0 means unknown, so there is nothing to check the position against and the
    // seek is made.
    QTest::addRow("90 s on an item of unknown duration") << qint64(0) << qint64(90000)
                                                        << QStringList{u"seek(90000,@-)"_s};
}

void TestAudioQueue::startPositionAgainstDuration()
{
    QFETCH(qint64, itemDurationS);
    QFETCH(qint64, requestMs);
    QFETCH(QStringList, seeks);
    AudioServiceRig rig;
    // The player reports 700 s, longer than both requests. The seek dropped in the first row is
    // therefore decided by the item's own duration.
    rig.player->setAutoCompleteLoads(700000);
    auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(testItem(u"x"_s, QString(), itemDurationS),
                                                                      requestMs));
    QVERIFY(rig.runUntil(sw, 3000));
    QCOMPARE(rig.player->calls().filter(u"seek"_s), seeks);
    QVERIFY(rig.player->playing());
}

// Valid indexes end at count - 1, so 5 of 5 is just out of range, and in an empty list even 0 is.
void TestAudioQueue::newQueueWithoutPlayableIndex_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addRow("empty") << 0 << 0;
    QTest::addRow("index 5 of 5") << 5 << 5;
}

void TestAudioQueue::newQueueWithoutPlayableIndex()
{
    QFETCH(int, count);
    QFETCH(int, index);
    AudioServiceRig rig;
    // An older queue, to show that it is replaced even when nothing can be played.
    Hook::setQueue(rig.service, items(2));
    auto start = startTask(rig.service->playNewQueue(items(count), index));
    QVERIFY(rig.runUntil(start, 1000));
    QCOMPARE(rig.service->queue().size(), count);
    QVERIFY(rig.player->calls().isEmpty());
    QVERIFY(!rig.service->currentMediaItem());
}

// Starts a new queue at its third item and 45 s in, which takes a load followed by a seek.
void TestAudioQueue::newQueuePlaysAtPosition()
{
    LogCapture log;
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 2, 45000));
    rig.clock.advance(100);
    // Up while the load and the seek run, so the start isn't saved before the position is reached.
    QVERIFY(Hook::skipStart(rig.service));
    QVERIFY(rig.runUntil(start, 3000));
    QCOMPARE(rig.player->calls().filter(u"setSources"_s), QStringList{u"setSources(3,@2)"_s});
    // The list is handed over in its own order; the start index picks the item.
    QCOMPARE(rig.player->sources().at(0), QUrl(items(3).at(0).id));
    QCOMPARE(rig.player->position(), 45000);
    QVERIFY(rig.player->playing());
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), u"e2"_s);
    QVERIFY(log.contains(u"New queue started successfully"_s));
    // The delayed clear runs within this half second after the start has ended.
    rig.clock.advance(500);
    QVERIFY(!Hook::skipStart(rig.service));
    QVERIFY(log.contains(u"Reset _skipPlayStartSaving flag after album queue seek"_s));
}

void TestAudioQueue::failedSwitchToasts()
{
    AudioServiceRig rig;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(testItem(u"x"_s), 0));
    // Nothing answers the load, so it takes the loader's 30 s limit to end it. Steps of 100 ms
    // keep the run short, and 31000 leaves room for the time before the hand-over.
    QVERIFY(rig.runUntil(sw, 31000, 100));
    QCOMPARE(toasts.count(), 1);
    // A fixed prefix and the text that the loader threw. The play method reports the failure
    // itself, and the task ends all the same.
    QCOMPARE(toasts.at(0).at(0).toString(), u"设置音频源失败: 音频加载超时，请检查网络连接"_s);
    QCOMPARE(rig.service->currentLoadingError()->title, u"加载超时"_s);
    QVERIFY(!Hook::manual(rig.service) && !Hook::forceStart(rig.service));

    // A failed new queue: the queue is replaced and one toast names the failure.
    auto queueStart = startTask(rig.service->playNewQueue(items(2), 0));
    // Waits until the source is handed over, so that failLoad() has a load to reject.
    rig.clock.advance(300);
    rig.player->failLoad(u"unsupported source"_s);
    QVERIFY(rig.runUntil(queueStart, 1000));
    QCOMPARE(toasts.count(), 2);
    // The player's raw text is replaced by one for the listener, unlike the error that the bare
    // loader throws.
    QCOMPARE(toasts.at(1).at(0).toString(), u"播放新队列失败: 音频无法播放，文件可能已损坏或格式不受支持"_s);
    QCOMPARE(rig.service->queue().size(), 2);
}

void TestAudioQueue::lookupsAndCleaning()
{
    AudioServiceRig rig;
    QCOMPARE(rig.service->findPlayTagInQueue(u"e1"_s), -1);
    // There is no index to pick from an empty queue, so it throws and returns no placeholder such
    // as -1.
    QVERIFY_THROWS_EXCEPTION(AppError, rig.service->getRandomIndex());
    QList<MediaItem> list = items(3);
    list << testItem(u"e1"_s, u"dup"_s);
    Hook::setQueue(rig.service, list);
    // The episode is in the list twice, at 1 and 3, and the first match counts.
    QCOMPARE(rig.service->findPlayTagInQueue(u"e1"_s), 1);
    // Returns the highest value allowed. The result 3 for four items shows that the bound is the
    // queue size and the last item can be drawn.
    rig.service->setRandomSourceForTest([](int bound) { return bound - 1; });
    QCOMPARE(rig.service->getRandomIndex(), 3);

    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 0));
    QVERIFY(rig.runUntil(start, 2000));
    rig.player->pause();
    ManualClock::flush();
    rig.player->clearCalls();
    auto clean = startTask(rig.service->cleanPlayOldList());
    QVERIFY(rig.runUntil(clean, 100));
    QVERIFY(rig.service->queue().isEmpty());
    // While paused, cleaning empties the queue but leaves the player alone, and the current item
    // stays in place.
    QVERIFY(rig.player->calls().isEmpty());
    QVERIFY(rig.service->currentMediaItem().has_value());

    // Playing: the item is reported and stopped first.
    Hook::setQueue(rig.service, items(3));
    rig.player->play();
    ManualClock::flush();
    rig.player->clearCalls();
    auto cleanPlaying = startTask(rig.service->cleanPlayOldList());
    QVERIFY(rig.runUntil(cleanPlaying, 100));
    QCOMPARE(rig.player->calls(), QStringList{u"stop"_s});
    QVERIFY(rig.service->queue().isEmpty());
}

// The flag is cleared by a delayed step, and a newer switch may have set it again before that step
// runs. The old step must then leave it up.
void TestAudioQueue::skipFlagClearKeepsNewerSwitch()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(items(3), 0, 30000));
    // The first start has ended, but its delayed clear is still to come.
    QVERIFY(rig.runUntil(start, 3000));
    // A newer switch with a saved position sets the flag within the 500 ms.
    auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(items(3).at(2), 60000));
    rig.clock.advance(10);
    QVERIFY(Hook::skipStart(rig.service));
    // 610 ms after the newer switch began, the older clear has had its time.
    rig.clock.advance(600);
    QVERIFY(Hook::skipStart(rig.service)); // the older delayed clear left it alone
    QVERIFY(rig.runUntil(sw, 3000));
}

void TestAudioQueue::jumpAndPlayAudio_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addRow("with the audio service") << true;
    QTest::addRow("without an audio service") << false;
}

// Opens the player page through the navigator and starts the switch beside it. Without a service
// the page must still open and nothing may play.
void TestAudioQueue::jumpAndPlayAudio()
{
    QFETCH(bool, withService);
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    Hook::setQueue(rig.service, items(2));
    // The router is set up once for the process, so the second row finds it ready.
    if (!AppRouter::isInitialized())
        AppRouter::initialize();
    Navigator navigator;
    navigator.attach();
    navigator.start();
    AppUtils::instance().audioService = withService ? rig.service : nullptr;
    // The test macros return early on a failure, and the row without a service returns early too.
    // The guard is declared after the rig, so the shared pointer is cleared before the service
    // goes away.
    auto resetService = qScopeGuard([] { AppUtils::instance().audioService = nullptr; });

    AudioBean episode;
    episode.id = u"ep9"_s;
    episode.name = u"第九集"_s;
    episode.fullUrl = u"http://h/media/audio/ep9.mp3"_s;
    episode.size = 100;
    AppUtils::instance().jumpAndPlayAudio(episode);
    // The page opens at once; the switch runs on its own.
    QTRY_VERIFY(navigator.locations().contains(u"/play/audio"_s));
    // Up to 2 s of clock time. The row without a service uses all of it, so its lack of player
    // calls isn't just a matter of looking too soon.
    for (int i = 0; i < 200 && !rig.player->playing(); ++i)
        rig.clock.advance(10);
    if (!withService) {
        QVERIFY(rig.player->calls().isEmpty());
        return;
    }
    QVERIFY(rig.player->playing());
    QCOMPARE(rig.service->queue().size(), 3);
    // The episode joins the two queued items at the front, and the load therefore has three
    // sources and starts at 0.
    QCOMPARE(rig.service->findPlayTagInQueue(u"ep9"_s), 0);
    QCOMPARE(rig.player->calls().filter(u"setSources"_s), QStringList{u"setSources(3,@0)"_s});
    QCOMPARE(rig.service->currentMediaItem()->title, u"第九集"_s);
}

QTEST_MAIN(TestAudioQueue)
#include "tst_audio_queue.moc"
