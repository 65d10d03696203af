/*
 * Resumes playback from a play-history entry. A video goes to the episode navigation; audio
 * becomes a media item with a start position, kept in seconds and multiplied by 1000 where it is
 * handed to the player. An entry with an album id is played within its album's queue, and takes
 * the single-audio path when the album fails to load, is empty or lacks the episode among the
 * fetched entries. The single-audio path prefers the current queue, then a queue built from the
 * history list, then the lone item.
 */
#include "vm/common/PlayHistoryUtils.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "repository/AlbumRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"

using namespace Qt::StringLiterals;
using LogUtils::orNull;

namespace {

// One request for the first 30 entries is made and no further page is asked for, so an episode
// deeper in the album is not found and takes the single-audio path.
constexpr int kAlbumPageSize = 30;

QString seconds(qint64 value)
{
    return QString::number(value) + u"s"_s;
}

// The album entry's own fields win over the episode's.
AudioBean completedEpisode(const AlbumEpisodesBean &entry)
{
    // The episode is dereferenced unchecked, so the caller must pass an entry that has one.
    // Working on a copy leaves the fetched entry unchanged.
    AudioBean episode = *entry.episode;
    if (entry.episodeId && !entry.episodeId->isEmpty())
        episode.id = entry.episodeId;
    if (entry.albumId && !entry.albumId->isEmpty())
        episode.albumId = entry.albumId;
    if (entry.albumName && !entry.albumName->isEmpty())
        episode.albumName = entry.albumName;
    if (entry.podcastName && !entry.podcastName->isEmpty()) {
        if (!episode.podcast)
            episode.podcast = PodcastBean{.commentsEnabled = false};
        episode.podcast->name = entry.podcastName;
        // The nested podcast's id replaces the episode's podcastId, but only for entries that
        // carry a podcast name; for others both stay as the episode had them.
        if (episode.podcast->id && !episode.podcast->id->isEmpty()) {
            episode.podcastId = episode.podcast->id;
            logPrint(u"🔧 Set podcastId from podcast.id: "_s + *episode.podcast->id);
        }
    }
    return episode;
}

// The first match wins if an episode occurs twice; -1 makes the album path fall back to single
// audio.
int indexOfEpisode(const QList<MediaItem> &items, const QString &episodeId)
{
    for (int i = 0; i < items.size(); ++i) {
        if (episodeIdOf(items.at(i)) == episodeId)
            return i;
    }
    return -1;
}

} // namespace

QCoro::Task<> PlayHistoryUtils::playHistoryItem(PlayHistoryBean history, QList<PlayHistoryBean> historyList)
{
    logPrint(u"🚀 === PlayHistoryUtils.playHistoryItem START ==="_s);
    logPrint(u"🚀 History albumId: "_s + orNull(history.albumId));
    logPrint(u"🚀 History album: "_s + (history.album ? orNull(history.album->name) : u"null"_s));
    logPrint(u"🚀 Episode albumId: "_s + (history.episode ? orNull(history.episode->albumId) : u"null"_s));
    logPrint(u"🚀 Episode type: "_s
             + (history.episode ? EpisodeTypeEnum::toText(history.episode->episodeType) : u"null"_s));

    // Tested before any audio work: a video needs neither a media item nor a queue, and the
    // navigation call gets the episode without the entry's position.
    if (history.episode && history.episode->episodeType == EpisodeTypeEnum::video) {
        logPrint(u"🎬 Video episode detected, navigating to video player"_s);
        EpisodeNavigationUtils::navigateToEpisode(*history.episode);
        co_return;
    }

    const bool historyHasAlbum = history.albumId && !history.albumId->isEmpty();
    // Must happen before the conversion below, which sees the episode and not the history entry.
    // An album id the episode already has is kept.
    if (history.episode && (!history.episode->albumId || history.episode->albumId->isEmpty()) && historyHasAlbum)
        history.episode->albumId = history.albumId;

    const MediaItem item = AppUtils::convertAudioBeanToMediaItemBean(history.episode);
    // A finished episode starts again from 0. An unfinished one at 95 seconds goes to the player
    // as 95 * 1000 = 95000.
    const qint64 positionS = history.finished ? 0 : history.currentDuration;

    if (historyHasAlbum)
        co_await playAlbumHistory(history, item, positionS, historyList);
    else
        co_await playSingleAudioHistory(history, item, positionS, historyList);
    logPrint(u"🚀 === PlayHistoryUtils.playHistoryItem END ==="_s);
}

