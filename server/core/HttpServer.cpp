/*
 * Passes connections between one watching thread, which polls sockets and collects request heads,
 * and a pool of workers, which answer them. An accepted socket goes through watch to gather, then
 * dispatch gives it to a worker or queues it behind its peer's other requests; work answers it and
 * returns a kept-alive connection to watch. m_mutex guards the incoming list and the per-peer
 * maps, and a byte in the m_wake pipe ends gather's poll early. Whoever holds the Connection owns
 * its socket and closes it. processBytes uses the same request processing without sockets or
 * threads.
 */
#include "core/HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Fractions of a
// millisecond are cut off, so 0 can come back shortly before the deadline.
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
    // A hang-up or error counts as ready, so the recv or send that follows reports it instead of
    // the wait looking like a timeout.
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
    // Without a peer address the result is empty, so all such connections share one entry in the
    // per-peer limits.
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
    // `received` holds bytes the watcher has already taken off the socket; they fill the buffer
    // first, so read serves them before it calls recv.
    SocketStream(socket_t sock, std::string received) : m_sock(sock), m_buffer(std::move(received)) {}

    // What arrived after the request just answered (the next one's start).
    std::string takeBuffered()
    {
        std::string rest = m_buffer.substr(std::min(m_bufferPosition, m_buffer.size()));
        m_buffer.clear();
        m_bufferPosition = 0;
        return rest;
    }

    void startRequest() { m_arrivalDeadline = Clock::now() + HttpServer::kRequestArrival; m_answering = false; }

    bool hasBuffered() const { return m_bufferPosition < m_buffer.size(); }

    bool is_readable() const override
    {
        if (hasBuffered())
            return true;
        int wait = int(std::chrono::milliseconds(HttpServer::kReadSilence).count());
        // The shorter limit applies: 9.5 s into a request, 500 ms remain instead of the 2 s of
        // allowed silence. Once the deadline has passed, the wait is 0 and the read is refused
        // without polling.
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
        // MSG_PEEK leaves the byte in place for the next request. A result of 0 is the peer's
        // orderly close; EAGAIN means that the connection is open but quiet.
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
            // Shrunk to what arrived, or to nothing on end or error, so that hasBuffered never
            // reports stale bytes.
            m_buffer.resize(n > 0 ? size_t(n) : 0);
            m_bufferPosition = 0;
            if (n <= 0)
                return n;
        }
        // May return less than was asked for; the next call goes on from m_bufferPosition and uses
        // the socket only when the buffer is used up.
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
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
            // could end the process. A short count is passed on to the caller.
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
    explicit MemoryStream(std::string input) : m_input(std::move(input)) {}

    // Writable so that processBytes can cut headers out of requests not yet read. Only bytes at or
    // after position() may change, or the position would point at the wrong place.
    std::string &input() { return m_input; }
    size_t position() const { return m_position; }

    bool is_readable() const override { return m_position < m_input.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        // At the end of the input this is 0, which the reader sees as the end of the stream.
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
    std::string m_input;
    size_t m_position = 0;
    std::string m_output;
};

// Where the head that starts at `from` ends (just past its blank line), or
// npos while it has not all arrived.
size_t headEnd(const std::string &bytes, size_t from)
{
    // A blank line right at `from` is a complete head in itself. `from` must not exceed the size,
    // since compare throws beyond it.
    if (bytes.compare(from, 2, "\r\n") == 0)
        return from + 2;
    if (bytes.compare(from, 1, "\n") == 0)
        return from + 1;
    // Looks for a line end followed directly by an empty line, with or without a carriage return.
    // In "GET / HTTP/1.1\r\n\r\n" the first '\n' is at 15, so the result is 18, the full length.
    for (size_t at = bytes.find('\n', from); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        if (bytes.compare(at + 1, 2, "\r\n") == 0)
            return at + 3;
        if (bytes.compare(at + 1, 1, "\n") == 0)
            return at + 2;
    }
    return std::string::npos;
}

void closeSocket(int sock)
{
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

} // namespace

