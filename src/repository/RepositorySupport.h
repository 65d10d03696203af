#pragma once

#include "base/AppError.h"
#include "bean/JsonReader.h"
#include "net/NetBody.h"
#include "net/NetResponse.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// What every repository shares: paths with identifiers, the request of one
// method, the global loader around it, and the failure path (the REST client
// has already shown its toast; pages that tell a failed load from an empty one
// take RepoResult, callers that only want a value its empty result).

// A path below the REST base URL. Identifiers are percent-encoded as one path
// segment, so an id holding "/" or "?" stays inside its segment. An id that
// would be a dot segment ("." or "..") or empty cannot be sent at all: with
// dot segments removed on the way, it would reach another route.
class RepoPath
{
public:
    RepoPath(QString path) : m_path(std::move(path)) {} // a fixed path, sent as it stands
    RepoPath(const char16_t *path) : m_path(QString::fromUtf16(path)) {}

    // stem + "/" + id, with exactly one "/" between them.
    static RepoPath join(const QString &stem, const QString &id);
    // stem + "/" + id + suffix, e.g. ("/notifications/", id, "/read").
    static RepoPath join(const QString &stem, const QString &id, const QString &suffix);
    // The id as one percent-encoded segment; nullopt when it cannot be one.
    static std::optional<QString> segment(const QString &id);

    bool isValid() const { return m_valid; }
    const QString &text() const { return m_path; }
    // For the log when a path was refused.
    const QString &refusedId() const { return m_refusedId; }

private:
    RepoPath() = default;
    QString m_path;
    QString m_refusedId;
    bool m_valid = true;
};

// One request of a repository method.
struct RepoRequest
{
    enum class Method { Get, Post, Delete };

    static RepoRequest get(RepoPath path, QueryParams params = {}, RequestOptions options = {});
    static RepoRequest post(RepoPath path, RequestBody body = {});
    static RepoRequest deleteRequest(RepoPath path, RequestOptions options = {});

    Method method = Method::Get;
    RepoPath path = RepoPath(QString());
    QueryParams params;
    RequestBody body;
    RequestOptions options;
};

// The global loader of a method: message and duration.
struct LoaderSpec
{
    int seconds = 3;
    QString message;
};

namespace RepoLoader {
// The catalogue's loading text, as the loader shows it by default.
inline LoaderSpec standard() { return {3, QString()}; }
inline LoaderSpec dataLoading() { return {3, QStringLiteral("数据加载中...")}; }
inline LoaderSpec loggingIn() { return {10, QStringLiteral("登录中...")}; }
inline LoaderSpec submittingDeletion() { return {3, QStringLiteral("正在提交删除请求...")}; }
inline LoaderSpec cancellingDeletion() { return {3, QStringLiteral("正在取消删除请求...")}; }
inline LoaderSpec processingUpload() { return {120, QStringLiteral("正在处理，请稍候...")}; }
} // namespace RepoLoader

// Who is calling, for the error log line, and how the call behaves.
struct RepoCall
{
    QString repository;           // the class name, e.g. "HomeRepository"
    QString method;               // e.g. "queryHomeRecommendHotTags"
    std::optional<LoaderSpec> loader = std::nullopt;
    bool raiseOnFailure = false;  // raise RepoFailure(message, status) instead of the empty result
    // Raise as above unless the server refused the request (a 4xx answer,
    // which stays the empty result): a server error or no answer at all is
    // never shown as an empty list.
    bool raiseUnlessRefused = false;
};

// An exception of the HTTP transport that reached a repository. The REST
// client turns every transport failure into a NetResponse, so nothing throws
// this today; a transport that does is handled like a failed request after the
// error log line.
class TransportException : public AppError
{
public:
    explicit TransportException(NetError error) : AppError(error.message), m_error(std::move(error)) {}
    const NetError &error() const { return m_error; }

private:
    NetError m_error;
};

// What a repository method that raises on failure raises: the failure's
// message, and the HTTP status when an answer arrived (0 otherwise), so a
// caller can tell an expired sign-in (401) from other failures.
class RepoFailure : public AppError
{
public:
    RepoFailure(const QString &message, int statusCode) : AppError(message), m_statusCode(statusCode) {}
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode = 0;
};

// A 2xx answer whose body was not JSON where records were expected (a proxy's
// or a broken server's page): a failed request, not an empty one.
class NotJsonAnswer : public AppError
{
public:
    NotJsonAnswer() : AppError(QStringLiteral("the answer is not JSON")) {}
};

