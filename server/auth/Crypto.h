#pragma once

#include <QByteArray>
#include <QString>

namespace standin {

struct PasswordHash
{
    QString hash;   // hex
    QString salt;   // hex
    int iterations = 0;
};

constexpr int kPasswordIterations = 100000;

// PBKDF2-HMAC-SHA256 with a fresh random salt.
PasswordHash hashPassword(const QString &password);
// Constant-time comparison with the stored hash.
bool verifyPassword(const QString &password, const QString &hashHex, const QString &saltHex, int iterations);

QString sha256Hex(const QString &text);
// Hex of `bytes` random bytes from the system's CSPRNG.
QString randomHex(int bytes);
// A six-digit verification code.
QString randomCode();
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace standin