void HttpServer::dropRangeOutsideReads(std::string &bytes, size_t from)
{
    const size_t firstLineEnd = bytes.find('\n', from);
    if (firstLineEnd == std::string::npos)
        return;
    const std::string method = bytes.substr(from, bytes.find(' ', from) - from);
    if (method == "GET" || method == "HEAD")
        return;
    size_t end = headEnd(bytes, from);
    // Without a blank line all the bytes count as head; this happens with a head over kHeadLimit
    // or with cut-off input to processBytes.
    if (end == std::string::npos)
        end = bytes.size();
    size_t line = firstLineEnd + 1;
    while (line < end) {
        size_t next = bytes.find('\n', line);
        // Bounded by `end`, so a body line that begins with "range:" is left alone.
        next = next == std::string::npos || next >= end ? end : next + 1;
        static constexpr char kName[] = "range:";
        const size_t nameLength = sizeof(kName) - 1;
        // Also keeps the index below inside the line, since a line no longer than the name is
        // ruled out first.
        bool isRange = next - line > nameLength;
        for (size_t i = 0; isRange && i < nameLength; ++i)
            isRange = std::tolower(static_cast<unsigned char>(bytes[line + i])) == kName[i];
        if (isRange) {
            // `line` stays put because the next header has moved up to it, and `end` shrinks by
            // the same length. Repeated Range headers are thus all removed.
            bytes.erase(line, next - line);
            end -= next - line;
        } else {
            line = next;
        }
    }
}

HttpServer::HttpServer()
{
    set_read_timeout(kReadSilence);
    // The library's own options, and the socket kept to widen its queue.
    set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        m_listenSocket = sock;
    });
}

void HttpServer::widenListenQueue()
{
    const int sock = m_listenSocket;
    if (sock < 0)
        return;
    // The system's maximum; the kernel caps a larger value at it anyway.
    int backlog = SOMAXCONN;
    // SOMAXCONN is fixed when compiling, while the running system may allow more. If the file
    // cannot be read or parsed, the constant stays in use.
    if (FILE *file = std::fopen("/proc/sys/net/core/somaxconn", "r")) {
        int value = 0;
        if (std::fscanf(file, "%d", &value) == 1 && value > 0)
            backlog = value;
        std::fclose(file);
    }
    // Listening again on a listening socket only changes its queue's length.
    if (::listen(sock, backlog) != 0)
        std::fprintf(stderr, "heyin-server: could not widen the listen queue (%d)\n", errno);
}

HttpServer::~HttpServer()
{
    // No watcher means that start never ran, so there are no threads to stop and no connections
    // held.
    if (!m_watcher.joinable())
        return;
    // Set before the wake byte, so that gather finds it when its poll returns instead of sleeping
    // on for up to a second.
    m_stopping = true;
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
    // The watcher goes first because its dispatch enqueues work for the pool. The pipe is closed
    // only after the workers have ended, since they may still call watch.
    m_watcher.join();
    m_workers->shutdown();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    // Both kinds of thread have ended, so the lists are read without the lock.
    for (const Connection &connection : m_incoming)
        closeSocket(connection.sock);
    for (const auto &[peer, waiting] : m_waiting) {
        for (const Connection &connection : waiting)
            closeSocket(connection.sock);
    }
}

void HttpServer::start()
{
    std::call_once(m_started, [this] {
        // Non-blocking at both ends: gather can drain the pipe until it is empty, and a full pipe
        // never holds up a writer. If the pipe fails, the -1 makes watch close each connection it
        // is given.
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
        // The pool must exist before the watcher starts, as dispatch uses it.
        m_workers = std::make_unique<httplib::ThreadPool>(kWorkers);
        m_watcher = std::thread([this] { gather(); });
    });
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    start();
    // The socket is still open on return; watch takes it over, together with the number of
    // requests it may carry.
    watch(Connection{sock, {}, keep_alive_max_count_});
    return true;
}

