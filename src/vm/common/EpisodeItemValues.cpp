/*
 * Resolves the texts and numbers of one episode row from up to three records: an episode, a
 * play-history entry and a queue item. Each setter keeps the raw QVariant for QML to read back,
 * stores a typed copy next to it and emits the single changed() signal that the properties share.
 * The getters cache nothing: every read walks the typed copies again in order of precedence. The
 * formatted texts build on those getters, so they follow the same choice of source.
 */
#include "vm/common/EpisodeItemValues.h"

#include "utils/AppUtils.h"

#include <QJSValue>

using namespace Qt::StringLiterals;

namespace {

// A text extra: none when the key is missing or holds no value.
std::optional<QString> textExtra(const MediaItem &item, const QString &key)
{
    // A missing key yields an invalid variant. An empty text passes the test below and counts as
    // present, so callers that need real content must check for it themselves.
    const QVariant value = item.extras.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// Absent for undefined, null and any value that is not the wanted record.
template<typename T>
std::optional<T> recordOf(const QVariant &value)
{
    // Compares the exact type instead of asking whether a conversion exists, so a map or text that
    // merely resembles the record counts as absent.
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    return std::nullopt;
}

std::optional<MediaItem> mediaItemOf(const QVariant &value)
{
    // Takes three forms: the record itself, a variant map, or a script value around an object.
    // Undefined and null script values are not objects and fall through to none.
    if (value.metaType() == QMetaType::fromType<MediaItem>())
        return value.value<MediaItem>();
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return MediaItem::fromVariantMap(value.toMap());
    // A map built in QML may still be wrapped as a script value.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue script = value.value<QJSValue>();
        if (script.isObject())
            return MediaItem::fromVariantMap(script.toVariant().toMap());
    }
    return std::nullopt;
}

} // namespace

EpisodeItemValues::EpisodeItemValues(QObject *parent)
    : QObject(parent)
{
}

void EpisodeItemValues::setSources(std::optional<AudioBean> episode, std::optional<PlayHistoryBean> playHistory,
                                   std::optional<MediaItem> mediaItem)
{
    // The arguments are moved from here on, so the input variants below are built from the
    // members. One signal after all six assignments keeps bindings from seeing a mix of old and
    // new sources.
    m_episode = std::move(episode);
    m_playHistory = std::move(playHistory);
    m_mediaItem = std::move(mediaItem);
    m_episodeInput = m_episode ? QVariant::fromValue(*m_episode) : QVariant();
    m_playHistoryInput = m_playHistory ? QVariant::fromValue(*m_playHistory) : QVariant();
    // Exposed as a map, the form QML itself passes in; setMediaItemInput can read it back.
    m_mediaItemInput = m_mediaItem ? QVariant(m_mediaItem->toVariantMap()) : QVariant();
    Q_EMIT changed();
}

void EpisodeItemValues::setEpisodeInput(const QVariant &value)
{
    // Kept even when it is not a usable record: QML reads back what it wrote, while the typed copy
    // becomes empty and the getters move on to the next source.
    m_episodeInput = value;
    m_episode = recordOf<AudioBean>(value);
    Q_EMIT changed();
}

void EpisodeItemValues::setPlayHistoryInput(const QVariant &value)
{
    m_playHistoryInput = value;
    m_playHistory = recordOf<PlayHistoryBean>(value);
    Q_EMIT changed();
}

void EpisodeItemValues::setMediaItemInput(const QVariant &value)
{
    m_mediaItemInput = value;
    m_mediaItem = mediaItemOf(value);
    Q_EMIT changed();
}

const AudioBean *EpisodeItemValues::historyEpisode() const
{
    // Points into m_playHistory, so the pointer must not be kept across a call that replaces the
    // history entry.
    if (m_playHistory && m_playHistory->episode)
        return &*m_playHistory->episode;
    return nullptr;
}

