/*
 * Turns the current item into the track id and property map that MPRIS clients read. metadataFor()
 * builds on trackIdOf(), which falls back to noTrack(); the session compares the same ids to
 * notice a change of item and to ignore a SetPosition meant for another one.
 */
#include "service/session/MprisMetadata.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace MprisMetadata {

QDBusObjectPath noTrack()
{
    return QDBusObjectPath(u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s);
}

QDBusObjectPath trackIdFor(const QString &episodeId)
{
    QString element;
    const QByteArray bytes = episodeId.toUtf8();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
                           || (byte >= '0' && byte <= '9') || byte == '_';
        // "ab-1" becomes "ab_2d1", and "é" becomes its two UTF-8 bytes, "_c3_a9"; the padding
        // keeps a byte such as 0x0a at two digits.
        if (plain)
            element += QLatin1Char(char(byte));
        else
            element += u'_' + QString::number(byte, 16).rightJustified(2, u'0');
    }
    // An object path element may not be empty; an item without an id still
    // needs a valid path of its own.
    if (element.isEmpty())
        element = u"_"_s;
    return QDBusObjectPath(u"/org/heyin/episode/"_s + element);
}

QDBusObjectPath trackIdOf(const std::optional<MediaItem> &item)
{
    return item ? trackIdFor(episodeIdOf(*item)) : noTrack();
}

QVariantMap metadataFor(const std::optional<MediaItem> &item, std::optional<qint64> lengthUs)
{
    QVariantMap map;
    map.insert(u"mpris:trackid"_s, QVariant::fromValue(trackIdOf(item)));
    // Without an item the map still carries the track id, and nothing else.
    if (!item)
        return map;
    map.insert(u"xesam:title"_s, item->title);
    if (!item->album.isEmpty())
        map.insert(u"xesam:album"_s, item->album);
    // xesam:artist is a list of strings in MPRIS, so the single name is wrapped.
    if (!item->artist.isEmpty())
        map.insert(u"xesam:artist"_s, QStringList{item->artist});
    if (lengthUs && *lengthUs > 0)
        map.insert(u"mpris:length"_s, qlonglong(*lengthUs));
    if (!item->artUri.isEmpty())
        map.insert(u"mpris:artUrl"_s, item->artUri.toString(QUrl::FullyEncoded));
    return map;
}

} // namespace MprisMetadata
