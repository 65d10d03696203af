#pragma once

// The stand-in's HTTP server: cpp-httplib's, with the connection handling of
// our own, so that no peer can tie up the workers (a peer holds at most a
// few of them; a request must arrive within a bounded time), and with an
// entry point that runs one request's raw bytes through the whole pipeline
// in process (the fuzz target).

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include <httplib.h>

namespace standin {

class HttpServer : public httplib::Server
{
public:
    // Workers one peer (remote address) may hold at once; its further
    // connections wait without a worker until one of its own is done.
    static constexpr int kWorkersPerPeer = 16;
    // Silence allowed while a request is being read, and the time the whole
    // request (request line, headers, body) may take to arrive.
    static constexpr std::chrono::seconds kReadSilence{2};
    static constexpr std::chrono::seconds kRequestArrival{10};

    HttpServer();

    // One connection's bytes as a client would send them (one or more
    // requests); returns what the server wrote back. No socket is involved.
    std::string processBytes(const std::string &input);

private:
    bool process_and_close_socket(socket_t sock) override;
    void serveConnection(socket_t sock);

    std::mutex m_mutex;
    std::map<std::string, int> m_busy;                          // peer → workers held
    std::map<std::string, std::deque<socket_t>> m_waiting;      // peer → connections without a worker
};

} // namespace standin
