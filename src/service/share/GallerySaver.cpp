#include "service/share/GallerySaver.h"

#include "base/AppError.h"
#include "base/AppPaths.h"
#include "base/LogUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoro/QCoroNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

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

bool GallerySaver::hasImageEnding(const QString &text)
{
    static const QStringList endings{u".jpeg"_s, u".png"_s, u".jpg"_s,  u".gif"_s,
                                     u".webp"_s, u".tif"_s, u".heic"_s, u".avif"_s};
    return std::any_of(endings.cbegin(), endings.cend(),
                       [&](const QString &ending) { return text.contains(ending, Qt::CaseInsensitive); });
}

namespace {
// The extension the album copy takes: the name's own when it names the
// detected format, else the format's ("image_1.jpg" holding a PNG becomes
// "image_1.png").
QString albumSuffix(const QFileInfo &source, const QByteArray &format)
{
    const QString own = source.suffix().toLower();
    const QString detected = QString::fromLatin1(format).toLower();
    if (detected.isEmpty())
        return source.suffix();
    const bool jpeg = detected == u"jpeg"_s || detected == u"jpg"_s;
    if (own == detected || (jpeg && (own == u"jpg"_s || own == u"jpeg"_s)))
        return source.suffix();
    return jpeg ? u"jpg"_s : detected;
}
} // namespace

bool GallerySaver::saveToAppAlbum(const QString &path) const
{
    if (path.isEmpty())
        throw AppError(u"图片路径为空"_s);
    if (!hasImageEnding(path))
        throw AppError(u"不支持的图片格式: "_s + path);
    // The ending only lets the path in: the content decides.
    QImageReader reader(path);
    if (!reader.canRead() || reader.read().isNull())
        throw AppError(u"不是可识别的图片: "_s + reader.errorString());
    // By content: a reader opened on a name guesses from its extension first.
    QByteArray format;
    {
        QFile sniffed(path);
        if (sniffed.open(QIODevice::ReadOnly))
            format = QImageReader::imageFormat(&sniffed);
    }
    const QString folder = albumFolder();
    if (!QDir().mkpath(folder))
        throw AppError(u"无法创建相册目录 "_s + folder);

    const QFileInfo source(path);
    const QString stem = source.completeBaseName();
    const QString extension = albumSuffix(source, format);
    const QString suffix = extension.isEmpty() ? QString() : u"."_s + extension;
    QString target = folder + u'/' + stem + suffix;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + u'/' + stem + u" ("_s + QString::number(n) + u')' + suffix;
    // QFile::copy never replaces an existing file.
    if (!QFile::copy(path, target))
        throw AppError(u"无法写入 "_s + target);
    return QFileInfo::exists(target);
}

QCoro::Task<bool> GallerySaver::saveToAppAlbumFrom(QString pathOrUrl) const
{
    if (pathOrUrl.isEmpty())
        throw AppError(u"图片路径为空"_s);
    if (!hasImageEnding(pathOrUrl))
        throw AppError(u"不支持的图片格式: "_s + pathOrUrl);
    const QUrl url(pathOrUrl);
    if (url.isLocalFile())
        co_return saveToAppAlbum(url.toLocalFile());
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        co_return saveToAppAlbum(pathOrUrl);

    const GallerySaver saver = *this; // the caller's saver may be gone when the answer comes
    QCoro::Task<QByteArray> fetch = fetchBytes(url);
    const QByteArray bytes = co_await std::move(fetch);
    // A folder of its own keeps the address's file name without meeting
    // another download of the same name.
    QTemporaryDir folder(AppPaths::temporaryDir() + u"/album-XXXXXX"_s);
    if (!folder.isValid())
        throw AppError(u"无法创建临时目录"_s);
    QString name = QFileInfo(url.path()).fileName();
    if (name.isEmpty() || name == u"."_s || name == u".."_s || !hasImageEnding(name))
        name = u"image.jpg"_s;
    const QString temp = folder.filePath(name);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        throw AppError(u"无法写入临时文件: "_s + file.errorString());
    file.close();
    co_return saver.saveToAppAlbum(temp); // the folder and its file go with `folder`
}

QCoro::Task<QByteArray> GallerySaver::fetchBytes(QUrl url, qint64 maxBytes)
{
    // Both released with deleteLater: the reply may still be inside one of its
    // own signals when this coroutine ends, and the client owns the reply.
    const auto later = [](QObject *object) { object->deleteLater(); };
    std::unique_ptr<QNetworkAccessManager, decltype(later)> client(new QNetworkAccessManager, later);
    std::unique_ptr<QNetworkReply, decltype(later)> reply(client->get(QNetworkRequest(url)), later);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [tooLarge, maxBytes, raw = reply.get()](qint64 received, qint64 total) {
                         if (*tooLarge || (received <= maxBytes && total <= maxBytes))
                             return;
                         *tooLarge = true;
                         QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                     });
    QNetworkReply *pending = reply.get();
    co_await pending;
    if (*tooLarge)
        throw AppError(u"图片过大"_s);
    if (reply->error() != QNetworkReply::NoError)
        throw AppError(reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw AppError(u"HTTP "_s + QString::number(status));
    co_return reply->readAll();
}

void ImageDownloaderService::setPicturesFolder(const QString &folder)
{
    picturesOverride() = folder;
}

QString ImageDownloaderService::picturesFolder()
{
    return picturesOverride();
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
        file.close();
        saved = GallerySaver(picturesOverride()).saveToAppAlbum(tempPath);
    } catch (...) {
        LogUtils::log(u"保存图库失败："_s + describeException(std::current_exception()));
        saved = false;
    }
    if (!tempPath.isEmpty())
        QFile::remove(tempPath); // a failed deletion is ignored
    return saved;
}
