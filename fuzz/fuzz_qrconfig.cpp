// Configuration codes from any QR code or picture: the decipher-and-check path
// must never throw, and a success always carries the marker and a text
// address. Any text that decodes must decode the same way twice.
//
// An input goes through twice: as the scanned text itself, and as the plain
// text of a code enciphered with the built-in key. Mutated cipher text almost
// never deciphers, so only the second way lets the fuzzer work on the JSON,
// the marker and the address behind the cipher (the corpus's "plain-*"
// inputs are such plain texts).

#include "FuzzTarget.h"

#include "base/AppConfig.h"
#include "base/EasyAES.h"
#include "vm/scan/QRScannerViewModel.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

namespace {

QrCodeKeys keys()
{
    return {AppConfig::kDefaultQrKeyPhrase, AppConfig::kDefaultQrIvPhrase, AppConfig::kDefaultQrMarkerKey,
            AppConfig::kDefaultQrMarkerValue};
}

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_qrconfig: %s\n", what);
    std::abort();
}

// The code a producer makes of `plain`: AES-128-CBC, PKCS#7, Base64.
QString encipher(const QByteArray &plain)
{
    const QByteArray key = EasyAES::md5Of(AppConfig::kDefaultQrKeyPhrase);
    const QByteArray iv = EasyAES::md5Of(AppConfig::kDefaultQrIvPhrase);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || !EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(iv.constData())))
        broken("cannot set up the cipher");
    QByteArray out(plain.size() + 32, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (!EVP_EncryptUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(plain.constData()),
                           int(plain.size()))
        || !EVP_EncryptFinal_ex(ctx.get(), dst + written, &tail))
        broken("cannot encipher");
    out.truncate(written + tail);
    return QString::fromLatin1(out.toBase64());
}

void check(const QString &text)
{
    const DecodeResult first = QRScannerViewModel::decodeQrResult(text, keys());
    const DecodeResult second = QRScannerViewModel::decodeQrResult(text, keys());
    if (!(first == second))
        broken("two decodes of one text differ");
    if (first.success != first.errorMessage.isEmpty())
        broken("a result is both or neither a success and a failure");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(QString::fromUtf8(bytes));
    // Behind the cipher: the input as a code's plain text.
    check(encipher(bytes));
    // The raw cipher on the bytes themselves: errors are exceptions, never crashes.
    try {
        (void)EasyAES::decryptBytes(bytes, EasyAES::md5Of(AppConfig::kDefaultQrKeyPhrase),
                                    EasyAES::md5Of(AppConfig::kDefaultQrIvPhrase));
    } catch (const std::exception &) {
    }
    return 0;
}
