/*
 * Hashes and checks passwords, and makes random tokens and codes from OpenSSL's generator.
 * hashPassword and verifyPassword share derive(), so a password verifies only with the salt and
 * iteration count that produced its hash. An OpenSSL failure throws, so an unfilled buffer is not
 * returned as if it were a key or random data.
 */
#include "auth/Crypto.h"

#include <QCryptographicHash>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace standin {

namespace {
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw std::runtime_error("key derivation failed");
    return key;
}
} // namespace

PasswordHash hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    return {QString::fromLatin1(derive(password, salt, kPasswordIterations).toHex()),
            QString::fromLatin1(salt.toHex()), kPasswordIterations};
}

bool verifyPassword(const QString &password, const QString &hashHex, const QString &saltHex, int iterations)
{
    // The iteration count is the caller's, not kPasswordIterations, so hashes made with another
    // count still verify after the constant changes.
    if (hashHex.isEmpty() || saltHex.isEmpty() || iterations <= 0)
        return false;
    const QByteArray expected = QByteArray::fromHex(hashHex.toLatin1());
    const QByteArray actual = derive(password, QByteArray::fromHex(saltHex.toLatin1()), iterations);
    return constantTimeEquals(expected, actual);
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QString randomCode()
{
    const QByteArray bytes = randomBytes(4);
    quint32 value = 0;
    // Builds a big-endian number; quint8 keeps bytes above 127 from sign-extending. Bytes 00 0F 42
    // 47 give 1000007, and the modulo with zero padding yields "000007".
    for (char c : bytes)
        value = (value << 8) | quint8(c);
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // CRYPTO_memcmp needs equal lengths, so a mismatch returns early; only the contents are
    // compared in constant time.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace standin
