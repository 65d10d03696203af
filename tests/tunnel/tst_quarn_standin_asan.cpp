// The stand-in tunnel library, built into this test with AddressSanitizer,
// against the lifetime rule of QuarnAbi.h: everything the app passes to a
// start call is freed (and scribbled over) as soon as the call returns. A
// library that kept a pointer to it and read it later would stop this test
// with a use-after-free report.

#include "QuarnAbi.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;

// The library's entry points, linked in directly here.
extern "C" {
void quarn_start_logging(const char *first, const char *second, void *reserved);
void quarn_start(const char *first, const char *second, void *reserved, const quarn_device_info *device,
                 const quarn_reply_port *reply);
void quarn_free_result(quarn_result *result);
long quarn_standin_unfreed_results();
long quarn_standin_posted_results();
int quarn_standin_proxy_pid();
}

namespace {

constexpr int64_t kPortId = 7;
std::atomic<int64_t> g_message{0};
std::atomic<bool> g_open{true};

bool postReply(int64_t port, int64_t message)
{
    if (port != kPortId || !g_open.load())
        return false;
    g_message = message;
    return true;
}

char *heapText(char fill, size_t length)
{
    auto *text = static_cast<char *>(std::malloc(length + 1));
    std::memset(text, fill, length);
    text[length] = '\0';
    return text;
}

// The start parameters on the heap, the way the app's arena holds them.
struct StartParameters
{
    char *first = heapText('A', 948);
    char *second = heapText('B', 92);
    quarn_device_info *device = static_cast<quarn_device_info *>(std::calloc(1, sizeof(quarn_device_info)));
    quarn_reply_port *reply = static_cast<quarn_reply_port *>(std::malloc(sizeof(quarn_reply_port)));

    StartParameters()
    {
        device->struct_version = QUARN_DEVICE_INFO_VERSION;
        device->platform_code = QUARN_PLATFORM_LINUX_DESKTOP;
        reply->port_id = kPortId;
        reply->post = &postReply;
    }

    // Scribbled over, then freed: a later read sees poison, not the values.
    void release()
    {
        std::memset(first, 0x5a, 949);
        std::memset(second, 0x5a, 93);
        std::memset(device, 0x5a, sizeof(*device));
        std::memset(reply, 0x5a, sizeof(*reply));
        std::free(first);
        std::free(second);
        std::free(device);
        std::free(reply);
    }
};

void endProxy()
{
    const int pid = quarn_standin_proxy_pid();
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace

class TstQuarnStandinAsan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        g_message = 0;
        g_open = true;
    }

    void cleanup()
    {
        qunsetenv("QUARN_STANDIN_REPLY");
        endProxy();
    }

    void loggingKeepsNothing()
    {
        StartParameters params;
        quarn_start_logging(params.first, params.second, nullptr);
        params.release();
    }

    void startCopiesWhatItKeeps_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("discriminant");
        QTest::addRow("proxy started") << QByteArray() << int(QUARN_RESULT_SOCKET_ADDR);
        QTest::addRow("error reply") << "error:no route"_ba << int(QUARN_RESULT_ERROR);
        QTest::addRow("address without proxy") << "port:1234"_ba << int(QUARN_RESULT_SOCKET_ADDR);
        QTest::addRow("late reply") << "late:300"_ba << int(QUARN_RESULT_ERROR);
    }

    void startCopiesWhatItKeeps()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, discriminant);
        qputenv("QUARN_STANDIN_REPLY", mode);
        StartParameters params;
        quarn_start(params.first, params.second, nullptr, params.device, params.reply);
        params.release();
        QTRY_VERIFY_WITH_TIMEOUT(g_message.load() != 0, 10000);
        auto *result = reinterpret_cast<quarn_result *>(g_message.load());
        QCOMPARE(int(result->discriminant), discriminant);
        quarn_free_result(result);
        QCOMPARE(quarn_standin_unfreed_results(), 0L);
    }

    // The app gave up waiting and freed everything: the late reply is refused
    // and the library frees it itself.
    void replyAfterTheWaitEnded()
    {
        qputenv("QUARN_STANDIN_REPLY", "late:200");
        const long posted = quarn_standin_posted_results();
        StartParameters params;
        // Closed before the start, not after it: on a busy machine the
        // 200 ms could pass before the test's next line.
        g_open = false;
        quarn_start(params.first, params.second, nullptr, params.device, params.reply);
        params.release();
        QTRY_COMPARE_WITH_TIMEOUT(quarn_standin_posted_results(), posted + 1, 5000);
        QCOMPARE(g_message.load(), int64_t(0));
        QCOMPARE(quarn_standin_unfreed_results(), 0L);
    }
};

QTEST_GUILESS_MAIN(TstQuarnStandinAsan)
#include "tst_quarn_standin_asan.moc"
