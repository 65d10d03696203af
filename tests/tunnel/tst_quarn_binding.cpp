#include "StandinTunnel.h"

#include "tunnel/NativeArena.h"
#include "tunnel/Quarn.h"
#include "tunnel/QuarnDynamicLibrary.h"
#include "tunnel/QuarnException.h"
#include "tunnel/QuarnReplyPort.h"
#include "tunnel/UnwrapPointerResult.h"

#include <QCoro/QCoroTask>
#include <QTcpSocket>
#include <QtTest>

#include <signal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Holds either the address of a successful start or an error text; an empty error is what the
// tests take as success.
struct StartOutcome
{
    std::optional<SocketAddress> address;
    QString error; // the exception's text form
};

// Catches inside the coroutine, so the task itself ends normally. The Quarn object is used through
// a pointer and must live until the task is done; runStart() ensures that by blocking.
QCoro::Task<StartOutcome> captureStart(Quarn *quarn)
{
    StartOutcome outcome;
    try {
        outcome.address = co_await quarn->start();
    } catch (const AppError &e) {
        outcome.error = e.message();
    }
    co_return outcome;
}

// (waitFor itself would never return for a task that raised.)
StartOutcome runStart(Quarn &quarn)
{
    return QCoro::waitFor(captureStart(&quarn));
}

} // namespace

class TestQuarnBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QuarnDynamicLibrary::instance().setLibraryPath(StandinTunnel::libraryPath());
    }

    void cleanup()
    {
        // A variable left set would steer the next test's library. The count is polled because a
        // reply may arrive after the test body has ended.
        qunsetenv("QUARN_STANDIN_REPLY");
        qunsetenv("QUARN_STANDIN_MICROSOCKS");
        // Every reply the library handed out went back to it, and no port is left open.
        QTRY_COMPARE(StandinTunnel::unfreedResults(), 0L);
        QCOMPARE(QuarnReplyPort::openCount(), 0);
    }

    void startLoggingPassesBothParameters()
    {
        Quarn quarn(Quarn::defaultFirstParameter(), Quarn::defaultSecondParameter());
        // Pins the lengths of the built-in parameters, so an accidental change to either text
        // shows up here.
        QCOMPARE(Quarn::defaultFirstParameter().size(), 948);
        QCOMPARE(Quarn::defaultSecondParameter().size(), 92);
        quarn.startLogging();
        QVERIFY(StandinTunnel::loggingStarted());
    }

    void replies_data()
    {
        // Goes into QUARN_STANDIN_REPLY; an empty value asks for no particular reply. An empty
        // program leaves its variable unset, and an empty error marks a row that must succeed.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // -1: any port
        QTest::addColumn<QString>("error");

        // The largest 16-bit port: read as a signed number it would come out as -1.
        QTest::addRow("socketAddr, port 65535") << "port:65535"_ba << ""_ba << u"127.0.0.1"_s << 65535 << QString();
        // The non-ASCII text shows that the message is decoded as UTF-8.
        QTest::addRow("error text") << "error:隧道出错 E42"_ba << ""_ba << QString() << 0
                                    << u"QuarnException: 隧道出错 E42"_s;
        // A known kind of reply, but not the one a start expects, so the message names both kinds.
        // The next row uses a number outside the known kinds and gets a different error.
        QTest::addRow("unit") << "unit"_ba << ""_ba << QString() << 0
                              << u"QuarnException: discriminant invalid: expected = ResultUnionDiscriminant.socketAddr, "
                                 u"found = ResultUnionDiscriminant.unit"_s;
        QTest::addRow("discriminant 7") << "disc:7"_ba << ""_ba << QString() << 0
                                        << u"QuarnException: invalid discriminant value"_s;
        // The host has to be a literal IP address; even a name as common as localhost is not
        // resolved.
        QTest::addRow("host name instead of an address") << "ip:localhost"_ba << ""_ba << QString() << 0
                                                         << u"QuarnException: invalid proxy address: localhost"_s;
        QTest::addRow("microsocks missing") << ""_ba << "/nonexistent/microsocks"_ba << QString() << 0
                                            << u"QuarnException: proxy program not found: /nonexistent/microsocks"_s;
    }

    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, program);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        qputenv("QUARN_STANDIN_REPLY", reply);
        if (!program.isEmpty())
            qputenv("QUARN_STANDIN_MICROSOCKS", program);

        Quarn quarn(Quarn::defaultFirstParameter(), Quarn::defaultSecondParameter());
        const StartOutcome outcome = runStart(quarn);
        QCOMPARE(outcome.error, error);
        // The address is looked at only after success, since it is unset when the start raised.
        if (error.isEmpty()) {
            QVERIFY(outcome.address);
            QCOMPARE(outcome.address->host.toString(), host);
            QCOMPARE(int(outcome.address->port), port);
        }
    }

    void realProxyListensOnLoopbackOnly()
    {
        Quarn quarn(Quarn::defaultFirstParameter(), Quarn::defaultSecondParameter());
        const StartOutcome outcome = runStart(quarn);
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.address->host, QHostAddress(QHostAddress::LocalHost));
        QVERIFY(outcome.address->port > 0);
        QCOMPARE(outcome.address->toString(), u"127.0.0.1:"_s + QString::number(outcome.address->port));

        const int pid = StandinTunnel::proxyPid();
        QCOMPARE(StandinTunnel::commandLine(pid),
                 u"/usr/bin/microsocks -i 127.0.0.1 -p %1 -b 127.0.0.2"_s.arg(outcome.address->port));
        // A plain TCP connection is enough to show that the reported port is really being listened
        // on.
        QTcpSocket socket;
        socket.connectToHost(outcome.address->host, outcome.address->port);
        QVERIFY(socket.waitForConnected(3000));
        socket.abort();
        ::kill(pid, SIGTERM);
    }

    void neverAnsweringLibraryTimesOut()
    {
        qputenv("QUARN_STANDIN_REPLY", "never");
        Quarn quarn(Quarn::defaultFirstParameter(), Quarn::defaultSecondParameter());
        quarn.setStartTimeout(150ms);
        QElapsedTimer clock;
        clock.start();
        const StartOutcome outcome = runStart(quarn);
        QCOMPARE(outcome.error, u"QuarnException: tunnel start timed out"_s);
        // Shows that the full 150 ms passed, so the error came from the time-out and not from an
        // early failure.
        QVERIFY(clock.elapsed() >= 150);
    }

    // The start gives up after 50 ms and the library answers after 300 ms, so the reply finds its
    // port closed. cleanup() then checks that this reply was freed too.
    void lateReplyIsFreed()
    {
        qputenv("QUARN_STANDIN_REPLY", "late:300");
        // The counter runs on across tests, so only the difference counts.
        const long postedBefore = StandinTunnel::postedResults();
        Quarn quarn(Quarn::defaultFirstParameter(), Quarn::defaultSecondParameter());
        quarn.setStartTimeout(50ms);
        QCOMPARE(runStart(quarn).error, u"QuarnException: tunnel start timed out"_s);
        // The late reply is posted to a closed port; the library takes it back.
        QTRY_COMPARE(StandinTunnel::postedResults(), postedBefore + 1);
    }

    // Follows one port through its life: it accepts 42, refuses 43 without losing the 42, hands 42
    // back on closing and refuses 44 afterwards. An id that was never given out is refused as
    // well.
    void postToClosedOrUnknownPortIsRefused()
    {
        QuarnReplyPort port;
        const qint64 id = port.id();
        QVERIFY(QuarnReplyPort::post(id, 42));
        QVERIFY(!QuarnReplyPort::post(id, 43)); // one answer per port
        QCOMPARE(port.message(), 42);
        QCOMPARE(port.close(), 42);
        QVERIFY(!QuarnReplyPort::post(id, 44));
        QVERIFY(!QuarnReplyPort::post(-1, 1));
    }

    void arenaCopiesTextsAsNulTerminatedUtf8()
    {
        NativeArena arena;
        // An absent text becomes a null pointer, while an empty one, even a null QString, becomes
        // a valid pointer to an empty C string. Native code can tell the two apart.
        QCOMPARE(arena.copyStringToArena(std::nullopt), nullptr);
        const char *text = arena.copyStringToArena(u"禾音 tunnel"_s);
        QCOMPARE(QByteArray(text), u"禾音 tunnel"_s.toUtf8());
        QCOMPARE(QByteArray(arena.copyStringToArena(QString())), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestQuarnBinding)
#include "tst_quarn_binding.moc"
