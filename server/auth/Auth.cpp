/*
 * Works out who sent a request from its bearer token, and opens and ends the sessions behind those
 * tokens. authState does the parsing and the lookup; the other request functions only differ in
 * what they make of a result that is not valid: a 401, an empty string or a fall back to the
 * device. Sessions are stored under the token's SHA-256, so the plain token is available only as
 * createSession's return value.
 */
#include "auth/Auth.h"

#include "auth/Crypto.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "store/Db.h"

#include <httplib.h>

namespace standin {

AuthState authState(const httplib::Request &req)
{
    if (!req.has_header("Authorization"))
        return {AuthState::Absent, {}};
    const QString value = header(req, "Authorization").trimmed();
    // A value without the Bearer scheme is taken whole as the token: "bearer abc" and "abc" both
    // look up "abc". A lone "Bearer" counts as empty.
    QString token = value;
    if (value.compare(QStringLiteral("Bearer"), Qt::CaseInsensitive) == 0)
        token.clear();
    else if (value.startsWith(QStringLiteral("Bearer "), Qt::CaseInsensitive))
        token = value.mid(7).trimmed();
    if (token.isEmpty())
        return {AuthState::Empty, {}};
    // Expiry is compared as text, so both times must keep the same ISO format. An expired session
    // looks the same as an unknown token.
    const QVariant user = scalar(QStringLiteral("SELECT user_id FROM sessions WHERE token_sha256 = ? AND expires_at > ?"),
                                 {sha256Hex(token), nowIso()});
    if (!user.isValid())
        return {AuthState::Invalid, {}};
    return {AuthState::Valid, user.toString()};
}

QString requireUser(const httplib::Request &req)
{
    const AuthState state = authState(req);
    if (state.kind == AuthState::Valid)
        return state.userId;
    // Must throw, as no value is returned after it.
    throwError(401, QStringLiteral("Unauthorized"),
               state.kind == AuthState::Invalid ? QStringLiteral("登录已过期，请重新登录")
                                                : QStringLiteral("请先登录"));
}

QString optionalUser(const httplib::Request &req)
{
    const AuthState state = authState(req);
    return state.kind == AuthState::Valid ? state.userId : QString();
}

QString Identity::ownerKind() const
{
    return kind == User ? QStringLiteral("user") : QStringLiteral("device");
}

// A valid session wins over the device id. An expired or unknown token is no error here: the
// device id is tried next, and an unusable one gives a default Identity.
Identity deviceOrUser(const httplib::Request &req, const QString &deviceId)
{
    const QString user = optionalUser(req);
    if (!user.isEmpty())
        return {Identity::User, user};
    const QString device = normalisedUuid(deviceId.trimmed());
    if (device.isEmpty())
        return {};
    // A device seen before keeps its first created_at.
    exec(QStringLiteral("INSERT OR IGNORE INTO devices (id, created_at) VALUES (?, ?)"), {device, nowIso()});
    return {Identity::Device, device};
}

QString createSession(const QString &userId)
{
    const QString token = randomHex(32);
    // Read once, so creation, the expiry 30 days later and last_active_at agree.
    const QDateTime created = now();
    exec(QStringLiteral("INSERT INTO sessions (token_sha256, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"),
         {sha256Hex(token), userId, isoTime(created), isoTime(created.addDays(30))});
    exec(QStringLiteral("UPDATE users SET last_active_at = ? WHERE id = ?"), {isoTime(created), userId});
    return token;
}

// Ends all of the user's sessions, including the one making the request.
void revokeSessions(const QString &userId)
{
    exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
}

} // namespace standin
