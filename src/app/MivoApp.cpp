#include "app/MivoApp.h"

#include "app/AppMemory.h"
#include "app/MapBackground.h"
#include "app/QmlRegistration.h"
#include "app/WindowGeometry.h"
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/FirstFrameGate.h"
#include "base/IntlUtils.h"
#include "base/LogUtils.h"
#include "base/StartupTrace.h"
#include "nav/AppRouter.h"
#include "service/audio/AudioPlayerService.h"
#include "ui/AppFonts.h"
#include "ui/FramePacing.h"
#include "ui/ImageUtils.h"
#include "utils/AppUtils.h"
#include "vm/app/MivoViewModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
MivoApp *g_current = nullptr;
constexpr int kFirstFrameFallbackMs = 3000;
// The home's first replies and their pictures have come in by then, and with
// them most of what start-up builds only to drop.
constexpr int kStartupSettledMs = 3000;
}

MivoApp::MivoApp(QObject *parent) : QObject(parent), m_viewModel(new MivoViewModel(this))
{
    g_current = this;
    // Set-up order: route table (built with the navigation facade), the app
    // locale, then the lifecycle hook.
    // The table is built once per process; tests make several roots in one.
    if (!AppRouter::isInitialized())
        AppRouter::initialize();
    // The scope follows the app locale, loading the catalogue for it.
    m_localizationScope = new LocalizationScope(this);
    connect(m_viewModel, &MivoViewModel::appLocaleChanged, m_localizationScope, [this] {
        m_localizationScope->setLocale(m_viewModel->appLocale());
        // Qt's own dialogs speak the same language.
        m_qtTranslations.setLocale(m_viewModel->appLocale());
    });
    m_viewModel->initAppLocaleLanguage();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MivoApp::onDetached);
    // The desktop's session ends (a logout): where the listener is must be
    // kept before the session manager ends the process.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [] {
            if (AudioPlayerService *service = AppUtils::instance().audioService)
                AppZone::guard([service] { service->keepPositionNow(); });
        });
    }
}

MivoApp::~MivoApp()
{
    // Nothing may wait for a frame that will never come.
    FirstFrameGate::open();
    shutdown();
    if (g_current == this)
        g_current = nullptr;
}

MivoApp *MivoApp::current()
{
    return g_current;
}

MivoApp *MivoApp::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(g_current, QJSEngine::CppOwnership);
    return g_current;
}

QUrl MivoApp::defaultMainQml()
{
    return QUrl(u"qrc:/qt/qml/Heyin/qml/Main.qml"_s);
}

bool MivoApp::run(const QUrl &mainQml)
{
    // The app always draws Material in light mode, whatever the desktop uses.
    // Set once: Qt warns when the style is set again after Controls loaded
    // (an app started a second time in one process, as tests do).
    if (QQuickStyle::name() != u"Material"_s)
        QQuickStyle::setStyle(u"Material"_s);
    AppFonts::install();
    FramePacing::install();
    // Qt's raster painting shares large fills and picture conversions out to
    // the global thread pool, whose idle threads end after 30 s; ending one
    // hands its stack back to the kernel, some milliseconds each. Every page
    // drawn started up to one thread per core and ended them half a minute
    // later, the only work a window at rest did (10-35 ms a page). Kept, they
    // sleep until the next frame needs them; the application ends them.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Network pictures keep a disk copy under the app's cache folder.
    m_engine->setNetworkAccessManagerFactory(&ImageCacheFactory::instance());
    registerQmlTypes(*m_engine);
    // The place and size it had when last closed, given before the window
    // first shows, so it does not open at one size and jump to another; the
    // window is shown below, once its first frame can come with it.
    QVariantMap initial = WindowGeometry::initialProperties();
    initial.insert(u"visible"_s, false);
    m_engine->setInitialProperties(initial);
    m_engine->load(mainQml);
    QQuickWindow *root = window();
    if (!root) {
        logPrint(u"ERROR: cannot load "_s + mainQml.toString());
        return false;
    }
    drawBeforeShowing(root);
    StartupTrace::watch(root);
    // Catalogue access without a context is set up once, after the first frame.
    connect(root, &QQuickWindow::frameSwapped, this, &MivoApp::onFirstFrame, Qt::SingleShotConnection);
    root->setVisible(true);
    // Fitted again and maximized once shown: only then is its frame known.
    WindowGeometry::restoreState(root);
    m_geometry = std::make_unique<WindowGeometry>(root);
    // A window that is never exposed (started on a hidden workspace, say)
    // draws no frame; what waits for one goes on after a while all the same.
    QTimer::singleShot(kFirstFrameFallbackMs, this, [] { FirstFrameGate::open(); });
    return true;
}

