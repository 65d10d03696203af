/*
 * Logs requests and answers chosen ones with queued faults or canned replies instead of the real
 * route. beginRequest must come first on the thread that handles a request, because it resets the
 * thread-local timer, log number and flags that the later calls read. beforeRoute then adds the
 * masked body to the log entry and tries the injections through applyInjected, and finishRequest
 * records the status. One mutex guards the queue, the log and the sequence counter, while the
 * global switches are atomics that can be read without it.
 */
#include "control/TestControl.h"

#include "Json.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Http.h"

#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <deque>
#include <memory>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::control {

namespace {

// One queued fault or canned answer: the first fields select requests, the others describe the
// reply. It is copied out of the queue when used, so a reply does not depend on the queued entry
// staying there.
struct Injection
{
    QString method; // empty: any
    QString path;   // exact, or a prefix ending in '*'
    QJsonObject query; // each name must be in the request's query with this value
    // Matching requests still to be served; the entry is erased when this reaches 0.
    int count = 1;
    QString mode;   // fault: status / close / delay / garbage; canned: "canned"
    int status = 200;
    QString contentType;
    QByteArray body;
    bool hasBody = false; // "body" was given (an empty text included)
    std::vector<std::pair<std::string, std::string>> headers;
    // Used by "delay" and "canned" only; the other modes answer at once.
    int delayMs = 0;
    // A canned answer of this many bytes: the body, then blanks (still the
    // same JSON), streamed instead of held, for clients' answer-size limits.
    qint64 padTo = 0;
    bool chunked = false; // sent without a Content-Length
};

struct LogEntry
{
    // Repeats the number stored in the JSON, so that searches can compare it without a key lookup.
    qint64 sequence = 0;
    QJsonObject json;
};

std::atomic<bool> g_enabled{false};
std::atomic<qint64> g_throttle{0};
std::atomic<bool> g_audioAsMpeg{false};
QMutex g_mutex;
// Kept in the order added; the first match wins, so an earlier broad entry hides a later specific
// one until it is used up.
std::deque<Injection> g_injections;
// Sequence numbers rise from front to back, which updateEntry relies on to stop its search early.
std::deque<LogEntry> g_log;
// Not reset by clearAll, so a number a caller remembers for requestsSince stays meaningful after a
// clear.
qint64 g_sequence = 0;
constexpr size_t kLogLimit = 20000;

thread_local std::chrono::steady_clock::time_point t_start;
// The log entry of this thread's current request; 0 means it is not logged, and updateEntry then
// does nothing.
thread_local qint64 t_sequence = 0;
// Set at the first look at the queue, so that one request cannot use up two injections.
thread_local bool t_injectionChecked = false;
// The answer on this thread came from an injection and goes out exactly as injected.
thread_local bool t_injectedAnswer = false;

QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool matches(const Injection &injection, const httplib::Request &req)
{
    if (!injection.method.isEmpty() && injection.method.compare(fromStd(req.method), Qt::CaseInsensitive) != 0)
        return false;
    const QString path = fromStd(req.path);
    if (injection.path.endsWith(u'*') ? !path.startsWith(injection.path.chopped(1)) : path != injection.path)
        return false;
    for (auto it = injection.query.begin(); it != injection.query.end(); ++it) {
        const std::string name = it.key().toStdString();
        if (!req.has_param(name))
            return false;
        const QJsonValue wanted = it.value();
        // toString() on a non-string JSON value would give an empty text; going through QVariant
        // turns 2 into "2" and true into "true", as they appear in a query.
        const QString expected = wanted.isString() ? wanted.toString() : wanted.toVariant().toString();
        // For a name repeated in the query, only the first value is compared.
        if (fromStd(req.get_param_value(name)) != expected)
            return false;
    }
    return true;
}

QByteArray bodyOf(const QJsonObject &object)
{
    const QJsonValue body = object.value(QStringLiteral("body"));
    // A string is sent as its raw text without quotes, which also allows deliberately malformed
    // JSON.
    if (body.isString())
        return body.toString().toUtf8();
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    if (body.isUndefined())
        return {};
    // Bare numbers, booleans and null cannot be a QJsonDocument, so the value is wrapped in an
    // array and the brackets are cut off: 5 becomes "[5]", then "5".
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

Injection injectionOf(const QJsonObject &object)
{
    // Does no validation: callers run checkStatus first, because toInt would quietly turn a status
    // such as 200.5 into the default 200. The mode is also left to them.
    Injection injection;
    injection.method = object.value(QStringLiteral("method")).toString();
    injection.path = object.value(QStringLiteral("path")).toString();
    injection.query = object.value(QStringLiteral("query")).toObject();
    // A count of 0 or less becomes 1, so a queued entry serves at least one request.
    injection.count = qMax(1, object.value(QStringLiteral("count")).toInt(1));
    injection.status = object.value(QStringLiteral("status")).toInt(200);
    injection.contentType = object.value(QStringLiteral("contentType")).toString();
    injection.body = bodyOf(object);
    injection.hasBody = object.contains(QStringLiteral("body"));
    const QJsonObject headers = object.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        injection.headers.emplace_back(it.key().toStdString(), it.value().toString().toStdString());
    injection.delayMs = qMax(0, object.value(QStringLiteral("delayMs")).toInt(0));
    injection.padTo = qint64(object.value(QStringLiteral("padTo")).toDouble(0));
    injection.chunked = object.value(QStringLiteral("chunked")).toBool(false);
    return injection;
}

// Streams `body` followed by blanks up to `total` bytes, a piece at a time, so
// that an answer far larger than any real one costs the server no memory.
class PaddedBody
{
public:
    // `total` must not be negative, since the cast to size_t would make it huge; applyInjected
    // only builds one when the total exceeds the body's size.
    PaddedBody(QByteArray body, qint64 total) : m_body(std::move(body)), m_total(size_t(total)) {}

    // Writes from `offset` at most `length` bytes; false once the client went.
    bool write(size_t offset, size_t length, httplib::DataSink &sink) const
    {
        static const std::string blanks(64 * 1024, ' ');
        // At most 64 KiB per call; the library calls again with a higher offset. With a 10-byte
        // body and a total of 100000, the first piece is the body plus 65526 blanks, the second
        // 34464 blanks.
        const size_t end = std::min(m_total, offset + std::min(length, blanks.size()));
        std::string piece;
        piece.reserve(end - offset);
        for (size_t at = offset; at < end;) {
            if (at < size_t(m_body.size())) {
                const size_t n = std::min(end, size_t(m_body.size())) - at;
                piece.append(m_body.constData() + at, n);
                at += n;
            } else {
                // end - at cannot exceed blanks.size(), because the piece was capped to that size
                // above.
                piece.append(blanks, 0, end - at);
                at = end;
            }
        }
        return sink.write(piece.data(), piece.size());
    }
    size_t total() const { return m_total; }

private:
    QByteArray m_body;
    size_t m_total;
};

// The largest padded answer: far beyond any client's limit, and still bounded.
constexpr qint64 kMaxPaddedBytes = 512ll * 1024 * 1024;

// Closes the request's own socket before any answer is written: the client
// sees the connection drop, not an answer.
bool dropConnection(const httplib::Request &req)
{
    // Finds the socket by walking the process's open descriptors and comparing their addresses and
    // ports with those of the request.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool dropped = false;
    while (dirent *entry = readdir(dir)) {
        // "." and ".." convert to 0, so the test below skips them along with the standard streams.
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2)
            continue;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof(peer);
        sockaddr_storage local{};
        socklen_t localLength = sizeof(local);
        // Fails for files, pipes and listening sockets, which leaves only connected sockets to
        // compare.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0
            || getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
            continue;
        int peerPort = -1;
        int localPort = -1;
        char address[INET6_ADDRSTRLEN] = {};
        if (peer.ss_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(&peer);
            peerPort = ntohs(in->sin_port);
            inet_ntop(AF_INET, &in->sin_addr, address, sizeof(address));
            localPort = ntohs(reinterpret_cast<const sockaddr_in *>(&local)->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&peer);
            peerPort = ntohs(in6->sin6_port);
            inet_ntop(AF_INET6, &in6->sin6_addr, address, sizeof(address));
            localPort = ntohs(reinterpret_cast<const sockaddr_in6 *>(&local)->sin6_port);
        }
        // An unknown local port in the request accepts any; the peer's address and port must match
        // in either case.
        const bool sameLocal = req.local_port <= 0 || localPort == req.local_port;
        if (peerPort == req.remote_port && sameLocal && req.remote_addr == address) {
            // shutdown ends the connection but keeps the descriptor open. The server still owns
            // it, and closing it here could let its number be reused before the server closes it
            // again.
            shutdown(fd, SHUT_RDWR);
            dropped = true;
            break;
        }
    }
    closedir(dir);
    return dropped;
}

// Gives the log the state of the token, without the token itself.
QString authSummary(const httplib::Request &req)
{
    switch (authState(req).kind) {
    case AuthState::Absent:
        return QStringLiteral("absent");
    case AuthState::Empty:
        return QStringLiteral("empty");
    case AuthState::Valid:
        return QStringLiteral("bearer(valid)");
    case AuthState::Invalid:
        break;
    }
    return QStringLiteral("bearer(invalid)");
}

// A status line outside 100-599 is no HTTP answer a client could be tested with.
void checkStatus(const QJsonObject &object)
{
    // An absent status is fine, as the callers have defaults. Text becomes -1 and fails, and so
    // does a fraction such as 200.5.
    const QJsonValue status = object.value(QStringLiteral("status"));
    if (status.isUndefined())
        return;
    const double number = status.toDouble(-1);
    if (!status.isDouble() || number != std::trunc(number) || number < 100 || number > 599)
        throwValidation(QStringLiteral("状态码必须是 100 到 599 之间的整数"));
}

// The pattern in maskedBody lists the same names for text that is not JSON; a new key must be
// added in both places.
const QStringList &secretKeys()
{
    static const QStringList keys{QStringLiteral("password"), QStringLiteral("passwordConfirmation"),
                                  QStringLiteral("code"), QStringLiteral("accessToken")};
    return keys;
}

bool isSecretKey(const QString &key)
{
    return std::any_of(secretKeys().begin(), secretKeys().end(),
                       [&](const QString &secret) { return key.compare(secret, Qt::CaseInsensitive) == 0; });
}

// Walks objects and arrays to any depth and returns a masked copy. The value under a secret key is
// replaced whole, even if it is an object: {"user":{"Password":"x"}} becomes
// {"user":{"Password":"***"}}.
QJsonValue masked(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = isSecretKey(it.key()) ? QJsonValue(QStringLiteral("***")) : masked(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = masked(*it);
        return array;
    }
    return value;
}

// Runs `change` with g_mutex held, so the callback must not lock it again. A missing entry, pushed
// out by kLogLimit or removed by clearAll, is silently ignored.
void updateEntry(qint64 sequence, const std::function<void(QJsonObject &)> &change)
{
    if (sequence <= 0)
        return;
    QMutexLocker lock(&g_mutex);
    // Searches from the newest entry, where a running request usually is, and gives up at the
    // first smaller number.
    for (auto it = g_log.rbegin(); it != g_log.rend(); ++it) {
        if (it->sequence == sequence) {
            change(it->json);
            return;
        }
        if (it->sequence < sequence)
            return;
    }
}

} // namespace

