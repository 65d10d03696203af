#include "app/AppStartup.h"
#include "app/AppZone.h"
#include "app/MivoApp.h"
#include "service/audio_player_service.h"
#include "utils/AppUtils.h"
#include "utils/LogUtils.h"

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
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);
    QGuiApplication::setApplicationDisplayName(u"禾音"_s);
    QGuiApplication::setApplicationVersion(QStringLiteral(HEYIN_VERSION));

    setupGlobalDebugPrint();
    AppZone::spawn(startApp());
    const int code = QGuiApplication::exec();

    // Services that hold native resources end here, before the application object.
    if (MivoApp *app = MivoApp::current())
        delete app;
    // The audio service and its GStreamer pipeline go before the application.
    AppUtils::instance().audioService = nullptr;
    delete AudioPlayerService::instance();
    return code;
}
