// The app binary ended the ways a desktop ends it while an episode plays (its
// window closed, SIGTERM, kill -9), then started again from the stored
// profile: the episode comes back where the listener was, within a second or
// two after a close and within the keeping interval after a kill, also when
// the server was away at the end (from the device's own record, and the
// server gets the position once it answers again).
#include "mpris/MprisClient.h"
#include "support/AppRun.h"
#include "support/ScreenWatch.h"

#include <QRegularExpression>
#include <csignal>
#include <QtTest>

class TstAppExit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void restartsWhereTheListenerWas_data();
    void restartsWhereTheListenerWas();
};

namespace {
enum class Exit { windowClose, sigterm, kill };

const QString kDemo = QStringLiteral("user/demo");
// The demo listener's latest history entry, at the second the test sets.
const QString kEpisode = QStringLiteral("episode/1/45");
constexpr qint64 kStartSecond = 1;

// What the desktop's media controls say of the app, read as they read it.
struct Desktop
{
    MprisClient mpris;
    qint64 seconds() { return mpris.property(QStringLiteral("Position")).toLongLong() / 1000000; }
    QString status() { return mpris.property(QStringLiteral("PlaybackStatus")).toString(); }
};

// A start of the app from the stored profile, up to the restored episode.
struct Started
{
    AppRun app;
    xcb_window_t window = 0;
    Started(ScreenWatch &screen, const QProcessEnvironment &env, const StandinServer &server) : app(env, server)
    {
        window = screen.waitForMap(60000);
    }
    bool restored() { return app.readLogUntil("Restored current item", 60000) && app.log.contains("Restored current item"); }
};

// The second the desktop reads once the restored episode stands still.
qint64 restoredSecond(Desktop &desktop)
{
    if (!QTest::qWaitFor([&] { return desktop.mpris.waitForName(100) && desktop.seconds() > 0; }, 15000))
        return -1;
    return desktop.seconds();
}

bool endedByItself(AppRun &app)
{
    return app.process.waitForFinished(30000) && app.process.exitStatus() == QProcess::NormalExit
           && app.process.exitCode() == 0;
}
} // namespace

void TstAppExit::restartsWhereTheListenerWas_data()
{
    QTest::addColumn<Exit>("exit");
    QTest::addColumn<bool>("serverAway");
    // Played this far before the end; the restart may be this far behind.
    QTest::addColumn<qint64>("playTo");
    QTest::addColumn<qint64>("behindAtMost");
    const qint64 keep = 15; // the keeping interval while playing
    QTest::addRow("window close") << Exit::windowClose << false << qint64(7) << qint64(2);
    QTest::addRow("SIGTERM") << Exit::sigterm << false << qint64(7) << qint64(2);
    QTest::addRow("kill -9") << Exit::kill << false << kStartSecond + keep + 3 << keep;
    QTest::addRow("window close, server away") << Exit::windowClose << true << qint64(7) << qint64(2);
    QTest::addRow("SIGTERM, server away") << Exit::sigterm << true << qint64(7) << qint64(2);
    QTest::addRow("kill -9, server away") << Exit::kill << true << kStartSecond + keep + 3 << keep;
}

void TstAppExit::restartsWhereTheListenerWas()
{
    QFETCH(Exit, exit);
    QFETCH(bool, serverAway);
    QFETCH(qint64, playTo);
    QFETCH(qint64, behindAtMost);
    ScreenWatch screen;
    QVERIFY2(screen.connected(), "no X display");
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    const QString user = StandinServer::seedId(kDemo);
    const QString episode = StandinServer::seedId(kEpisode);
    QVERIFY(server.execSql(QStringLiteral("UPDATE play_history SET current_duration = ? WHERE owner_id = ? AND episode_id = ?"),
                           {kStartSecond, user, episode}) >= 0);
    const auto storedSecond = [&] {
        return server.storeValue(QStringLiteral("SELECT current_duration FROM play_history WHERE owner_id = ? AND episode_id = ?"),
                                 {user, episode}).toLongLong();
    };
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(storeAppSignIn(home, server, kDemo));
    QProcessEnvironment env = appEnvironmentIn(home);
    env.insert(QStringLiteral("HEYIN_AUDIO_SINK"), QStringLiteral("fakesink sync=true"));

    qint64 atEnd = 0;
    {
        Started first(screen, env, server);
        QVERIFY2(first.window && first.restored(), first.app.log.right(3000).constData());
        Desktop desktop;
        QCOMPARE(restoredSecond(desktop), kStartSecond);
        QCOMPARE(desktop.mpris.call(MprisClient::kPlayer, QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.seconds() >= playTo, (playTo + 20) * 1000);
        QCOMPARE(desktop.status(), QStringLiteral("Playing"));
        if (serverAway)
            server.stop();
        atEnd = desktop.seconds();
        switch (exit) {
        case Exit::windowClose:
            screen.askToClose(first.window);
            QVERIFY2(endedByItself(first.app), first.app.log.right(3000).constData());
            break;
        case Exit::sigterm:
            ::kill(pid_t(first.app.process.processId()), SIGTERM);
            QVERIFY2(endedByItself(first.app), first.app.log.right(3000).constData());
            break;
        case Exit::kill:
            first.app.process.kill();
            QVERIFY(first.app.process.waitForFinished(30000));
            break;
        }
    }
    const auto nearEnough = [&](qint64 second) {
        return second >= atEnd - behindAtMost && second <= atEnd + 1;
    };

    if (serverAway) {
        // Started again while the server is still away: the episode comes
        // back from the device's record, at its second (the file itself
        // cannot load before the server is back).
        {
            Started again(screen, env, server);
            QVERIFY2(again.window && again.restored(), again.app.log.right(3000).constData());
            static const QRegularExpression kept(QStringLiteral("restoring the kept position of .* at (\\d+)s"));
            const QRegularExpressionMatch match = kept.match(QString::fromUtf8(again.app.log));
            QVERIFY2(match.hasMatch(), again.app.log.right(3000).constData());
            const qint64 second = match.captured(1).toLongLong();
            QVERIFY2(nearEnough(second), qPrintable(QStringLiteral("ended at %1 s, restored at %2 s (server away)")
                                                        .arg(atEnd).arg(second)));
            screen.askToClose(again.window);
            QVERIFY2(endedByItself(again.app), again.app.log.right(3000).constData());
        }
        QVERIFY2(server.start(), qPrintable(server.output()));
    } else {
        // The server has it already.
        const qint64 stored = storedSecond();
        QVERIFY2(nearEnough(stored), qPrintable(QStringLiteral("ended at %1 s, the server holds %2 s").arg(atEnd).arg(stored)));
    }

    Started last(screen, env, server);
    QVERIFY2(last.window && last.restored(), last.app.log.right(3000).constData());
    Desktop desktop;
    const qint64 second = restoredSecond(desktop);
    QVERIFY2(nearEnough(second), qPrintable(QStringLiteral("ended at %1 s, restored at %2 s").arg(atEnd).arg(second)));
    QCOMPARE(desktop.status(), QStringLiteral("Paused"));
    // What the device kept while the server was away reached it.
    const qint64 stored = storedSecond();
    QVERIFY2(nearEnough(stored), qPrintable(QStringLiteral("ended at %1 s, the server holds %2 s").arg(atEnd).arg(stored)));
}

QTEST_GUILESS_MAIN(TstAppExit)
#include "tst_app_exit.moc"
