#include "app/AppQuit.h"
#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "db/DatabaseHelper.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadManagerService.h"
#include "service/download/DownloadPaths.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h" // waitTask()
#include "support/TempAppDirs.h"
#include "tunnel/QuarnDynamicLibrary.h"
#include "ui/AppSdkInitialize.h"
#include "utils/AppUtils.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The app's own start-up, as main() runs it: the real services, the stand-in
// server, a fresh preferences store per test and no tunnel library (as on a
// desktop without one).
class TstAppStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void stepsInOrder_data();
    void stepsInOrder();
    void runBaseUrlWinsOverTheStoredOne();
    void storedSignInAtStart_data();
    void storedSignInAtStart();
    void failingStepIsReportedByTheZone();
    void deferredWorkFollowsTheFirstFrame_data();
    void deferredWorkFollowsTheFirstFrame();
    void firstFrameComesWithTheMap();
    // Last: it runs the application's event loop to its end.
    void quitDisposesTheAudioService();

private:
    MivoApp *runStartUp();

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<TempAppDirs> m_dirs;
    QStringList m_steps;
};

namespace {
const QString kTunnelAbsent = u"QUARN: no tunnel library on this platform; requests go direct"_s;

QStringList allSteps(bool agreed)
{
    QStringList steps{u"preferences"_s, u"apiBaseUrl"_s, u"audioService"_s, u"downloadManager"_s};
    if (agreed)
        steps << u"appSdk"_s;
    return steps << u"tunnel"_s << u"rootApp"_s;
}
} // namespace

void TstAppStartup::initTestCase()
{
    qputenv("HEYIN_AUDIO_SINK", "fakesink sync=true"); // a restored episode loads, silently
    setupGlobalDebugPrint();
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    QuarnDynamicLibrary::instance().setLibraryPath(QString());
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
}

void TstAppStartup::init()
{
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::instance().unloadForTesting();
    AppSdkInitialize::appVersion.clear();
    AppNet::instance().setRunBaseUrl(QString());
    // What start-up finds as the current address; the pages then ask the stand-in server.
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    m_steps.clear();
    AppStartup::setStepHookForTesting([this](const QString &step) { m_steps << step; });
}

void TstAppStartup::cleanup()
{
    AppStartup::setStepHookForTesting({});
    delete MivoApp::current();
    AppNet::instance().setRunBaseUrl(QString());
    UserData::instance().unloadForTesting();
    m_dirs.reset();
}

void TstAppStartup::cleanupTestCase()
{
    // As the app once its event loop has ended: what still waits (the
    // download restore for a first frame the last window never drew) runs
    // to its end.
    DownloadManagerService::resetInstanceForTests();
    AppQuit::finishSuspendedWork();
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    m_server.reset();
}

MivoApp *TstAppStartup::runStartUp()
{
    return waitTask(AppStartup::run());
}

void TstAppStartup::stepsInOrder_data()
{
    QTest::addColumn<QVariant>("agree");      // invalid: not stored
    QTest::addColumn<QString>("storedBase");  // "<port>": the stand-in server's port
    QTest::addColumn<QString>("expectedBase");
    QTest::addColumn<QString>("logPart");

    const QString current = u"http://127.0.0.1:<port>"_s;
    const QString stored = u"http://localhost:<port>"_s;
    QTest::addRow("nothing stored") << QVariant() << QString() << current << QString();
    QTest::addRow("agreed, stored base URL") << QVariant(true) << stored << stored << QString();
    QTest::addRow("not agreed") << QVariant(false) << stored << stored << QString();
    QTest::addRow("plain http elsewhere refused") << QVariant(true) << u"http://example.org"_s << current
                                                  << u"ERROR: Invalid argument: plain http"_s;
}

