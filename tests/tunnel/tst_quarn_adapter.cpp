/*
 * Checks which route requests take with the tunnel running, killed or not started, when a failed
 * proxied request is sent again directly, and what reaches the log. The server, the temporary
 * folders and the run-wide log capture last for the whole run, while init() gives each test a new
 * service and client. A typical test notes the server's last sequence number, sends a request and
 * compares the remote addresses recorded since. startTunnel() must come before any expectation of
 * a proxied request, and endProxy() makes the proxy unreachable while the service still counts as
 * started.
 */
#include "StandinTunnel.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h" // waitTask()
#include "support/TempAppDirs.h"

#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "net/NetConnectivity.h"
#include "net/QuarnNetworkAdapter.h"
#include "tunnel/QuarnDynamicLibrary.h"
#include "tunnel/QuarnService.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <signal.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Keeps the tests independent of the machine's own network state.
class AlwaysConnected : public ConnectivityProvider
{
public:
    bool isConnected() override { return true; }
};

// The path is taken by value, so the coroutine frame holds its own copy while the request is
// suspended. The client is a bare pointer and must outlive the task.
QCoro::Task<NetResult> captureGet(AppNet *net, QString path)
{
    co_return co_await net->get(path);
}

// Path and parameters are by-value copies in the coroutine frame, so they live until the awaited
// request has finished.
QCoro::Task<NetResult> captureGetWith(AppNet *net, QString path, QueryParams params)
{
    auto task = net->get(path, params);
    co_return co_await task;
}

// Sends an empty JSON object as the body; the tests care about the route, not the content.
QCoro::Task<NetResult> capturePost(AppNet *net, QString path)
{
    co_return co_await net->post(path, QJsonObject{});
}

} // namespace

