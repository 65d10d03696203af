#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class MivoApp;

// The ordered start-up. Each step finishes before the next unless noted.
class AppStartup
{
public:
    // What main() reads from its command line.
    struct Options
    {
        QString runBaseUrl; // "--api-base-url": this run's REST address
    };
    // Reads main()'s arguments; "--help" and "--version" answer and end the
    // process. A refused address is logged and gives nothing: the run ends
    // (code 2) before anything has started, the REST client included.
    static std::optional<Options> readArguments(const QStringList &arguments);
    // Before the application object (step 2): when no platform is named (no
    // QT_QPA_PLATFORM, no -platform) and no X or Wayland display is set, the
    // one line that says so; Qt itself would abort with advice to reinstall.
    // Empty when there is a display to try.
    static QString missingDisplay(int argc, const char *const argv[]);
    // Starts run() with the options in the guarded zone; the application
    // exits with code 1 when nothing could be shown.
    static void launch(Options options);

    // Steps 4 to 10; the caller has built the application object (2) and
    // installed the log hook (3). Returns the running root object, or nullptr
    // when the window could not be shown. An error a step raises leaves run()
    // (the caller's guarded zone reports it); the later steps do not run.
    // runBaseUrl: the command line's address for this run, applied in step 5
    // (empty: the client's own, or the stored one).
    static QCoro::Task<MivoApp *> run(QString runBaseUrl = {});

    // Tests: called with the step's name ("preferences", "apiBaseUrl",
    // "audioService", "downloadManager", "appSdk", "tunnel", "rootApp") just
    // before it runs; a gated step that is skipped is not named. What the
    // hook throws is raised by that step. An empty function removes it.
    static void setStepHookForTesting(std::function<void(const QString &step)> hook);
};
