#pragma once

// What the benchmarks that run the whole app share: the event loop turned for
// a while or until something holds, the environment of a first start, and
// the stand-in server the app is pointed at.
#include "net/AppNet.h"
#include "support/StandinServer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool spinUntil(const std::function<bool()> &done, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        spin(20);
    }
    return true;
}

inline QCoro::Task<bool> done(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// The software renderer (unless HEYIN_BENCH_GL is set), a silent audio sink
// that keeps time, and a fresh profile in `profile`, as on a first start.
// Call before the application object exists.
inline void useFirstStartEnvironment(const QTemporaryDir &profile)
{
    if (!qEnvironmentVariableIsSet("HEYIN_BENCH_GL"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (!qEnvironmentVariableIsSet("HEYIN_AUDIO_SINK"))
        qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true");
    for (const char *sub : {"config", "data", "cache"})
        QDir(profile.path()).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", (profile.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (profile.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (profile.path() + QStringLiteral("/cache")).toLocal8Bit());
}

// Starts the stand-in server and points the app's requests at it, as `./dev
// run` does; false, said on stderr, when the server did not start.
inline bool startStandinForApp(StandinServer &server)
{
    if (!server.start()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return false;
    }
    AppNet::instance().setRunBaseUrl(server.baseUrl().toString());
    return true;
}
