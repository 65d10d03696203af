// A long run of page visits and requests leaves nothing behind, and on quit
// every coroutine still waiting for a page, the network or the first frame runs to its end.
// Built with LeakSanitizer: a frame left suspended shows up as a leaked cycle.

#include "app/AppQuit.h"
#ifndef Q_MOC_RUN // moc cannot parse <coroutine>'s concepts, and needs nothing there
#include "base/FirstFrameGate.h"
#endif
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <malloc.h>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's own count; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#ifdef HEYIN_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QString kHotTags = u"/api/podcast-management/flutter-home/get-hot-tags"_s;

// Start-up work that waits for the window's first frame.
QCoro::Task<bool> afterFirstFrame()
{
    co_await FirstFrameGate::opened();
    co_return true;
}

template<typename T>
bool runUntilDone(const std::shared_ptr<Collected<T>> &out)
{
    const QDeadlineTimer deadline(30000);
    while (!out->done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Entries and replies are released with deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out->done();
}

// What the process holds: the heap in use, or (under a sanitizer's own
// allocator, which glibc does not see) the resident size.
size_t memoryInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in its quarantine and pads every
    // block, so the resident size grows whatever the code does: its own count
    // of the bytes in live blocks is the heap in use.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(HEYIN_LSAN)
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? size_t(fields.at(1).toULongLong()) * size_t(sysconf(_SC_PAGESIZE)) : 0;
#else
    return mallinfo2().uordblks;
#endif
}

// No memory unreachable from anywhere (LeakSanitizer builds only).
bool noLeaks()
{
#ifdef HEYIN_LSAN
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

} // namespace

class TstLongRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pagesOpenAndClose();
    void requests();
    void quitFinishesSuspendedWork(); // last: the REST client is ended afterwards

private:
    StandinServer m_server;
    Navigator m_navigator;
};

void TstLongRun::initTestCase()
{
    setupGlobalDebugPrint();
    AppRouter::initialize();
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
    m_navigator.attach();
    m_navigator.start();
}

void TstLongRun::pagesOpenAndClose()
{
    const auto visit = [this] {
        auto result = collect(NavigateUtils::instance().pushNamed(u"/mine/setting"_s, QVariantMap{{u"n"_s, 1}}));
        m_navigator.pop(u"closed"_s);
        return runUntilDone(result) && result->value && *result->value == QVariant(u"closed"_s);
    };
    for (int i = 0; i < 1000; ++i)
        QVERIFY(visit());
    const size_t before = memoryInUse();
    for (int i = 0; i < 1000; ++i)
        QVERIFY(visit());
    const qint64 growth = qint64(memoryInUse()) - qint64(before);
    qInfo("memory growth over 1000 page visits: %lld bytes", static_cast<long long>(growth));
    QVERIFY2(growth < 1024 * 1024, qPrintable(QString::number(growth)));
    QCOMPARE(m_navigator.depth(), 1);
    QCOMPARE(RouteResult::pendingWaiters(), 0);
    QVERIFY(noLeaks());
}

void TstLongRun::requests()
{
    const auto request = [] {
        auto result = collect(AppNet::instance().get(kHotTags));
        return runUntilDone(result) && result->value && result->value->ok();
    };
    for (int i = 0; i < 1000; ++i)
        QVERIFY(request());
    const size_t before = memoryInUse();
    for (int i = 0; i < 1000; ++i)
        QVERIFY(request());
    const qint64 growth = qint64(memoryInUse()) - qint64(before);
    qInfo("memory growth over 1000 requests: %lld bytes", static_cast<long long>(growth));
    QVERIFY2(growth < 1024 * 1024, qPrintable(QString::number(growth)));
    QCOMPARE(PlainTransport::inFlightCount(), 0);
    QVERIFY(noLeaks());
}

void TstLongRun::quitFinishesSuspendedWork()
{
    // Pages awaited and never closed, answers that take long, and a request
    // waiting to be sent again after its connection was refused.
    QVERIFY(m_server.delayNext(u"GET"_s, kHotTags, 20000, 3));
    std::vector<std::shared_ptr<Collected<QVariant>>> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(collect(NavigateUtils::instance().pushNamed(u"/mine/setting"_s)));
    std::vector<std::shared_ptr<Collected<NetResult>>> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(collect(AppNet::instance().get(kHotTags)));
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    answers.push_back(collect(AppNet::instance().get(u"http://127.0.0.1:%1/x"_s.arg(closedPort))));
    // A page closed just now, its waiter planned for the next turn.
    pages.push_back(collect(NavigateUtils::instance().pushNamed(u"/mine/msg"_s)));
    QTRY_COMPARE(PlainTransport::inFlightCount(), 3); // the refused one is in its retry pause
    m_navigator.pop();
    QCOMPARE(RouteResult::pendingWaiters(), 4);
    // Start-up work waiting for a first frame: one let through as the window
    // went (its turn planned for the next turn of the loop) and one whose
    // frame never came.
    FirstFrameGate::close();
    auto letThrough = collect(afterFirstFrame());
    FirstFrameGate::open();
    FirstFrameGate::close();
    auto neverDrawn = collect(afterFirstFrame());
    QVERIFY(!letThrough->done());
    QVERIFY(!neverDrawn->done());

    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // As after the event loop has ended: nothing here turns the loop.
    AppQuit::finishSuspendedWork();
    for (const auto &page : pages)
        QVERIFY(page->done());
    for (const auto &answer : answers) {
        QVERIFY(answer->done());
        QVERIFY(!answer->value->ok());
        QCOMPARE(int(answer->value->error().kind), int(NetErrorKind::Cancelled));
    }
    QCOMPARE(RouteResult::pendingWaiters(), 0);
    QCOMPARE(PlainTransport::inFlightCount(), 0);
    QCOMPARE(toasts.size(), 0);
    QVERIFY(letThrough->done() && *letThrough->value);
    QVERIFY(neverDrawn->done() && *neverDrawn->value);
    QVERIFY(FirstFrameGate::isOpen());
    // An ended client sends nothing more.
    auto late = collect(AppNet::instance().get(kHotTags));
    QVERIFY(late->done());
    QVERIFY(!late->value->ok());
    QVERIFY(noLeaks());
}

QTEST_GUILESS_MAIN(TstLongRun)
#include "tst_long_run.moc"
