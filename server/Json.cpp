/*
 * Turns JSON values into whole HTTP answers with status, body and content type. The error helpers
 * build on each other: fillDefaultError picks a code and message for a status, sendError wraps
 * them in an "error" object, and sendJson writes it out, so the error bodies made here share one
 * shape.
 */
#include "Json.h"

#include <QJsonArray>
#include <httplib.h>

namespace standin {

namespace {
constexpr const char *kJsonType = "application/json; charset=utf-8";
}

void sendJson(httplib::Response &res, const QJsonValue &value, int status)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare value: serialise inside an array and strip the brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // For example, true is written as [true], 6 bytes, and mid(1, 4) leaves true; a string
        // keeps its quotes and escapes.
        body = wrapped.mid(1, wrapped.size() - 2);
    }
    res.status = status;
    res.set_content(body.toStdString(), kJsonType);
}

void sendError(httplib::Response &res, int status, const QString &code, const QString &message)
{
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    sendJson(res, QJsonObject{{QStringLiteral("error"), error}}, status);
    // HTTP requires a 401 to name an authentication scheme, so the header is set here for every
    // caller.
    if (status == 401)
        res.set_header("WWW-Authenticate", "Bearer");
}

// Reads the status already in the response, so that must be set before the call; it is passed on
// unchanged. A 404 gets the code "NoRoute" from the table, while a 418, which is not listed, gets
// "Status418".
void fillDefaultError(httplib::Response &res)
{
    struct Known
    {
        int status;
        const char *code;
        const char *message;
    };
    static const Known known[] = {
        {400, "BadRequest", "请求格式不正确"},
        {401, "Unauthorized", "请先登录"},
        {403, "Forbidden", "没有权限"},
        {404, "NoRoute", "接口不存在"},
        {405, "MethodNotAllowed", "不支持的请求方法"},
        {408, "RequestTimeout", "请求超时"},
        {409, "Conflict", "请求冲突"},
        {413, "PayloadTooLarge", "请求内容过大"},
        {414, "UriTooLong", "请求地址过长"},
        {415, "UnsupportedMediaType", "不支持的内容类型"},
        {416, "RangeNotSatisfiable", "请求的范围无效"},
        {429, "TooManyRequests", "请求过于频繁"},
        {500, "InternalError", "服务器内部错误"},
        {502, "BadGateway", "网关错误"},
        {503, "ServiceUnavailable", "服务暂不可用"},
        {504, "GatewayTimeout", "网关超时"},
    };
    for (const Known &k : known) {
        if (k.status == res.status) {
            sendError(res, res.status, QString::fromUtf8(k.code), QString::fromUtf8(k.message));
            return;
        }
    }
    // Any other status keeps its own identity: a client test must not mistake
    // it for a server fault.
    sendError(res, res.status, QStringLiteral("Status%1").arg(res.status),
              QStringLiteral("请求失败（状态 %1）").arg(res.status));
}

} // namespace standin
