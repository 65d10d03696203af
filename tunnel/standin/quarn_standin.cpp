// A tunnel library of the project's own for development and tests. It speaks
// the app's C tunnel interface and answers a start with a real local SOCKS5
// proxy: a microsocks child listening on 127.0.0.1 whose outgoing connections
// leave from 127.0.0.2, so a server can tell proxied requests from direct ones.
//
// QUARN_STANDIN_REPLY picks a canned answer for tests:
//   (unset or empty)  start microsocks and answer its address
//   unit              a reply of the wrong kind
//   disc:<n>          a reply with discriminant n
//   error:<text>      an error reply with that text
//   port:<n>          127.0.0.1:<n> without starting a proxy
//   ip:<text>         <text>:1080 without starting a proxy
//   late:<ms>         an error reply posted only after <ms> milliseconds
//   never             no reply at all
// QUARN_STANDIN_MICROSOCKS overrides the proxy program (default /usr/bin/microsocks).
// The start parameters are checked but never printed or kept.

#include "QuarnAbi.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define QUARN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kFirstParameterLength = 948;
constexpr size_t kSecondParameterLength = 92;
constexpr auto kProxyReadyLimit = std::chrono::seconds(3);

std::atomic<long> g_unfreedResults{0};
std::atomic<long> g_postedResults{0};
std::atomic<bool> g_loggingStarted{false};

std::mutex g_childrenMutex;
std::vector<pid_t> g_children;
std::once_flag g_exitHandlerOnce;

void endChildren()
{
    std::lock_guard<std::mutex> lock(g_childrenMutex);
    for (pid_t pid : g_children) {
        // Only a child of ours that still runs: one reaped elsewhere may
        // already carry the number of an unrelated process.
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            continue;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    g_children.clear();
}

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isBase64OfLength(const char *text, size_t length)
{
    if (!text || std::strlen(text) != length || length % 4 != 0)
        return false;
    size_t padding = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '=') {
            if (i + 2 < length) // padding only in the last two places
                return false;
            ++padding;
        } else if (padding > 0 || !isBase64Char(c)) {
            return false;
        }
    }
    return true;
}

