#pragma once

// Pictures as a server would send them, made by tests and benchmarks: a PNG
// of an image, and an animated GIF of as many one-pixel frames as asked.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

inline QByteArray manyFrameGif(int frames)
{
    QByteArray gif = QByteArray::fromHex("474946383961" "01000100" "800000" "ffffff" "000000");
    const QByteArray frame = QByteArray::fromHex("21f904000a000000" "2c00000000010001000002024401" "00");
    for (int i = 0; i < frames; ++i)
        gif += frame;
    return gif + QByteArray::fromHex("3b");
}
