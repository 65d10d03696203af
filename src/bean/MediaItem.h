#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// The unit of the play queue. Its id is a locator (the media URL or a
// downloaded file's path); "playingEpisodeId" in the extras is the identity.
//
// Extras: "present with no value" is a null QVariant under the key (contains()
// is true); "absent" is no key at all.
struct MediaItem
{
    QString id;
    QString title;
    QString album;
    QString artist;
    qint64 duration = 0; // whole seconds, 0 = unknown
    QUrl artUri;
    bool playable = true;
    QVariantMap extras;

    bool operator==(const MediaItem &) const = default;
    // An extra as text; empty when absent or null.
    QString extraText(const QString &key) const { return extras.value(key).toString(); }
    QVariantMap toVariantMap() const;
    // The reverse of toVariantMap, for items that went through QML (a queue
    // row, the current item); missing keys keep the defaults.
    static MediaItem fromVariantMap(const QVariantMap &map);
};
Q_DECLARE_METATYPE(MediaItem)

namespace MediaItemKeys {
inline const QString playingEpisodeId = QStringLiteral("playingEpisodeId");
inline const QString playingPodcastId = QStringLiteral("playingPodcastId");
inline const QString playingAlbumId = QStringLiteral("playingAlbumId");
inline const QString playingAlbumIcon = QStringLiteral("playingAlbumIcon");
inline const QString playingAuthorIcon = QStringLiteral("playingAuthorIcon");
inline const QString playingDescription = QStringLiteral("playingDescription");
inline const QString playingPlayCountStr = QStringLiteral("playingPlayCountStr");
inline const QString playingPushTime = QStringLiteral("playingPushTime");
inline const QString playingPlayedDuration = QStringLiteral("playingPlayedDuration");
inline const QString playingFileSize = QStringLiteral("playingFileSize");
inline const QString playingVideoUrl = QStringLiteral("playingVideoUrl");
inline const QString playingTextUrl = QStringLiteral("playingTextUrl");
} // namespace MediaItemKeys

// The episode id of an item; absent (null QString) when the key is missing or null.
QString episodeIdOf(const MediaItem &item);
// Two absent ids count as equal.
bool sameEpisode(const MediaItem &a, const MediaItem &b);
