/*
 * Turns a stored download record into a decision: missing, audio or video, together with the path
 * to play. The stored path is tried first, then a copy rebuilt below the current documents folder,
 * and only an existing file gets past this stage. The kind is then read from the record's video
 * address, path and name. Nothing is written back; the repaired values live in the returned
 * record.
 */
#include "vm/download/DownloadOpening.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The stored path rebuilt under the current documents folder, or "" when the
// stored text cannot name a file inside it.
QString repairedPath(const QString &stored, const QString &documentsDir)
{
    // Whole segments are compared, so "a..b" is accepted while "x/../y" is rejected.
    const QStringList segments = stored.split(u'/');
    if (segments.contains(u".."_s))
        return {};
    qsizetype from = -1;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i] == u"audio"_s || segments[i] == u"video"_s) {
            from = i;
            break;
        }
    }
    // "/old/audio/7/a.mp3" gives "audio/7/a.mp3", and "/old/a.mp3" gives "a.mp3". The first
    // matching segment counts, so later folders of the same name stay in the tail.
    const QString tail = from >= 0 ? segments.mid(from).join(u'/') : segments.constLast();
    if (tail.isEmpty())
        return {};
    const QString candidate = documentsDir + u'/' + tail;
    // The canonical file must lie below the documents folder: a link inside it
    // must not lead the player elsewhere.
    const QString canonicalRoot = QFileInfo(documentsDir).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, which ends the repair here. The
    // slash added to the root keeps a sibling such as "/docs2" from passing as "/docs".
    const QString canonical = QFileInfo(candidate).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty() || !canonical.startsWith(canonicalRoot + u'/'))
        return {};
    return candidate;
}

} // namespace

QString DownloadOpening::extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot);
}

DownloadOpening DownloadOpening::resolve(LocalAudioBean record, const QString &documentsDir)
{
    DownloadOpening opening;
    QString localPath = record.filePath.value_or(QString());
    // An empty stored path skips the repair and ends as Missing at the next check.
    if (!localPath.isEmpty() && !isFile(localPath)) {
        const QString repaired = repairedPath(localPath, documentsDir);
        if (!isFile(repaired)) {
            opening.record = record;
            return opening;
        }
        localPath = repaired;
        record.filePath = repaired;
    }
    if (!isFile(localPath)) {
        opening.record = record;
        return opening;
    }

    const QString filePath = record.filePath.value_or(QString());
    const bool hasVideoUrl = !record.videoUrl.value_or(QString()).trimmed().isEmpty();
    bool video = hasVideoUrl;
    if (!video) {
        video = extensionOf(filePath) == u".mp4"_s || filePath.contains(u"/video/"_s)
             || record.name.value_or(QString()).contains(u"晨帆"_s);
        if (video)
            record.videoUrl = u"file://"_s + localPath;
    }
    opening.kind = video ? Kind::Video : Kind::Audio;
    opening.localPath = localPath;
    opening.record = record;
    return opening;
}