// The outcome of a call for pages that tell "failed" from "empty".
template<typename T>
class RepoResult
{
public:
    static RepoResult success(T value)
    {
        RepoResult r;
        r.m_value = std::move(value);
        return r;
    }
    static RepoResult failed(NetResponse failure, int statusCode = 0)
    {
        RepoResult r;
        r.m_failure = std::move(failure);
        r.m_statusCode = statusCode;
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    // For a page that shows its error view: the value, or the failure raised
    // as RepoFailure (a failed load must never be drawn as an empty list).
    const T &valueOrRaise() const
    {
        if (!m_value)
            throw RepoFailure(m_failure.message.value_or(QString()), m_statusCode);
        return *m_value;
    }
    // Only meaningful when !ok().
    const NetResponse &failure() const { return m_failure; }
    // The HTTP status of a failure whose answer arrived; 0 otherwise.
    int statusCode() const { return m_statusCode; }

private:
    std::optional<T> m_value;
    NetResponse m_failure;
    int m_statusCode = 0;
};

namespace Repo {

void showLoader(const std::optional<LoaderSpec> &loader);
void hideLoader(const std::optional<LoaderSpec> &loader);

// Sends the request through AppNet. A refused path gives a failure without a
// request (logged); a TransportException is logged with printErrByRepository
// and becomes a failure too.
QCoro::Task<NetResult> send(RepoCall call, RepoRequest request);

// Raises NotJsonAnswer for an answer that was not JSON.
void requireJson(const NetResult &answer);

// Converters of an answer into a result. A list from an answer that was not
// JSON raises NotJsonAnswer (never an empty list); jsonObject does the same
// for the details of a page.
template<typename T>
QList<T> list(const NetResult &answer)
{
    requireJson(answer);
    return listOf<T>(answer.json());
}
template<typename T>
T object(const NetResult &answer)
{
    return objectOf<T>(answer.json());
}
template<typename T>
T jsonObject(const NetResult &answer)
{
    requireJson(answer);
    return objectOf<T>(answer.json());
}
// The failure of an answer that was not JSON: logged, with the toast a
// request that failed shows (once for the requests of one burst).
NetResponse notJsonFailure(const RepoCall &call, const NetResult &answer);
// A JSON boolean as it stands; anything else is false.
bool boolean(const NetResult &answer);

// For log lines about an answer: the kind of a JSON value as the other
// clients name it ("Map", "List", "String", "bool", "num", "Null") and its
// text (compact JSON for objects and arrays, the bare value otherwise).
QString jsonTypeName(const QJsonValue &value);
QString jsonText(const QJsonValue &value);

// The steps of every repository method: show the loader, send, on failure
// hide the loader and give RepoResult::failed (or raise), else convert and
// hide the loader. An answer that is not JSON fails like a failed request.
// Another exception from the conversion (an answer of another shape, a member
// of the wrong type) propagates and leaves the loader to its own timer.
template<typename T>
QCoro::Task<RepoResult<T>> fetchResult(RepoCall call, RepoRequest request,
                                       std::function<T(const NetResult &)> convert)
{
    showLoader(call.loader);
    const NetResult answer = co_await send(call, std::move(request));
    if (!answer.ok()) {
        hideLoader(call.loader);
        const int status = answer.error().hasResponse ? answer.error().statusCode : 0;
        const bool refused = status >= 400 && status <= 499;
        if (call.raiseOnFailure || (call.raiseUnlessRefused && !refused))
            throw RepoFailure(answer.failure().message.value_or(QString()), status);
        co_return RepoResult<T>::failed(answer.failure(), status);
    }
    std::optional<T> value;
    try {
        value = convert(answer);
    } catch (const NotJsonAnswer &) {
        value.reset();
    }
    hideLoader(call.loader);
    if (!value) {
        NetResponse failure = notJsonFailure(call, answer);
        if (call.raiseOnFailure || call.raiseUnlessRefused)
            throw RepoFailure(failure.message.value_or(QString()), 0);
        co_return RepoResult<T>::failed(std::move(failure));
    }
    co_return RepoResult<T>::success(std::move(*value));
}

// The value of a result, for callers that only want the value: a failure gives empty.
template<typename T>
QCoro::Task<T> valueOf(QCoro::Task<RepoResult<T>> task, T empty = T{})
{
    const RepoResult<T> result = co_await task;
    co_return result.valueOr(std::move(empty));
}

// As fetchResult, for callers that only want the value: a failure gives empty.
template<typename T>
QCoro::Task<T> fetch(RepoCall call, RepoRequest request, std::function<T(const NetResult &)> convert, T empty = T{})
{
    const RepoResult<T> result = co_await fetchResult<T>(std::move(call), std::move(request), std::move(convert));
    co_return result.valueOr(std::move(empty));
}

} // namespace Repo
