#pragma once

// The stand-in's HTTP server: cpp-httplib's, with the connection handling of
// our own, so that no peer can tie up the workers: a connection waits for its
// request without a worker (one thread watches all of them), and gets one
// only once the request's head has arrived. A peer holds at most a share of
// the workers; a request must arrive within a bounded time. An entry point
// runs one connection's raw bytes through the whole pipeline in process (the
// fuzz target).

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace standin {

class HttpServer : public httplib::Server
{
public:
    // Workers answer requests whose head has arrived.
    static constexpr int kWorkers = 64;
    // Workers one peer (remote address) may hold at once; its further
    // requests wait until one of its own is done.
    static constexpr int kWorkersPerPeer = 32;
    // Silence allowed while a request is being read, and the time the whole
    // request (request line, headers, body) may take to arrive.
    static constexpr std::chrono::seconds kReadSilence{2};
    static constexpr std::chrono::seconds kRequestArrival{10};
    // A head longer than this goes to a worker as it is (the library refuses it).
    static constexpr size_t kHeadLimit = 64 * 1024;

    HttpServer();
    ~HttpServer() override;

    // The listening socket's queue of connections not yet accepted, as long
    // as the system allows (the library listens with a queue of 5: a burst of
    // new connections overflowed it and waited out TCP's retransmission).
    // Called after binding.
    void widenListenQueue();

    // One connection's bytes as a client would send them (one or more
    // requests); returns what the server wrote back. No socket is involved.
    std::string processBytes(const std::string &input);

    // A Range header means something to GET and HEAD only; the library would
    // refuse any request whose Range it cannot parse before routing it, so it
    // is taken out of other requests' heads. `from` is where the head starts.
    static void dropRangeOutsideReads(std::string &bytes, size_t from = 0);

private:
    struct Connection
    {
        int sock = -1;
        std::string bytes; // received, not yet read by a worker
        size_t requestsLeft = 0;
    };

    bool process_and_close_socket(socket_t sock) override;
    void start();
    void gather();                 // the watching thread
    void watch(Connection connection);   // back to the watching thread
    void dispatch(Connection connection); // head arrived: to a worker
    void work(Connection connection, const std::string &peer);
    bool serveOne(Connection &connection); // false: the connection is closed

    std::atomic<int> m_listenSocket{-1};
    std::once_flag m_started;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::thread m_watcher;
    std::atomic<bool> m_stopping{false};
    int m_wake[2] = {-1, -1};

    std::mutex m_mutex;
    std::vector<Connection> m_incoming;                         // handed to the watcher
    std::map<std::string, int> m_busy;                          // peer → workers held
    std::map<std::string, std::deque<Connection>> m_waiting;    // peer → requests without a worker
};

} // namespace standin
