#pragma once

#include <QString>
#include <stdexcept>

namespace standin {

// Thrown by route code; the route wrapper turns it into the error body
// {"error": {"code", "message"}} with this status.
struct ApiError
{
    int status;
    QString code;
    QString message;
};

[[noreturn]] void throwBadRequest(const QString &message = QStringLiteral("请求格式不正确"));
[[noreturn]] void throwValidation(const QString &message);
[[noreturn]] void throwNotFound(const QString &message = QStringLiteral("资源不存在"));
[[noreturn]] void throwForbidden(const QString &message = QStringLiteral("没有权限"));
[[noreturn]] void throwConflict(const QString &message);
[[noreturn]] void throwError(int status, const QString &code, const QString &message);

} // namespace standin
