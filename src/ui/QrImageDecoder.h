#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Reads QR codes from pictures: the still-picture path of the scanner (a
// picture file resized to 512×512 and tried in three channel orders) and the
// camera path (any code format in a video frame).
class QrImageDecoder
{
public:
    enum class ChannelOrder { Rgba, Bgra, Argb };

    static constexpr int kSide = 512;

    // The picture's bytes decoded by their content, raster formats only; a
    // null image when they are not such a picture.
    static QImage decodePicture(const QByteArray &bytes);

    // The picture at exactly 512×512 (aspect ratio not kept), as bytes in the
    // given order, 4 per pixel.
    static QByteArray channelBytes(const QImage &picture, ChannelOrder order);

    // Each 4 bytes as one little-endian integer, luminance (R + 2G + B) / 4
    // with R = bits 16–23, G = bits 8–15, B = bits 0–7.
    static QByteArray luminance(const QByteArray &pixels);

    // One QR code from a luminance picture (local-threshold binariser); empty
    // when none is found.
    static QString decodeLuminance(const QByteArray &luminance, int width, int height);

    // The first non-empty text of the rgba, bgra and argb attempts on a
    // 512×512 picture; every attempt that finds nothing is reported to
    // `failed` with its order's name. Empty when no order gave a text.
    static QString decodeStill(const QImage &picture,
                               const std::function<void(const QString &order)> &failed = {});

    // The first code of any format with a text in a camera frame; empty when none.
    static QString decodeFrame(const QImage &frame);

    static QString orderName(ChannelOrder order);
};
