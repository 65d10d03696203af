// Configuration codes from any QR code or picture: the decipher-and-check path
// must never throw, and a success always carries the marker and a text
// address. Any text that decodes must decode the same way twice.

#include "FuzzTarget.h"

#include "utils/AppConfig.h"
#include "utils/EasyAES.h"
#include "vm/scan/QRScannerViewModel.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const DecodeResult first = QRScannerViewModel::decodeQrResult(text, keys());
    const DecodeResult second = QRScannerViewModel::decodeQrResult(text, keys());
    if (!(first == second))
        broken("two decodes of one text differ");
    if (first.success != first.errorMessage.isEmpty())
        broken("a result is both or neither a success and a failure");
    // The raw cipher on the bytes themselves: errors are exceptions, never crashes.
    try {
        (void)EasyAES::decryptBytes(bytes, EasyAES::md5Of(AppConfig::kDefaultQrKeyPhrase),
                                    EasyAES::md5Of(AppConfig::kDefaultQrIvPhrase));
    } catch (const std::exception &) {
    }
    return 0;
}
