// Requests made to the production player before GStreamer has started (it
// starts on a thread of its own, off the window's path, with the player's
// first request) wait for it and are then carried out in the order they were
// made; a player asked only to pause or stop (the app quitting before
// anything played) does not start it at all. This must be the process's
// first use of GStreamer.
#include "service/player/GstMediaPlayer.h"
#include "support/MediaFixtures.h"

#include <QCoro/QCoroTask>
#include <gst/gst.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QCoro::Task<> record(QCoro::Task<> request, QString name, QStringList *done)
{
    try {
        co_await std::move(request);
        *done << name;
    } catch (...) {
        *done << name + u" failed"_s;
    }
}
} // namespace

class TestGstEarlyCalls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stopAloneStartsNothing();
    void callsBeforeStartRunInOrder();
};

void TestGstEarlyCalls::stopAloneStartsNothing()
{
    QStringList done;
    {
        GstMediaPlayer player;
        record(player.pause(), u"pause"_s, &done);
        record(player.stop(), u"stop"_s, &done);
        // Done at once: nothing waits for GStreamer, which a player deleted
        // meanwhile would never let go on.
        QCOMPARE(done, (QStringList{u"pause"_s, u"stop"_s}));
        QVERIFY(!player.playing());
        QCOMPARE(player.processingState(), ProcessingState::Idle);
    }
    QTest::qWait(200);
    QVERIFY(!gst_is_initialized());
}

void TestGstEarlyCalls::callsBeforeStartRunInOrder()
{
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true");
    QTemporaryDir dir;
    const QString wav = dir.filePath(u"tone.wav"_s);
    QVERIFY(MediaFixtures::writeTone(wav, 440, 8.0));

    GstMediaPlayer player;
    QVERIFY(!player.isReady()); // GStreamer is still starting
    QSignalSpy ready(&player, &GstMediaPlayer::ready);
    QStringList done;
    // The seek only lands when it follows the load: made first, the load
    // would start the file at 0 again.
    record(player.setSources({QUrl::fromLocalFile(wav)}, 0), u"load"_s, &done);
    record(player.seek(3000), u"seek"_s, &done);
    record(player.setSpeed(2.0), u"speed"_s, &done);
    record(player.play(), u"play"_s, &done);
    QVERIFY(done.isEmpty());
    QCOMPARE(player.speed(), 1.0);
    QVERIFY(!player.playing());

    QVERIFY(ready.wait(30000) || player.isReady());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 4, 10000);
    QCOMPARE(done, (QStringList{u"seek"_s, u"speed"_s, u"play"_s, u"load"_s})); // the load ends last, on preroll
    QCOMPARE(player.currentIndex(), std::optional<int>(0));
    QCOMPARE(player.speed(), 2.0);
    QVERIFY(player.playing());
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 3000 && player.processingState() == ProcessingState::Ready, 8000);
    player.pause();
}

QTEST_GUILESS_MAIN(TestGstEarlyCalls)
#include "tst_gst_early_calls.moc"
