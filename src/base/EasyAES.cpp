/*
 * Turns Base64 text into a QString in stages: strict decoding, deciphering through OpenSSL's EVP
 * calls, then checked UTF-8 decoding. A stage that fails throws AppError, so no partial text is
 * returned.
 */
#include "base/EasyAES.h"

#include "base/AppConfig.h"
#include "base/AppError.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <memory>
#include <openssl/evp.h>

using namespace Qt::StringLiterals;

QByteArray EasyAES::md5Of(const QString &phrase)
{
    // An MD5 digest is 16 bytes whatever the phrase's length, the size decryptBytes() demands of
    // both key and IV.
    return QCryptographicHash::hash(phrase.toUtf8(), QCryptographicHash::Md5);
}

QByteArray EasyAES::md5Key()
{
    return md5Of(AppConfig::qrKeyPhrase());
}

QByteArray EasyAES::md5Iv()
{
    return md5Of(AppConfig::qrIvPhrase());
}

QByteArray EasyAES::decryptBytes(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv)
{
    // OpenSSL gets bare pointers without lengths and would read past the end of a shorter array.
    if (key.size() != 16 || iv.size() != 16)
        throw AppError(u"the key and IV must be 16 bytes"_s);
    // PKCS#7 padding adds at least one byte, so even an empty plain text makes a full block.
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        throw AppError(u"the cipher text is not a whole number of blocks"_s);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw AppError(u"no cipher context"_s);
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes) != 1)
        throw AppError(u"the cipher could not be set up"_s);
    // One block more than the input, the room EVP_DecryptUpdate may need.
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    if (EVP_DecryptUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char *>(cipher.constData()),
                          int(cipher.size()))
        != 1)
        throw AppError(u"deciphering failed"_s);
    // Checks and removes the PKCS#7 padding.
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &tail) != 1)
        throw AppError(u"bad padding"_s);
    // With padding on, the last block is held back until the final call: 32 cipher bytes holding
    // 20 plain ones give written = 16 and tail = 4, and the 48-byte buffer is cut to 20.
    plain.truncate(written + tail);
    return plain;
}

QString EasyAES::decryptString(const QString &text, const QString &keyPhrase, const QString &ivPhrase)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns anything outside Latin-1 into "?", which the strict decoder refuses.
    if (!decoded || text.contains(u'?'))
        throw AppError(u"not Base64"_s);
    const QByteArray plain = decryptBytes(*decoded, md5Of(keyPhrase), md5Of(ivPhrase));
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8.decode(plain);
    if (utf8.hasError())
        throw AppError(u"the plain text is not UTF-8"_s);
    return result;
}

QString EasyAES::decryptString(const QString &text)
{
    return decryptString(text, AppConfig::qrKeyPhrase(), AppConfig::qrIvPhrase());
}