QString EpisodeItemValues::title() const
{
    // Presence decides, not content: an episode without a name lets the history's name through,
    // while a name of "" ends the search and the title stays empty.
    if (m_episode && m_episode->name)
        return *m_episode->name;
    if (const AudioBean *h = historyEpisode(); h && h->name)
        return *h->name;
    return m_mediaItem ? m_mediaItem->title : QString();
}

QString EpisodeItemValues::podcastName() const
{
    // Both the podcast and its name must be present. The fallback runs per value, so the name may
    // come from the episode and the icon from the history entry.
    if (m_episode && m_episode->podcast && m_episode->podcast->name)
        return *m_episode->podcast->name;
    if (const AudioBean *h = historyEpisode(); h && h->podcast && h->podcast->name)
        return *h->podcast->name;
    return m_mediaItem ? m_mediaItem->artist : QString();
}

QString EpisodeItemValues::podcastIcon() const
{
    if (m_episode && m_episode->podcast && m_episode->podcast->logoFullUrl)
        return *m_episode->podcast->logoFullUrl;
    if (const AudioBean *h = historyEpisode(); h && h->podcast && h->podcast->logoFullUrl)
        return *h->podcast->logoFullUrl;
    if (m_mediaItem)
        return textExtra(*m_mediaItem, MediaItemKeys::playingAuthorIcon).value_or(QString());
    return {};
}

QString EpisodeItemValues::episodeIcon() const
{
    if (m_episode && m_episode->logoFullUrl)
        return *m_episode->logoFullUrl;
    if (const AudioBean *h = historyEpisode(); h && h->logoFullUrl)
        return *h->logoFullUrl;
    if (m_mediaItem)
        return textExtra(*m_mediaItem, MediaItemKeys::playingAlbumIcon).value_or(QString());
    return {};
}

int EpisodeItemValues::duration() const
{
    // A plain number cannot be absent, so the mere presence of the record settles it: an episode
    // with duration 0 hides a history episode with 300.
    if (m_episode)
        return m_episode->duration;
    if (const AudioBean *h = historyEpisode())
        return h->duration;
    return m_mediaItem ? int(m_mediaItem->duration) : 0;
}

QString EpisodeItemValues::playedCount() const
{
    if (m_episode && m_episode->playedCountStr)
        return *m_episode->playedCountStr;
    if (const AudioBean *h = historyEpisode(); h && h->playedCountStr)
        return *h->playedCountStr;
    if (m_mediaItem)
        return textExtra(*m_mediaItem, MediaItemKeys::playingPlayCountStr).value_or(QString());
    return {};
}

QString EpisodeItemValues::publishDate() const
{
    if (m_episode && m_episode->publishDate)
        return *m_episode->publishDate;
    if (const AudioBean *h = historyEpisode(); h && h->publishDate)
        return *h->publishDate;
    if (m_mediaItem)
        return textExtra(*m_mediaItem, MediaItemKeys::playingPushTime).value_or(QString());
    return {};
}

qint64 EpisodeItemValues::fileSize() const
{
    if (m_episode)
        return m_episode->size;
    if (const AudioBean *h = historyEpisode())
        return h->size;
    // A missing key converts to 0, which showSize() then treats as nothing to show.
    if (m_mediaItem)
        return m_mediaItem->extras.value(MediaItemKeys::playingFileSize).toLongLong();
    return 0;
}

EpisodeTypeEnum::Value EpisodeItemValues::kind() const
{
    // Never read from a queue item: its badge would only guess.
    if (m_episode)
        return m_episode->episodeType;
    if (const AudioBean *h = historyEpisode())
        return h->episodeType;
    return EpisodeTypeEnum::unknown;
}

bool EpisodeItemValues::hasDocuments() const
{
    // An episode with no attachments answers false at once; the history's attachments are not
    // consulted.
    if (m_episode)
        return !m_episode->attachments.isEmpty();
    if (const AudioBean *h = historyEpisode())
        return !h->attachments.isEmpty();
    return false;
}

