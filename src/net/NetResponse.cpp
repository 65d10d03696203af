/*
 * Turns the outcome of an HTTP exchange into the values callers receive: a NetError describing
 * what went wrong, or a NetResult holding a decoded body or a failure. decodeSuccessBody() takes
 * the body and content type of a 2xx answer, leaves the JSON work to parseJsonValue() and wraps
 * what comes back with NetResult::success(). A body that does not parse is not an error here: it
 * is passed on as text.
 */
#include "net/NetResponse.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

NetError NetError::connection(const QString &message)
{
    NetError error;
    error.kind = NetErrorKind::Connection;
    error.message = message;
    return error;
}

NetError NetError::offline(const QString &message)
{
    NetError error = connection(message);
    error.noNetwork = true;
    return error;
}

QJsonObject NetResponse::toJson() const
{
    // QJsonObject drops a key whose value is Undefined, so Undefined becomes null to keep all four
    // keys in the output.
    const auto orNull = [](const QJsonValue &v) { return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v; };
    return QJsonObject{
        {u"status"_s, status},
        {u"message"_s, message ? QJsonValue(*message) : QJsonValue(QJsonValue::Null)},
        {u"error_code"_s, orNull(errorCode)},
        {u"data"_s, orNull(data)},
    };
}

NetResult NetResult::success(std::optional<QJsonValue> value, bool isText)
{
    NetResult r;
    r.m_ok = true;
    r.m_isText = isText && value.has_value();
    r.m_value = std::move(value);
    return r;
}

NetResult NetResult::failed(NetResponse failure, NetError error)
{
    // m_ok keeps its default of false, which is what marks the result as failed.
    NetResult r;
    r.m_failure = std::move(failure);
    r.m_error = std::move(error);
    return r;
}

std::optional<QJsonValue> parseJsonValue(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument direct = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (direct.isObject())
            return QJsonValue(direct.object());
        return QJsonValue(direct.array());
    }
    // Qt 6.4 refuses a bare value at top level: wrap it and take the one element.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &error);
    // The size check matters: a body of 1,2 wraps to [1,2], which parses but is not one value. An
    // empty body wraps to [] and is refused too.
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().at(0);
}

namespace {
bool isJsonType(const QByteArray &contentType)
{
    // Parameters are cut off first: "Application/JSON; charset=utf-8" is compared as
    // "application/json".
    const QByteArray mime = contentType.split(';').constFirst().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json") || mime == "text/json";
}
} // namespace

NetResult decodeSuccessBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.trimmed().isEmpty())
        return NetResult::success(std::nullopt);
    const QString text = QString::fromUtf8(body);
    // A server that names another type means text, even when it looks like JSON.
    if (!contentType.isEmpty() && !isJsonType(contentType))
        return NetResult::success(QJsonValue(text), true);
    const std::optional<QJsonValue> value = parseJsonValue(body);
    if (!value)
        return NetResult::success(QJsonValue(text), true);
    if (value->isNull())
        return NetResult::success(std::nullopt);
    return NetResult::success(*value);
}