QQuickWindow *MivoApp::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

void MivoApp::drawBeforeShowing(QQuickWindow *root)
{
    // The first frame costs most: every item polished, every text laid out
    // and its glyphs drawn, every node made. Drawn on exposure, that showed
    // an empty window for a few hundred milliseconds. The software renderer
    // can draw a window that is not shown yet: what the exposure then draws
    // is ready. Other renderers draw into the window only once it is shown,
    // and their first frame is their context's first use: hundreds of
    // milliseconds on a CPU rasterizer; for them the frame is drawn offscreen.
    // (QQuickWindow::graphicsApi() names the hardware API even then.)
    const QString backend = QQuickWindow::sceneGraphBackend();
    const bool software = backend == u"software"_s || backend == u"softwarecontext"_s;
    // Even a ready frame reaches the screen only once the window's thread
    // takes the exposure, after the rest of start-up. On X11 the frame
    // becomes the window's background, which the X server paints the instant
    // it maps the window, until the first real frame replaces it. A window
    // maximized right after showing would get the frame tiled over its new
    // size: it maps empty instead, as do windows elsewhere (and, for the
    // start-up benchmark's before-and-after pair, with HEYIN_BENCH_MAP_EMPTY).
    const bool asBackground = MapBackground::available() && !WindowGeometry::opensMaximized()
                              && !qEnvironmentVariableIsSet("HEYIN_BENCH_MAP_EMPTY");
    if (!software && !asBackground)
        return;
    const QImage frame = root->grabWindow();
    if (!asBackground || !MapBackground::place(root, frame))
        return;
    // Until its first frame. The stored geometry's fitting after showing
    // only moves or shrinks it (nothing tiled); anything else that resizes
    // it first would repeat the old frame in the new area.
    auto *until = new QObject(root);
    const auto drop = [root, until] {
        MapBackground::remove(root);
        until->deleteLater();
    };
    connect(root, &QWindow::widthChanged, until, drop);
    connect(root, &QWindow::heightChanged, until, drop);
    connect(root, &QQuickWindow::frameSwapped, until, drop);
}

void MivoApp::onFirstFrame()
{
    try {
        IntlUtils::initializeFromContext(m_localizationScope);
    } catch (...) {
        logPrint(u"Localization initialization error: "_s + describeException(std::current_exception()));
    }
    m_localizationInitialized = true;
    Q_EMIT localizationInitializedChanged();
    FirstFrameGate::open();
    QTimer::singleShot(kStartupSettledMs, this, [] { AppMemory::releaseFreedHeap(); });
}

void MivoApp::onDetached()
{
    // Only the audio service is torn down when the application is detached,
    // after it kept where the listener is (a close is the usual way to stop).
    if (AudioPlayerService *service = AppUtils::instance().audioService) {
        AppZone::guard([service] { service->keepPositionAtQuit(); });
        service->dispose();
    }
}

void MivoApp::shutdown()
{
    if (!m_engine)
        return;
    if (m_geometry) {
        m_geometry->save();
        m_geometry.reset();
    }
    m_engine.reset();
    ImageUtils::releaseCachedPictures();
}
