/*
 * Links an episode to an album by their ids, with names for display and, if the server sent it,
 * the full episode. The parser stands beside AlbumBean's, in AlbumBean.cpp.
 */
#pragma once

#include "bean/AudioBean.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The place of one episode in an album.
struct AlbumEpisodesBean
{
    Q_GADGET
    QML_VALUE_TYPE(albumEpisodesBean)
    Q_PROPERTY(QString albumId READ albumIdValue)
    Q_PROPERTY(QString episodeId READ episodeIdValue)
    Q_PROPERTY(QString podcastName READ podcastNameValue)
    Q_PROPERTY(QString albumName READ albumNameValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(bool hasEpisode READ hasEpisode)
    Q_PROPERTY(AudioBean episode READ episodeValue)

public:
    std::optional<QString> albumId{};
    // Independent of the nested episode: it can be set while episode is empty, and nothing here
    // compares it with episode's own id.
    std::optional<QString> episodeId{};
    std::optional<QString> podcastName{};
    std::optional<QString> albumName{};
    std::optional<QString> id{};
    std::optional<AudioBean> episode{};

    static AlbumEpisodesBean fromJson(const QJsonObject &json);

    QString albumIdValue() const { return albumId.value_or(QString()); }
    QString episodeIdValue() const { return episodeId.value_or(QString()); }
    QString podcastNameValue() const { return podcastName.value_or(QString()); }
    QString albumNameValue() const { return albumName.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }
    bool hasEpisode() const { return episode.has_value(); }
    // Returns an empty AudioBean when there is none, which looks like an episode with no id and no
    // name; hasEpisode() tells the two apart.
    AudioBean episodeValue() const { return episode.value_or(AudioBean{}); }

    bool operator==(const AlbumEpisodesBean &) const = default;
};