// AppNet with the tunnel adapter against the stand-in server. The stand-in's
// proxy connects out from 127.0.0.2, so the server's request log tells which
// route each request took.
class TestQuarnAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setupGlobalDebugPrint();
        // Everything this run logs, checked for identifiers at the end.
        m_runLog = std::make_unique<LogCapture>();
        // Set before any service is built, as a path set after the library was opened would change
        // nothing.
        QuarnDynamicLibrary::instance().setLibraryPath(StandinTunnel::libraryPath());
        m_dirs = std::make_unique<TempAppDirs>();
        // Drops preferences loaded earlier, now that the temporary folders are in place.
        UserData::instance().unloadForTesting();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    }

    void init()
    {
        // The service starts out uninitialised here, so a test that does not call startTunnel()
        // has no proxy. The 5 s receive time-out is long enough not to interfere; tests that need
        // a short one call makeNet() again.
        QVERIFY(m_server->reset());
        m_service = std::make_unique<QuarnService>();
        makeNet(5s);
    }

    void cleanup()
    {
        // The client goes first, because its transport was built on *m_service. A proxy still
        // running is ended before its service is dropped.
        m_net.reset();
        if (m_service && m_service->isStarted())
            endProxy();
        m_service.reset();
    }

    void cleanupTestCase()
    {
        // The server is stopped before the log is judged, so that its last requests are over.
        m_server.reset();
        UserData::instance().unloadForTesting();
        // Requests carried the seeded device id and e-mail addresses in their
        // queries, proxied and direct: none of them reached the log.
        QVERIFY(!m_runLog->lines().isEmpty());
        const QString device = StandinServer::seedId(u"device/seeded"_s);
        QVERIFY(!device.isEmpty());
        QStringList identifiers{device};
        // In a query the @ of an address may be written as %40, so both spellings are searched
        // for.
        for (const QString &user : {u"demo"_s, u"listener"_s, u"newbie"_s, u"support"_s}) {
            identifiers << user + u"@heyin.local"_s << user + u"%40heyin.local"_s;
        }
        for (const QString &identifier : std::as_const(identifiers))
            QVERIFY2(!m_runLog->containsPart(identifier), qPrintable(identifier));
        m_runLog.reset();
    }

    // A query with identifiers, through the proxy and then (proxy gone)
    // directly: the lines name the method and the path only.
    void identifiersStayOutOfTheLog()
    {
        startTunnel();
        const QString device = StandinServer::seedId(u"device/seeded"_s);
        const QString historyPath = u"/api/podcast-management/play-history/flutter"_s;
        const QueryParams history{{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10}, {u"deviceId"_s, device}};
        LogCapture log;
        const qint64 since = m_server->lastSequence();
        const NetResult proxied = waitTask(captureGetWith(m_net.get(), historyPath, history));
        QVERIFY(proxied.ok());
        // Exactly one entry: the request went through the proxy and was not repeated directly.
        QCOMPARE(remoteAddresses(since), QStringList{u"127.0.0.2"_s});
        QVERIFY2(log.contains(u"NETWORK: 代理请求完成: GET "_s + historyPath), qPrintable(log.lines().join(u'\n')));
        // The device's seeded history came back: the identifier did travel.
        QVERIFY(!proxied.object().value(u"items"_s).toArray().isEmpty());

        const QueryParams reset{{u"name"_s, u"demo"_s}, {u"email"_s, u"demo@heyin.local"_s}};
        const NetResult code = QCoro::waitFor(
            captureGetWith(m_net.get(), u"/api/podcast-management/account/send-password-reset-code"_s, reset));
        QVERIFY(code.ok());

        // The service still counts as started after this, so the next request tries the proxy,
        // logs one failure and then goes out directly.
        endProxy();
        log.clear();
        const qint64 later = m_server->lastSequence();
        QVERIFY(waitTask(captureGetWith(m_net.get(), historyPath, history)).ok());
        QCOMPARE(remoteAddresses(later), QStringList{u"127.0.0.1"_s});
        QCOMPARE(countStarting(log, u"ERROR: 代理请求失败: "_s), 1);
        QVERIFY(!log.containsPart(device));
    }

    // Sends the same GET twice, with the proxy alive and then dead. The caller must not notice the
    // change: both answers succeed with the same JSON, and only the address seen by the server and
    // the log lines differ.
    void proxiedUntilTheProxyDiesThenDirect()
    {
        startTunnel();
        const qint64 since = m_server->lastSequence();
        LogCapture log;
        const NetResult proxied = get(u"/api/podcast-management/flutter-setting/get"_s);
        QVERIFY(proxied.ok());
        QCOMPARE(remoteAddresses(since), QStringList{u"127.0.0.2"_s});
        QVERIFY2(log.contains(u"NETWORK: 代理请求完成: GET /api/podcast-management/flutter-setting/get"_s),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.containsPart(u"代理请求失败"_s));

        endProxy();
        log.clear();
        const qint64 later = m_server->lastSequence();
        const NetResult direct = get(u"/api/podcast-management/flutter-setting/get"_s);
        QVERIFY(direct.ok());
        // The direct answer has to equal the proxied one, so falling back does not alter the
        // result.
        QCOMPARE(direct.json(), proxied.json());
        QCOMPARE(remoteAddresses(later), QStringList{u"127.0.0.1"_s});
        QCOMPARE(countStarting(log, u"ERROR: 代理请求失败: "_s), 1);
        QVERIFY(!log.containsPart(u"代理请求完成"_s));
    }

    // With the proxy gone the connection is refused before anything is sent, so even a POST may go
    // out directly without the risk of being carried out twice. One entry in the request log
    // confirms that the server saw it once.
    void postGoesDirectWhenTheProxyRefused()
    {
        startTunnel();
        endProxy();
        const qint64 since = m_server->lastSequence();
        LogCapture log;
        const NetResult created = post(u"/api/podcast-management/device"_s);
        QVERIFY(created.ok());
        QVERIFY(!created.object().value(u"id"_s).toString().isEmpty());
        QCOMPARE(remoteAddresses(since), QStringList{u"127.0.0.1"_s});
        QCOMPARE(countStarting(log, u"ERROR: 代理请求失败: "_s), 1);
    }

    // The answer never comes back after the request reached the server (the
    // receive time-out ends the wait): a GET is sent again directly; a POST is
    // not, as the server may have acted on it. (A connection the server closes
    // is no use here: Qt itself sends the request again on a new connection.)
    void lostAnswerAfterTheRequestLeft_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // The addresses the server should record, in order. For GET that is the proxied attempt
        // and then the direct one; for POST the proxied attempt alone, which leaves the caller
        // with a failure.
        QTest::addColumn<QStringList>("route");
        QTest::addColumn<bool>("ok");
        QTest::addRow("GET sent again") << "GET"_ba << u"flutter-setting/get"_s
                                        << QStringList{u"127.0.0.2"_s, u"127.0.0.1"_s} << true;
        QTest::addRow("POST not sent again") << "POST"_ba << u"device"_s << QStringList{u"127.0.0.2"_s} << false;
    }

    void lostAnswerAfterTheRequestLeft()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QStringList, route);
        QFETCH(bool, ok);
        startTunnel();
        // Replaces only the client; the started service and its proxy stay. The server holds the
        // answer for 1500 ms against a receive time-out of 300 ms, so the proxied attempt is given
        // up after it reached the server. Only the next matching request is delayed, which lets
        // the repeated GET succeed.
        makeNet(300ms);
        QVERIFY(m_server->delayNext(QString::fromLatin1(method), u"/api/podcast-management/"_s + path, 1500));
        const qint64 since = m_server->lastSequence();
        LogCapture log;
        const QString fullPath = u"/api/podcast-management/"_s + path;
        const NetResult result = method == "GET" ? get(fullPath) : post(fullPath);
        QCOMPARE(result.ok(), ok);
        QCOMPARE(remoteAddresses(since), route);
        // The proxy failure is logged once in both rows, whether or not the request is sent again.
        QCOMPARE(countStarting(log, u"ERROR: 代理请求失败: "_s), 1);
    }

    void withoutARunningTunnelEverythingGoesDirectSilently_data()
    {
        // False leaves the service untouched; true initialises it with the tunnel switched off in
        // the preferences. Neither starts a proxy.
        QTest::addColumn<bool>("initialise");
        QTest::addRow("never initialised") << false;
        QTest::addRow("tunnel disabled") << true;
    }

    void withoutARunningTunnelEverythingGoesDirectSilently()
    {
        QFETCH(bool, initialise);
        if (initialise) {
            UserData::getInstance().setBoolValue(PrefKeys::quarnEnabled, false);
            // Unloading makes the service read the flag afresh from what was stored.
            UserData::instance().unloadForTesting();
            QVERIFY(QCoro::waitFor(initializeOk(m_service.get())));
            QVERIFY(m_service->isInitialized());
            // The temporary folders are shared by the whole run, so a flag left behind would keep
            // later tests from starting their tunnel.
            UserData::getInstance().removerPreferencesAllKey();
            UserData::instance().unloadForTesting();
        }
        QVERIFY(!m_service->isStarted());
        const qint64 since = m_server->lastSequence();
        LogCapture log;
        QVERIFY(get(u"/api/podcast-management/flutter-setting/get"_s).ok());
        QCOMPARE(remoteAddresses(since), QStringList{u"127.0.0.1"_s});
        // This word is part of both the success and the failure line of a proxied request, so its
        // absence rules out either.
        QVERIFY(!log.containsPart(u"代理"_s));
        QVERIFY(!log.containsPart(u"default adapter"_s));
    }

    void sendAgainRule_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("requestSent");
        QTest::addColumn<bool>("again");
        // Repeating these methods has the same effect as sending them once, so they may go again
        // even after the request left. The lower-case "get" checks that the method's case does not
        // matter.
        for (const QByteArray &m : {"GET"_ba, "HEAD"_ba, "DELETE"_ba, "get"_ba}) {
            QTest::addRow("%s after sending", m.constData()) << m << true << true;
            QTest::addRow("%s before sending", m.constData()) << m << false << true;
        }
        // These may have changed something on the server already, so they go again only if the
        // request never left.
        for (const QByteArray &m : {"POST"_ba, "PUT"_ba, "PATCH"_ba}) {
            QTest::addRow("%s after sending", m.constData()) << m << true << false;
            QTest::addRow("%s before sending", m.constData()) << m << false << true;
        }
    }

    void sendAgainRule()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, requestSent);
        QFETCH(bool, again);
        TransportReply failed;
        // Apart from the error being set, this is the only field varied: POST gives false with
        // true here, and true with false.
        failed.requestSent = requestSent;
        failed.error = NetError{};
        QCOMPARE(QuarnNetworkAdapter::maySendAgain(method, failed), again);
    }

