#pragma once

#include "bean/MediaItem.h"

#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>
#include <optional>

// What MPRIS clients see of the current item.
namespace MprisMetadata {

// The track id of "no item", fixed by MPRIS.
QDBusObjectPath noTrack();

// "/org/heyin/episode/" and the episode id with every byte outside
// [A-Za-z0-9_] written as "_" and two hex digits: an object path allows no
// "-", and clients drop the whole metadata for an invalid one.
QDBusObjectPath trackIdFor(const QString &episodeId);
// The track id of the item, or noTrack() without one.
QDBusObjectPath trackIdOf(const std::optional<MediaItem> &item);

// The a{sv} map of the item; lengthUs is left out when unknown.
QVariantMap metadataFor(const std::optional<MediaItem> &item, std::optional<qint64> lengthUs);

} // namespace MprisMetadata