void setEnabled(bool on)
{
    g_enabled = on;
}

bool enabled()
{
    return g_enabled;
}

bool isControlPath(const std::string &path)
{
    return path.rfind("/_standin/", 0) == 0;
}

void beginRequest(const httplib::Request &req)
{
    // The resets come before the early return because server threads are reused: a control request
    // would otherwise inherit the previous request's log number and flags.
    t_start = std::chrono::steady_clock::now();
    t_sequence = 0;
    t_injectionChecked = false;
    t_injectedAnswer = false;
    if (!g_enabled || isControlPath(req.path))
        return;
    const QString target = fromStd(req.target);
    // The log keeps the query as sent, still percent-encoded; without a "?" it is empty.
    const qsizetype question = target.indexOf(u'?');
    QJsonObject json{
        {QStringLiteral("method"), fromStd(req.method)},
        {QStringLiteral("path"), fromStd(req.path)},
        {QStringLiteral("query"), question < 0 ? QString() : target.mid(question + 1)},
        {QStringLiteral("acceptLanguage"), header(req, "Accept-Language")},
        {QStringLiteral("language"), header(req, "Language")},
        {QStringLiteral("deviceId"), header(req, "X-Device-Id")},
        {QStringLiteral("contentType"), header(req, "Content-Type")},
        {QStringLiteral("authorization"), authSummary(req)},
        {QStringLiteral("body"), QString()},
        {QStringLiteral("remoteAddress"), fromStd(req.remote_addr)},
        {QStringLiteral("status"), 0},
    };
    QMutexLocker lock(&g_mutex);
    // Numbered and appended under the same lock, so that parallel requests cannot enter the log
    // out of order. Status stays 0 until finishRequest.
    t_sequence = ++g_sequence;
    json.insert(QStringLiteral("sequence"), t_sequence);
    g_log.push_back({t_sequence, json});
    while (g_log.size() > kLogLimit)
        g_log.pop_front();
}

