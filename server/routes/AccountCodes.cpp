/*
 * Issues and checks e-mail codes through rows of verification_codes. send stores a hash and, if
 * asked, puts the plain code in the outbox; consume hashes the entered code with the same row id
 * and compares. Each runs in a transaction of its own and reports failure by throwing.
 */
#include "AccountCodes.h"

#include "auth/Crypto.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <QUuid>

namespace standin::codes {

namespace {

constexpr int kValidMinutes = 10;
constexpr int kMaxAttempts = 5;
constexpr int kSendIntervalSeconds = 60;

// These texts are stored with each code and searched for by consume, so changing one makes codes
// already sent under it unfindable.
QString purposeName(Purpose purpose)
{
    switch (purpose) {
    case Register:
        return QStringLiteral("register");
    case Reset:
        return QStringLiteral("reset");
    case ChangeEmail:
        return QStringLiteral("change-email");
    }
    return {};
}

// The row id salts the hash, so equal codes never share a stored value.
QString codeHash(const QString &rowId, const QString &code)
{
    return sha256Hex(rowId + u':' + code);
}

[[noreturn]] void invalidCode()
{
    throwError(400, QStringLiteral("InvalidCode"), QStringLiteral("验证码错误或已过期"));
}

} // namespace

void send(Purpose purpose, const QString &email, const QString &userId, bool deliver)
{
    const QDateTime current = now();
    Transaction transaction;
    // The purpose is not part of this query, so a registration code also holds back a reset code
    // for the same address. A row exactly 60 s old no longer counts. Comparing times as text
    // relies on isoTime giving texts that sort by time.
    if (count(QStringLiteral("SELECT COUNT(*) FROM verification_codes WHERE lower(email) = lower(?) AND created_at > ?"),
              {email, isoTime(current.addSecs(-kSendIntervalSeconds))})
        > 0)
        throwError(429, QStringLiteral("TooManyRequests"), QStringLiteral("发送过于频繁，请稍后再试"));
    // The id has to exist before the hash, which is salted with it.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QString code = randomCode();
    exec(QStringLiteral("INSERT INTO verification_codes (id, purpose, email, user_id, code_sha256, expires_at, "
                        "attempts, used, created_at) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?)"),
         {id, purposeName(purpose), email, textOrNull(userId), codeHash(id, code),
          isoTime(current.addSecs(kValidMinutes * 60)), isoTime(current)});
    if (deliver) {
        exec(QStringLiteral("INSERT INTO outbox (id, email, purpose, code, created_at) VALUES (?, ?, ?, ?, ?)"),
             {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), email, purposeName(purpose), code,
              isoTime(current)});
    }
    transaction.commit();
}

void consume(Purpose purpose, const QString &email, const QString &code, const QString &userId)
{
    const QDateTime current = now();
    Transaction transaction;
    // rowid decides between codes with the same created_at, so the one inserted last is taken.
    QSqlQuery q = exec(QStringLiteral("SELECT id, code_sha256, expires_at, attempts, COALESCE(user_id, '') "
                                      "FROM verification_codes WHERE purpose = ? AND lower(email) = lower(?) "
                                      "AND used = 0 ORDER BY created_at DESC, rowid DESC LIMIT 1"),
                       {purposeName(purpose), email});
    if (!q.next())
        invalidCode();
    const QString id = q.value(0).toString();
    const int attempts = q.value(3).toInt();
    // Stored counts 0 to 4 leave a try; at 5 even the right code is refused. A code is already
    // expired at the exact second of expires_at.
    if (attempts >= kMaxAttempts || parseIsoTime(q.value(2).toString()) <= current)
        invalidCode();
    // COALESCE turns a missing owner into an empty text, which never equals a given userId.
    const bool userMatches = userId.isEmpty() || q.value(4).toString() == userId;
    // Spaces around a pasted code are dropped. The constant-time comparison keeps the response
    // time from showing how much of the hash agreed.
    const bool codeMatches =
        constantTimeEquals(codeHash(id, code.trimmed()).toLatin1(), q.value(1).toString().toLatin1());
    if (!userMatches || !codeMatches) {
        // The attempt is kept even though the request fails.
        exec(QStringLiteral("UPDATE verification_codes SET attempts = attempts + 1 WHERE id = ?"), {id});
        // The commit has to come before invalidCode, which throws and would skip it, leaving the
        // attempt uncounted.
        transaction.commit();
        invalidCode();
    }
    exec(QStringLiteral("UPDATE verification_codes SET used = 1 WHERE id = ?"), {id});
    transaction.commit();
}

} // namespace standin::codes
