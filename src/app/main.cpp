#include "app/AppMemory.h"
#include "app/AppQuit.h"
#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "app/QuitSignals.h"
#include "base/LogUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "ui/WebEngineStart.h"
#include "utils/AppUtils.h"

#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (const QString missing = AppStartup::missingDisplay(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(missing));
        return 1;
    }
    AppMemory::limitArenas();
    // Before the application object: GL contexts share with the web engine's.
    WebEngineStart::prepare();
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);
    QGuiApplication::setApplicationDisplayName(u"禾音"_s);
    QGuiApplication::setApplicationVersion(QStringLiteral(HEYIN_VERSION));

    setupGlobalDebugPrint();
    QuitSignals::install();

    const std::optional<AppStartup::Options> options = AppStartup::readArguments(QCoreApplication::arguments());
    if (!options)
        return 2;
    AppStartup::launch(*options);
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
