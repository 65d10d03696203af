#pragma once

#include <QByteArray>
#include <QString>

// The cipher of the configuration QR code: Base64 text of AES-128-CBC cipher
// text with PKCS#7 padding, whose key and IV are the MD5 digests of two pass
// phrases (AppConfig's "qrConfig/keyPhrase" and "qrConfig/ivPhrase").
//
// A key shipped inside the app hides the content, nothing more: anyone holding
// the app can mint a code. The reader of the plain text must check it as
// untrusted input.
class EasyAES
{
public:
    // Throws AppError when the text is not strict Base64, the padding after
    // deciphering is wrong, or the plain bytes are not UTF-8.
    static QString decryptString(const QString &text);

    // The same with explicit pass phrases.
    static QString decryptString(const QString &text, const QString &keyPhrase, const QString &ivPhrase);

    // The raw operation on bytes; throws AppError on a bad length or padding.
    static QByteArray decryptBytes(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv);

    static QByteArray md5Key();
    static QByteArray md5Iv();
    static QByteArray md5Of(const QString &phrase);
};
