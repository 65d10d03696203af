/*
 * Carries one play record to QML in two layers. The data members keep an absent value apart from
 * an empty one through std::optional. The property getters flatten that for QML, giving an empty
 * string or a default bean, and hasAlbum() and hasEpisode() report whether the nested beans were
 * there.
 */
#pragma once

#include "bean/AlbumBean.h"
#include "bean/AudioBean.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One entry of the listener's play history. PlayHistoryBean{} is the zero entry.
struct PlayHistoryBean
{
    Q_GADGET
    QML_VALUE_TYPE(playHistoryBean)
    Q_PROPERTY(QString episodeId READ episodeIdValue)
    Q_PROPERTY(QString albumId READ albumIdValue)
    Q_PROPERTY(QString lastPlayedTime READ lastPlayedTimeValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(int currentDuration MEMBER currentDuration)
    Q_PROPERTY(int totalDuration MEMBER totalDuration)
    Q_PROPERTY(bool finished MEMBER finished)
    Q_PROPERTY(bool hasAlbum READ hasAlbum)
    Q_PROPERTY(AlbumBean album READ albumValue)
    Q_PROPERTY(bool hasEpisode READ hasEpisode)
    Q_PROPERTY(AudioBean episode READ episodeValue)

public:
    std::optional<QString> episodeId{};
    std::optional<QString> albumId{};
    std::optional<QString> lastPlayedTime{};
    std::optional<QString> id{};
    int currentDuration = 0;
    int totalDuration = 0;
    bool finished = false;
    std::optional<AlbumBean> album{};
    std::optional<AudioBean> episode{};

    static PlayHistoryBean fromJson(const QJsonObject &json);

    QString episodeIdValue() const { return episodeId.value_or(QString()); }
    QString albumIdValue() const { return albumId.value_or(QString()); }
    QString lastPlayedTimeValue() const { return lastPlayedTime.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }
    bool hasAlbum() const { return album.has_value(); }
    // Gives a copy, default-built when there is no album, so ask hasAlbum() first to tell the two
    // apart.
    AlbumBean albumValue() const { return album.value_or(AlbumBean{}); }
    bool hasEpisode() const { return episode.has_value(); }
    AudioBean episodeValue() const { return episode.value_or(AudioBean{}); }

    // Compares the optionals, not the getters: an absent id differs from a present empty one,
    // although idValue() gives equal strings for both.
    bool operator==(const PlayHistoryBean &) const = default;
};
