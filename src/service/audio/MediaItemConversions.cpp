// The media-item conversions of AppUtils.
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

using namespace Qt::StringLiterals;
namespace K = MediaItemKeys;

namespace {

// Flattens an absent text into a present one, so that extras and item fields filled through it
// hold a plain string. A text that is present passes through unchanged, even when it is empty.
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

// Builds the player's item from an episode in three steps: the plain extras, then the video and
// text addresses, then the item's own fields. An absent episode does not fail: it is read as a
// default bean and still gives an item marked playable, with the address steps skipped.
MediaItem AppUtils::convertAudioBeanToMediaItemBean(const std::optional<AudioBean> &episode)
{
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
    // The podcast's logo wins over the episode's own, and the test is for presence only: a podcast
    // logo that is present but empty still keeps the episode's picture from being used. The result
    // serves twice, as the author icon extra and as artUri.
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
        // insert replaces an earlier value, so with two attachments of type 2 the later address is
        // the one that stays; the same goes for type 5. Attachments of other types add nothing.
        for (const AttachmentsBean &attachment : bean.attachments) {
            if (!attachment.fullUrl)
                continue; // an absent address is skipped, an empty one is not
            if (attachment.resourceType == 2) {
                extras.insert(K::playingVideoUrl, *attachment.fullUrl);
                foundVideo = true;
            } else if (attachment.resourceType == 5) {
                extras.insert(K::playingTextUrl, *attachment.fullUrl);
            }
        }
        // The bean's own addresses stand in only when no type 2 attachment supplied one. An
        // attachment with an empty address has already set foundVideo, so it blocks this fallback
        // too.
        if (bean.episodeType == EpisodeTypeEnum::video && !foundVideo) {
            // The order is the priority. The candidates are pointers, so the optionals are not
            // copied. With fullUrl empty, externalUrl absent and url "v", the first two are passed
            // over and "v" becomes the video address.
            const std::pair<const std::optional<QString> *, QString> candidates[] = {
                {&bean.fullUrl, u"Using fullUrl for video: "_s},
                {&bean.externalUrl, u"Using externalUrl for video: "_s},
                {&bean.url, u"Using url for video: "_s},
            };
            for (const auto &[address, line] : candidates) {
                if (address->has_value() && !(*address)->isEmpty()) {
                    extras.insert(K::playingVideoUrl, **address);
                    logPrint(line + **address);
                    break;
                }
            }
        }
    }

    logPrint(u"Episode type: "_s + EpisodeTypeEnum::toText(bean.episodeType));
    logPrint(u"Extras video URL: "_s + extras.value(K::playingVideoUrl, u"null"_s).toString());
    logPrint(u"Extras episode id: "_s + extras.value(K::playingEpisodeId).toString());
    logPrint(u"Extras podcast id: "_s + extras.value(K::playingPodcastId).toString());

