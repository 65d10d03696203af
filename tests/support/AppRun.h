#pragma once

// The app binary started as a listener starts it, against the stand-in, with
// its folders in a temporary home: its log read as it goes, its end in one
// place (killed when the test leaves, whatever its outcome).
#include "support/StandinServer.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The app's own folders under `home`, the rest of the environment as it is.
inline QProcessEnvironment appEnvironmentIn(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder)));
    return env;
}

// The store as the app leaves it after `userSlug` signed in (every value as text).
inline bool storeAppSignIn(const QTemporaryDir &home, StandinServer &server,
                           const QString &userSlug = QStringLiteral("user/demo"))
{
    QSettings prefs(home.filePath(QStringLiteral("XDG_CONFIG_HOME/heyin/heyin/preferences.ini")), QSettings::IniFormat);
    prefs.setValue(QStringLiteral("token"), server.tokenFor(userSlug));
    prefs.setValue(QStringLiteral("id"), StandinServer::seedId(userSlug));
    prefs.setValue(QStringLiteral("agreeProtocol"), QStringLiteral("true"));
    prefs.sync();
    return prefs.status() == QSettings::NoError;
}

class AppRun
{
public:
    AppRun(const QProcessEnvironment &env, const StandinServer &server)
    {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(HEYIN_APP_BIN), {QStringLiteral("--api-base-url"), server.baseUrl().toString()});
    }
    ~AppRun()
    {
        process.kill();
        process.waitForFinished(20000);
    }
    Q_DISABLE_COPY_MOVE(AppRun)

    // Reads the app's log until `done` says so or the app ends.
    bool readLogUntil(const std::function<bool()> &done, int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                log += process.readAllStandardError();
                return done() || process.state() == QProcess::NotRunning;
            },
            timeoutMs);
    }
    bool readLogUntil(const char *mark, int timeoutMs)
    {
        return readLogUntil([&] { return log.contains(mark); }, timeoutMs);
    }

    QProcess process;
    QByteArray log;
};
