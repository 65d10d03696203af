/*
 * Turns a queue item into a variant map and back, and compares items by the episode id in their
 * extras instead of by their locator.
 */
#include "bean/MediaItem.h"

using namespace Qt::StringLiterals;

QVariantMap MediaItem::toVariantMap() const
{
    return {
        {u"id"_s, id},
        {u"title"_s, title},
        {u"album"_s, album},
        {u"artist"_s, artist},
        {u"duration"_s, duration},
        {u"artUri"_s, artUri.toString()},
        {u"playable"_s, playable},
        {u"extras"_s, extras},
    };
}

MediaItem MediaItem::fromVariantMap(const QVariantMap &map)
{
    MediaItem item;
    item.id = map.value(u"id"_s).toString();
    item.title = map.value(u"title"_s).toString();
    item.album = map.value(u"album"_s).toString();
    item.artist = map.value(u"artist"_s).toString();
    item.duration = map.value(u"duration"_s).toLongLong();
    item.artUri = QUrl(map.value(u"artUri"_s).toString());
    // The default must be given here: a missing key would otherwise convert to false.
    item.playable = map.value(u"playable"_s, true).toBool();
    item.extras = map.value(u"extras"_s).toMap();
    return item;
}

QString episodeIdOf(const MediaItem &item)
{
    const QVariant value = item.extras.value(MediaItemKeys::playingEpisodeId);
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

bool sameEpisode(const MediaItem &a, const MediaItem &b)
{
    const QString left = episodeIdOf(a);
    const QString right = episodeIdOf(b);
    // QString's == treats null and empty as equal, so absence is tested first: an absent id and a
    // present "" are different episodes.
    if (left.isNull() || right.isNull())
        return left.isNull() && right.isNull();
    return left == right;
}
