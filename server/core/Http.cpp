/*
 * Registers path patterns as regex routes and gives handlers their means to read paths, queries
 * and JSON bodies and to write answers. addRoute wraps a handler so that runHandler calls the
 * test-control hooks around it and turns exceptions into error bodies. The readers rely on this:
 * they report bad input by throwing, which ends the handler at once, and return nullopt for
 * optional input that is absent.
 */
#include "core/Http.h"

#include "Json.h"
#include "RouteRegistry.h"
#include "control/TestControl.h"
#include "core/ApiError.h"
#include "core/RouteTable.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <cstdio>
#include <httplib.h>

namespace standin {

namespace {

// Literal pieces are escaped and each placeholder becomes one capture group, so `a/{id}.x` turns
// into `a\/([^/]+)\.x`. Groups keep the order of the pattern, which pathParam's index counts on.
std::string toRegex(const QString &pattern)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[^/{}]+\\}"));
    QString regex;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(pattern);
    while (it.hasNext()) {
        const auto m = it.next();
        regex += QRegularExpression::escape(pattern.mid(last, m.capturedStart() - last));
        regex += QStringLiteral("([^/]+)");
        last = m.capturedEnd();
    }
    // The tail after the last placeholder, or the whole pattern when it has none.
    regex += QRegularExpression::escape(pattern.mid(last));
    return regex.toStdString();
}

void runHandler(const RouteHandler &handler, const httplib::Request &req, httplib::Response &res)
{
    try {
        // A true result means the hook has dealt with the request: the handler is skipped, but
        // afterRoute still runs.
        if (!control::beforeRoute(req, res))
            handler(req, res);
    } catch (const ApiError &error) {
        // The handler may have written part of an answer before it threw; the error body must not
        // follow it.
        res.body.clear();
        sendError(res, error.status, error.code, error.message);
    } catch (const std::exception &e) {
        // Internals go to the server's own log, never into the answer.
        std::fprintf(stderr, "heyin-server: internal error on %s %s: %s\n", req.method.c_str(),
                     req.path.c_str(), e.what());
        res.body.clear();
        sendError(res, 500, QStringLiteral("InternalError"), QStringLiteral("服务器内部错误"));
    }
    control::afterRoute(req, res);
}

QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

void addRoute(RouteContext &context, Method method, const QString &pattern, RouteHandler handler)
{
    const std::string regex = toRegex(pattern);
    auto wrapped = [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        runHandler(handler, req, res);
    };
    // The table holds the same regex and wrapped handler as the HTTP server, so both carry the
    // hooks and the error handling.
    routeTable().add(method, regex, wrapped);
    switch (method) {
    case Method::Get:
        context.http.Get(regex, wrapped);
        break;
    case Method::Post:
        context.http.Post(regex, wrapped);
        break;
    case Method::Put:
        context.http.Put(regex, wrapped);
        break;
    case Method::Delete:
        context.http.Delete(regex, wrapped);
        break;
    }
}

QString apiPath(const QString &path)
{
    return QStringLiteral("/api/podcast-management/") + path;
}

QString pathParam(const httplib::Request &req, int index)
{
    // matches[0] is the whole path, so placeholders start at 1. An index beyond the groups gives
    // an empty string, which pathId turns into a 404.
    if (index < 0 || size_t(index) >= req.matches.size())
        return {};
    return fromStd(req.matches[index].str());
}

bool isUuid(const QString &text)
{
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(text).hasMatch();
}

QString normalisedUuid(const QString &text)
{
    // Lower-casing gives each id one spelling, so ids that differ only in case compare equal
    // afterwards.
    return isUuid(text) ? text.toLower() : QString();
}

QString pathId(const httplib::Request &req, int index, const QString &notFoundMessage)
{
    const QString id = normalisedUuid(pathParam(req, index));
    if (id.isEmpty())
        throwNotFound(notFoundMessage);
    return id;
}

std::optional<QString> queryValue(const httplib::Request &req, const QString &name)
{
    const std::string wanted = name.toLower().toStdString();
    // The map is keyed by exact spelling, so a lookup would miss `skipcount` for `SkipCount`;
    // hence the scan. If several keys match, the first in the map's order wins.
    for (const auto &[key, value] : req.params) {
        if (key.size() != wanted.size())
            continue;
        bool same = true;
        // tolower is undefined for negative values, which a plain char holding a UTF-8 byte can
        // have; the casts prevent that.
        for (size_t i = 0; i < key.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) == static_cast<unsigned char>(wanted[i]);
        if (same)
            return fromStd(value);
    }
    return std::nullopt;
}

