#include "app/AppStartup.h"

#include "app/MivoApp.h"
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/FirstFrameGate.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "net/QuarnNetworkAdapter.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadManagerService.h"
#include "tunnel/QuarnException.h"
#include "tunnel/QuarnService.h"
#include "ui/AppSdkInitialize.h"
#include "utils/AppUtils.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

std::function<void(const QString &)> &stepHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void enterStep(const QString &step)
{
    if (stepHook())
        stepHook()(step);
}

// 4: the preferences store; everything after this reads it.
QCoro::Task<> openPreferences()
{
    UserData::getInstance();
    co_return;
}

// 5: the REST client reads the loaded store (its token and language headers),
// and a stored "apiBaseUrl" replaces the built-in base URL unless this run was
// pointed at one of its own. Nothing before this step may read the store: it
// would find it empty (a client built before it sent no token all run long).
void applyApiBaseUrl(const QString &runBaseUrl)
{
    AppNet &net = AppNet::instance();
    net.readStoredPreferences();
    if (!runBaseUrl.isEmpty())
        net.setRunBaseUrl(runBaseUrl);
    net.applyStoredBaseUrl(UserData::instance().getStringValue(PrefKeys::apiBaseUrl));
}

// 6: the audio service, held by AppUtils.
QCoro::Task<> createAudioService()
{
    AppUtils::instance().audioService = co_await AudioPlayerService::getInstance();
}

// 7: the download manager; its task-list load is not awaited.
void createDownloadManager()
{
    DownloadManagerService::instance();
}

// 8: the version lookup, only after the user agreed to the protocol.
bool agreedToProtocol()
{
    return UserData::instance().getBoolValue(PrefKeys::agreeProtocol) == true;
}

// 9: the tunnel; a failure is logged and start-up goes on.
QCoro::Task<> initializeTunnel()
{
    // The adapter sends direct until the tunnel has started, so it goes in first.
    AppNet &net = AppNet::instance();
    // AppNet lives to the end of the process, so its plain transport is borrowed, not shared.
    std::shared_ptr<Transport> direct(std::shared_ptr<Transport>(), &net.plainTransport());
    net.setTransport(std::make_shared<QuarnNetworkAdapter>(std::move(direct), QuarnService::instance()));
    try {
        co_await QuarnService::instance().initialize();
    } catch (...) {
        // No tunnel library on the desktop is the normal case: the service
        // said so in its debug category already.
        if (!QuarnException::isUnsupported(std::current_exception()))
            logPrint(u"Quarn service initialization failed: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> launchApp(QString runBaseUrl)
{
    MivoApp *app = co_await AppStartup::run(std::move(runBaseUrl));
    if (!app)
        QCoreApplication::exit(1); // nothing can be shown
}

} // namespace

std::optional<AppStartup::Options> AppStartup::readArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption apiBaseUrl(
        u"api-base-url"_s,
        u"The REST base URL for this run only (https, or http to a loopback host); the stored setting stays."_s,
        u"url"_s);
    parser.addOption(apiBaseUrl);
    parser.process(arguments);
    Options options;
    if (parser.isSet(apiBaseUrl)) {
        // A refused address ends the run: falling back to another server
        // would hide the mistake. Only checked here: the client takes it in
        // start-up, after the preferences store is loaded.
        options.runBaseUrl = parser.value(apiBaseUrl);
        try {
            if (options.runBaseUrl.isEmpty())
                throw AppError(u"--api-base-url needs an address"_s);
            AppNet::checkedBaseUrl(options.runBaseUrl);
        } catch (const AppError &e) {
            logPrint(u"ERROR: "_s + e.message());
            return std::nullopt;
        }
    }
    return options;
}

QString AppStartup::missingDisplay(int argc, const char *const argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform" || argument.startsWith("-platform=")
            || argument.startsWith("--platform="))
            return {};
    }
    for (const char *named : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(named))
            return {};
    }
    return u"heyin: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). "
           "Start it from a graphical desktop session, or name a platform with QT_QPA_PLATFORM."_s;
}

void AppStartup::launch(Options options)
{
    AppZone::spawn(launchApp(std::move(options.runBaseUrl)));
}

void AppStartup::setStepHookForTesting(std::function<void(const QString &)> hook)
{
    stepHook() = std::move(hook);
}

QCoro::Task<MivoApp *> AppStartup::run(QString runBaseUrl)
{
    // Work the steps start but the first frame does not need waits until the
    // root window has drawn; should start-up end without a window, it goes on.
    FirstFrameGate::close();
    auto openGate = qScopeGuard([] { FirstFrameGate::open(); });

    enterStep(u"preferences"_s);
    co_await openPreferences();
    enterStep(u"apiBaseUrl"_s);
    applyApiBaseUrl(runBaseUrl);
    enterStep(u"audioService"_s);
    co_await createAudioService();
    enterStep(u"downloadManager"_s);
    createDownloadManager();
    if (agreedToProtocol()) {
        enterStep(u"appSdk"_s);
        AppSdkInitialize::getInstance();
    }
    enterStep(u"tunnel"_s);
    co_await initializeTunnel();

    // 10: the root application object.
    enterStep(u"rootApp"_s);
    auto *app = new MivoApp(QCoreApplication::instance());
    if (!app->run()) {
        delete app;
        co_return nullptr;
    }
    openGate.dismiss(); // the root object opens it after its first frame
    co_return app;
}
