/*
 * Stores pictures held in memory as files in the user's album. The bytes first go to a temporary
 * file, because the album step works on a path: it decodes that file as a check, then copies it
 * under a free name. Failures travel as exceptions up to saveToGalleryManually, which logs them
 * and turns them into false. The base folder comes from a process-wide override, read anew for
 * each save.
 */
#include "service/gallery_saver.h"

#include "app/AppError.h"
#include "utils/AppPaths.h"
#include "utils/LogUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
QString &picturesOverride()
{
    static QString folder;
    return folder;
}
} // namespace

GallerySaver::GallerySaver(QString baseFolder) : m_baseFolder(std::move(baseFolder)) {}

QString GallerySaver::albumFolder() const
{
    const QString base = m_baseFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
        : m_baseFolder;
    return base + u"/禾音"_s;
}

bool GallerySaver::saveToAppAlbum(const QString &path) const
{
    if (path.isEmpty())
        throw AppError(u"图片路径为空"_s);
    // The content decides, not the name's extension.
    QImageReader reader(path);
    // canRead() only recognises the format; read() decodes the pixels too, so data that merely
    // starts like an image is refused.
    if (!reader.canRead() || reader.read().isNull())
        throw AppError(u"不是可识别的图片: "_s + reader.errorString());
    const QString folder = albumFolder();
    if (!QDir().mkpath(folder))
        throw AppError(u"无法创建相册目录 "_s + folder);

    const QFileInfo source(path);
    const QString stem = source.completeBaseName();
    // Only the last extension is split off: a taken "a.tar.gz" is tried next as "a.tar (1).gz". A
    // name without an extension gets no trailing dot.
    const QString suffix = source.suffix().isEmpty() ? QString() : u"."_s + source.suffix();
    QString target = folder + u'/' + source.fileName();
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + u'/' + stem + u" ("_s + QString::number(n) + u')' + suffix;
    // QFile::copy never replaces an existing file.
    if (!QFile::copy(path, target))
        throw AppError(u"无法写入 "_s + target);
    return QFileInfo::exists(target);
}

void ImageDownloaderService::setPicturesFolder(const QString &folder)
{
    picturesOverride() = folder;
}

bool ImageDownloaderService::requestPermission()
{
    // A Linux desktop has no photo-library permission to ask for.
    return true;
}

bool ImageDownloaderService::saveImageBytesToGallery(const QByteArray &bytes, const QString &name)
{
    if (!requestPermission())
        return false;
    return saveToGalleryManually(bytes, name);
}

bool ImageDownloaderService::saveToGalleryManually(const QByteArray &bytes, const QString &name)
{
    QString tempPath;
    bool saved = false;
    try {
        // Only the base name of the caller's name, inside the app's own temp folder.
        QString baseName = QFileInfo(name).fileName();
        if (baseName.isEmpty() || baseName == u"."_s || baseName == u".."_s)
            throw AppError(u"文件名无效: "_s + name);
        tempPath = AppPaths::temporaryDir() + u'/' + baseName;
        QFile file(tempPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(file.errorString());
        if (file.write(bytes) != bytes.size())
            throw AppError(file.errorString());
        // Closing flushes what QFile still buffers; the album step opens the file by path and
        // could otherwise see a short one.
        file.close();
        saved = GallerySaver(picturesOverride()).saveToAppAlbum(tempPath);
    } catch (...) {
        LogUtils::log(u"保存图库失败："_s + describeException(std::current_exception()));
        saved = false;
    }
    // Reached after success and failure alike; the path is still empty when the name was refused.
    if (!tempPath.isEmpty())
        QFile::remove(tempPath); // a failed deletion is ignored
    return saved;
}
