/*
 * Finds codes in pictures by reducing them to 8-bit grey and giving that to ZXing. A still picture
 * is scaled to a fixed square and laid out as bytes in up to three channel orders, each turned to
 * grey by the same formula and searched for a QR code until one yields text. A camera frame skips
 * these steps: Qt makes it grey at its own size, and a code of any format is accepted.
 */
#include "ui/QrImageDecoder.h"

#include "ui/PictureDecoder.h"

// Text as UTF-8 (std::string) rather than the older wide-string form.
#define ZX_USE_UTF8 1

#include <QBuffer>
#include <QImageReader>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

using namespace Qt::StringLiterals;

QImage QrImageDecoder::decodePicture(const QByteArray &bytes)
{
    PictureDecoder::Request request;
    // The other fields keep their defaults: full size, with no limit on pixels or frames. The
    // reason for a failure is not passed on.
    request.formats = PictureDecoder::Formats::Local;
    return PictureDecoder::decodeBytes(bytes, request).image;
}

QString QrImageDecoder::orderName(ChannelOrder order)
{
    switch (order) {
    case ChannelOrder::Rgba:
        return u"rgba"_s;
    case ChannelOrder::Bgra:
        return u"bgra"_s;
    case ChannelOrder::Argb:
        return u"argb"_s;
    }
    return {};
}

QByteArray QrImageDecoder::channelBytes(const QImage &picture, ChannelOrder order)
{
    // ARGB32 makes each pixel a QRgb, which the scan line cast below relies on. A null picture
    // stays null and gives an empty array.
    const QImage sized = picture.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    QByteArray out(qsizetype(sized.width()) * sized.height() * 4, Qt::Uninitialized);
    auto *dst = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < sized.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(sized.constScanLine(y));
        for (int x = 0; x < sized.width(); ++x) {
            const QRgb p = line[x];
            const uchar r = uchar(qRed(p)), g = uchar(qGreen(p)), b = uchar(qBlue(p)), a = uchar(qAlpha(p));
            switch (order) {
            case ChannelOrder::Rgba:
                *dst++ = r; *dst++ = g; *dst++ = b; *dst++ = a;
                break;
            case ChannelOrder::Bgra:
                *dst++ = b; *dst++ = g; *dst++ = r; *dst++ = a;
                break;
            case ChannelOrder::Argb:
                *dst++ = a; *dst++ = r; *dst++ = g; *dst++ = b;
                break;
            }
        }
    }
    return out;
}

QByteArray QrImageDecoder::luminance(const QByteArray &pixels)
{
    const qsizetype count = pixels.size() / 4;
    QByteArray out(count, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const uchar *>(pixels.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 value = quint32(src[4 * i]) | quint32(src[4 * i + 1]) << 8 | quint32(src[4 * i + 2]) << 16
                              | quint32(src[4 * i + 3]) << 24;
        // These name bit ranges, not always the true colours. Opaque red gives 255 / 4 = 63 in
        // Rgba or Bgra order, but (0 + 2 × 255 + 255) / 4 = 191 in Argb order, where red falls on
        // bits 8–15 and alpha on bits 0–7.
        const quint32 r = (value >> 16) & 0xFF;
        const quint32 g = (value >> 8) & 0xFF;
        const quint32 b = value & 0xFF;
        out[i] = char((r + 2 * g + b) / 4);
    }
    return out;
}

QString QrImageDecoder::decodeLuminance(const QByteArray &luminance, int width, int height)
{
    // The view below gets a bare pointer, so the size must be checked first; the empty array of a
    // null picture ends here.
    if (width <= 0 || height <= 0 || luminance.size() < qsizetype(width) * height)
        return {};
    const ZXing::ImageView view(reinterpret_cast<const uint8_t *>(luminance.constData()), width, height,
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

QString QrImageDecoder::decodeStill(const QImage &picture, const std::function<void(const QString &)> &failed)
{
    for (const ChannelOrder order : {ChannelOrder::Rgba, ChannelOrder::Bgra, ChannelOrder::Argb}) {
        const QString text = decodeLuminance(luminance(channelBytes(picture, order)), kSide, kSide);
        if (!text.isEmpty())
            return text;
        // Calling an empty std::function would throw. When only the third order succeeds, two
        // failures have been reported by then.
        if (failed)
            failed(orderName(order));
    }
    return {};
}

QString QrImageDecoder::decodeFrame(const QImage &frame)
{
    if (frame.isNull())
        return {};
    const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    // QImage pads its rows to 4 bytes, so the stride is passed: a grey row 641 wide normally takes
    // 644. The view points into gray, which must outlive the read.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints; // every format
    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    for (const ZXing::Result &result : results) {
        const std::string text = result.text();
        // A frame can hold several codes; one without text is passed over.
        if (result.isValid() && !text.empty())
            return QString::fromStdString(text);
    }
    return {};
}
