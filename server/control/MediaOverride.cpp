/*
 * Keeps replacement media files in a directory of their own under the data directory, where a
 * lookup finds them by relative path. replaceMedia fills one from an existing file or with
 * generated bytes, mediaOverridePath returns it if present, and clearMediaOverrides removes them
 * all. One mutex keeps lookup, replacement and removal from overlapping.
 */
#include "control/MediaOverride.h"

#include "core/ApiError.h"
#include "core/Origin.h"
#include "media/Manifest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

namespace standin::control {

namespace {

QMutex g_overrideMutex;

QString overrideDir()
{
    return dataDir() + QStringLiteral("/media-override");
}

bool plainRelative(const QString &relative)
{
    // Exactly one lowercase directory and one file name: "audio/a.mp3" passes, "a/b/c.mp3" does
    // not. The pattern allows dots, so ".." needs its own test.
    static const QRegularExpression safe(QStringLiteral("^[a-z]+/[A-Za-z0-9._-]+$"));
    return safe.match(relative).hasMatch() && !relative.contains(QStringLiteral(".."));
}

} // namespace

QString mediaOverridePath(const QString &relative)
{
    if (!plainRelative(relative))
        return {};
    const QString path = overrideDir() + u'/' + relative;
    QMutexLocker lock(&g_overrideMutex);
    return QFileInfo(path).isFile() ? path : QString();
}

QJsonObject replaceMedia(const QJsonObject &request)
{
    const QString relative = request.value(QStringLiteral("path")).toString();
    if (!plainRelative(relative))
        throwValidation(QStringLiteral("path 无效"));
    const QString from = request.value(QStringLiteral("from")).toString();
    const qint64 bytes = qint64(request.value(QStringLiteral("bytes")).toDouble(-1));
    const int seed = request.value(QStringLiteral("seed")).toInt(0);
    QString source;
    // "from" wins over "bytes". Without it, a missing size becomes -1 and is refused, while 0
    // makes an empty file.
    if (!from.isEmpty()) {
        source = mediaFilePath(from);
        if (source.isEmpty())
            throwValidation(QStringLiteral("from 无效"));
    } else if (bytes < 0 || bytes > qint64(1) << 31) {
        throwValidation(QStringLiteral("bytes 无效"));
    }

    const QString path = overrideDir() + u'/' + relative;
    // The version served now (a replacement or the committed file).
    const QDateTime previous = QFileInfo(mediaFilePath(relative)).lastModified();
    // Taken only after the mediaFilePath lookups. QMutex is not recursive, so nothing below may
    // call mediaOverridePath.
    QMutexLocker lock(&g_overrideMutex);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throwValidation(QStringLiteral("无法创建目录"));
    // Writes go to a temporary file that replaces the target at commit(); a throw before that
    // leaves the old version in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwValidation(file.errorString());
    if (!source.isEmpty()) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throwValidation(in.errorString());
        while (!in.atEnd())
            file.write(in.read(1 << 20));
    } else {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < bytes;) {
            const qint64 n = qMin<qint64>(block.size(), bytes - written);
            // The content depends only on position and seed, whatever the block size: position 10
            // with seed 5 gives 315 & 255 = 59.
            for (qint64 i = 0; i < n; ++i)
                block[i] = char(((written + i) * 31 + seed) & 0xff);
            file.write(block.constData(), n);
            written += n;
        }
    }
    if (!file.commit())
        throwValidation(file.errorString());
    // A new version must look new to a validator built from the time, even
    // within the same second as the old one.
    QFile done(path);
    // If the old file dates from 12:00:00.0 and the new one from 12:00:00.4, the new one is set to
    // 12:00:02.0. ReadWrite opens it without truncating the content just written.
    if (previous.isValid() && QFileInfo(path).lastModified() <= previous.addSecs(1) && done.open(QIODevice::ReadWrite))
        done.setFileTime(previous.addSecs(2), QFileDevice::FileModificationTime);
    return QJsonObject{{QStringLiteral("path"), relative}, {QStringLiteral("bytes"), double(QFileInfo(path).size())}};
}

void clearMediaOverrides()
{
    QMutexLocker lock(&g_overrideMutex);
    QDir dir(overrideDir());
    if (dir.exists())
        dir.removeRecursively();
}

} // namespace standin::control
