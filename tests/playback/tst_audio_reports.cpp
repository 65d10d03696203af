// Progress reports and start detection, on the fake player with the request
// replaced by a recorder of report bodies.
#include "AudioServiceRig.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {
// Builds items e0, e1 and so on with three album cases by index: e0 has no album key, e1 has
// "alb", e2 has a key with an empty value. The rows of bodyIdentity pick their case by index, so a
// change of order here changes the keys they expect.
QList<MediaItem> reportItems(int n)
{
    QList<MediaItem> list;
    for (int i = 0; i < n; ++i) {
        MediaItem item = testItem(u"e%1"_s.arg(i), QString(), 600);
        if (i == 1)
            item.extras.insert(MediaItemKeys::playingAlbumId, u"alb"_s);
        if (i == 2)
            item.extras.insert(MediaItemKeys::playingAlbumId, u""_s);
        list << item;
    }
    return list;
}
} // namespace

// Each test builds its own rig on the stack or heap and starts it through startRig, which puts a
// recorder in place of the network request. The recorder fills m_bodies, so a test clears that
// list after the start and then counts just the reports it provokes. The last two tests take the
// recorder out again and let the request reach a local server.
class TestAudioReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }
    void init();
    void pausePositions_data();
    void pausePositions();
    void bodyIdentity_data();
    void bodyIdentity();
    void startRecords();
    void duplicateFilter();
    void overlappingReportsDropped();
    void stopWhilePausedSendsNothing();
    void serviceDeletedWhileReportInFlight();
    void serviceDeletedWhileDeviceIdAsked();

private:
    void startRig(AudioServiceRig &rig, int index, std::optional<qint64> at = {});
    QList<QVariantMap> m_bodies;
    // Read when a report is sent, not when the recorder is installed, so a test can start the rig
    // without delay and slow down the later reports. The wait runs on the rig's manual clock.
    int m_senderDelayMs = 0;
};

// The flag isUpdate is static and outlives a service. A test that fails while its report is held
// returns early and could leave it set, and the next test's reports would then be dropped as
// overlapping.
void TestAudioReports::init()
{
    m_bodies.clear();
    m_senderDelayMs = 0;
    AudioPlayerService::isUpdate = false;
}

// Installs the recorder before the queue starts, so the start record is caught too: without a
// position, m_bodies holds one body at 0 afterwards, with a saved position none (see
// startRecords). The recorder refers to the rig, so the rig must outlive the reports it waits for.
void TestAudioReports::startRig(AudioServiceRig &rig, int index, std::optional<qint64> at)
{
    rig.service->setReportSenderForTest([this, &rig](QVariantMap body) -> QCoro::Task<> {
        // Recorded before the wait, so a report that is still held already counts as sent.
        m_bodies << body;
        if (m_senderDelayMs > 0)
            co_await rig.clock.sleep(m_senderDelayMs);
    });
    rig.player->setAutoCompleteLoads(600000);
    auto start = startTask(rig.service->playNewQueue(reportItems(3), index, at));
    QVERIFY(rig.runUntil(start, 3000));
    rig.clock.advance(600);
}

// A value of -1 for sent means that no report is expected. Seconds are cut off, not rounded: 61900
// ms gives 61, where rounding would give 62.
void TestAudioReports::pausePositions_data()
{
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<int>("sent");
    QTest::addRow("0.8 s sends nothing") << qint64(800) << -1;
    QTest::addRow("61.9 s sends 61") << qint64(61900) << 61;
}

void TestAudioReports::pausePositions()
{
    QFETCH(qint64, positionMs);
    QFETCH(int, sent);
    TempAppDirs dirs;
    AudioServiceRig rig;
    startRig(rig, 0);
    // Drops the start record, so that m_bodies[0] below is the pause report.
    m_bodies.clear();
    rig.player->setPosition(positionMs);
    auto pause = startTask(rig.service->pause());
    QVERIFY(rig.runUntil(pause, 100));
    rig.clock.advance(10);
    if (sent < 0) {
        QVERIFY(m_bodies.isEmpty());
        return;
    }
    QCOMPARE(m_bodies.size(), 1);
    QCOMPARE(m_bodies[0].value(u"currentDuration"_s).toLongLong(), sent);
    QCOMPARE(m_bodies[0].value(u"episodeId"_s).toString(), u"e0"_s);
    // The flag must fall once the report has ended, or later reports would be skipped.
    QVERIFY(!AudioPlayerService::isUpdate);
}

