#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

// The app's picture album: a "禾音" folder under the user's Pictures folder.
class GallerySaver
{
public:
    // baseFolder: the Pictures folder; empty for the user's own.
    explicit GallerySaver(QString baseFolder = {});

    QString albumFolder() const;
    // Copies an image file into the album under its own base name, never over
    // an existing file (" (1)", " (2)" ... before the extension); the copy's
    // extension is the one of the format the content has. Throws AppError for
    // an empty path, a path without an image ending, a file that does not
    // decode as an image or a failed copy; true once the copy exists.
    bool saveToAppAlbum(const QString &path) const;
    // The same for a local path or an http(s) address. An address is checked
    // for an image ending first, then fetched (at most kMaxDownloadBytes) into
    // a temporary file of its own under the app's temporary folder, which is
    // deleted afterwards whatever happens.
    QCoro::Task<bool> saveToAppAlbumFrom(QString pathOrUrl) const;

    // Whether the text holds one of the picture endings (".jpeg", ".png",
    // ".jpg", ".gif", ".webp", ".tif", ".heic", ".avif"), in any letter case.
    static bool hasImageEnding(const QString &text);

    // The body of a GET on a fresh client with default settings. Throws
    // AppError on a network error, a status outside 2xx or a body larger
    // than maxBytes.
    static constexpr qint64 kMaxDownloadBytes = 50 * 1024 * 1024;
    static QCoro::Task<QByteArray> fetchBytes(QUrl url, qint64 maxBytes = kMaxDownloadBytes);

private:
    QString m_baseFolder;
};

// Saves pictures the app holds in memory into the album.
class ImageDownloaderService
{
public:
    // Never throws: false (and the log line "保存图库失败：") on any failure.
    static bool saveImageBytesToGallery(const QByteArray &bytes, const QString &name);
    // Tests point the album elsewhere; empty restores the user's Pictures folder.
    static void setPicturesFolder(const QString &folder);
    static QString picturesFolder();

private:
    static bool requestPermission();
    static bool saveToGalleryManually(const QByteArray &bytes, const QString &name);
};
