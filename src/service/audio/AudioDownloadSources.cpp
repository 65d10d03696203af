// The audio service's downloaded episodes: a queued entry whose episode has a
// finished download plays from its file, however it becomes current (a tap,
// a skip, the end of the entry before, the desktop's controls, a restore);
// once the download is gone it plays from its network address again.
#include "base/AppError.h"
#include "base/LogUtils.h"
#include "db/DatabaseHelper.h"
#include "service/audio/AudioPlayerService.h"
#include "service/download/DownloadPaths.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
// Episode id -> the file of its finished download, and the address it came from.
struct Downloads
{
    QHash<QString, QString> files;
    QHash<QString, QString> origins;
};

Downloads finishedDownloads()
{
    Downloads downloads;
    // No table yet means nothing was ever downloaded; reading it would create it.
    if (!QFileInfo::exists(DatabaseHelper::instance().databasePath()))
        return downloads;
    try {
        for (const LocalAudioBean &row : DatabaseHelper::instance().fetchCompletedTasks()) {
            const QString episode = row.episodeId.value_or(QString());
            if (episode.isEmpty())
                continue;
            const QString origin = row.pathUrl.value_or(QString());
            if (AudioPlayerService::isNetworkId(origin))
                downloads.origins.insert(episode, origin);
            const QString file = row.filePath.value_or(QString());
            const QFileInfo info(file);
            if (info.isAbsolute() && info.isFile() && DownloadPaths::isInsideDownloadFolders(file))
                downloads.files.insert(episode, file);
        }
    } catch (...) {
        logPrint(u"Downloads not read for the queue: "_s + describeException(std::current_exception()));
    }
    return downloads;
}
} // namespace

QList<MediaItem> AudioPlayerService::withDownloadSources(QList<MediaItem> items)
{
    const Downloads downloads = finishedDownloads();
    for (MediaItem &item : items) {
        const QString episode = episodeIdOf(item);
        if (episode.isEmpty())
            continue;
        // The network address is remembered while the entry is queued: the
        // row that also knows it goes with the download.
        if (isNetworkId(item.id))
            m_networkAddresses.insert(episode, item.id);
        else if (downloads.origins.contains(episode))
            m_networkAddresses.insert(episode, downloads.origins.value(episode));
        if (const auto file = downloads.files.constFind(episode); file != downloads.files.cend())
            item.id = *file;
        else if (!isNetworkId(item.id) && m_networkAddresses.contains(episode))
            item.id = m_networkAddresses.value(episode);
    }
    return items;
}

QList<QUrl> AudioPlayerService::sourcesOf(const QList<MediaItem> &items)
{
    QList<QUrl> sources;
    sources.reserve(items.size());
    for (const MediaItem &item : items)
        sources << switchSourceFor(item.id);
    return sources;
}

void AudioPlayerService::followDownloads()
{
    if (controlsGone())
        return;
    const QList<MediaItem> before = queue();
    const QList<MediaItem> after = withDownloadSources(before);
    if (after == before)
        return;
    logPrint(u"Queued entries follow the downloads"_s);
    setQueueInPlace(after);
    if (m_audioPlayer && m_audioPlayer->hasSource()) {
        // Only the entries that changed get another address; the rest keep
        // the one the player was given.
        QList<QUrl> sources;
        for (const MediaItem &item : after) {
            const QUrl file = switchSourceFor(item.id);
            sources << (file.isEmpty() ? QUrl(item.id) : file);
        }
        m_audioPlayer->replaceSources(sources);
    }
    // The current entry names its new address too (a retry reloads it).
    if (const auto current = currentMediaItem()) {
        for (const MediaItem &item : after) {
            if (sameEpisode(item, *current) && !episodeIdOf(item).isEmpty() && item.id != current->id) {
                MediaItem moved = *current;
                moved.id = item.id;
                publishMediaItem(moved);
                break;
            }
        }
    }
}
