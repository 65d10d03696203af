#include "core/HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// True when `events` arrive on the socket within `timeoutMs`.
bool waitFor(socket_t sock, short events, int timeoutMs)
{
    pollfd fd{sock, events, 0};
    int n = 0;
    do {
        n = ::poll(&fd, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (fd.revents & (events | POLLHUP | POLLERR)) != 0;
}

void addressOf(const sockaddr_storage &address, std::string &ip, int &port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        port = ntohs(in6->sin6_port);
    }
    ip = text;
}

std::string peerOf(socket_t sock)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getpeername(sock, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    std::string ip;
    int port = 0;
    addressOf(address, ip, port);
    return ip;
}

// A connection's socket. Reads end after kReadSilence without data and once
// the request has taken kRequestArrival; the first write (the answer) lifts
// the arrival limit, a new request on the connection sets it again.
class SocketStream : public httplib::Stream
{
public:
    explicit SocketStream(socket_t sock) : m_sock(sock) {}

    void startRequest() { m_arrivalDeadline = Clock::now() + HttpServer::kRequestArrival; m_answering = false; }

    bool hasBuffered() const { return m_bufferPosition < m_buffer.size(); }

    bool is_readable() const override
    {
        if (hasBuffered())
            return true;
        int wait = int(std::chrono::milliseconds(HttpServer::kReadSilence).count());
        if (!m_answering)
            wait = std::min(wait, millisecondsUntil(m_arrivalDeadline));
        return wait > 0 && waitFor(m_sock, POLLIN, wait);
    }
    bool is_writable() const override
    {
        if (!waitFor(m_sock, POLLOUT, 5000))
            return false;
        // A peer that closed its end gets nothing more.
        char probe = 0;
        const ssize_t n = ::recv(m_sock, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    // Buffered: the library reads request lines one byte at a time.
    ssize_t read(char *ptr, size_t size) override
    {
        if (!hasBuffered()) {
            if (!is_readable())
                return -1;
            m_buffer.resize(kBufferSize);
            ssize_t n = 0;
            do {
                n = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            } while (n < 0 && errno == EINTR);
            m_buffer.resize(n > 0 ? size_t(n) : 0);
            m_bufferPosition = 0;
            if (n <= 0)
                return n;
        }
        const size_t n = std::min(size, m_buffer.size() - m_bufferPosition);
        std::copy_n(m_buffer.data() + m_bufferPosition, n, ptr);
        m_bufferPosition += n;
        return ssize_t(n);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        m_answering = true;
        if (!is_writable())
            return -1;
        ssize_t n = 0;
        do {
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getpeername(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getsockname(m_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, ip, port);
    }
    socket_t socket() const override { return m_sock; }

private:
    static constexpr size_t kBufferSize = 4096;
    socket_t m_sock;
    std::string m_buffer;
    size_t m_bufferPosition = 0;
    Clock::time_point m_arrivalDeadline = Clock::now() + HttpServer::kRequestArrival;
    bool m_answering = false;
};

// Bytes in, bytes out: one connection without a socket.
class MemoryStream : public httplib::Stream
{
public:
    explicit MemoryStream(const std::string &input) : m_input(input) {}

    bool is_readable() const override { return m_position < m_input.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        const size_t n = std::min(size, m_input.size() - m_position);
        std::copy_n(m_input.data() + m_position, n, ptr);
        m_position += n;
        return ssize_t(n);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        m_output.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8765;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    bool atEnd() const { return m_position >= m_input.size(); }
    const std::string &output() const { return m_output; }

private:
    const std::string &m_input;
    size_t m_position = 0;
    std::string m_output;
};

} // namespace

HttpServer::HttpServer()
{
    set_read_timeout(kReadSilence);
}

void HttpServer::serveConnection(socket_t sock)
{
    SocketStream stream(sock);
    // As the library does: the next request on a kept-alive connection must
    // start within the keep-alive time, and a connection serves a bounded
    // number of requests.
    size_t left = keep_alive_max_count_;
    const int idleMs = int(keep_alive_timeout_sec_ * 1000);
    while (left > 0 && svr_sock_ != INVALID_SOCKET && (stream.hasBuffered() || waitFor(sock, POLLIN, idleMs))) {
        stream.startRequest();
        bool closed = false;
        if (!process_request(stream, left == 1, closed, nullptr) || closed)
            break;
        --left;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    const std::string peer = peerOf(sock);
    {
        std::lock_guard lock(m_mutex);
        if (m_busy[peer] >= kWorkersPerPeer) {
            m_waiting[peer].push_back(sock);
            return true;
        }
        ++m_busy[peer];
    }
    // This worker then serves the peer's waiting connections, in order.
    while (true) {
        serveConnection(sock);
        std::lock_guard lock(m_mutex);
        auto waiting = m_waiting.find(peer);
        if (waiting == m_waiting.end() || waiting->second.empty()) {
            if (waiting != m_waiting.end())
                m_waiting.erase(waiting);
            if (--m_busy[peer] <= 0)
                m_busy.erase(peer);
            return true;
        }
        sock = waiting->second.front();
        waiting->second.pop_front();
    }
}

std::string HttpServer::processBytes(const std::string &input)
{
    MemoryStream stream(input);
    size_t left = keep_alive_max_count_;
    while (left > 0 && !stream.atEnd()) {
        bool closed = false;
        if (!process_request(stream, left == 1, closed, nullptr) || closed)
            break;
        --left;
    }
    return stream.output();
}

} // namespace standin
