/*
 * Checks the service's states: without a library, under each setting of its two preference flags,
 * on a second start and after a failed start. failureOf() runs a task to its end and gives the
 * error text, empty for success, which is compared along with the log lines and state flags.
 * Temporary folders are made anew in each test, so stored flags do not carry over. The opened
 * library is shared by the process, which is why the test without one has to come first.
 */
#include "StandinTunnel.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"

#include "base/AppError.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "tunnel/QuarnDynamicLibrary.h"
#include "tunnel/QuarnService.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the task by value, so the coroutine frame owns it while waiting. Catching here lets the
// outer task end normally, with the message as its value.
QCoro::Task<QString> captureFailure(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const AppError &e) {
        co_return e.message();
    }
    co_return QString();
}

// The error text of a finished task, empty when it succeeded. (waitFor
// itself would never return for a task that raised.)
QString failureOf(QCoro::Task<> task)
{
    return QCoro::waitFor(captureFailure(std::move(task)));
}

// A service that was not started is skipped: proxyPid() may then be -1, and kill() with -1 signals
// every process it is allowed to reach.
void endProxy(const QuarnService &service)
{
    if (service.isStarted())
        ::kill(StandinTunnel::proxyPid(), SIGTERM);
}

} // namespace

class TestQuarnService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test but the first runs on the stand-in library, whichever of them
    // runs alone.
    void init()
    {
        QuarnDynamicLibrary::instance().setLibraryPath(StandinTunnel::libraryPath());
    }

    // Runs first: the library is not configured yet, as on a desktop without
    // one (a path set after the library was opened would change nothing).
    void withoutLibraryEveryRequestGoesDirect()
    {
        TempAppDirs dirs;
        // Overrides the path that init() has just set; this works only while the library has not
        // been opened.
        QuarnDynamicLibrary::instance().setLibraryPath(QString());
        LogCapture log;
        QuarnService service;
        QCOMPARE(failureOf(service.initialize()), u"QuarnException: unsupported platform: iOS/Android only"_s);
        // Expected on the desktop: one debug line, nothing that reads as a fault.
        QVERIFY(log.contains(u"QUARN: no tunnel library on this platform; requests go direct"_s));
        QVERIFY2(!log.containsPart(u"ERROR"_s), qPrintable(log.lines().join(u'\n')));
        // With no library the service does not count as initialised, unlike after a failed start.
        QVERIFY(!service.isInitialized());
        QVERIFY(!service.isStarted());
        // Starting without initialising fails with a plain message of its own, without the
        // QuarnException prefix.
        QCOMPARE(failureOf(service.start()), u"Quarn service not initialized"_s);
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("enabled");   // invalid: absent
        QTest::addColumn<QVariant>("autoStart"); // invalid: absent
        QTest::addColumn<bool>("expectEnabled");
        QTest::addColumn<bool>("expectStarted");

        // An absent flag counts as true, so a fresh installation starts the proxy.
        QTest::addRow("both absent") << QVariant() << QVariant() << true << true;
        // Switching the tunnel off outranks auto start, which is absent here and so counts as on.
        QTest::addRow("enabled false") << QVariant(false) << QVariant() << false << false;
        // The tunnel stays enabled but is not started by initialising.
        QTest::addRow("auto start false, enabled absent") << QVariant() << QVariant(false) << true << false;
        QTest::addRow("both true") << QVariant(true) << QVariant(true) << true << true;
    }

    void flags()
    {
        QFETCH(QVariant, enabled);
        QFETCH(QVariant, autoStart);
        QFETCH(bool, expectEnabled);
        QFETCH(bool, expectStarted);
        TempAppDirs dirs;
        UserData &store = UserData::getInstance();
        // An invalid QVariant writes nothing, which keeps "absent" distinct from a stored false.
        if (enabled.isValid())
            store.setBoolValue(PrefKeys::quarnEnabled, enabled.toBool());
        if (autoStart.isValid())
            store.setBoolValue(PrefKeys::quarnAutoStart, autoStart.toBool());
        // Forces the service to read the flags back from storage and not from values still in
        // memory.
        store.unloadForTesting();
        LogCapture log;
        QuarnService service;
        QCOMPARE(failureOf(service.initialize()), QString());
        QVERIFY(service.isInitialized());
        QVERIFY(service.quarn());
        QCOMPARE(service.isEnabled(), expectEnabled);
        QCOMPARE(service.isStarted(), expectStarted);
        // An address is present exactly when the proxy is started.
        QCOMPARE(service.proxyAddress().has_value(), expectStarted);
        QVERIFY(log.contains(u"QUARN: Quarn service initialized successfully"_s));
        QCOMPARE(log.contains(u"QUARN: Starting Quarn proxy..."_s), expectStarted);
        if (expectStarted)
            QVERIFY(log.contains(u"QUARN: Quarn proxy started at "_s + service.proxyAddress()->toString()));
        endProxy(service);
    }

    // Starting again must succeed quietly and keep the running proxy: same address, same process
    // and one log line.
    void secondStartChangesNothing()
    {
        TempAppDirs dirs;
        QuarnService service;
        QCOMPARE(failureOf(service.initialize()), QString());
        QVERIFY(service.isStarted());
        // A copy, so the comparison below still holds the old address if the second start were to
        // replace it.
        const SocketAddress first = *service.proxyAddress();
        const int pid = StandinTunnel::proxyPid();
        // Created after the first start, so it holds only what the second one logs.
        LogCapture log;
        QCOMPARE(failureOf(service.start()), QString());
        QCOMPARE(log.lines(), QStringList{u"QUARN: Quarn proxy is already started"_s});
        QCOMPARE(service.proxyAddress()->toString(), first.toString());
        QCOMPARE(StandinTunnel::proxyPid(), pid);
        endProxy(service);
    }

    void failedStartLeavesServiceInitialised_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addRow("error reply") << "error:no route"_ba << u"QuarnException: no route"_s;
        // With no reply prescribed the library goes on to launch the proxy program, whose path
        // does not exist. In the row above the prescribed error comes first, so the missing
        // program plays no part.
        QTest::addRow("microsocks missing") << QByteArray() << u"QuarnException: proxy program not found: /nonexistent/ms"_s;
    }

    void failedStartLeavesServiceInitialised()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        TempAppDirs dirs;
        // The library runs in this process and sees these variables, so they are set before
        // initialize() and removed before the checks that follow.
        qputenv("QUARN_STANDIN_REPLY", reply);
        qputenv("QUARN_STANDIN_MICROSOCKS", "/nonexistent/ms");
        LogCapture log;
        QuarnService service;
        QCOMPARE(failureOf(service.initialize()), error);
        qunsetenv("QUARN_STANDIN_REPLY");
        qunsetenv("QUARN_STANDIN_MICROSOCKS");
        // The same failure is logged twice, once by the start and once by the initialisation
        // around it, and still reaches the caller.
        QVERIFY(log.contains(u"ERROR: Failed to start Quarn proxy: "_s + error));
        QVERIFY(log.contains(u"ERROR: Failed to initialize Quarn service: "_s + error));
        // Only the start failed: the service remains initialised, but it is not started and has no
        // address.
        QVERIFY(service.isInitialized());
        QVERIFY(!service.isStarted());
        QVERIFY(!service.proxyAddress());
        // Replies that carried an error have to be freed as well; this waits for the library's
        // count to drop to zero.
        QTRY_COMPARE(StandinTunnel::unfreedResults(), 0L);
    }
};

QTEST_GUILESS_MAIN(TestQuarnService)
#include "tst_quarn_service.moc"
