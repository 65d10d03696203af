// The media-item conversions of AppUtils.
#include "app/AppZone.h"
#include "app/NavigateUtils.h"
#include "service/audio_player_service.h"
#include "utils/AppUtils.h"
#include "utils/LogUtils.h"

using namespace Qt::StringLiterals;
namespace K = MediaItemKeys;

namespace {

// Turns an absent text into an empty one, so the item's fields and most extras hold a string in
// every case.
QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString(u""_s));
}

// The text form of an optional value in the debug lines.
QString shown(const std::optional<QString> &text)
{
    return text ? *text : u"null"_s;
}

} // namespace

// Builds the player's item from an episode in three steps: the extras map, then the video and text
// addresses, then the item's own fields. An absent episode still gives a playable item, with
// default values and no video or text address.
MediaItem AppUtils::convertAudioBeanToMediaItemBean(const std::optional<AudioBean> &episode)
{
    // The default bean stands in for an absent episode, so the reads below need no check of their
    // own.
    const AudioBean bean = episode.value_or(AudioBean{});
    logPrint(u"=== Converting AudioBean to MediaItem ==="_s);
    if (episode) {
        logPrint(u"Episode name: "_s + shown(bean.name));
        logPrint(u"Episode id: "_s + shown(bean.id));
        logPrint(u"Podcast id: "_s + shown(bean.podcastId));
        logPrint(u"Album id: "_s + shown(bean.albumId));
        logPrint(u"Album name: "_s + shown(bean.albumName));
        logPrint(u"Episode type: "_s + EpisodeTypeEnum::toText(bean.episodeType));
        logPrint(u"fullUrl: "_s + shown(bean.fullUrl));
        logPrint(u"externalUrl: "_s + shown(bean.externalUrl));
        logPrint(u"url: "_s + shown(bean.url));
    } else {
        logPrint(u"Episode: null"_s);
    }

    const std::optional<QString> podcastLogo = bean.podcast ? bean.podcast->logoFullUrl : std::nullopt;
    // The podcast's logo wins whenever it is present, even as an empty text; the episode's own
    // logo is used only when the podcast or its logo is absent. The result serves both as the
    // author icon and as the item's artUri.
    const std::optional<QString> authorIcon = podcastLogo ? podcastLogo : bean.logoFullUrl;

    QVariantMap extras;
    extras.insert(K::playingPlayCountStr, orEmpty(bean.playedCountStr));
    extras.insert(K::playingAuthorIcon, orEmpty(authorIcon));
    extras.insert(K::playingDescription, orEmpty(bean.description));
    // Present with no value when the episode has no picture of its own.
    extras.insert(K::playingAlbumIcon, bean.logoFullUrl ? QVariant(*bean.logoFullUrl) : QVariant());
    extras.insert(K::playingEpisodeId, orEmpty(bean.id));
    extras.insert(K::playingFileSize, bean.size);
    extras.insert(K::playingPushTime, orEmpty(bean.publishDate));
    extras.insert(K::playingPlayedDuration, bean.currentDuration);
    extras.insert(K::playingPodcastId, orEmpty(bean.podcastId));
    extras.insert(K::playingAlbumId, orEmpty(bean.albumId));

    if (episode) {
        bool foundVideo = false;
        // Later attachments overwrite earlier ones, because insert replaces the value under a key:
        // with two of type 2, the second address is kept. Types other than 2 and 5 add nothing.
        for (const AttachmentsBean &attachment : bean.attachments) {
            if (!attachment.fullUrl)
                continue; // an absent address is skipped, an empty one is not
            if (attachment.resourceType == 2) {
                extras.insert(K::playingVideoUrl, *attachment.fullUrl);
                // Set for an empty address too, so such an attachment also keeps the fallback
                // below from running.
                foundVideo = true;
            } else if (attachment.resourceType == 5) {
                extras.insert(K::playingTextUrl, *attachment.fullUrl);
            }
        }
        // A video episode without a video attachment borrows one of its own addresses, tried in
        // the order listed. With an empty fullUrl and externalUrl "e", the video address becomes
        // "e" and url is not looked at. If none has text, the key stays out of the map.
        if (bean.episodeType == EpisodeTypeEnum::video && !foundVideo) {
            const std::pair<const std::optional<QString> *, QString> candidates[] = {
                {&bean.fullUrl, u"Using fullUrl for video: "_s},
                {&bean.externalUrl, u"Using externalUrl for video: "_s},
                {&bean.url, u"Using url for video: "_s},
            };
            for (const auto &[address, line] : candidates) {
                // Unlike the attachments above, an empty address counts as missing here and the
                // search moves on.
                if (address->has_value() && !(*address)->isEmpty()) {
                    extras.insert(K::playingVideoUrl, **address);
                    logPrint(line + **address);
                    break;
                }
            }
        }
    }

    logPrint(u"Episode type: "_s + EpisodeTypeEnum::toText(bean.episodeType));
    // The default "null" shows up only when the key was not inserted; the two ids below need none,
    // since they are inserted in every case.
    logPrint(u"Extras video URL: "_s + extras.value(K::playingVideoUrl, u"null"_s).toString());
    logPrint(u"Extras episode id: "_s + extras.value(K::playingEpisodeId).toString());
    logPrint(u"Extras podcast id: "_s + extras.value(K::playingPodcastId).toString());

    MediaItem item;
    // The item's id is the episode's fullUrl, not its id; the episode id travels in the extras
    // under playingEpisodeId.
    item.id = orEmpty(bean.fullUrl);
    item.title = orEmpty(bean.name);
    item.album = orEmpty(bean.albumName);
    item.artist = bean.podcast ? orEmpty(bean.podcast->name) : QString(u""_s);
    item.duration = bean.duration;
    item.artUri = QUrl(orEmpty(authorIcon));
    item.playable = true;
    item.extras = extras;
    return item;
}

