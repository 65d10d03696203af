/*
 * Stores decoded images as PNG files and keeps their folder within a byte cap. find refreshes a
 * file's modification time, which trim reads as the time of last use. insert writes a file,
 * adjusts the running total and trims when the cap is passed. The total is guarded by m_lock; a
 * negative one means unknown and makes the next count scan the folder.
 */
#include "ui/DecodedImageCache.h"

#include "base/AppPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

DecodedImageCache &DecodedImageCache::instance()
{
    static DecodedImageCache cache;
    return cache;
}

QString DecodedImageCache::directory()
{
    return AppPaths::cacheDir() + u"/images"_s;
}

QString DecodedImageCache::filePath(const QUrl &url, const QSize &decodeSize, const QSize &shownSize)
{
    // The size is part of the key: one URL decoded to 200 by 100 and to 400 by 200 ends in
    // @200x100 and @400x200, and so gets two files.
    QString key = url.toString(QUrl::FullyEncoded) + u'@' + QString::number(decodeSize.width()) + u'x'
        + QString::number(decodeSize.height());
    if (shownSize.isValid())
        key += u'/' + QString::number(shownSize.width()) + u'x' + QString::number(shownSize.height());
    // The hash gives a name of fixed length, free of the URL's slashes.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return directory() + u'/' + QString::fromLatin1(hash) + u".png"_s;
}

QImage DecodedImageCache::find(const QUrl &url, const QSize &decodeSize, const QSize &shownSize)
{
    const QString path = filePath(url, decodeSize, shownSize);
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QImageReader reader(path, "png");
    QImage image = reader.read();
    if (image.isNull()) {
        const QMutexLocker lock(&m_lock);
        QFile::remove(path); // damaged: fetch it again next time
        // The removed file's size was not subtracted, so the total is dropped and counted afresh
        // when next needed.
        m_total = -1;
        return {};
    }
    QFile file(path);
    // If the file cannot be opened for writing it keeps its old time, and the image is still
    // returned.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return image;
}

void DecodedImageCache::insert(const QUrl &url, const QSize &decodeSize, const QImage &image, const QSize &shownSize)
{
    if (image.isNull())
        return;
    QDir().mkpath(directory());
    const QString path = filePath(url, decodeSize, shownSize);
    // Encoded outside the lock; only the replace and the count are under it.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, so returning before the commit leaves an existing
    // entry as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "png"))
        return;
    const QMutexLocker lock(&m_lock);
    countedBytes(); // counted before the replace, so that the difference below is right
    // 0 for a new file. When 30 KB replace 50 KB, the total falls by 20 KB.
    const qint64 before = QFileInfo(path).size();
    if (!file.commit())
        return;
    m_total += QFileInfo(path).size() - before;
    trim();
}

qint64 DecodedImageCache::totalBytes()
{
    const QMutexLocker lock(&m_lock);
    return countedBytes();
}

// The caller must hold m_lock. A changed cache folder forces a recount too.
qint64 DecodedImageCache::countedBytes()
{
    if (m_total < 0 || m_countedDir != directory()) {
        m_countedDir = directory();
        m_total = 0;
        const QFileInfoList files = QDir(directory()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &info : files)
            m_total += info.size();
    }
    return m_total;
}

void DecodedImageCache::trim()
{
    if (countedBytes() <= m_maxBytes)
        return;
    // Oldest use first, down to nine tenths of the cap so that not every
    // insert has to trim.
    QFileInfoList files = QDir(directory()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    // Summed from the listing itself, so the stored total is reset to what was found on disk.
    qint64 total = 0;
    for (const QFileInfo &info : std::as_const(files))
        total += info.size();
    for (const QFileInfo &info : std::as_const(files)) {
        // With a cap of 100 MB and 104 MB found, files go until at most 90 MB remain.
        if (total <= m_maxBytes * 9 / 10)
            break;
        // A file that cannot be removed still counts, and the loop moves on to the next oldest.
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
    m_total = total;
}