void TstAppStartup::stepsInOrder()
{
    QFETCH(QVariant, agree);
    QFETCH(QString, storedBase);
    QFETCH(QString, expectedBase);
    QFETCH(QString, logPart);
    const QString port = QString::number(m_server->baseUrl().port());
    storedBase.replace(u"<port>"_s, port);
    expectedBase.replace(u"<port>"_s, port);
    {
        UserData &prefs = UserData::getInstance();
        if (agree.isValid())
            prefs.setBoolValue(PrefKeys::agreeProtocol, agree.toBool());
        if (!storedBase.isEmpty())
            prefs.setStringValue(PrefKeys::apiBaseUrl, storedBase);
        prefs.unloadForTesting();
    }
    const bool agreed = agree.isValid() && agree.toBool();

    LogCapture log;
    MivoApp *app = runStartUp();
    QVERIFY2(app, qPrintable(log.lines().join(u'\n')));
    QCOMPARE(m_steps, allSteps(agreed));

    QVERIFY(UserData::instance().isLoaded());
    QCOMPARE(AppNet::instance().baseUrl().toString(), expectedBase);
    if (!logPart.isEmpty())
        QVERIFY2(log.containsPart(logPart), qPrintable(log.lines().join(u'\n')));
    QVERIFY(AppUtils::instance().audioService);
    QCOMPARE(AppUtils::instance().audioService, AudioPlayerService::instance());
    // The version lookup runs only after the agreement.
    QTRY_COMPARE(AppSdkInitialize::appVersion, agreed ? u"1.0.0"_s : QString());
    // Without a tunnel library start-up goes on after one debug line, and
    // nothing a start without a refused address says reads as a fault.
    QVERIFY2(log.contains(kTunnelAbsent), qPrintable(log.lines().join(u'\n')));
    if (logPart.isEmpty()) {
        for (const QString &fault : {u"ERROR"_s, u"failed"_s, u"Failed"_s})
            QVERIFY2(!log.containsPart(fault), qPrintable(log.lines().join(u'\n')));
    }
    QVERIFY(!log.containsPart(u"mainErr:"_s));
    QCOMPARE(MivoApp::current(), app);
    QVERIFY(app->window());
}

// "--api-base-url": this run's address wins; the stored one stays stored.
void TstAppStartup::runBaseUrlWinsOverTheStoredOne()
{
    const QString stored = u"https://stored.example.org"_s;
    UserData::getInstance().setStringValue(PrefKeys::apiBaseUrl, stored);
    UserData::instance().unloadForTesting();
    AppNet::instance().setRunBaseUrl(m_server->baseUrl().toString());

    LogCapture log;
    QVERIFY(runStartUp());
    QCOMPARE(AppNet::instance().baseUrl(), m_server->baseUrl());
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::apiBaseUrl), stored);
    QVERIFY(log.containsPart(u"NETWORK: stored base URL not used"_s));

    // The same rule as a stored address: plain http only to loopback.
    QVERIFY_THROWS_EXCEPTION(AppError, AppNet::instance().setRunBaseUrl(u"http://example.org"_s));
    QCOMPARE(AppNet::instance().baseUrl(), m_server->baseUrl());
}

void TstAppStartup::storedSignInAtStart_data()
{
    QTest::addColumn<bool>("flag"); // the address from "--api-base-url", else the stored one
    QTest::addRow("--api-base-url, as ./dev run starts it") << true;
    QTest::addRow("stored base URL") << false;
}