// Converts play history records one to one, after completing each episode from its record. The
// list is taken by reference and changed: the caller's episodes keep the copied position and album
// id.
QList<MediaItem> AppUtils::historyBeanToListMediaItem(QList<PlayHistoryBean> &historyList)
{
    QList<MediaItem> items;
    items.reserve(historyList.size());
    for (PlayHistoryBean &record : historyList) {
        // Must come before the conversion, which reads currentDuration into the extras as the
        // played duration.
        if (record.episode)
            record.episode->currentDuration = record.currentDuration;
        // True for a missing episode as well; then the line below is logged, but there is nothing
        // to write the album id into.
        const bool episodeLacksAlbum = !record.episode || !record.episode->albumId || record.episode->albumId->isEmpty();
        if (episodeLacksAlbum && record.albumId && !record.albumId->isEmpty()) {
            logPrint(u"🔧 historyBeanToListMediaItem: Fixing missing albumId in episode for "_s
                     + (record.episode ? shown(record.episode->name) : u"null"_s));
            if (record.episode)
                record.episode->albumId = record.albumId;
        }
        // A record without an episode still adds an item, so positions in the result match those
        // in the history list.
        items.append(convertAudioBeanToMediaItemBean(record.episode));
    }
    return items;
}

// Converts the episodes that have a size and shows a toast for each one left out. Positions can
// shift: sizes 5, 0, 7 give two items, and the third episode lands at index 1.
QList<MediaItem> AppUtils::convertToListMediaItem(const QList<AudioBean> &episodes)
{
    QList<MediaItem> items;
    for (const AudioBean &episode : episodes) {
        if (episode.size < 1) {
            showToast(episode.nameValue() + u"当前资源不可播放"_s);
            continue;
        }
        items.append(convertAudioBeanToMediaItemBean(episode));
    }
    return items;
}

// Hands the item to the player before the play page is requested. Without an audioService the
// playing step is skipped, but the page is still pushed.
void AppUtils::jumpAndPlayAudio(const std::optional<AudioBean> &episode)
{
    const MediaItem item = convertAudioBeanToMediaItemBean(episode);
    if (audioService)
        audioService->playMediaItem(item);
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/audio"_s));
}
