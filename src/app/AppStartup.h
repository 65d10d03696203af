#pragma once

#include <QCoro/QCoroTask>

class MivoApp;

// The ordered start-up. Each step finishes before the next unless noted.
class AppStartup
{
public:
    // Steps 4 to 10; the caller has built the application object (2) and
    // installed the log hook (3). Returns the running root object, or nullptr
    // when the window could not be shown.
    static QCoro::Task<MivoApp *> run();
};
