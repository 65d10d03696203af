#pragma once

// Route plumbing shared by every route group: registration with the common
// error handling, case-insensitive parameters, paging, JSON bodies and ids.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace standin {

struct RouteContext;

using RouteHandler = std::function<void(const httplib::Request &, httplib::Response &)>;

enum class Method { Get, Post, Put, Delete };

// Registers a route. `pattern` is a path with `{name}` placeholders, each
// matching one path segment (read them with pathParam / pathId). Within a
// group, register literal paths before `{id}` paths. The handler runs inside
// the common wrapper: ApiError becomes its error body, anything else a 500
// without internals.
void addRoute(RouteContext &context, Method method, const QString &pattern, RouteHandler handler);

// "/api/podcast-management/" + path.
QString apiPath(const QString &path);

// ---- path ----
QString pathParam(const httplib::Request &req, int index); // 1-based placeholder
// The placeholder as a lower-case UUID; 404 NotFound with `notFoundMessage`
// when it is not a well-formed UUID.
QString pathId(const httplib::Request &req, int index = 1,
               const QString &notFoundMessage = QStringLiteral("资源不存在"));
bool isUuid(const QString &text);
QString normalisedUuid(const QString &text); // lower case; empty when malformed

// ---- query (names matched case-insensitively) ----
std::optional<QString> queryValue(const httplib::Request &req, const QString &name);
// 400 ValidationError "缺少参数 <name>" when absent or blank.
QString requireQuery(const httplib::Request &req, const QString &name);
// Decimal integer or absent; anything else 400 ValidationError.
std::optional<qint64> queryInt(const httplib::Request &req, const QString &name);

struct Paging
{
    int skip = 0;
    int max = 10;
    bool given = false; // either parameter was present
};
// SkipCount >= 0 (default 0), MaxResultCount 1..1000 (default 10).
Paging paging(const httplib::Request &req, int defaultMax = 10);

// ---- headers ----
QString header(const httplib::Request &req, const char *name);

// ---- JSON bodies (keys matched case-insensitively) ----
// The body as an object; 400 BadRequest when it is not JSON or not an object.
// An empty body is an empty object only when `allowEmpty`.
QJsonObject jsonBody(const httplib::Request &req, bool allowEmpty = false);
std::optional<QJsonValue> member(const QJsonObject &object, const QString &name);
// Typed members: absent or null gives nullopt; a wrong type 400 ValidationError.
std::optional<QString> memberText(const QJsonObject &object, const QString &name);
std::optional<qint64> memberInt(const QJsonObject &object, const QString &name);
std::optional<bool> memberBool(const QJsonObject &object, const QString &name);
std::optional<QJsonArray> memberArray(const QJsonObject &object, const QString &name);

// ---- answers ----
void sendPage(httplib::Response &res, const QJsonArray &items, qint64 totalCount);
void sendBool(httplib::Response &res, bool value);
void sendEmpty(httplib::Response &res); // 200, Content-Length 0

// A LIKE pattern for "contains text", for `... LIKE ? ESCAPE '\'`.
QString likeContains(const QString &text);

} // namespace standin
