#include "ui/ImagePicker.h"

#include "base/AppError.h"
#include "base/AppPaths.h"
#include "base/LogUtils.h"
#include "nav/RouteEntry.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

ImagePicker::Factory &installedFactory()
{
    static ImagePicker::Factory factory;
    return factory;
}

// A name no earlier pick holds: the caller of an earlier pick may still
// upload its file.
QString freshCopyPath()
{
    const QString folder = AppPaths::temporaryDir();
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString path = folder + u"/picked_"_s + QString::number(stamp) + u".jpg"_s;
    while (QFile::exists(path))
        path = folder + u"/picked_"_s + QString::number(++stamp) + u".jpg"_s;
    return path;
}

// Raster formats only: a vector picture (SVG) can pull in other files of the
// listener's while it is drawn, and is no photo.
const QList<QByteArray> &rasterFormats()
{
    static const QList<QByteArray> formats = [] {
        QList<QByteArray> known;
        const QList<QByteArray> installed = QImageReader::supportedImageFormats();
        for (const char *format : {"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff"}) {
            if (installed.contains(format))
                known << QByteArray(format);
        }
        return known;
    }();
    return formats;
}

struct CopyOutcome
{
    QString path;
    QString error; // set when the copy failed
};

} // namespace

ImagePicker::ImagePicker(QObject *parent) : QObject(parent) {}

ImagePicker::~ImagePicker()
{
    // A pick still waiting for the file dialog ends as cancelled, so its
    // coroutine does not stay suspended for ever.
    if (m_pending)
        m_pending->deliver(QVariant());
}

ImagePicker *ImagePicker::create()
{
    if (installedFactory())
        return installedFactory()();
    return new ImagePicker;
}

void ImagePicker::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

QCoro::Task<std::optional<QString>> ImagePicker::pickImage(ImagePickOptions options)
{
    // A second request while the dialog is up replaces the first, which ends as cancelled.
    if (m_pending)
        m_pending->deliver(QVariant());
    auto pending = std::make_shared<RouteResult>();
    m_pending = pending;
    Q_EMIT fileDialogRequested(nameFilters(), startFolder());
    // Only locals from here on: the picker may be gone when the answer comes.
    QCoro::Task<QVariant> answer = awaitRouteResult(pending);
    const QVariant chosen = co_await std::move(answer);
    const QUrl file = chosen.toUrl();
    if (!chosen.isValid() || file.isEmpty())
        co_return std::nullopt;
    if (!file.isLocalFile())
        throw AppError(u"不是本地文件: "_s + file.toDisplayString());
    // Decoded on a worker: a large photo would hold the window for seconds.
    auto promise = std::make_shared<QPromise<CopyOutcome>>();
    QFuture<CopyOutcome> copying = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, source = file.toLocalFile(), options] {
        CopyOutcome outcome;
        try {
            outcome.path = scaledCopy(source, options);
        } catch (const AppError &error) {
            outcome.error = error.message();
        } catch (const std::exception &error) {
            outcome.error = QString::fromUtf8(error.what());
        }
        promise->addResult(outcome);
        promise->finish();
    });
    const CopyOutcome outcome = co_await copying;
    if (!outcome.error.isEmpty())
        throw AppError(outcome.error);
    co_return outcome.path;
}

void ImagePicker::fileChosen(const QUrl &file)
{
    if (const std::shared_ptr<RouteResult> pending = std::exchange(m_pending, {}))
        pending->deliver(file);
}

void ImagePicker::fileDialogCancelled()
{
    if (const std::shared_ptr<RouteResult> pending = std::exchange(m_pending, {}))
        pending->deliver(QVariant());
}

QSize ImagePicker::fittedSize(const QSize &size, int maxWidth, int maxHeight)
{
    if (size.width() <= maxWidth && size.height() <= maxHeight)
        return size;
    const double ratio = std::min(double(maxWidth) / size.width(), double(maxHeight) / size.height());
    return QSize(std::max(1, qRound(size.width() * ratio)), std::max(1, qRound(size.height() * ratio)));
}

QString ImagePicker::scaledCopy(const QString &sourcePath, ImagePickOptions options)
{
    QImageReader reader(sourcePath);
    reader.setAutoTransform(true);
    // The format by content, not by the file's name.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        throw AppError(u"无法读取图片: "_s + reader.errorString());
    if (!rasterFormats().contains(reader.format().toLower()))
        throw AppError(u"无法读取图片: "_s + QString::fromLatin1(reader.format()));
    // Scaled while decoding where the format can (JPEG): a picture declaring
    // thousands of pixels each way is never held whole.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize fitted = fittedSize(upright, options.maxWidth, options.maxHeight);
        if (fitted != upright)
            reader.setScaledSize(turned ? fitted.transposed() : fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(u"无法读取图片: "_s + reader.errorString());
    const QSize target = fittedSize(image.size(), options.maxWidth, options.maxHeight);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Drawn onto a fresh white image: JPEG has no alpha (transparent parts turn
    // white, not black), and a fresh image carries none of the source's text
    // chunks, which the JPEG writer would otherwise copy as comments.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QString path = freshCopyPath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(u"无法写入图片: "_s + file.errorString());
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(options.quality);
    if (!writer.write(flat) || !file.commit())
        throw AppError(u"无法写入图片: "_s + writer.errorString());
    return path;
}

QStringList ImagePicker::nameFilters()
{
    QStringList patterns;
    for (const QByteArray &format : rasterFormats())
        patterns << u"*."_s + QString::fromLatin1(format);
    return {u"图片 ("_s + patterns.join(u' ') + u')'};
}

QUrl ImagePicker::startFolder()
{
    // A fresh account has no Pictures folder yet: it is made (as the gallery
    // saver makes it) rather than opening the dialog in the bare home folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir().mkpath(pictures))
        return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}
