#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace httplib {
struct Response;
}

namespace standin {

// 200 with a JSON body (an object, an array or a bare value).
void sendJson(httplib::Response &res, const QJsonValue &value, int status = 200);

// Any status >= 400: {"error": {"code", "message"}}.
void sendError(httplib::Response &res, int status, const QString &code, const QString &message);

// The error code and Chinese message for a bare status.
void fillDefaultError(httplib::Response &res);

} // namespace standin
