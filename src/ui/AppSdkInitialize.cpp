/*
 * Copies Qt's application version into the static appVersion through a spawned coroutine.
 */
#include "ui/AppSdkInitialize.h"

#include "base/AppZone.h"

#include <QCoreApplication>

QString AppSdkInitialize::appVersion;

AppSdkInitialize &AppSdkInitialize::getInstance()
{
    static AppSdkInitialize initializer;
    AppZone::spawn(initializer.initAppSdk());
    return initializer;
}

QCoro::Task<> AppSdkInitialize::initAppSdk()
{
    co_await getAppVersion();
}

QCoro::Task<> AppSdkInitialize::getAppVersion()
{
    // Takes the version as set at this moment; a later call refreshes the text.
    appVersion = QCoreApplication::applicationVersion();
    co_return;
}