std::optional<QString> EpisodeItemValues::albumId() const
{
    if (m_episode && m_episode->albumId)
        return m_episode->albumId;
    // The entry's nested album goes before its flat albumId. The albumId of the episode nested in
    // the history entry is not consulted.
    if (m_playHistory && m_playHistory->album && m_playHistory->album->id)
        return m_playHistory->album->id;
    if (m_playHistory && m_playHistory->albumId)
        return m_playHistory->albumId;
    if (m_mediaItem)
        return textExtra(*m_mediaItem, MediaItemKeys::playingAlbumId);
    return std::nullopt;
}

std::optional<AudioBean> EpisodeItemValues::resolvedEpisode() const
{
    // Picks one whole record and merges nothing. With a nameless episode and a named history
    // episode, title() shows the history's name while the record returned here still has none.
    if (m_episode)
        return m_episode;
    if (const AudioBean *h = historyEpisode())
        return *h;
    if (m_mediaItem)
        return episodeFromMediaItem(*m_mediaItem);
    return std::nullopt;
}

std::optional<AudioBean> EpisodeItemValues::episodeFromMediaItem(const MediaItem &item)
{
    // The id is required because EpisodeNavigationUtils::navigateToEpisode refuses a record
    // without one.
    const std::optional<QString> id = textExtra(item, MediaItemKeys::playingEpisodeId);
    if (!id || id->isEmpty())
        return std::nullopt;
    AudioBean episode;
    episode.id = id;
    episode.name = item.title;
    episode.duration = int(item.duration);
    episode.size = item.extras.value(MediaItemKeys::playingFileSize).toLongLong();
    episode.logoFullUrl = textExtra(item, MediaItemKeys::playingAlbumIcon);
    episode.podcastId = textExtra(item, MediaItemKeys::playingPodcastId);
    episode.albumId = textExtra(item, MediaItemKeys::playingAlbumId);
    episode.publishDate = textExtra(item, MediaItemKeys::playingPushTime);
    episode.playedCountStr = textExtra(item, MediaItemKeys::playingPlayCountStr);
    episode.url = textExtra(item, u"url"_s);
    // Without this extra the record keeps AudioBean's default kind; a name that fromName does not
    // know becomes unknown. kind() does not use this value for a queue item.
    const std::optional<QString> kindName = textExtra(item, u"episodeType"_s);
    if (kindName)
        episode.episodeType = EpisodeTypeEnum::fromName(*kindName).value_or(EpisodeTypeEnum::unknown);
    return episode;
}

QString EpisodeItemValues::durationText() const
{
    return AppUtils::formatDuration(duration());
}

QString EpisodeItemValues::sizeText() const
{
    return showSize() ? AppUtils::convertBytesToMB(fileSize()) : QString();
}

QString EpisodeItemValues::dateText() const
{
    return showDate() ? AppUtils::convertTimeStrWithT(publishDate()) : QString();
}

bool EpisodeItemValues::finished() const
{
    return m_playHistory && m_playHistory->finished;
}

int EpisodeItemValues::playedPosition() const
{
    // A history entry at position 0 wins over an episode record at 120; the episode counts only
    // when there is no entry at all.
    if (m_playHistory)
        return m_playHistory->currentDuration;
    return m_episode ? m_episode->currentDuration : 0;
}

QString EpisodeItemValues::playedPositionText() const
{
    return AppUtils::formatDuration(playedPosition());
}

QString EpisodeItemValues::playedText() const
{
    return u"已播 "_s + playedPositionText();
}

QString EpisodeItemValues::historyAlbumName() const
{
    // Reads the history entry only; an album without a name gives an empty text, the same as no
    // album.
    if (m_playHistory && m_playHistory->album)
        return m_playHistory->album->name.value_or(QString());
    return {};
}