char *copyText(const std::string &text)
{
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

quarn_result *newResult(uint8_t discriminant)
{
    auto *result = static_cast<quarn_result *>(std::calloc(1, sizeof(quarn_result)));
    result->discriminant = discriminant;
    ++g_unfreedResults;
    return result;
}

quarn_result *errorResult(const std::string &text)
{
    quarn_result *result = newResult(QUARN_RESULT_ERROR);
    result->payload.err.text = copyText(text);
    return result;
}

quarn_result *addressResult(const std::string &ip, uint16_t port)
{
    quarn_result *result = newResult(QUARN_RESULT_SOCKET_ADDR);
    result->payload.socket_addr.ip = copyText(ip);
    result->payload.socket_addr.port = port;
    return result;
}

void freeResult(quarn_result *result)
{
    if (!result)
        return;
    if (result->discriminant == QUARN_RESULT_ERROR)
        std::free(const_cast<char *>(result->payload.err.text));
    else if (result->discriminant == QUARN_RESULT_SOCKET_ADDR)
        std::free(const_cast<char *>(result->payload.socket_addr.ip));
    std::free(result);
    --g_unfreedResults;
}

void post(quarn_reply_port reply, quarn_result *result)
{
    // A closed port did not take the reply: it is still ours.
    if (!reply.post(reply.port_id, static_cast<int64_t>(reinterpret_cast<intptr_t>(result))))
        freeResult(result);
    // Counted once handled, so a count that moved means a refused reply is
    // already freed.
    ++g_postedResults;
}

// A free loopback port: bind to port 0, read it back, let it go.
int pickFreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool acceptsConnections(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

// Starts the proxy from the calling thread: the child's death signal follows
// the thread that forked it, and the caller's thread is the long-lived one.
pid_t spawnProxy(const std::string &program, int port, std::string *error)
{
    if (access(program.c_str(), X_OK) != 0) {
        *error = "proxy program not found: " + program;
        return -1;
    }
    const std::string portText = std::to_string(port);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot start the proxy: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // microsocks reports every client on stderr; the app's log is not the place.
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const char *argv[] = {program.c_str(), "-i", "127.0.0.1", "-p", portText.c_str(), "-b", "127.0.0.2", nullptr};
        execv(program.c_str(), const_cast<char *const *>(argv));
        _exit(127);
    }
    std::call_once(g_exitHandlerOnce, [] { std::atexit(endChildren); });
    std::lock_guard<std::mutex> lock(g_childrenMutex);
    g_children.push_back(pid);
    return pid;
}

void waitForProxy(quarn_reply_port reply, pid_t pid, int port)
{
    const auto deadline = std::chrono::steady_clock::now() + kProxyReadyLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            {
                std::lock_guard<std::mutex> lock(g_childrenMutex);
                std::erase(g_children, pid);
            }
            post(reply, errorResult("the proxy exited before it was ready"));
            return;
        }
        if (acceptsConnections(port)) {
            post(reply, addressResult("127.0.0.1", static_cast<uint16_t>(port)));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    post(reply, errorResult("the proxy did not become ready"));
}

std::string envText(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

QUARN_EXPORT void quarn_start_logging(const char *first, const char *second, void *reserved)
{
    if (!isBase64OfLength(first, kFirstParameterLength) || !isBase64OfLength(second, kSecondParameterLength)
        || reserved != nullptr)
        return;
    g_loggingStarted = true;
}

QUARN_EXPORT void quarn_start(const char *first, const char *second, void *reserved,
                              const quarn_device_info *device, const quarn_reply_port *replyPort)
{
    if (!replyPort || !replyPort->post)
        return; // nowhere to answer
    const quarn_reply_port reply = *replyPort;

    if (!isBase64OfLength(first, kFirstParameterLength) || !isBase64OfLength(second, kSecondParameterLength)
        || reserved != nullptr) {
        std::thread(post, reply, errorResult("invalid start parameters")).detach();
        return;
    }
    if (!device || device->struct_version != QUARN_DEVICE_INFO_VERSION) {
        std::thread(post, reply, errorResult("invalid device info")).detach();
        return;
    }

    const std::string mode = envText("QUARN_STANDIN_REPLY");
    if (mode == "never")
        return;
    if (mode == "unit") {
        std::thread(post, reply, newResult(QUARN_RESULT_UNIT)).detach();
        return;
    }
    if (startsWith(mode, "disc:")) {
        quarn_result *result = newResult(static_cast<uint8_t>(std::atoi(mode.c_str() + 5)));
        std::thread(post, reply, result).detach();
        return;
    }
    if (startsWith(mode, "error:")) {
        std::thread(post, reply, errorResult(mode.substr(6))).detach();
        return;
    }
    if (startsWith(mode, "port:")) {
        const auto port = static_cast<uint16_t>(std::strtoul(mode.c_str() + 5, nullptr, 10));
        std::thread(post, reply, addressResult("127.0.0.1", port)).detach();
        return;
    }
    if (startsWith(mode, "ip:")) {
        std::thread(post, reply, addressResult(mode.substr(3), 1080)).detach();
        return;
    }
    if (startsWith(mode, "late:")) {
        const int delayMs = std::atoi(mode.c_str() + 5);
        std::thread([reply, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            post(reply, errorResult("late reply"));
        }).detach();
        return;
    }

    std::string program = envText("QUARN_STANDIN_MICROSOCKS");
    if (program.empty())
        program = "/usr/bin/microsocks";
    const int port = pickFreePort();
    if (port <= 0) {
        std::thread(post, reply, errorResult("no free loopback port")).detach();
        return;
    }
    std::string error;
    const pid_t pid = spawnProxy(program, port, &error);
    if (pid < 0) {
        std::thread(post, reply, errorResult(error)).detach();
        return;
    }
    std::thread(waitForProxy, reply, pid, port).detach();
}

QUARN_EXPORT void quarn_free_result(quarn_result *result)
{
    freeResult(result);
}

// For tests: replies handed out and not yet freed.
QUARN_EXPORT long quarn_standin_unfreed_results()
{
    return g_unfreedResults.load();
}

// For tests: replies posted so far (taken or refused).
QUARN_EXPORT long quarn_standin_posted_results()
{
    return g_postedResults.load();
}

QUARN_EXPORT bool quarn_standin_logging_started()
{
    return g_loggingStarted.load();
}

// For tests: the newest proxy child, -1 when none runs.
QUARN_EXPORT int quarn_standin_proxy_pid()
{
    std::lock_guard<std::mutex> lock(g_childrenMutex);
    return g_children.empty() ? -1 : g_children.back();
}