void HttpServer::watch(Connection connection)
{
    {
        std::lock_guard lock(m_mutex);
        // Tested under the lock that guards the list, so a worker finishing during shutdown closes
        // its connection here.
        if (m_stopping || m_wake[1] < 0) {
            closeSocket(connection.sock);
            return;
        }
        m_incoming.push_back(std::move(connection));
    }
    // The result can be ignored: if the pipe is full, unread bytes are there to wake the watcher
    // anyway.
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
}

// Watches every connection that waits for a request: a worker is taken only
// once a head has arrived. A connection silent for the keep-alive time
// before its request starts, silent for kReadSilence within its head, or
// whose head takes longer than kRequestArrival is closed.
void HttpServer::gather()
{
    struct Watched
    {
        Connection connection;
        Clock::time_point deadline;
        bool started = false; // the request's first byte has arrived
        Clock::time_point silenceDeadline;
    };
    std::vector<Watched> watched;
    // Read once when the thread starts, so a later change of the keep-alive timeout has no effect
    // here.
    const auto idleTime = std::chrono::seconds(keep_alive_timeout_sec_);
    std::vector<pollfd> fds;
    std::vector<char> chunk(16 * 1024);
    while (!m_stopping) {
        {
            std::lock_guard lock(m_mutex);
            for (Connection &connection : m_incoming) {
                Watched w{std::move(connection), Clock::now() + idleTime, false, {}};
                // Bytes left over from the previous request mean that the next one has begun, so
                // the request limits apply instead of the idle time.
                if (!w.connection.bytes.empty()) {
                    w.started = true;
                    w.deadline = Clock::now() + kRequestArrival;
                    w.silenceDeadline = Clock::now() + kReadSilence;
                }
                watched.push_back(std::move(w));
            }
            m_incoming.clear();
        }
        // Heads already complete (the rest of an earlier read) go on at once.
        for (auto it = watched.begin(); it != watched.end();) {
            std::string &bytes = it->connection.bytes;
            // A head over the limit goes on without its end, so the bytes collected here stay
            // bounded.
            if (!bytes.empty() && (headEnd(bytes, 0) != std::string::npos || bytes.size() > kHeadLimit)) {
                dispatch(std::move(it->connection));
                it = watched.erase(it);
            } else {
                ++it;
            }
        }
        const Clock::time_point now = Clock::now();
        for (auto it = watched.begin(); it != watched.end();) {
            // Both limits matter: a peer sending one byte every 1.5 s keeps renewing the silence
            // deadline, but is closed after 10 s by the other.
            const Clock::time_point due = it->started ? std::min(it->deadline, it->silenceDeadline) : it->deadline;
            if (due <= now) {
                closeSocket(it->connection.sock);
                it = watched.erase(it);
            } else {
                ++it;
            }
        }
        Clock::time_point next = now + std::chrono::seconds(1);
        // Entry 0 is the wake pipe, so fds[i] belongs to watched[i - 1]. `watched` must not be
        // reordered or extended between here and the loop below.
        fds.assign(1, pollfd{m_wake[0], POLLIN, 0});
        for (const Watched &w : watched) {
            fds.push_back(pollfd{w.connection.sock, POLLIN, 0});
            next = std::min(next, w.started ? std::min(w.deadline, w.silenceDeadline) : w.deadline);
        }
        // At least 1 ms, since a remainder that rounds down to 0 would make the loop spin until
        // the deadline.
        const int n = ::poll(fds.data(), fds.size(), std::max(1, millisecondsUntil(next)));
        if (n <= 0)
            continue;
        if (fds[0].revents) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof(drain)) > 0) {
            }
        }
        // Runs backwards because erasing watched[i - 1] then shifts only entries already handled,
        // and the remaining indices still match.
        for (size_t i = fds.size() - 1; i >= 1; --i) {
            if (!fds[i].revents)
                continue;
            Watched &w = watched[i - 1];
            ssize_t got = 0;
            do {
                // MSG_DONTWAIT keeps one socket from blocking the thread that serves them all.
                // Each takes one chunk of at most 16 KiB per turn, and the rest waits for the next
                // poll.
                got = ::recv(w.connection.sock, chunk.data(), chunk.size(), MSG_DONTWAIT);
            } while (got < 0 && errno == EINTR);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (got <= 0) {
                closeSocket(w.connection.sock);
                watched.erase(watched.begin() + std::ptrdiff_t(i - 1));
                continue;
            }
            if (!w.started) {
                w.started = true;
                // Set once, at the first byte, while the silence deadline below moves with every
                // chunk.
                w.deadline = Clock::now() + kRequestArrival;
            }
            w.silenceDeadline = Clock::now() + kReadSilence;
            // Not examined here: the top of the loop looks for a complete head before polling
            // again.
            w.connection.bytes.append(chunk.data(), size_t(got));
        }
    }
    for (const Watched &w : watched)
        closeSocket(w.connection.sock);
}