// The first row has both ids and yet expects no deviceId key: the device id goes into the body
// just when no user is signed in, and the user id itself is not part of it. An empty album id is
// left out like an absent one. The keys stand in alphabetical order because QVariantMap returns
// them sorted.
void TestAudioReports::bodyIdentity_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("keys");
    QTest::addRow("signed in, with album") << u"u1"_s << u"dev"_s << 1
                                           << QStringList{u"albumId"_s, u"currentDuration"_s, u"episodeId"_s};
    QTest::addRow("device only, no album") << QString() << u"dev"_s << 0
                                           << QStringList{u"currentDuration"_s, u"deviceId"_s, u"episodeId"_s};
    QTest::addRow("neither, empty album") << QString() << QString() << 2
                                          << QStringList{u"currentDuration"_s, u"episodeId"_s};
}

void TestAudioReports::bodyIdentity()
{
    QFETCH(QString, userId);
    QFETCH(QString, deviceId);
    QFETCH(int, index);
    QFETCH(QStringList, keys);
    TempAppDirs dirs;
    // The ids are process-wide state, so the user data is unloaded and fetched again before this
    // row writes its own.
    UserData::instance().unloadForTesting();
    UserData::getInstance();
    // Also runs when a check fails and returns early. Locals go in reverse order: first the rig,
    // then this unload, then the temporary directories.
    auto unload = qScopeGuard([] { UserData::instance().unloadForTesting(); });
    UserData::instance().setStringValue(PrefKeys::id, userId.isNull() ? u""_s : userId);
    UserData::instance().setStringValue(PrefKeys::myDefId, deviceId.isNull() ? u""_s : deviceId);
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::id), userId.isNull() ? u""_s : userId);
    AudioServiceRig rig;
    startRig(rig, index);
    m_bodies.clear();
    rig.player->setPosition(42000);
    auto pause = startTask(rig.service->pause());
    QVERIFY(rig.runUntil(pause, 100));
    rig.clock.advance(10);
    QCOMPARE(m_bodies.size(), 1);
    QCOMPARE(m_bodies[0].keys(), keys);
    if (keys.contains(u"deviceId"_s))
        QCOMPARE(m_bodies[0].value(u"deviceId"_s).toString(), u"dev"_s);
    UserData::instance().setStringValue(PrefKeys::id, u""_s);
    UserData::instance().setStringValue(PrefKeys::myDefId, u""_s);
}

// One log capture spans two services in turn. The first is started from the beginning, paused at
// 30 s and resumed; the second is started at 90 s.
void TestAudioReports::startRecords()
{
    TempAppDirs dirs;
    LogCapture log;
    {
        AudioServiceRig rig;
        startRig(rig, 0);
        // From the beginning: one start record at 0.
        QCOMPARE(m_bodies.size(), 1);
        QCOMPARE(m_bodies[0].value(u"currentDuration"_s).toInt(), 0);
        // Pause and resume: one pause report, no second start.
        rig.player->setPosition(30000);
        auto pause = startTask(rig.service->pause());
        QVERIFY(rig.runUntil(pause, 100));
        auto play = startTask(rig.service->play());
        QVERIFY(rig.runUntil(play, 100));
        // Gives a wrongly sent second start record time to turn up before the count.
        rig.clock.advance(10);
        QCOMPARE(m_bodies.size(), 2);
        QCOMPARE(m_bodies[1].value(u"currentDuration"_s).toInt(), 30);
        QVERIFY(log.containsPart(u"Detected resume from pause for: "_s));
    }
    m_bodies.clear();
    {
        // At a saved position: no start record.
        AudioServiceRig rig;
        startRig(rig, 1, 90000);
        QVERIFY(m_bodies.isEmpty());
        QVERIFY(log.containsPart(u"Skipping play start record saving due to historical position resume for: "_s));
    }
}

