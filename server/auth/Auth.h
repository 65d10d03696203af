#pragma once

// Who is asking: the bearer token of "Authorization" and, for listeners who
// are not signed in, the device id.

#include <QString>

namespace httplib {
struct Request;
}

namespace standin {

struct AuthState
{
    enum Kind { Absent, Empty, Valid, Invalid };
    Kind kind = Absent;
    QString userId; // only for Valid
};

// Reads "Authorization": absent, empty ("", "Bearer", "Bearer "), a valid
// unexpired session, or anything else (invalid).
AuthState authState(const httplib::Request &req);

// R routes: the signed-in user's id; 401 "请先登录" (anonymous) or
// "登录已过期，请重新登录" (invalid or expired token) otherwise.
QString requireUser(const httplib::Request &req);
// O routes: the user's id, or empty for anonymous and invalid tokens.
QString optionalUser(const httplib::Request &req);

struct Identity
{
    enum Kind { None, User, Device };
    Kind kind = None;
    QString id;
    QString ownerKind() const; // "user" / "device" (the play_history owner_kind)
};

// D routes: a valid token wins; otherwise `deviceId` (a query/body member or
// the "X-Device-Id" header, whichever the route passes) when it is a
// well-formed UUID, registered on first use. A device id is never treated as
// a user id.
Identity deviceOrUser(const httplib::Request &req, const QString &deviceId);

// A new session (random 256-bit token, stored as its SHA-256, 30 days).
QString createSession(const QString &userId);
void revokeSessions(const QString &userId);

} // namespace standin
