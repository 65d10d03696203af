#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Caches the application's version text for the update check.
class AppSdkInitialize
{
public:
    // Empty until looked up; the update dialog reads and fills it too.
    static QString appVersion;

    // Starts the version lookup without waiting and returns the one shared
    // initialiser (the lookup runs again on every call).
    static AppSdkInitialize &getInstance();

    QCoro::Task<> initAppSdk();
    QCoro::Task<> getAppVersion();

private:
    AppSdkInitialize() = default;
};
