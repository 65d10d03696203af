#include "control/TestControl.h"

#include "Json.h"
#include "auth/Auth.h"
#include "core/Http.h"

#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::control {

namespace {

struct Injection
{
    QString method; // empty: any
    QString path;   // exact, or a prefix ending in '*'
    QJsonObject query; // each name must be in the request's query with this value
    int count = 1;
    QString mode;   // fault: status / close / delay / garbage; canned: "canned"
    int status = 200;
    QString contentType;
    QByteArray body;
    int delayMs = 0;
};

struct LogEntry
{
    qint64 sequence = 0;
    QJsonObject json;
};

std::atomic<bool> g_enabled{false};
std::atomic<qint64> g_throttle{0};
QMutex g_mutex;
std::deque<Injection> g_injections;
std::deque<LogEntry> g_log;
qint64 g_sequence = 0;
constexpr size_t kLogLimit = 20000;

thread_local std::chrono::steady_clock::time_point t_start;
thread_local qint64 t_sequence = 0;
thread_local bool t_injectionChecked = false;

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
        const QString expected = wanted.isString() ? wanted.toString() : wanted.toVariant().toString();
        if (fromStd(req.get_param_value(name)) != expected)
            return false;
    }
    return true;
}

QByteArray bodyOf(const QJsonObject &object)
{
    const QJsonValue body = object.value(QStringLiteral("body"));
    if (body.isString())
        return body.toString().toUtf8();
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    if (body.isUndefined())
        return {};
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

Injection injectionOf(const QJsonObject &object)
{
    Injection injection;
    injection.method = object.value(QStringLiteral("method")).toString();
    injection.path = object.value(QStringLiteral("path")).toString();
    injection.query = object.value(QStringLiteral("query")).toObject();
    injection.count = qMax(1, object.value(QStringLiteral("count")).toInt(1));
    injection.status = object.value(QStringLiteral("status")).toInt(200);
    injection.contentType = object.value(QStringLiteral("contentType")).toString();
    injection.body = bodyOf(object);
    injection.delayMs = qMax(0, object.value(QStringLiteral("delayMs")).toInt(0));
    return injection;
}

// Closes the request's own socket before any answer is written: the client
// sees the connection drop, not an answer.
bool dropConnection(const httplib::Request &req)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool dropped = false;
    while (dirent *entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2)
            continue;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof(peer);
        sockaddr_storage local{};
        socklen_t localLength = sizeof(local);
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
        const bool sameLocal = req.local_port <= 0 || localPort == req.local_port;
        if (peerPort == req.remote_port && sameLocal && req.remote_addr == address) {
            shutdown(fd, SHUT_RDWR);
            dropped = true;
            break;
        }
    }
    closedir(dir);
    return dropped;
}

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

void updateEntry(qint64 sequence, const std::function<void(QJsonObject &)> &change)
{
    if (sequence <= 0)
        return;
    QMutexLocker lock(&g_mutex);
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
    t_start = std::chrono::steady_clock::now();
    t_sequence = 0;
    t_injectionChecked = false;
    if (!g_enabled || isControlPath(req.path))
        return;
    const QString target = fromStd(req.target);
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
    t_injectionChecked = true;
    Injection injection;
    {
        QMutexLocker lock(&g_mutex);
        auto it = std::find_if(g_injections.begin(), g_injections.end(),
                               [&](const Injection &i) { return matches(i, req); });
        if (it == g_injections.end())
            return false;
        injection = *it;
        if (--it->count <= 0)
            g_injections.erase(it);
    }
    if (injection.mode == QStringLiteral("delay")) {
        QThread::msleep(ulong(injection.delayMs));
        return false;
    }
    if (injection.mode == QStringLiteral("close")) {
        if (!dropConnection(req)) {
            // No socket found: promise a body and never send it.
            res.status = 200;
            res.set_content_provider(1024, "application/json; charset=utf-8",
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
        }
        return true;
    }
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
        if (injection.body.isEmpty()) {
            res.status = injection.status;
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
    res.set_content(injection.body.toStdString(), type.toStdString());
    return true;
}

bool beforeRoute(const httplib::Request &req, httplib::Response &res)
{
    const qint64 sequence = t_sequence;
    if (sequence > 0) {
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
    const int status = res.status < 0 ? 200 : res.status;
    updateEntry(t_sequence, [&](QJsonObject &json) { json.insert(QStringLiteral("status"), status); });
}

qint64 elapsedMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t_start).count();
}

void addFault(const QJsonObject &fault)
{
    Injection injection = injectionOf(fault);
    injection.mode = fault.value(QStringLiteral("mode")).toString(QStringLiteral("status"));
    if (injection.mode == QStringLiteral("status") && !fault.contains(QStringLiteral("status")))
        injection.status = 500;
    QMutexLocker lock(&g_mutex);
    g_injections.push_back(injection);
}

void addCanned(const QJsonObject &canned)
{
    Injection injection = injectionOf(canned);
    injection.mode = QStringLiteral("canned");
    QMutexLocker lock(&g_mutex);
    g_injections.push_back(injection);
}

QJsonArray requestsSince(qint64 sequence)
{
    QJsonArray list;
    QMutexLocker lock(&g_mutex);
    for (const LogEntry &entry : g_log) {
        if (entry.sequence > sequence)
            list.append(entry.json);
    }
    return list;
}

void clearAll()
{
    QMutexLocker lock(&g_mutex);
    g_injections.clear();
    g_log.clear();
    g_throttle = 0;
}

void setThrottle(qint64 bytesPerSecond)
{
    g_throttle = qMax<qint64>(0, bytesPerSecond);
}

qint64 throttle()
{
    return g_throttle;
}

QString maskedBody(const std::string &body)
{
    const std::string head = body.substr(0, 4096);
    QString text = QString::fromUtf8(head.data(), qsizetype(head.size()));
    static const QRegularExpression secret(QStringLiteral(
        "(\"(?:password|passwordConfirmation|code|accessToken)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9.eE+-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secret, QStringLiteral("\\1\"***\""));
    return text;
}

} // namespace standin::control
