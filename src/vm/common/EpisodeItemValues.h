#pragma once

#include "bean/AudioBean.h"
#include "bean/MediaItem.h"
#include "bean/PlayHistoryBean.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What one episode row shows, resolved from whichever record the list gave it:
// an episode, a play-history entry (its nested episode supplies the episode
// values) or a queue item. Each value comes from the first source that has it,
// in that order; an empty text counts as had, and a present record always has
// its numbers (a duration of 0 is still the episode's own).
//
// QML binds the three sources as plain values (undefined or null: absent; a
// queue item as the map the audio service hands out). C++ sets them directly.
class EpisodeItemValues : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant episode READ episodeInput WRITE setEpisodeInput NOTIFY changed)
    Q_PROPERTY(QVariant playHistory READ playHistoryInput WRITE setPlayHistoryInput NOTIFY changed)
    Q_PROPERTY(QVariant mediaItem READ mediaItemInput WRITE setMediaItemInput NOTIFY changed)

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString podcastName READ podcastName NOTIFY changed)
    Q_PROPERTY(QString podcastIcon READ podcastIcon NOTIFY changed)
    Q_PROPERTY(QString episodeIcon READ episodeIcon NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)
    Q_PROPERTY(QString playedCount READ playedCount NOTIFY changed)
    Q_PROPERTY(QString publishDate READ publishDate NOTIFY changed)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY changed)
    Q_PROPERTY(EpisodeTypeEnum::Value kind READ kind NOTIFY changed)
    Q_PROPERTY(bool hasDocuments READ hasDocuments NOTIFY changed)
    Q_PROPERTY(bool hasAlbumId READ hasAlbumId NOTIFY changed)
    Q_PROPERTY(QString albumId READ albumIdText NOTIFY changed)
    Q_PROPERTY(bool hasEpisode READ hasEpisode NOTIFY changed)
    Q_PROPERTY(AudioBean resolvedEpisode READ resolvedEpisodeValue NOTIFY changed)

    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(bool showSize READ showSize NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(bool showDate READ showDate NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)

    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(int playedPosition READ playedPosition NOTIFY changed)
    Q_PROPERTY(QString playedPositionText READ playedPositionText NOTIFY changed)
    Q_PROPERTY(QString playedText READ playedText NOTIFY changed)
    Q_PROPERTY(QString historyAlbumName READ historyAlbumName NOTIFY changed)

public:
    explicit EpisodeItemValues(QObject *parent = nullptr);

    void setSources(std::optional<AudioBean> episode, std::optional<PlayHistoryBean> playHistory,
                    std::optional<MediaItem> mediaItem);

    QVariant episodeInput() const { return m_episodeInput; }
    void setEpisodeInput(const QVariant &value);
    QVariant playHistoryInput() const { return m_playHistoryInput; }
    void setPlayHistoryInput(const QVariant &value);
    QVariant mediaItemInput() const { return m_mediaItemInput; }
    void setMediaItemInput(const QVariant &value);

    QString title() const;
    QString podcastName() const;
    QString podcastIcon() const;
    QString episodeIcon() const;
    int duration() const;
    QString playedCount() const;
    QString publishDate() const;
    qint64 fileSize() const;
    EpisodeTypeEnum::Value kind() const;
    bool hasDocuments() const;
    std::optional<QString> albumId() const;
    bool hasAlbumId() const { return albumId().has_value(); }
    QString albumIdText() const { return albumId().value_or(QString()); }
    // The record the menu and the document button work on.
    std::optional<AudioBean> resolvedEpisode() const;
    bool hasEpisode() const { return resolvedEpisode().has_value(); }
    AudioBean resolvedEpisodeValue() const { return resolvedEpisode().value_or(AudioBean{}); }

    // The detail row's texts. The size shows only above 0 bytes, the date only
    // for a non-empty publish text (a text without "T" gives an empty date).
    QString durationText() const;
    bool showSize() const { return fileSize() > 0; }
    QString sizeText() const;
    bool showDate() const { return !publishDate().isEmpty(); }
    QString dateText() const;

    // The history layout's progress: the record's own finished flag, else the
    // position of the history record, else of the episode record.
    bool finished() const;
    int playedPosition() const;
    QString playedPositionText() const;
    QString playedText() const; // "已播 " + the position
    QString historyAlbumName() const;

    // An episode record rebuilt from a queue item's extras; none unless
    // "playingEpisodeId" is a non-empty text.
    static std::optional<AudioBean> episodeFromMediaItem(const MediaItem &item);

Q_SIGNALS:
    void changed();

private:
    const AudioBean *historyEpisode() const;

    QVariant m_episodeInput;
    QVariant m_playHistoryInput;
    QVariant m_mediaItemInput;
    std::optional<AudioBean> m_episode;
    std::optional<PlayHistoryBean> m_playHistory;
    std::optional<MediaItem> m_mediaItem;
};