// Leaves e0 three times, at 120 s, 121 s and 124 s. The second is 1 s from the last report and
// soon after it, so it is skipped and the count stays 1. The third is 4 s from the reported 120 s
// and goes out, which makes 2.
void TestAudioReports::duplicateFilter()
{
    TempAppDirs dirs;
    LogCapture log;
    AudioServiceRig rig;
    startRig(rig, 0);
    const QList<MediaItem> queue = reportItems(3);
    auto switchTo = [&](int index, qint64 positionAtSwitchMs) {
        // The position must be set before the switch, since the report for the episode being left
        // takes it from the player.
        rig.player->setPosition(positionAtSwitchMs);
        auto sw = startTask(rig.service->playMediaItemWithCurrentDuration(queue.at(index), 0));
        QVERIFY(rig.runUntil(sw, 3000));
    };
    // Start records also carry the episode id but have a duration of 0, so the test for more than
    // 0 keeps them out of the count.
    auto forcedFor = [&](const QString &id) {
        int n = 0;
        for (const QVariantMap &b : std::as_const(m_bodies))
            n += b.value(u"episodeId"_s).toString() == id && b.value(u"currentDuration"_s).toInt() > 0;
        return n;
    };
    switchTo(1, 120000);  // A (e0) at 120 s → B
    QCOMPARE(forcedFor(u"e0"_s), 1);
    const qint64 forcedAt = rig.clock.nowMs();
    rig.clock.advance(500);
    auto back = startTask(rig.service->playMediaItemWithCurrentDuration(queue.at(0), 121000));
    QVERIFY(rig.runUntil(back, 3000));
    // Now on A at 121 s, within 2 s and 3000 ms of the last forced report for A.
    rig.player->setPosition(121000);
    // Checks the premise of the next step: with more than 3000 ms gone, the skip would no longer
    // be expected.
    QVERIFY(rig.clock.nowMs() - forcedAt < 3000);
    switchTo(1, 121000);
    QCOMPARE(forcedFor(u"e0"_s), 1);
    QVERIFY(log.containsPart(u"🔧 Skipping duplicate save request for same episode: e0, duration: 121s"_s));
    // At 124 s it is a new position.
    auto again = startTask(rig.service->playMediaItemWithCurrentDuration(queue.at(0), 124000));
    QVERIFY(rig.runUntil(again, 3000));
    switchTo(1, 124000);
    QCOMPARE(forcedFor(u"e0"_s), 2);
}

// The pause report takes 1000 ms to send, but pause() itself returns within 100 ms, so the skip
// comes while the flag is still set.
void TestAudioReports::overlappingReportsDropped()
{
    TempAppDirs dirs;
    LogCapture log;
    AudioServiceRig rig;
    startRig(rig, 0);
    m_bodies.clear();
    // Set after the start, so that the start record is not the one in flight.
    m_senderDelayMs = 1000;
    rig.player->setPosition(30000);
    auto first = startTask(rig.service->pause());
    QVERIFY(rig.runUntil(first, 100));
    rig.player->play();
    rig.clock.advance(10);
    // A skip reports through the routine without testing the flag first.
    auto second = startTask(rig.service->skipToNext());
    QVERIFY(rig.runUntil(second, 100));
    QVERIFY(log.contains(u"Play history save already in progress, skipping"_s));
    // Takes the clock past the 1000 ms of the first report. The count of 1 shows that the dropped
    // report was not merely put off until the first had ended.
    rig.clock.advance(1000);
    QCOMPARE(m_bodies.size(), 1);
    QVERIFY(!AudioPlayerService::isUpdate);
}

void TestAudioReports::stopWhilePausedSendsNothing()
{
    TempAppDirs dirs;
    AudioServiceRig rig;
    startRig(rig, 0);
    rig.player->setPosition(30000);
    // Paused on the player directly, so the service's own pause() is not what runs. The lists are
    // cleared afterwards, and what they hold at the end comes from stop() alone.
    rig.player->pause();
    ManualClock::flush();
    m_bodies.clear();
    rig.player->clearCalls();
    auto stop = startTask(rig.service->stop());
    QVERIFY(rig.runUntil(stop, 100));
    QVERIFY(m_bodies.isEmpty());
    QVERIFY(rig.player->calls().isEmpty());
}

