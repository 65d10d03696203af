// The stand-in server under many keep-alive clients, run by hand:
// ./dev bench standin [clients] [requests per client]. Starts a stand-in on
// loopback (StandinServer), then every client opens its own connection at the
// same instant and asks for a small API answer in turn, keeping the connection
// open between requests as an app does. Each request's time counts from
// before it is sent (a connection refused or waiting in the listen queue, and
// a reconnection after the server closed the connection, are inside it).
// Prints p50, p99 and the slowest request, the failures (no answer within
// 30 s, or an error) and how many connections were opened. Bounded: at most
// clients × requests requests and a run of at most two minutes.
#include "BenchStats.h"
#include "support/StandinServer.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunLimit = std::chrono::minutes(2);

struct Results
{
    std::mutex mutex;
    std::vector<double> millis;
    int failures = 0;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[at];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int perClient = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

    StandinServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const int port = server.baseUrl().port();
    const std::string path = "/api/podcast-management/flutter-setting/get";

    Results results;
    std::atomic<int> connections{0};
    std::mutex gate;
    std::condition_variable opened;
    bool go = false;
    const Clock::time_point deadline = Clock::now() + kRunLimit;

    std::vector<std::thread> threads;
    threads.reserve(size_t(clients));
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_connection_timeout(30, 0);
            client.set_read_timeout(30, 0);
            client.set_socket_options([&connections](socket_t) { ++connections; });
            {
                std::unique_lock lock(gate);
                opened.wait(lock, [&] { return go; });
            }
            std::vector<double> mine;
            int failed = 0;
            for (int i = 0; i < perClient && Clock::now() < deadline; ++i) {
                const Clock::time_point start = Clock::now();
                const httplib::Result answer = client.Get(path);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (!answer || answer->status != 200)
                    ++failed;
                else
                    mine.push_back(ms);
            }
            std::lock_guard lock(results.mutex);
            results.millis.insert(results.millis.end(), mine.begin(), mine.end());
            results.failures += failed;
        });
    }
    const Clock::time_point started = Clock::now();
    {
        std::lock_guard lock(gate);
        go = true;
    }
    opened.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("stand-in under load: %d keep-alive clients x %d requests (GET %s)\n", clients, perClient, path.c_str());
    std::printf("answered %zu, failed %d, connections opened %d, in %.1f s\n", results.millis.size(), results.failures,
                connections.load(), seconds);
    std::printf("p50 %.1f ms   p99 %.1f ms   max %.1f ms\n", percentile(results.millis, 0.5),
                percentile(results.millis, 0.99), percentile(results.millis, 1.0));
    return 0;
}