    MediaItem item;
    // The item is identified by the address it plays from, not by the episode's id; that id
    // travels in the extras under playingEpisodeId. mediaItemToLocalBean relies on this when it
    // reads the id back as pathUrl.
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

// Converts a history list and writes to the caller's records on the way: the listening position
// and, where needed, the album id are copied from the record into its episode. A record without an
// episode still gives an item, so the result has the same length and order as the input.
QList<MediaItem> AppUtils::historyBeanToListMediaItem(QList<PlayHistoryBean> &historyList)
{
    QList<MediaItem> items;
    items.reserve(historyList.size());
    for (PlayHistoryBean &record : historyList) {
        if (record.episode)
            record.episode->currentDuration = record.currentDuration;
        // An absent episode, an absent album id and an empty one all count as lacking. The
        // record's album id is used only when it has text itself, so an id the episode already
        // carries is not overwritten.
        const bool episodeLacksAlbum = !record.episode || !record.episode->albumId || record.episode->albumId->isEmpty();
        if (episodeLacksAlbum && record.albumId && !record.albumId->isEmpty()) {
            logPrint(u"🔧 historyBeanToListMediaItem: Fixing missing albumId in episode for "_s
                     + (record.episode ? shown(record.episode->name) : u"null"_s));
            if (record.episode)
                record.episode->albumId = record.albumId;
        }
        items.append(convertAudioBeanToMediaItemBean(record.episode));
    }
    return items;
}

// Converts episodes in order and drops those with a size below 1, with a toast for each one
// dropped. The result can therefore be shorter than the input, and an index into the input does
// not fit it; startNewPlayback recounts for that reason.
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

// Hands the item to the service before the player page is pushed. The page opens even when there
// is no audio service, and the navigation is spawned, so the caller does not wait for it.
void AppUtils::jumpAndPlayAudio(const std::optional<AudioBean> &episode)
{
    const MediaItem item = convertAudioBeanToMediaItemBean(episode);
    if (audioService)
        audioService->playMediaItem(item);
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/audio"_s));
}

namespace {

// An episode of unknown type counts as audio, so a missing type does not keep it out of the queue.
// startNewPlayback uses this test both to filter and to count, and the two must agree.
bool playsAsAudio(const AudioBean &episode)
{
    return episode.episodeType == EpisodeTypeEnum::audio || episode.episodeType == EpisodeTypeEnum::unknown;
}

// A stored text as an extra: present with no value when the row has none.
QVariant storedText(const LocalAudioBean::Text &text)
{
    return text ? QVariant(*text) : QVariant();
}

// A text extra: none when the key is missing or holds no value.
std::optional<QString> textExtra(const QVariantMap &extras, const QString &key)
{
    const QVariant value = extras.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

// Starts a queue from a list in which only some episodes may be playable. Two filters apply, the
// type here and the size in convertToListMediaItem, so index has to be translated from the full
// list to the converted one. When either filter leaves nothing, playback is untouched and no page
// opens.
void AppUtils::startNewPlayback(const QList<AudioBean> &episodes, int index)
{
    QList<AudioBean> audio;
    for (const AudioBean &episode : episodes) {
        if (playsAsAudio(episode))
            audio.append(episode);
    }
    if (audio.isEmpty()) {
        showToast(u"没有可播放的音频节目"_s);
        return;
    }
    const QList<MediaItem> items = convertToListMediaItem(audio);
    if (items.isEmpty())
        return;

    // The tapped episode's place among the converted items: the playable
    // audio episodes before it. A tapped episode that was not converted
    // starts the queue at its head.
    int start = 0;
    // An index outside the list is accepted and leaves start at 0.
    if (index >= 0 && index < episodes.size()) {
        const AudioBean &tapped = episodes.at(index);
        if (playsAsAudio(tapped) && tapped.size >= 1) {
            // Both filters are repeated here and must change together with them. For a video, an
            // audio of size 5, an audio of size 0 and an audio of size 9, with index 3, only the
            // second episode counts: start is 1, and item 1 of the two converted ones is the
            // tapped episode.
            for (int i = 0; i < index; ++i) {
                if (playsAsAudio(episodes.at(i)) && episodes.at(i).size >= 1)
                    ++start;
            }
        }
    }
    if (audioService)
        AppZone::spawn(audioService->playNewQueue(items, start));
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/audio"_s));
}

// Builds an item that plays from disk: its id is the row's file path, where an item made from an
// episode carries a web address. The picture comes from logo, while logoFullUrl goes to the author
// icon extra.
MediaItem AppUtils::localAudioBeanToMediaItem(const LocalAudioBean &row)
{
    QVariantMap extras;
    extras.insert(K::playingPlayCountStr, storedText(row.playedCountStr));
    extras.insert(K::playingAuthorIcon, orEmpty(row.logoFullUrl));
    extras.insert(K::playingDescription, orEmpty(row.description));
    extras.insert(K::playingAlbumIcon, storedText(row.logo));
    extras.insert(K::playingEpisodeId, orEmpty(row.episodeId));
    extras.insert(K::playingFileSize, row.totalSize);
    extras.insert(K::playingPushTime, orEmpty(row.publishDate));
    // The episode's length: a downloaded row keeps no listening position.
    extras.insert(K::playingPlayedDuration, row.duration);
    extras.insert(K::playingPodcastId, orEmpty(row.podcastId));
    extras.insert(K::playingTextUrl, storedText(row.textWebUrl));
    extras.insert(K::playingVideoUrl, storedText(row.videoUrl));
    extras.insert(K::playingAlbumId, storedText(row.albumId));

    MediaItem item;
    item.id = orEmpty(row.filePath);
    item.title = orEmpty(row.name);
    item.album = row.albumName.value_or(QString());
    item.artist = orEmpty(row.podcastName);
    item.duration = row.duration;
    item.artUri = QUrl(orEmpty(row.logo));
    item.playable = true;
    item.extras = extras;
    return item;
}

// Turns a stored row back into an episode that can go through convertAudioBeanToMediaItemBean. The
// podcast object is not filled, so the row's podcastName does not travel along and an item made
// from this episode takes the fallback for its artist.
AudioBean AppUtils::localAudioBeanToAudioBean(const LocalAudioBean &row)
{
    AudioBean episode;
    episode.id = row.episodeId;
    episode.name = row.name;
    episode.description = row.description;
    episode.logoFullUrl = row.logoFullUrl;
    episode.podcastId = row.podcastId;
    episode.albumId = row.albumId;
    episode.albumName = row.albumName;
    episode.duration = int(row.duration);
    episode.publishDate = row.publishDate;
    episode.playedCountStr = row.playedCountStr;
    episode.size = row.totalSize;
    episode.url = row.pathUrl;
    episode.fullUrl = row.pathUrl;
    episode.externalUrl = row.textWebUrl;
    // A row has no type field to copy here, so the type follows from the video address: absent or
    // empty means audio.
    const QString video = row.videoUrl.value_or(QString());
    if (!video.isEmpty()) {
        // Type 2 with fullUrl set is what convertAudioBeanToMediaItemBean looks for, so the video
        // address gets back into the extras.
        episode.attachments = {AttachmentsBean{.url = video, .fullUrl = video, .resourceType = 2}};
        episode.episodeType = EpisodeTypeEnum::video;
    } else {
        episode.episodeType = EpisodeTypeEnum::audio;
    }
    return episode;
}

// Makes the row a new download starts from, in waiting state. The item's own fields are copied
// first, the rest comes from the extras, and an item without extras returns early with those
// fields at their defaults, the episode id among them.
LocalAudioBean AppUtils::mediaItemToLocalBean(const MediaItem &item)
{
    LocalAudioBean row;
    row.status = DownloadStatus::waiting;
    row.speed = u"0 KB/s"_s;
    row.name = item.title;
    row.albumName = item.album;
    row.podcastName = item.artist;
    row.pathUrl = item.id;
    row.duration = item.duration;
    // An item without a picture leaves logo absent, where toString would have stored a present but
    // empty text.
    if (!item.artUri.isEmpty())
        row.logo = item.artUri.toString();
    // No file path: the download manager sets it when it places the file.
    if (item.extras.isEmpty())
        return row;
    const QVariantMap &x = item.extras;
    row.logoFullUrl = textExtra(x, K::playingAuthorIcon).value_or(QString(u""_s));
    row.description = textExtra(x, K::playingDescription).value_or(QString(u""_s));
    row.episodeId = textExtra(x, K::playingEpisodeId).value_or(QString(u""_s));
    row.publishDate = textExtra(x, K::playingPushTime).value_or(QString(u""_s));
    row.podcastId = textExtra(x, K::playingPodcastId).value_or(QString(u""_s));
    // From here on a missing extra stays absent in the row, unlike the five texts above, which get
    // a present value in any case.
    row.albumId = textExtra(x, K::playingAlbumId);
    row.textWebUrl = textExtra(x, K::playingTextUrl);
    row.videoUrl = textExtra(x, K::playingVideoUrl);
    row.playedCountStr = textExtra(x, K::playingPlayCountStr);
    // A missing or unreadable size becomes 0, since toLongLong gives 0 for what it cannot convert.
    row.totalSize = x.value(K::playingFileSize).toLongLong();
    return row;
}