void HttpServer::dispatch(Connection connection)
{
    dropRangeOutsideReads(connection.bytes);
    const std::string peer = peerOf(connection.sock);
    {
        std::lock_guard lock(m_mutex);
        // With 32 requests in hand, the peer's next one is parked without a worker. Half of the 64
        // workers thus stay out of reach of a single peer.
        if (m_busy[peer] >= kWorkersPerPeer) {
            m_waiting[peer].push_back(std::move(connection));
            return;
        }
        ++m_busy[peer];
    }
    // The pool's task must be copyable; sharing the Connection spares copying its bytes and lets
    // the lambda, whose captures are const, still move it out.
    auto shared = std::make_shared<Connection>(std::move(connection));
    m_workers->enqueue([this, shared, peer] { work(std::move(*shared), peer); });
}

void HttpServer::work(Connection connection, const std::string &peer)
{
    // This worker then answers the peer's waiting requests, in order.
    while (true) {
        // On false serveOne has closed the socket already, so the connection must not be handed
        // on.
        if (serveOne(connection))
            watch(std::move(connection));
        // Looking for waiting requests and giving up the worker's place happen under one lock.
        // Otherwise dispatch could park a request just after the last worker had found none, and
        // nobody would pick it up.
        std::lock_guard lock(m_mutex);
        auto waiting = m_waiting.find(peer);
        if (waiting == m_waiting.end() || waiting->second.empty()) {
            if (waiting != m_waiting.end())
                m_waiting.erase(waiting);
            // Dropping the entry at zero keeps the map from growing with every address seen.
            if (--m_busy[peer] <= 0)
                m_busy.erase(peer);
            return;
        }
        // The worker keeps its place in m_busy, so the count stays as it is.
        connection = std::move(waiting->second.front());
        waiting->second.pop_front();
    }
}

bool HttpServer::serveOne(Connection &connection)
{
    SocketStream stream(connection.sock, std::move(connection.bytes));
    stream.startRequest();
    bool closed = false;
    // The second argument tells the library that this is the last request on the connection, so
    // that the answer can announce the close.
    const bool answered = process_request(stream, connection.requestsLeft <= 1, closed, nullptr);
    // Kept open only if the answer went out, neither side asked to close, requests are left and
    // the server is still running.
    if (!answered || closed || connection.requestsLeft <= 1 || svr_sock_ == INVALID_SOCKET || m_stopping) {
        closeSocket(connection.sock);
        return false;
    }
    --connection.requestsLeft;
    // The next request, whatever of it has arrived, waits without a worker.
    connection.bytes = stream.takeBuffered();
    return true;
}

std::string HttpServer::processBytes(const std::string &input)
{
    MemoryStream stream(input);
    size_t left = keep_alive_max_count_;
    while (left > 0 && !stream.atEnd()) {
        // Repeated for each request, because its head starts wherever the previous one stopped
        // reading.
        dropRangeOutsideReads(stream.input(), stream.position());
        bool closed = false;
        // Stopping early still returns everything written so far, including an error answer.
        if (!process_request(stream, left == 1, closed, nullptr) || closed)
            break;
        --left;
    }
    return stream.output();
}

} // namespace standin
