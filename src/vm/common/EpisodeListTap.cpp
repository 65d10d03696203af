/*
 * Decides whether a tapped row starts a new queue from its list or is opened alone through
 * EpisodeNavigationUtils.
 */
#include "vm/common/EpisodeListTap.h"

#include "service/audio/AudioPlayerService.h"
#include "vm/common/EpisodeNavigationUtils.h"

void tapEpisodeInList(const QList<AudioBean> &loaded, int index)
{
    // A stale index is ignored silently, whereas navigateToEpisodeList would show a toast.
    if (index < 0 || index >= loaded.size())
        return;
    const AudioBean &episode = loaded.at(index);
    const bool playable = episode.episodeType == EpisodeTypeEnum::audio || episode.episodeType == EpisodeTypeEnum::unknown;
    AudioPlayerService *service = AudioPlayerService::instance();
    // -1 means the episode is not in the queue.
    if (playable && service && service->findPlayTagInQueue(episode.idValue()) == -1)
        EpisodeNavigationUtils::navigateToEpisodeList(loaded, index);
    else
        EpisodeNavigationUtils::navigateToEpisode(episode);
}
