/*
 * Reports failures by throwing ApiError, so none of these helpers returns to its caller; the named
 * ones fix status and code.
 */
#include "core/ApiError.h"

namespace standin {

void throwError(int status, const QString &code, const QString &message)
{
    throw ApiError{status, code, message};
}

void throwBadRequest(const QString &message)
{
    throwError(400, QStringLiteral("BadRequest"), message);
}

// Shares status 400 with throwBadRequest; only the code tells them apart.
void throwValidation(const QString &message)
{
    throwError(400, QStringLiteral("ValidationError"), message);
}

void throwNotFound(const QString &message)
{
    throwError(404, QStringLiteral("NotFound"), message);
}

void throwForbidden(const QString &message)
{
    throwError(403, QStringLiteral("Forbidden"), message);
}

void throwConflict(const QString &message)
{
    throwError(409, QStringLiteral("Conflict"), message);
}

} // namespace standin