private:
    // Builds a client whose callbacks answer with fixed, empty or false values, so no preference,
    // locale or login page plays a part. It can be called again within a test to change the
    // time-out, and it leaves the service alone.
    void makeNet(std::chrono::milliseconds receiveTimeout)
    {
        m_net.reset();
        AppNetOptions options;
        options.baseUrl = m_server->baseUrl();
        options.retryDelay = 100ms;
        options.connectTimeout = 5s;
        options.receiveTimeout = receiveTimeout;
        options.connectivity = std::make_shared<AlwaysConnected>();
        options.preference = [](const QString &) { return QString(); };
        options.currentLocale = [] { return AppLocale{}; };
        options.isLoginPageOpen = [] { return false; };
        options.openLoginPage = [] {};
        m_net = std::make_unique<AppNet>(options);
        // The aliasing constructor with an empty owner gives a pointer that neither counts nor
        // deletes. The plain transport belongs to the client, which also holds the adapter, so an
        // owning pointer would delete it a second time.
        std::shared_ptr<Transport> direct(std::shared_ptr<Transport>(), &m_net->plainTransport());
        m_net->setTransport(std::make_shared<QuarnNetworkAdapter>(std::move(direct), *m_service));
    }

    // Turns an exception into false inside the coroutine, because waitFor() would not return for a
    // task that raised.
    static QCoro::Task<bool> initializeOk(QuarnService *service)
    {
        try {
            co_await service->initialize();
        } catch (...) {
            co_return false;
        }
        co_return true;
    }

    // Relies on the enabled and auto-start preferences being absent, which counts as on, so that
    // initialising also starts the proxy.
    void startTunnel()
    {
        QVERIFY(QCoro::waitFor(initializeOk(m_service.get())));
        QVERIFY(m_service->isStarted());
        // Kept for endProxy(). It must be above 0, since kill() takes 0 and negative numbers as
        // process groups.
        m_proxyPid = StandinTunnel::proxyPid();
        QVERIFY(m_proxyPid > 0);
    }

    // Kills the proxy and waits until it is gone, so the next request cannot still reach it. The
    // pid is then reset, which makes the second call from cleanup() do nothing.
    void endProxy()
    {
        if (m_proxyPid <= 0)
            return;
        ::kill(m_proxyPid, SIGKILL);
        ::waitpid(m_proxyPid, nullptr, 0);
        m_proxyPid = -1;
    }

    NetResult get(const QString &path) { return QCoro::waitFor(captureGet(m_net.get(), path)); }
    NetResult post(const QString &path) { return QCoro::waitFor(capturePost(m_net.get(), path)); }

    QStringList remoteAddresses(qint64 since)
    {
        QStringList out;
        for (const QJsonValue &entry : m_server->requests(since))
            out << entry.toObject().value(u"remoteAddress"_s).toString();
        return out;
    }

    // Compares only the start of a line, as the failure message goes on with details that vary.
    static int countStarting(const LogCapture &log, const QString &prefix)
    {
        const QStringList lines = log.lines();
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); }));
    }

    std::unique_ptr<LogCapture> m_runLog;
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    // Declared before m_net, so the client is destroyed first even when cleanup() did not run.
    std::unique_ptr<QuarnService> m_service;
    std::unique_ptr<AppNet> m_net;
    // -1 while there is no proxy to end.
    int m_proxyPid = -1;
};

QTEST_GUILESS_MAIN(TestQuarnAdapter)
#include "tst_quarn_adapter.moc"
