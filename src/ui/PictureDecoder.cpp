/*
 * Turns encoded picture bytes into an image within the limits of a Request, and reports a refusal
 * as a Failure with a detail text. The file and byte entry points only prepare a device or a
 * buffer; their pictures all go through decode(). It checks the format, the pixel count and the
 * frame count before it settles the target size and decodes any pixels. These functions run on the
 * caller's thread, while workers() offers a shared pool of two threads.
 */
#include "ui/PictureDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace PictureDecoder {

QThreadPool &workers()
{
    static QThreadPool pool;
    // The initializer of a static runs once even with several threads calling, so the pool is set
    // up and the exit routine registered a single time.
    static const bool ready = [] {
        pool.setMaxThreadCount(2);
        // Idle workers go: a browsing app holds no threads it does not use.
        pool.setExpiryTimeout(5000);
        // A decode still running when the application goes ends first: it
        // may be using Qt's picture plugins.
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(ready);
    return pool;
}

QList<QByteArray> formats(Formats which)
{
    // Keeps only the wanted formats that Qt has a plugin for; without a webp plugin, a webp
    // picture is refused as NotPicture.
    static const auto installedOf = [](std::initializer_list<const char *> wanted) {
        QList<QByteArray> known;
        const QList<QByteArray> installed = QImageReader::supportedImageFormats();
        for (const char *format : wanted) {
            if (installed.contains(format))
                known << QByteArray(format);
        }
        return known;
    };
    static const QList<QByteArray> web = installedOf({"png", "jpg", "jpeg", "gif", "bmp", "webp"});
    static const QList<QByteArray> local = installedOf({"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff"});
    return which == Formats::Web ? web : local;
}

Decoded decode(QIODevice *device, const Request &request)
{
    Decoded out;
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // A JPEG named x.png is read, and checked against the list, as a JPEG.
    reader.setDecideFormatFromContent(true);
    // The format as the bytes tell it, before the reader decodes anything.
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || !formats(request.formats).contains(format)) {
        out.failure = Failure::NotPicture;
        out.detail = format.isEmpty() ? reader.errorString() : u"refused format "_s + QString::fromLatin1(format);
        return out;
    }
    const QSize stored = reader.size();
    // The product is taken in 64 bits because 50000 x 50000 already overflows an int. With a
    // budget set, a picture that states no size is refused, since it can't be measured beforehand.
    if (request.maxPixels > 0 && (!stored.isValid() || qint64(stored.width()) * stored.height() > request.maxPixels)) {
        out.failure = Failure::TooLarge;
        out.detail = stored.isValid() ? u"%1 x %2 pixels, over the budget"_s.arg(stored.width()).arg(stored.height())
                                      : u"no size in its header"_s;
        return out;
    }
    const int frames = request.maxFrames > 0 && reader.supportsAnimation() ? reader.imageCount() : 0;
    if (frames > request.maxFrames) {
        out.failure = Failure::TooLarge;
        out.detail = u"%1 frames, over the budget"_s.arg(frames);
        return out;
    }
    // An exact size overrides bound and cover, and doesn't keep the proportions.
    if (request.exact.isValid()) {
        reader.setScaledSize(request.exact);
    } else if (stored.isValid() && !stored.isEmpty()) {
        // Sizes are asked of the picture as shown, upright.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize natural = turned ? stored.transposed() : stored;
        // Starting at 1 means a picture is never enlarged. Bound takes the smaller ratio to fit
        // inside, cover the larger to fill: 4000 x 3000 covering 225 x 225 gives 0.075, so 300 x
        // 225. With both set, the smaller scale wins.
        qreal scale = 1;
        if (request.bound.isValid() && !request.bound.isEmpty())
            scale = std::min({scale, qreal(request.bound.width()) / natural.width(),
                              qreal(request.bound.height()) / natural.height()});
        if (!request.cover.isEmpty())
            scale = qMin(scale, qMax(qreal(request.cover.width()) / natural.width(),
                                     qreal(request.cover.height()) / natural.height()));
        // The 0.001 absorbs floating-point noise, so 300.0000001 ends as 300 and not 301.
        if (scale < 1) {
            // Rounded up: never a pixel short of the box it has to cover.
            const QSize scaled(qMax(1, int(std::ceil(natural.width() * scale - 0.001))),
                               qMax(1, int(std::ceil(natural.height() * scale - 0.001))));
            // The reader scales before it rotates, so the size goes back to the stored
            // orientation.
            reader.setScaledSize(turned ? scaled.transposed() : scaled);
        }
    }
    out.image = reader.read();
    if (out.image.isNull()) {
        out.failure = Failure::Damaged;
        out.detail = reader.errorString();
    }
    return out;
}

Decoded decodeBytes(const QByteArray &bytes, const Request &request)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, request);
}

Decoded decodePieces(const QList<QByteArray> &pieces, const Request &request)
{
    // A single piece skips the joining copy. No pieces at all give empty bytes, which decode()
    // refuses as NotPicture.
    if (pieces.size() == 1)
        return decodeBytes(pieces.constFirst(), request);
    qsizetype total = 0;
    for (const QByteArray &piece : pieces)
        total += piece.size();
    QByteArray bytes;
    bytes.reserve(total);
    for (const QByteArray &piece : pieces)
        bytes.append(piece);
    return decodeBytes(bytes, request);
}

Decoded decodeFile(const QString &path, const Request &request)
{
    // Only a plain file: opening a named pipe would wait for a writer.
    QFile file(path);
    // The file type is tested first, so open() never runs on anything but a plain file.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        Decoded out;
        out.failure = Failure::Unreadable;
        out.detail = QFileInfo(path).isFile() ? file.errorString() : u"not a plain file"_s;
        return out;
    }
    return decode(&file, request);
}

QString failureText(Failure failure)
{
    // A Failure value without a case here would yield the same empty text as None.
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Unreadable:
        return u"图片文件无法打开"_s;
    case Failure::NotPicture:
        return u"不是支持的图片格式"_s;
    case Failure::Damaged:
        return u"图片已损坏，无法读取"_s;
    case Failure::TooLarge:
        return u"图片过大，无法读取"_s;
    }
    return {};
}

} // namespace PictureDecoder