bool applyInjected(const httplib::Request &req, httplib::Response &res)
{
    if (!g_enabled || isControlPath(req.path) || t_injectionChecked)
        return false;
    // Set even if nothing matches: an injection added while the request is running does not affect
    // it on a later call.
    t_injectionChecked = true;
    Injection injection;
    {
        QMutexLocker lock(&g_mutex);
        auto it = std::find_if(g_injections.begin(), g_injections.end(),
                               [&](const Injection &i) { return matches(i, req); });
        if (it == g_injections.end())
            return false;
        // Copied because erase invalidates the iterator, and because the lock is released before
        // any sleep, so a delayed answer does not hold up other requests.
        injection = *it;
        if (--it->count <= 0)
            g_injections.erase(it);
    }
    // A canned or faulty answer is not the file: the library must not slice it
    // by the request's Range.
    const_cast<httplib::Request &>(req).ranges.clear();
    // Returning false lets the real route answer after the wait. The answer is not marked as
    // injected, and the injection's headers are not added.
    if (injection.mode == QStringLiteral("delay")) {
        QThread::msleep(ulong(injection.delayMs));
        return false;
    }
    t_injectedAnswer = true;
    for (const auto &[name, value] : injection.headers)
        res.set_header(name, value);
    if (injection.mode == QStringLiteral("close")) {
        if (!dropConnection(req)) {
            // No socket found: promise a body and never send it.
            res.status = 200;
            // The provider fails on its first call, so the client gets headers promising 1024
            // bytes and then a broken transfer.
            res.set_content_provider(1024, "application/json; charset=utf-8",
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
        }
        return true;
    }
    // By default, HTML under a JSON content type with status 200, so a client that trusts the
    // status fails in its parser. An empty body counts as none here.
    if (injection.mode == QStringLiteral("garbage")) {
        res.status = 200;
        const QByteArray body = injection.body.isEmpty() ? QByteArrayLiteral("<html><body>Bad Gateway</body></html>")
                                                         : injection.body;
        const QString type = injection.contentType.isEmpty() ? QStringLiteral("application/json; charset=utf-8")
                                                             : injection.contentType;
        res.set_content(body.toStdString(), type.toStdString());
        return true;
    }
    if (injection.mode == QStringLiteral("status")) {
        // Without a "body", a status of 400 or more gets the server's usual error body. A given
        // body, even an empty one, is sent as it is.
        if (!injection.hasBody) {
            res.status = injection.status;
            if (res.status >= 400)
                fillDefaultError(res);
        } else {
            res.status = injection.status;
            const QString type = injection.contentType.isEmpty() ? QStringLiteral("application/json; charset=utf-8")
                                                                 : injection.contentType;
            res.set_content(injection.body.toStdString(), type.toStdString());
        }
        return true;
    }
    // canned; an answer may also be late ("delayMs")
    if (injection.delayMs > 0)
        QThread::msleep(ulong(injection.delayMs));
    res.status = injection.status;
    const QString type = injection.contentType.isEmpty() ? QStringLiteral("application/json; charset=utf-8")
                                                         : injection.contentType;
    // Padding only ever lengthens: a 20-byte body with padTo 20 or less goes out unpadded through
    // set_content below.
    if (injection.padTo > injection.body.size()) {
        // The provider runs after this function has returned, so the lambda must own the body; a
        // shared_ptr also keeps copies of the lambda from duplicating it.
        auto body = std::make_shared<PaddedBody>(injection.body, injection.padTo);
        if (injection.chunked) {
            res.set_chunked_content_provider(type.toStdString(), [body](size_t offset, httplib::DataSink &sink) {
                // With no length announced, the library cannot tell where the body ends;
                // sink.done() has to say so once the offset reaches the total.
                if (offset >= body->total()) {
                    sink.done();
                    return true;
                }
                return body->write(offset, body->total() - offset, sink);
            });
        } else {
            res.set_content_provider(body->total(), type.toStdString(),
                                     [body](size_t offset, size_t length, httplib::DataSink &sink) {
                                         return body->write(offset, length, sink);
                                     });
        }
        return true;
    }
    res.set_content(injection.body.toStdString(), type.toStdString());
    return true;
}

// True means the answer is already in `res` and the handler must not run.
bool beforeRoute(const httplib::Request &req, httplib::Response &res)
{
    const qint64 sequence = t_sequence;
    if (sequence > 0) {
        // Masked before updateEntry takes the lock, so parsing a large body does not block other
        // threads.
        const QString body = maskedBody(req.body);
        updateEntry(sequence, [&](QJsonObject &json) { json.insert(QStringLiteral("body"), body); });
    }
    return applyInjected(req, res);
}

void afterRoute(const httplib::Request &req, httplib::Response &res)
{
    finishRequest(req, res);
}

void finishRequest(const httplib::Request &, const httplib::Response &res)
{
    // httplib leaves the status at -1 until something sets it, and sends 200 for a normal answer
    // in that case; the log shows the same.
    const int status = res.status < 0 ? 200 : res.status;
    updateEntry(t_sequence, [&](QJsonObject &json) { json.insert(QStringLiteral("status"), status); });
}

bool answerInjected()
{
    return t_injectedAnswer;
}

void requestWritten()
{
    t_injectedAnswer = false;
}

qint64 elapsedMs()
{
    // The steady clock is unaffected by changes to the system time.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t_start).count();
}

void addFault(const QJsonObject &fault)
{
    // All checks run before the entry is queued, so a refused fault leaves the queue unchanged.
    checkStatus(fault);
    Injection injection = injectionOf(fault);
    injection.mode = fault.value(QStringLiteral("mode")).toString(QStringLiteral("status"));
    static const QStringList modes{QStringLiteral("status"), QStringLiteral("close"), QStringLiteral("delay"),
                                   QStringLiteral("garbage")};
    if (!modes.contains(injection.mode))
        throwValidation(QStringLiteral("未知的故障模式 ") + injection.mode);
    // injectionOf defaults to 200, which would be no fault, so a "status" fault without a number
    // becomes a 500.
    if (injection.mode == QStringLiteral("status") && !fault.contains(QStringLiteral("status")))
        injection.status = 500;
    QMutexLocker lock(&g_mutex);
    g_injections.push_back(injection);
}

void addCanned(const QJsonObject &canned)
{
    checkStatus(canned);
    Injection injection = injectionOf(canned);
    injection.mode = QStringLiteral("canned");
    // Bounds what a single answer can send; 0 means no padding.
    if (injection.padTo < 0 || injection.padTo > kMaxPaddedBytes)
        throwValidation(QStringLiteral("padTo 必须在 0 到 536870912 之间"));
    QMutexLocker lock(&g_mutex);
    g_injections.push_back(injection);
}

QJsonArray requestsSince(qint64 sequence)
{
    QJsonArray list;
    QMutexLocker lock(&g_mutex);
    for (const LogEntry &entry : g_log) {
        // Strictly greater: passing the last number seen returns only newer entries, and 0 returns
        // the whole log. Requests still running appear with status 0.
        if (entry.sequence > sequence)
            list.append(entry.json);
    }
    return list;
}

void clearAll()
{
    // Leaves g_enabled and g_sequence alone. A request still running finds its entry gone, and
    // since numbers are not reused it cannot write into a later one.
    QMutexLocker lock(&g_mutex);
    g_injections.clear();
    g_log.clear();
    g_throttle = 0;
    g_audioAsMpeg = false;
}

void setAudioAsMpeg(bool on)
{
    g_audioAsMpeg = on;
}

bool audioAsMpeg()
{
    return g_audioAsMpeg;
}

void setThrottle(qint64 bytesPerSecond)
{
    // Negative rates become 0, which turns the throttle off.
    g_throttle = qMax<qint64>(0, bytesPerSecond);
}

qint64 throttle()
{
    return g_throttle;
}

QString maskedBody(const std::string &body)
{
    // JSON is masked after decoding, so an escaped key ("pass\\u0077ord")
    // is caught as well; the decoded and masked document is what is logged.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray())) {
        const QJsonValue clean = masked(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
        const QByteArray text = clean.isObject() ? QJsonDocument(clean.toObject()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(clean.toArray()).toJson(QJsonDocument::Compact);
        // Cut after masking, and counted in UTF-8 bytes, so the last character may be split and
        // show as a replacement character.
        return QString::fromUtf8(text.left(4096));
    }
    const std::string head = body.substr(0, 4096);
    QString text = QString::fromUtf8(head.data(), qsizetype(head.size()));
    // For text that does not parse as JSON. Group 1 keeps the key, colon and spacing, and the
    // quoted string or number after it is replaced: "code": 123456 becomes "code": "***".
    static const QRegularExpression secret(QStringLiteral(
        "(\"(?:password|passwordConfirmation|code|accessToken)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9.eE+-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secret, QStringLiteral("\\1\"***\""));
    return text;
}

} // namespace standin::control
