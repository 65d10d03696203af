#pragma once

#include <QString>

// The app's picture album: a "禾音" folder under the user's Pictures folder.
class GallerySaver
{
public:
    // baseFolder: the Pictures folder; empty for the user's own.
    explicit GallerySaver(QString baseFolder = {});

    QString albumFolder() const;
    // Copies an image file into the album under its own base name, never over
    // an existing file (" (1)", " (2)" ... before the extension). Throws
    // AppError for an empty path, a file that does not decode as an image or
    // a failed copy; true once the copy exists.
    bool saveToAppAlbum(const QString &path) const;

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

private:
    static bool requestPermission();
    static bool saveToGalleryManually(const QByteArray &bytes, const QString &name);
};
