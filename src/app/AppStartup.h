#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class MivoApp;

// The ordered start-up. Each step finishes before the next unless noted.
class AppStartup
{
public:
    // Steps 4 to 10; the caller has built the application object (2) and
    // installed the log hook (3). Returns the running root object, or nullptr
    // when the window could not be shown. An error a step raises leaves run()
    // (the caller's guarded zone reports it); the later steps do not run.
    static QCoro::Task<MivoApp *> run();

    // Tests: called with the step's name ("preferences", "apiBaseUrl",
    // "audioService", "downloadManager", "appSdk", "tunnel", "rootApp") just
    // before it runs; a gated step that is skipped is not named. What the
    // hook throws is raised by that step. An empty function removes it.
    static void setStepHookForTesting(std::function<void(const QString &step)> hook);
};