QCoro::Task<> PlayHistoryUtils::playSingleAudioHistory(PlayHistoryBean history, MediaItem item, qint64 positionS,
                                                       QList<PlayHistoryBean> historyList)
{
    AudioPlayerService *service = AppUtils::instance().audioService;
    const QString episodeId = history.episodeIdValue();
    // Without a service this is -1, which skips the queue branch and its use of the pointer and
    // reaches the null check after it.
    const int queued = service ? service->findPlayTagInQueue(episodeId) : -1;

    if (queued >= 0) {
        logPrint(u"🎯 Audio found in current queue at index "_s + QString::number(queued));
        // An episode already queued avoids the clearing and rebuilding below. The call is spawned,
        // so this path returns without waiting for playback, while the others await it.
        AppZone::spawn(service->playMediaItemWithCurrentDuration(item, positionS * 1000));
        co_return;
    }
    if (!service) {
        logPrint(u"❌ No audio service, history entry not played"_s);
        co_return;
    }

    if (!historyList.isEmpty()) {
        logPrint(u"🔧 Creating playlist from history list ("_s + QString::number(historyList.size()) + u" items)"_s);
        const QList<MediaItem> items = AppUtils::historyBeanToListMediaItem(historyList);
        // The index is found in historyList but used on items, so the conversion has to give one
        // item per entry in the same order. For a repeated episode the first entry counts.
        int start = 0;
        for (int i = 0; i < historyList.size(); ++i) {
            if (historyList.at(i).episodeIdValue() == episodeId) {
                start = i;
                break;
            }
        }
        // The service can be destroyed while the flow is suspended in the clearing; the guard then
        // reads null and the flow stops before touching it.
        QPointer<AudioPlayerService> guard(service);
        co_await service->cleanPlayOldList();
        if (!guard)
            co_return;
        // The old queue has to be gone by now: start counts from the head of items, and leftover
        // entries in front would shift it.
        service->appendToQueueInPlace(items);
        co_await service->playMediaItemWithCurrentDuration(items.at(start), positionS * 1000, start);
        logPrint(u"✅ History playlist playback started with position: "_s + seconds(positionS));
        co_return;
    }

    logPrint(u"🔧 Playing single history audio with position"_s);
    co_await service->playMediaItemWithCurrentDuration(item, positionS * 1000, 0);
    logPrint(u"✅ Single audio playback started with position: "_s + seconds(positionS));
}

QCoro::Task<> PlayHistoryUtils::playAlbumHistory(PlayHistoryBean history, MediaItem item, qint64 positionS,
                                                 QList<PlayHistoryBean> historyList)
{
    logPrint(u"🎵 === _playAlbumHistory START ==="_s);
    logPrint(u"🎵 Album name: "_s + (history.album ? orNull(history.album->name) : u"null"_s));
    logPrint(u"🎵 Album id: "_s + orNull(history.albumId));
    // playHistoryItem comes here only with a non-empty album id. The test covers any other caller,
    // and the dereference of albumId below relies on it.
    if (!history.albumId || history.albumId->isEmpty()) {
        logPrint(u"❌ Album ID is null or empty, falling back to single audio"_s);
        co_await playSingleAudioHistory(history, item, positionS, historyList);
        co_return;
    }

    // A coroutine cannot await inside a handler: the fallbacks run after the try.
    bool fallBack = false;
    try {
        QVariantMap params;
        params.insert(u"albumId"_s, *history.albumId);
        params.insert(u"MaxResultCount"_s, kAlbumPageSize);
        params.insert(u"SkipCount"_s, 0);
        // GCC 12 mishandles temporaries inside a co_await expression: named task.
        const AlbumRepository repository;
        QCoro::Task<QList<AlbumEpisodesBean>> query = repository.queryAllAudioListByAlbum(params);
        const QList<AlbumEpisodesBean> entries = co_await std::move(query);
        if (entries.isEmpty()) {
            logPrint(u"❌ Album playlist is empty or null"_s);
            AppUtils::instance().showToast(u"专辑播放列表为空"_s);
            fallBack = true;
        } else {
            for (int i = 0; i < qMin<qsizetype>(3, entries.size()); ++i) {
                const AlbumEpisodesBean &entry = entries.at(i);
                logPrint(u"🎵 Album episode["_s + QString::number(i) + u"] - episodeId: "_s + orNull(entry.episodeId)
                         + u", name: "_s + (entry.episode ? orNull(entry.episode->name) : u"null"_s));
            }
            // Entries without an episode are dropped, so positions here can differ from those in
            // entries: with the second of three missing, the third becomes index 1. The start
            // index is therefore searched in the converted items.
            QList<AudioBean> episodes;
            for (const AlbumEpisodesBean &entry : entries) {
                if (entry.episode)
                    episodes.append(completedEpisode(entry));
            }
            // Ends with the toast alone. The single-audio path is taken for an album with no
            // entries, not for one whose entries all lack an episode.
            if (episodes.isEmpty()) {
                logPrint(u"❌ No valid audio beans found in album episodes"_s);
                AppUtils::instance().showToast(u"专辑中没有有效的音频"_s);
                co_return;
            }
            const QList<MediaItem> items = AppUtils::instance().convertToListMediaItem(episodes);
            const int start = indexOfEpisode(items, history.episodeIdValue());
            AudioPlayerService *service = AppUtils::instance().audioService;
            if (start < 0) {
                // Starting the album elsewhere at this entry's second would play
                // another episode from the wrong place and report it there.
                logPrint(u"❌ Resumed episode is not among the album's first entries, falling back to single audio"_s);
                fallBack = true;
            } else if (!service) {
                // No fallback is requested, since the single-audio path needs the same service and
                // would stop as well.
                logPrint(u"❌ No audio service, album not played"_s);
            } else {
                logPrint(u"🎯 Found target audio at album index: "_s + QString::number(start));
                // Awaited inside the try, so an exception while starting the queue also leads to
                // the toast and the fallback.
                co_await service->playNewQueue(items, start, positionS * 1000);
                logPrint(u"✅ Album playback started with position: "_s + seconds(positionS));
            }
        }
    } catch (...) {
        logPrint(u"💥 Error loading album playlist: "_s + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"加载专辑播放列表失败"_s);
        fallBack = true;
    }
    // Passes on the same position and the full history list, so the episode resumes at the same
    // second, but the queue around it may be the history instead of the album.
    if (fallBack)
        co_await playSingleAudioHistory(history, item, positionS, historyList);
}
