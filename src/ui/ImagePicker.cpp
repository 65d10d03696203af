#include "ui/ImagePicker.h"

#include "base/AppError.h"
#include "base/AppPaths.h"
#include "base/LogUtils.h"
#include "nav/RouteEntry.h"
#include "ui/PictureDecoder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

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
    if (!file.isLocalFile()) {
        LogUtils::error(u"picked a file that is not local: "_s + file.toDisplayString());
        throw AppError(u"只能选择本机上的图片"_s);
    }
    // Decoded on the picture decoder's worker: a large photo would hold the
    // window for seconds.
    QCoro::Task<CopyOutcome> copying = PictureDecoder::onWorker<CopyOutcome>([source = file.toLocalFile(), options] {
        CopyOutcome outcome;
        try {
            outcome.path = scaledCopy(source, options);
        } catch (const AppError &error) {
            outcome.error = error.message();
        } catch (const std::exception &error) {
            LogUtils::error(u"picture copy failed: "_s + QString::fromUtf8(error.what()));
            outcome.error = PictureDecoder::failureText(PictureDecoder::Failure::Damaged);
        }
        return outcome;
    });
    const CopyOutcome outcome = co_await std::move(copying);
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
    // Scaled while decoding where the format can (JPEG): a picture declaring
    // thousands of pixels each way is never held whole.
    PictureDecoder::Request request;
    request.formats = PictureDecoder::Formats::Local;
    request.bound = QSize(options.maxWidth, options.maxHeight);
    PictureDecoder::Decoded decoded = PictureDecoder::decodeFile(sourcePath, request);
    if (!decoded.ok()) {
        // The reader's words (English) and the path go to the log only.
        LogUtils::error(u"picture not read: "_s + decoded.detail);
        throw AppError(PictureDecoder::failureText(decoded.failure));
    }
    QImage image = std::move(decoded.image);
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
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(options.quality);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(flat) || !file.commit()) {
        LogUtils::error(u"picture copy not written: "_s + file.errorString() + u" / "_s + writer.errorString());
        throw AppError(u"无法保存图片副本"_s);
    }
    return path;
}

QStringList ImagePicker::nameFilters()
{
    QStringList patterns;
    for (const QByteArray &format : PictureDecoder::formats(PictureDecoder::Formats::Local))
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