QString requireQuery(const httplib::Request &req, const QString &name)
{
    const auto value = queryValue(req, name);
    // Only the test trims; the caller gets the value with its surrounding spaces.
    if (!value || value->trimmed().isEmpty())
        throwValidation(QStringLiteral("缺少参数 ") + name);
    return *value;
}

std::optional<qint64> queryInt(const httplib::Request &req, const QString &name)
{
    const auto value = queryValue(req, name);
    if (!value)
        return std::nullopt;
    // Twelve digits always fit a qint64, so the conversion below cannot overflow. A parameter that
    // is present but empty fails the match and is an error, unlike an absent one.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,12}$"));
    if (!decimal.match(*value).hasMatch())
        throwValidation(QStringLiteral("参数 ") + name + QStringLiteral(" 必须是整数"));
    return value->toLongLong();
}

Paging paging(const httplib::Request &req, int defaultMax)
{
    Paging page;
    page.max = defaultMax;
    const auto skip = queryInt(req, QStringLiteral("SkipCount"));
    const auto max = queryInt(req, QStringLiteral("MaxResultCount"));
    if (skip) {
        if (*skip < 0)
            throwValidation(QStringLiteral("SkipCount 不能为负数"));
        // Capped before narrowing: 999999999999 passes queryInt but does not fit an int, and
        // becomes 1000000000 here.
        page.skip = int(qMin<qint64>(*skip, 1'000'000'000));
        page.given = true;
    }
    if (max) {
        // A page size out of range is refused, not clamped, so 0 and 1001 both end in an error.
        if (*max < 1 || *max > 1000)
            throwValidation(QStringLiteral("MaxResultCount 必须在 1 到 1000 之间"));
        page.max = int(*max);
        page.given = true;
    }
    return page;
}

QString header(const httplib::Request &req, const char *name)
{
    return fromStd(req.get_header_value(name));
}

QJsonObject jsonBody(const httplib::Request &req, bool allowEmpty)
{
    const QByteArray body = QByteArray::fromStdString(req.body);
    if (body.trimmed().isEmpty()) {
        if (allowEmpty)
            return {};
        throwBadRequest(QStringLiteral("请求体必须是 JSON 对象"));
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Valid JSON such as `[1]` parses without error, so the object check is needed as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throwBadRequest(QStringLiteral("请求体必须是 JSON 对象"));
    return doc.object();
}

std::optional<QJsonValue> member(const QJsonObject &object, const QString &name)
{
    // The exact spelling wins: with both `NAME` and `name` present, asking for `name` finds the
    // latter. The scan below runs only when there is no exact match.
    const auto exact = object.constFind(name);
    if (exact != object.constEnd())
        return exact.value();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}

namespace {
[[noreturn]] void wrongType(const QString &name)
{
    throwValidation(QStringLiteral("字段 ") + name + QStringLiteral(" 类型不正确"));
}
} // namespace

std::optional<QString> memberText(const QJsonObject &object, const QString &name)
{
    const auto value = member(object, name);
    // An explicit null counts as absent, so callers cannot tell the two apart.
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    if (!value->isString())
        wrongType(name);
    return value->toString();
}

std::optional<qint64> memberInt(const QJsonObject &object, const QString &name)
{
    const auto value = member(object, name);
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    if (!value->isDouble())
        wrongType(name);
    const double number = value->toDouble();
    // Converting a double outside qint64's range is undefined: check first
    // (2^63 itself is the first value out of range).
    constexpr double kLimit = 9223372036854775808.0;
    // The range test is negated so that NaN, for which every comparison is false, is refused too.
    // 3.0 passes as 3, while 2.5 fails the trunc test.
    if (!(number >= -kLimit && number < kLimit) || number != std::trunc(number))
        wrongType(name);
    return qint64(number);
}

std::optional<bool> memberBool(const QJsonObject &object, const QString &name)
{
    const auto value = member(object, name);
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    // No conversion is tried: 1 and "true" are type errors.
    if (!value->isBool())
        wrongType(name);
    return value->toBool();
}

std::optional<QJsonArray> memberArray(const QJsonObject &object, const QString &name)
{
    const auto value = member(object, name);
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    if (!value->isArray())
        wrongType(name);
    return value->toArray();
}

void sendPage(httplib::Response &res, const QJsonArray &items, qint64 totalCount)
{
    // totalCount is the caller's figure and is not checked against the array, so a page of 10
    // items can report 57.
    sendJson(res, QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("totalCount"), totalCount}});
}

void sendBool(httplib::Response &res, bool value)
{
    sendJson(res, QJsonValue(value));
}

void sendEmpty(httplib::Response &res)
{
    res.status = 200;
    res.set_content(std::string(), "application/json; charset=utf-8");
}

QString likeContains(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The escape character is escaped too, or a backslash in the text would swallow the
        // character after it. `50%_a` becomes `%50\%\_a%`.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace standin
