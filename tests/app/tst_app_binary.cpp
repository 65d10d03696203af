// The app binary itself, as a listener starts it: against the stand-in, on
// an X display, up to its first frame, without the web engine in the process
// (the article viewer's QML import brings it in when an article is first
// shown) and, when the scene graph draws in software, without a GL driver
// (the context the web engine shares is made when an article is first shown).
// Nor is GStreamer started while the listener only browses: its registry and
// plugins come with the player's first request. The window shows its first
// frame from the moment it maps.
#include "support/AppRun.h"
#include "support/SlowBuild.h"
#include "support/ScreenWatch.h"
#include "support/StandinServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <QtTest>

class TstAppBinary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithoutTheWebEngineNorAGlDriver();
    void storedSignInWithTheRunAddress();
    void windowMapsWithItsContent_data();
    void windowMapsWithItsContent();
    void withoutADisplaySaysSo();
};

void TstAppBinary::startsWithoutTheWebEngineNorAGlDriver()
{
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = appEnvironmentIn(home);
    env.insert(QStringLiteral("HEYIN_STARTUP_TRACE"), QStringLiteral("1"));
    AppRun app(env, server);
    QVERIFY(app.process.waitForStarted());

    QVERIFY(app.readLogUntil("HEYIN_STARTUP frame ", slowBuildMs(60000)));
    QVERIFY2(app.log.contains("HEYIN_STARTUP frame "), app.log.right(3000).constData());

    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Quick.so"));
    QVERIFY2(!mapped.contains("libQt6WebEngineCore"), "the web engine was loaded at start");
    QCOMPARE(qEnvironmentVariable("QT_QUICK_BACKEND"), QStringLiteral("software"));
    for (const char *driver : {"_dri.so", "libGLX_"})
        QVERIFY2(!mapped.contains(driver), driver);

    // The home's rows drawn, the app at rest: still no GStreamer plugin.
    QVERIFY(app.readLogUntil("first recommend row drawn", slowBuildMs(30000)));
    QTest::qWait(1000);
    QFile later(QStringLiteral("/proc/%1/maps").arg(app.process.processId()));
    QVERIFY(later.open(QIODevice::ReadOnly));
    const QByteArray mappedLater = later.readAll();
    QVERIFY(mappedLater.contains("libQt6Quick.so"));
    QVERIFY2(!mappedLater.contains("gstreamer-1.0/libgst"), "GStreamer's plugins were loaded before anything played");

    // A normal start says nothing that reads as a fault (the desktop has no
    // tunnel library, as expected), and its requests are no lines of their own.
    // This test's X server comes without a D-Bus session, which a desktop has:
    // the media session's line about it is the environment's, not the app's.
    app.log += app.process.readAllStandardError();
    QByteArrayList lines = app.log.split('\n');
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        lines.removeIf([](const QByteArray &line) { return line.contains("no D-Bus session bus"); });
    const QByteArray said = lines.join('\n');
    for (const char *fault : {"ERROR", "rror:", "failed", "Failed", "NETWORK: "})
        QVERIFY2(!said.contains(fault), QByteArray(QByteArray(fault) + "\n" + said.right(3000)).constData());

    app.process.kill();
    QVERIFY(app.process.waitForFinished(20000));
}

