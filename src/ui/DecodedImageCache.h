#pragma once

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QUrl>

// Network pictures on disk at the size a view decodes them to, one file per
// address and decode size, under one cap for the whole folder: a list of
// covers keeps thumbnails, not the originals. The least recently used files
// go first when the cap is passed. Used from the picture decoder's workers:
// every member may be called from any thread.
class DecodedImageCache
{
public:
    static DecodedImageCache &instance();

    static constexpr qint64 kMaxBytes = 64ll * 1024 * 1024;

    // The folder, under the application cache folder.
    static QString directory();
    // The file that holds `url` decoded for `decodeSize`; a valid `shownSize`
    // (the view's box in device pixels, smaller than decodeSize) is a size of
    // its own.
    static QString filePath(const QUrl &url, const QSize &decodeSize, const QSize &shownSize = {});

    // The stored picture, or a null image. A hit counts as a use.
    QImage find(const QUrl &url, const QSize &decodeSize, const QSize &shownSize = {});
    // Stores the decoded picture, then trims the folder to the cap.
    void insert(const QUrl &url, const QSize &decodeSize, const QImage &image, const QSize &shownSize = {});

    // Bytes in the folder as last counted.
    qint64 totalBytes();
    // Tests: a smaller cap.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

private:
    DecodedImageCache() = default;
    void trim();
    qint64 countedBytes(); // with m_lock held

    QMutex m_lock;

    qint64 m_maxBytes = kMaxBytes;
    qint64 m_total = -1;    // -1: not counted yet
    QString m_countedDir;   // the folder m_total counts (tests move the cache folder)
};
