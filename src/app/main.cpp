#include "app/AppMemory.h"
#include "app/AppQuit.h"
#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "ui/WebEngineStart.h"
#include "utils/AppUtils.h"

#include <QCommandLineParser>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {
QCoro::Task<> startApp()
{
    MivoApp *app = co_await AppStartup::run();
    if (!app)
        QCoreApplication::exit(1); // nothing can be shown
}
} // namespace

int main(int argc, char *argv[])
{
    AppMemory::limitArenas();
    // Before the application object: GL contexts share with the web engine's.
    WebEngineStart::prepare();
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);
    QGuiApplication::setApplicationDisplayName(u"禾音"_s);
    QGuiApplication::setApplicationVersion(QStringLiteral(HEYIN_VERSION));

    setupGlobalDebugPrint();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption apiBaseUrl(
        u"api-base-url"_s,
        u"The REST base URL for this run only (https, or http to a loopback host); the stored setting stays."_s,
        u"url"_s);
    parser.addOption(apiBaseUrl);
    parser.process(application);
    if (parser.isSet(apiBaseUrl)) {
        // A refused address ends the run: falling back to another server would hide the mistake.
        const QString url = parser.value(apiBaseUrl);
        try {
            if (url.isEmpty())
                throw AppError(u"--api-base-url needs an address"_s);
            AppNet::instance().setRunBaseUrl(url);
        } catch (const AppError &e) {
            logPrint(u"ERROR: "_s + e.message());
            return 2;
        }
    }

    AppZone::spawn(startApp());
    const int code = QGuiApplication::exec();
    AppQuit::finishSuspendedWork();

    // Services that hold native resources end here, before the application object.
    if (MivoApp *app = MivoApp::current())
        delete app;
    // Pages closed with the window may have had waiters of their own.
    AppQuit::finishSuspendedWork();
    // The audio service and its GStreamer pipeline go before the application.
    AppUtils::instance().audioService = nullptr;
    delete AudioPlayerService::instance();
    // Its steps that were pausing end now, in what would be the next turn.
    AppQuit::finishSuspendedWork();
    return code;
}