// As ./dev run starts it: a listener signed in on an earlier run, the address
// on the command line. The start's own requests carry the stored token, and
// the last episode is restored.
void TstAppBinary::storedSignInWithTheRunAddress()
{
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = appEnvironmentIn(home);
    env.insert(QStringLiteral("HEYIN_AUDIO_SINK"), QStringLiteral("fakesink sync=true"));
    QVERIFY(storeAppSignIn(home, server));
    const qint64 since = server.lastSequence();
    AppRun app(env, server);
    QVERIFY(app.process.waitForStarted());

    const QString profile = QStringLiteral("/api/podcast-management/account/get-mine-info");
    const QString history = QStringLiteral("/api/podcast-management/play-history/flutter");
    const auto firstTo = [&](const QString &path) {
        for (const QJsonValue &value : server.requests(since)) {
            if (value.toObject().value(QStringLiteral("path")).toString() == path)
                return value.toObject();
        }
        return QJsonObject();
    };
    QVERIFY(app.readLogUntil([&] { return app.log.contains("Restored current item") && !firstTo(profile).isEmpty(); },
                             slowBuildMs(60000)));
    QVERIFY2(app.log.contains("Restored current item"), app.log.right(3000).constData());
    for (const QString &path : {profile, history}) {
        QCOMPARE(firstTo(path).value(QStringLiteral("authorization")).toString(), QStringLiteral("bearer(valid)"));
        QCOMPARE(firstTo(path).value(QStringLiteral("status")).toInt(), 200);
    }
}

void TstAppBinary::windowMapsWithItsContent_data()
{
    QTest::addColumn<QString>("backend");
    // With a graphics driver: the scene graph draws with OpenGL, whose first
    // frame into the window takes hundreds of milliseconds after the map.
    QTest::addRow("OpenGL") << QString();
    QTest::addRow("software") << QStringLiteral("software");
}

// What the screen shows the moment the app's window maps is the app already,
// not what was there before it.
void TstAppBinary::windowMapsWithItsContent()
{
    QFETCH(QString, backend);
    ScreenWatch screen;
    QVERIFY2(screen.connected(), "no X display to watch");
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = appEnvironmentIn(home);
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    if (!backend.isEmpty())
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), backend);
#if defined(__SANITIZE_ADDRESS__)
    // The software GL driver (llvmpipe) compiles its shaders with LLVM, which
    // registers their unwind tables with libgcc; libgcc then allocates while
    // it holds its unwinder's lock, and AddressSanitizer's slow unwinder
    // (./dev sanitize's default, for whole leak stacks) takes that lock again
    // for the allocation: the app hangs in its first frame. This start keeps
    // the fast unwinder.
    if (backend.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=1"));
#endif
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QSG_INFO"), QStringLiteral("1"));
    env.insert(QStringLiteral("HEYIN_STARTUP_TRACE"), QStringLiteral("1"));
    AppRun app(env, server);
    QVERIFY(app.process.waitForStarted());

    const xcb_window_t window = screen.waitForMap(slowBuildMs(60000));
    const double under = window ? screen.underShare(window) : -1;
    const bool drew = app.readLogUntil("HEYIN_STARTUP frame ", slowBuildMs(60000));
    const QByteArray &log = app.log;
    // Without a working driver the scene graph never gets its context (and
    // the app may end or never draw): nothing to check here then.
    if (backend.isEmpty() && !log.contains("Created OpenGL context"))
        QSKIP(qPrintable(QStringLiteral("no OpenGL here (the scene graph did not start on it):\n")
                         + QString::fromLocal8Bit(log.right(2000))));
    QVERIFY2(drew && window, log.right(3000).constData());
    QVERIFY2(under >= 0, "the window's area could not be read");
    QVERIFY2(under < 0.01, qPrintable(QStringLiteral("the window mapped showing what was under it (%1 % of it)")
                                          .arg(qRound(under * 100))));
}

// Started where there is no display (a terminal without a desktop, a
// service): one plain line that says so and a failing exit, instead of Qt's
// abort with its advice to reinstall.
void TstAppBinary::withoutADisplaySaysSo()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = appEnvironmentIn(home);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(HEYIN_APP_BIN), {});
    QVERIFY(app.waitForFinished(slowBuildMs(30000)));
    const QByteArray said = app.readAllStandardError();
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY(app.exitCode() != 0);
    QVERIFY2(said.contains("no display found"), said.constData());
    QVERIFY2(!said.contains("Reinstalling"), said.constData());
    QCOMPARE(said.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TstAppBinary)
#include "tst_app_binary.moc"
