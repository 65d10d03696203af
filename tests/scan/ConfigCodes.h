#pragma once

#include "base/AppConfig.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <openssl/evp.h>

// Configuration codes minted the way their producer does: AES-128-CBC with
// PKCS#7 padding, key and IV the MD5 digests of the configured pass phrases,
// Base64 text. Reads the same settings as the app.
inline QByteArray md5Hash(const QString &phrase)
{
    return QCryptographicHash::hash(phrase.toUtf8(), QCryptographicHash::Md5);
}

inline QString mintBytes(const QByteArray &plain, const QString &keyPhrase = AppConfig::qrKeyPhrase(),
                         const QString &ivPhrase = AppConfig::qrIvPhrase())
{
    const QByteArray key = md5Hash(keyPhrase);
    const QByteArray iv = md5Hash(ivPhrase);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    QByteArray out(plain.size() + 32, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    EVP_EncryptUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(plain.constData()),
                      int(plain.size()));
    EVP_EncryptFinal_ex(ctx.get(), dst + written, &tail);
    out.truncate(written + tail);
    return QString::fromLatin1(out.toBase64());
}

// A configuration code for a base URL (the marker pair from the settings).
inline QString mintConfig(const QJsonValue &url)
{
    QJsonObject object{{AppConfig::qrMarkerKey(), AppConfig::qrMarkerValue()}};
    if (!url.isUndefined())
        object.insert(QStringLiteral("mivo"), url);
    return mintBytes(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