// A report still waiting for the server when its service is deleted (a quit,
// a reset) must not write into the deleted service nor into the state the
// next service owns: the next service's report stays the only one in flight.
void TestAudioReports::serviceDeletedWhileReportInFlight()
{
    TempAppDirs dirs;
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    AppNet::instance().setBaseUrl(server.baseUrl().toString());
    const QString path = u"/api/podcast-management/play-history"_s;
    QVERIFY(server.delayNext(u"POST"_s, path, 1500));
    LogCapture log;
    // Counts below start from this sequence number, so earlier requests do not matter.
    const qint64 since = server.lastSequence();
    {
        auto rig = std::make_unique<AudioServiceRig>();
        startRig(*rig, 0);
        // Replaced after startRig, so the start record went to the recorder and the delayed
        // request is the pause report.
        rig->service->setReportSenderForTest({}); // the real request, to the delaying server
        rig->player->setPosition(30000);
        auto pause = startTask(rig->service->pause());
        QVERIFY(rig->runUntil(pause, 100));
        // Waits in real time, because the server does not follow the manual clock. The service may
        // be deleted only after the request has arrived.
        QTRY_COMPARE(server.requestCount(path, since, u"POST"_s), 1);
        QVERIFY(AudioPlayerService::isUpdate);
    } // the service goes while the server holds the answer

    // The next service starts its own report, held until the test lets it go.
    AudioServiceRig next;
    startRig(next, 0);
    bool release = false;
    bool nextSent = false;
    next.service->setReportSenderForTest([&release, &nextSent, &next](QVariantMap) -> QCoro::Task<> {
        nextSent = true;
        while (!release)
            co_await next.clock.sleep(10);
    });
    next.player->setPosition(40000);
    auto pause = startTask(next.service->pause());
    QVERIFY(next.runUntil(pause, 100));
    // Had the first service's report still counted as in progress for this one, the pause report
    // would have been skipped and nextSent would stay false.
    QVERIFY(nextSent);
    QVERIFY(AudioPlayerService::isUpdate);

    // The first report's answer arrives and its routine ends.
    QTRY_VERIFY_WITH_TIMEOUT(log.containsPart(u"Play history saved successfully for e0: 30s"_s), 10000);
    QVERIFY2(AudioPlayerService::isUpdate, "the deleted service's report cleared the next service's flag");
    QVERIFY(log.containsPart(u"Audio service gone while its play history was saved"_s));
    release = true;
    // The held sender looks at release every 10 ms, so 20 ms of manual time let it finish and
    // clear the flag.
    next.clock.advance(20);
    QTRY_VERIFY(!AudioPlayerService::isUpdate);
}

// A signed-out listener's report first asks for a device id; the service is
// deleted while that question is out. The report still goes out with the id
// the server issued, and nothing of the deleted service is read on the way.
void TestAudioReports::serviceDeletedWhileDeviceIdAsked()
{
    TempAppDirs dirs;
    UserData::instance().unloadForTesting();
    UserData::getInstance();
    auto unload = qScopeGuard([] { UserData::instance().unloadForTesting(); });
    // With neither a user id nor a device id stored, the report has to ask the server for a device
    // id first.
    UserData::instance().setStringValue(PrefKeys::id, u""_s);
    UserData::instance().setStringValue(PrefKeys::myDefId, u""_s);
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    AppNet::instance().setBaseUrl(server.baseUrl().toString());
    const QString devicePath = u"/api/podcast-management/device"_s;
    const QString historyPath = u"/api/podcast-management/play-history"_s;
    QVERIFY(server.delayNext(u"POST"_s, devicePath, 1000));
    LogCapture log;
    const qint64 since = server.lastSequence();
    {
        auto rig = std::make_unique<AudioServiceRig>();
        startRig(*rig, 0);
        rig->service->setReportSenderForTest({}); // the real request
        rig->player->setPosition(30000);
        auto pause = startTask(rig->service->pause());
        QVERIFY(rig->runUntil(pause, 100));
        QTRY_COMPARE(server.requestCount(devicePath, since, u"POST"_s), 1);
        // The two requests run one after the other: the history request waits for the id. Deleting
        // the service here therefore hits the first wait.
        QCOMPARE(server.requestCount(historyPath, since, u"POST"_s), 0);
    } // the service goes while the server holds the device id

    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(historyPath, since, u"POST"_s), 1, 10000);
    // The issued id is also stored, although the service that asked for it is gone.
    QVERIFY(!UserData::instance().getStringValue(PrefKeys::myDefId).isEmpty());
    QTRY_VERIFY(log.containsPart(u"Audio service gone while its play history was saved"_s));
}

QTEST_MAIN(TestAudioReports)
#include "tst_audio_reports.moc"