// A listener signed in on an earlier run starts the app again through main()'s
// own argument handling: the start's requests carry the stored token, the me
// tab shows the listener, and the last episode is back in the player.
void TstAppStartup::storedSignInAtStart()
{
    QFETCH(bool, flag);
    // A process of its own: no episode in the player yet.
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    const QString token = m_server->tokenFor(u"user/demo"_s);
    const QString base = m_server->baseUrl().toString();
    {
        UserData &prefs = UserData::getInstance();
        prefs.setStringValue(PrefKeys::token, token);
        prefs.setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
        prefs.setBoolValue(PrefKeys::agreeProtocol, true);
        if (!flag)
            prefs.setStringValue(PrefKeys::apiBaseUrl, base);
        prefs.unloadForTesting();
    }
    // The client as a process finds it before start-up: built, with the
    // built-in address, the store not read yet.
    AppNet::instance().setBaseUrl(AppNet::defaultBaseUrl().toString());
    const QJsonObject last =
        m_server->get(u"/api/podcast-management/play-history/flutter?MaxResultCount=1&SkipCount=0&EpisodeType=1"_s, token)
            .json()
            .toObject();
    const QString lastEpisode = last.value(u"items"_s).toArray().at(0).toObject().value(u"episodeId"_s).toString();
    QVERIFY(!lastEpisode.isEmpty());

    const qint64 since = m_server->lastSequence();
    QStringList arguments{u"heyin"_s};
    if (flag)
        arguments << u"--api-base-url"_s << base;
    const std::optional<AppStartup::Options> options = AppStartup::readArguments(arguments);
    QVERIFY(options);
    AppStartup::launch(*options);
    QTRY_VERIFY_WITH_TIMEOUT(MivoApp::current() && MivoApp::current()->window(), 20000);
    QCOMPARE(AppNet::instance().baseUrl().port(), m_server->baseUrl().port());
    QQuickWindow *window = MivoApp::current()->window();
    QQuickItem *frame = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((frame = window->findChild<QQuickItem *>(u"HomeParentPage"_s)), 10000);

    // The first request of each kind, as the stand-in saw it.
    const auto firstTo = [&](const QString &path) {
        for (const QJsonValue &value : m_server->requests(since)) {
            const QJsonObject request = value.toObject();
            if (request.value(u"path"_s).toString() == path)
                return request;
        }
        return QJsonObject();
    };
    const QString profile = u"/api/podcast-management/account/get-mine-info"_s;
    const QString history = u"/api/podcast-management/play-history/flutter"_s;
    const QString subscriptions = u"/api/subscription/flutter/mine"_s;
    QTRY_VERIFY_WITH_TIMEOUT(!firstTo(profile).isEmpty() && !firstTo(history).isEmpty(), 20000);
    QObject *homeState = frame->property("homeState").value<QObject *>();
    QVERIFY(homeState);
    QMetaObject::invokeMethod(homeState, "selectSlot", Q_ARG(int, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!firstTo(subscriptions).isEmpty(), 20000);
    for (const QString &path : {profile, history, subscriptions}) {
        const QJsonObject request = firstTo(path);
        QCOMPARE(request.value(u"authorization"_s).toString(), u"bearer(valid)"_s);
        QCOMPARE(request.value(u"status"_s).toInt(), 200);
    }

    // The me tab shows the listener.
    QMetaObject::invokeMethod(homeState, "selectSlot", Q_ARG(int, 4));
    QQuickItem *me = frame->findChild<QQuickItem *>(u"slot4"_s);
    QVERIFY(me);
    const auto headTitle = [me] {
        auto *label = me->findChild<QQuickItem *>(u"headTitle"_s);
        return label ? label->property("text").toString() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(headTitle(), u"demo"_s, 10000);
    // The last episode is the player's, paused.
    AudioPlayerService *service = AudioPlayerService::instance();
    QTRY_VERIFY_WITH_TIMEOUT(service->currentMediaItem() && episodeIdOf(*service->currentMediaItem()) == lastEpisode,
                             20000);
    QVERIFY(!service->isPlaying());
}

// A step that raises ends start-up; the guarded zone main() runs it in logs
// "mainErr:" and the text, and the later steps never run.
void TstAppStartup::failingStepIsReportedByTheZone()
{
    AppStartup::setStepHookForTesting([this](const QString &step) {
        m_steps << step;
        if (step == u"downloadManager"_s)
            throw AppError(u"no downloads today"_s);
    });
    LogCapture log;
    AppZone::spawn(AppStartup::run());
    QTRY_VERIFY(log.contains(u"mainErr:no downloads today"_s));
    QCOMPARE(m_steps, (QStringList{u"preferences"_s, u"apiBaseUrl"_s, u"audioService"_s, u"downloadManager"_s}));
    QVERIFY(!log.contains(kTunnelAbsent));
    QVERIFY(!MivoApp::current());
}

void TstAppStartup::deferredWorkFollowsTheFirstFrame_data()
{
    QTest::addColumn<bool>("resumeFirst");
    QTest::addColumn<bool>("bStarted");

    // Resumed, A starts; deleted next, it goes and the queue moves on to B.
    QTest::addRow("resume, then delete") << true << true;
    // Deleted first, there is nothing left to resume and nothing starts.
    QTest::addRow("delete, then resume") << false << false;
}

// The download restore and the desktop's media controls wait for the
// window's first frame; calls made to the download manager before its
// restore are carried out after it, in the order they were made.
void TstAppStartup::deferredWorkFollowsTheFirstFrame()
{
    QFETCH(bool, resumeFirst);
    QFETCH(bool, bStarted);

    // This start-up makes the services afresh, over a table with two unfinished downloads.
    DownloadManagerService::resetInstanceForTests();
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
    DatabaseHelper::instance().close();
    for (const QString &id : {u"A"_s, u"B"_s}) {
        LocalAudioBean row;
        row.episodeId = id;
        row.name = u"节目 "_s + id;
        row.pathUrl = u"http://127.0.0.1:1/media/audio/"_s + id + u".mp3"_s;
        row.filePath = DownloadPaths::audioDir() + u'/' + *row.name + u".mp3"_s;
        row.isDownloaded = 0;
        row.progress = 10;
        DatabaseHelper::instance().insertAudio(row);
    }

    LogCapture log;
    const QString sessionLine = u"AudioService: media session initialis"_s;
    bool restoredBeforeWindow = true;
    bool sessionBeforeWindow = true;
    AppStartup::setStepHookForTesting([&](const QString &step) {
        m_steps << step;
        if (step != u"rootApp"_s)
            return;
        DownloadManagerService &manager = DownloadManagerService::instance();
        restoredBeforeWindow = manager.isRestored();
        sessionBeforeWindow = log.containsPart(sessionLine);
        if (resumeFirst) {
            manager.resumeTask(u"A"_s);
            manager.deleteTaskLater(u"A"_s);
        } else {
            manager.deleteTaskLater(u"A"_s);
            manager.resumeTask(u"A"_s);
        }
    });

    MivoApp *app = runStartUp();
    QVERIFY2(app, qPrintable(log.lines().join(u'\n')));
    QVERIFY(!restoredBeforeWindow);
    QVERIFY(!sessionBeforeWindow);
    DownloadManagerService &manager = DownloadManagerService::instance();
    QTRY_VERIFY(manager.isRestored());
    // A goes with the deletion; B is started only when A was current then.
    QTRY_VERIFY(!manager.task(u"A"_s));
    QVERIFY(manager.task(u"B"_s));
    QCOMPARE(manager.task(u"B"_s)->status != DownloadStatus::waiting, bStarted);
    QVERIFY(!DatabaseHelper::instance().queryAudioByEpisodeId(u"A"_s));
    QVERIFY(DatabaseHelper::instance().queryAudioByEpisodeId(u"B"_s));
    // The media session is set up after the first frame all the same (it
    // fails here, with no session bus).
    QTRY_VERIFY2(log.containsPart(sessionLine), qPrintable(log.lines().join(u'\n')));
    QVERIFY(!log.containsPart(u"mainErr:"_s));

    DownloadManagerService::resetInstanceForTests();
    DatabaseHelper::instance().close();
}

namespace {
// Watches the app's window from its making on: the frames drawn into it and
// what it shows when it is first exposed.
class FirstExposureWatch : public QObject
{
public:
    int framesAtExposure = -1;
    bool pageAtExposure = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (!window)
            return false;
        if (!m_window) {
            m_window = window;
            connect(window, &QQuickWindow::afterRendering, this, [this] { ++m_frames; }, Qt::DirectConnection);
        }
        if (window == m_window && event->type() == QEvent::Expose && window->isExposed() && framesAtExposure < 0) {
            framesAtExposure = m_frames;
            auto *pages = window->findChild<QQuickItem *>(u"pageStack"_s);
            pageAtExposure = pages && pages->property("depth").toInt() > 0;
        }
        return false;
    }

private:
    QQuickWindow *m_window = nullptr;
    int m_frames = 0;
};
} // namespace

// The window is not shown empty: when it is first exposed, its first frame,
// with the home in it, has been drawn already.
void TstAppStartup::firstFrameComesWithTheMap()
{
    FirstExposureWatch watch;
    qApp->installEventFilter(&watch);
    auto remove = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
    MivoApp *app = runStartUp();
    QVERIFY(app && app->window());
    QVERIFY(QTest::qWaitForWindowExposed(app->window()));
    QTRY_VERIFY(watch.framesAtExposure >= 0);
    QVERIFY(watch.pageAtExposure);
    QVERIFY2(watch.framesAtExposure >= 1, "the window was shown before anything was drawn into it");
}

void TstAppStartup::quitDisposesTheAudioService()
{
    QVERIFY(runStartUp());
    LogCapture log;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY2(log.contains(u"Disposing AudioPlayerService..."_s), qPrintable(log.lines().join(u'\n')));
}

QTEST_MAIN(TstAppStartup)
#include "tst_app_startup.moc"
