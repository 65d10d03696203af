/*
 * Builds the path where an episode's download is stored and decides whether a given path may be
 * used for one. pathForTask picks the folder, has safeFileName clean the title, and falls back to
 * longer names while another row holds the path. Its result must pass isInsideDownloadFolders,
 * which also works on its own for paths from elsewhere. Clashes are looked for in the rows passed
 * in, not on disk.
 */
#include "service/download/DownloadPaths.h"

#include "base/AppError.h"
#include "base/AppPaths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

bool isUnwanted(char32_t c)
{
    return c == U'/' || c == U'\\' || c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Drops characters from the end, whole code points at a time, until the UTF-8
// form fits.
QString cutToBytes(const QString &text, qsizetype maxBytes)
{
    // Code points rather than UTF-16 units, so a surrogate pair is never split. With maxBytes 3,
    // "aéé" (5 bytes) loses one é and returns as "aé".
    QList<uint> points = text.toUcs4();
    while (!points.isEmpty()) {
        const QString candidate = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()),
                                                    points.size());
        if (candidate.toUtf8().size() <= maxBytes)
            return candidate;
        points.removeLast();
    }
    return QString();
}

QString canonicalDir(const QString &dir)
{
    // Resolves links and ".."; empty when the folder does not exist.
    return QFileInfo(dir).canonicalFilePath();
}

} // namespace

namespace DownloadPaths {

QString documentsDir()
{
    return AppPaths::documentsDir();
}

QString audioDir()
{
    return ensured(documentsDir() + u"/audio"_s);
}

QString videoDir()
{
    return ensured(documentsDir() + u"/video"_s);
}

QString safeFileName(const std::optional<QString> &title, const QString &extension, const QString &suffix)
{
    QString cleaned;
    for (char32_t c : title.value_or(QString()).toUcs4()) {
        if (!isUnwanted(c))
            cleaned += QString::fromUcs4(&c, 1);
    }
    // Runs after the separators are gone: "../a" has become "..a" by now and ends as "a".
    qsizetype firstKept = 0;
    while (firstKept < cleaned.size() && cleaned.at(firstKept) == u'.')
        ++firstKept;
    cleaned = cleaned.mid(firstKept);
    if (cleaned.trimmed().isEmpty())
        cleaned = u"unknown"_s;
    // Counted in UTF-8 bytes: ".mp3" alone leaves 251 for the title, and with " (12345678)" 240.
    const qsizetype room = kMaxFileNameBytes - suffix.toUtf8().size() - extension.toUtf8().size();
    cleaned = cutToBytes(cleaned, room);
    if (cleaned.isEmpty())
        cleaned = u"unknown"_s;
    return cleaned + suffix + extension;
}

QString pathForTask(const LocalAudioBean &task, const QList<LocalAudioBean> &rows)
{
    const bool video = task.isVideo();
    const QString folder = video ? videoDir() : audioDir();
    const QString extension = video ? u".mp4"_s : u".mp3"_s;
    const QString id = task.key();

    // The task's own row is skipped, so deriving its path again does not count as a clash.
    auto usedByOther = [&](const QString &path) {
        for (const LocalAudioBean &row : rows) {
            if (row.key() != id && row.filePath.value_or(QString()) == path)
                return true;
        }
        return false;
    };

    QString path = folder + u'/' + safeFileName(task.name, extension);
    if (usedByOther(path)) {
        // Two episodes with one title: keep their bytes apart.
        const QString tag = safeFileName(id.left(8), QString());
        path = folder + u'/' + safeFileName(task.name, extension, u" ("_s + tag + u')');
        if (usedByOther(path)) {
            // The first eight characters clash too, so the whole id tells them apart.
            const QString fullTag = safeFileName(id, QString());
            path = folder + u'/' + safeFileName(task.name, extension, u" ("_s + fullTag + u')');
        }
    }
    if (!isInsideDownloadFolders(path))
        throw AppError(u"refused download path: "_s + path);
    return path;
}

bool isInsideDownloadFolders(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    // A symbolic link at the path could point anywhere.
    if (info.isSymLink())
        return false;
    const QString parent = canonicalDir(info.absolutePath());
    // Without this, an unresolved parent would equal an unresolved media folder, both being empty.
    if (parent.isEmpty())
        return false;
    // Equality, not a prefix test: a file in a subfolder such as audio/x is refused.
    return parent == canonicalDir(audioDir()) || parent == canonicalDir(videoDir());
}

} // namespace DownloadPaths
