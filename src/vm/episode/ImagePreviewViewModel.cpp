/*
 * Keeps the address of the picture shown full screen and saves it through a chain of coroutines.
 * downloadImage spawns downloadImageFlow, which raises the saving flag and awaits
 * downloadForMobile; that step tries the saver on the address and falls back to
 * manualDownloadForMobile. An error from the fallback travels up to downloadImageFlow, which logs
 * it and shows the failure toast. Both download steps are static and take the address by value, so
 * they need nothing from the view model if the page closes meanwhile.
 */
#include "vm/episode/ImagePreviewViewModel.h"

#include "base/AppError.h"
#include "base/AppPaths.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "service/share/GallerySaver.h"
#include "utils/AppUtils.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
GallerySaver appSaver()
{
    return GallerySaver(ImageDownloaderService::picturesFolder());
}
} // namespace

ImagePreviewViewModel::ImagePreviewViewModel(QObject *parent) : QObject(parent) {}

bool ImagePreviewViewModel::closesOnRelease(double verticalVelocity)
{
    // The sign is dropped, so up and down count alike; a speed of exactly 100 does not close,
    // 100.5 does.
    return std::abs(verticalVelocity) > kCloseSpeed;
}

void ImagePreviewViewModel::setArgument(const QVariant &argument)
{
    m_argument = argument;
    const QVariantMap map = argument.toMap();
    // A missing key, or an argument that cannot be read as a map, gives an empty address, which
    // downloadImageFlow answers with a toast.
    m_imageUrl = map.value(u"text"_s).toString();
    m_heroTag = map.value(u"id"_s).toString();
    Q_EMIT changed();
}

void ImagePreviewViewModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT changed();
}

void ImagePreviewViewModel::downloadImage()
{
    // A QCoro task starts running when it is called, so the first tap has already set the flag and
    // a second one stops here.
    if (m_saving)
        return;
    AppZone::spawn(downloadImageFlow());
}

QCoro::Task<> ImagePreviewViewModel::downloadImageFlow()
{
    if (m_imageUrl.isEmpty()) {
        AppUtils::instance().showToast(u"图片地址为空"_s);
        co_return;
    }
    // The object may be destroyed during the await; this pointer then turns null, and members may
    // be touched afterwards only if it is still set.
    QPointer<ImagePreviewViewModel> self(this);
    setSaving(true);
    try {
        QCoro::Task<> saving = downloadForMobile(m_imageUrl);
        co_await std::move(saving);
    } catch (...) {
        logPrint(u"下载图片失败: "_s + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"图片保存失败"_s);
    }
    // A page closed meanwhile is left alone.
    if (self)
        setSaving(false);
}

QCoro::Task<> ImagePreviewViewModel::downloadForMobile(QString address)
{
    bool stored = false;
    try {
        QCoro::Task<bool> direct = appSaver().saveToAppAlbumFrom(address);
        stored = co_await std::move(direct);
    } catch (...) {
        logPrint(u"ImagePreview: 相册直接保存失败: "_s + describeException(std::current_exception()));
        stored = false;
    }
    if (stored) {
        AppUtils::instance().showToast(u"图片已保存到相册"_s);
        co_return;
    }
    // co_await is not allowed inside a catch handler, so the handler above only clears the flag
    // and the fallback is awaited here.
    QCoro::Task<> manual = manualDownloadForMobile(address);
    co_await std::move(manual);
}

QCoro::Task<> ImagePreviewViewModel::manualDownloadForMobile(QString address)
{
    try {
        QCoro::Task<QByteArray> fetch = GallerySaver::fetchBytes(QUrl(address));
        const QByteArray bytes = co_await std::move(fetch);
        const QString temp =
            AppPaths::temporaryDir() + u"/image_"_s + QString::number(QDateTime::currentMSecsSinceEpoch()) + u".jpg"_s;
        bool stored = false;
        QString failure;
        {
            // The block ends the file's life, so it is flushed and closed before the saver opens
            // it by path.
            QFile file(temp);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                failure = u"无法写入临时文件: "_s + file.errorString();
        }
        if (failure.isEmpty()) {
            try {
                stored = appSaver().saveToAppAlbum(temp);
            } catch (...) {
                // Kept as text rather than thrown on, so that the temporary file is still removed
                // below.
                failure = describeException(std::current_exception());
            }
        }
        // Deleted whatever the saver said; a file that stays counts as a failure.
        if (QFile::exists(temp) && !QFile::remove(temp) && failure.isEmpty())
            failure = u"无法删除临时文件 "_s + temp;
        if (!failure.isEmpty())
            throw AppError(failure);
        if (!stored)
            throw AppError(u"保存到相册失败"_s);
        AppUtils::instance().showToast(u"图片已保存到相册"_s);
    } catch (...) {
        throw AppError(u"手动下载失败: "_s + describeException(std::current_exception()));
    }
}
