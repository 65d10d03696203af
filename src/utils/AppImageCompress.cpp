#include "utils/AppUtils.h"

#include "base/AppPaths.h"
#include "base/LogUtils.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace {
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 600;
constexpr int kQuality = 90;

// Scaled down, keeping proportions, no further than to stay at least
// 800 wide and 600 high; never scaled up.
QSize targetSize(const QSize &size)
{
    const double ratio = std::min(double(size.width()) / kMinWidth, double(size.height()) / kMinHeight);
    if (ratio <= 1.0)
        return size;
    return QSize(qRound(size.width() / ratio), qRound(size.height() / ratio));
}

QByteArray compressToJpeg(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // upright from the picture's own orientation data
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return {};
    }
    const QSize size = targetSize(image.size());
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A fresh image carries none of the source's text chunks or comments.
    const QImage clean = image.convertToFormat(QImage::Format_RGB32);
    const QImage bare(clean.constBits(), clean.width(), clean.height(), clean.bytesPerLine(), clean.format());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kQuality);
    if (!writer.write(bare)) {
        *error = writer.errorString();
        return {};
    }
    return bytes;
}
} // namespace

std::optional<QString> AppUtils::compressAppImage(const QString &path)
{
    QString error;
    const QByteArray bytes = compressToJpeg(path, &error);
    if (!error.isEmpty()) {
        logPrint(u"图片压缩失败: "_s + error);
        return std::nullopt;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    const QString folder = AppPaths::cacheDir() + u"/mivo_image"_s;
    if (!QDir().mkpath(folder)) {
        logPrint(u"图片压缩失败: cannot create "_s + folder);
        return std::nullopt;
    }
    // Two pictures in the same millisecond must not share a file: the caller
    // of the first still holds its path.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString target = folder + u'/' + QString::number(stamp) + u".jpg"_s;
    while (QFile::exists(target))
        target = folder + u'/' + QString::number(++stamp) + u".jpg"_s;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        logPrint(u"图片压缩失败: "_s + file.errorString());
        file.remove();
        return std::nullopt;
    }
    return target;
}
