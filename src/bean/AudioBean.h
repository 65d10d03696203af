#pragma once

#include "bean/AttachmentsBean.h"
#include "bean/EpisodeTypeEnum.h"
#include "bean/PodcastBean.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A tag link of an episode; read for its checks and dropped.
struct AudioTagBean
{
    Q_GADGET

public:
    std::optional<QString> id{};

    static AudioTagBean fromJson(const QJsonObject &json);
};

// An episode of any kind. Built empty with AudioBean{} (the result of a failed
// request) or from named values with designated initialisers, e.g.
// AudioBean{.name = ..., .id = ...}; unset fields keep their defaults.
struct AudioBean
{
    Q_GADGET
    QML_VALUE_TYPE(audioBean)
    Q_PROPERTY(QString podcastId READ podcastIdValue)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString albumId READ albumIdValue)
    Q_PROPERTY(QString albumName READ albumNameValue)
    Q_PROPERTY(QString description READ descriptionValue)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(qint64 size MEMBER size)
    Q_PROPERTY(QString logoFullUrl READ logoFullUrlValue)
    Q_PROPERTY(QString playedCountStr READ playedCountStrValue)
    Q_PROPERTY(QString url READ urlValue)
    Q_PROPERTY(QString externalUrl READ externalUrlValue)
    Q_PROPERTY(QString fullUrl READ fullUrlValue)
    Q_PROPERTY(QString publishDate READ publishDateValue)
    Q_PROPERTY(QVariantList attachments READ attachmentsValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(bool hasPodcast READ hasPodcast)
    Q_PROPERTY(PodcastBean podcast READ podcastValue)
    Q_PROPERTY(int currentDuration MEMBER currentDuration)
    Q_PROPERTY(EpisodeTypeEnum::Value episodeType MEMBER episodeType)

public:
    std::optional<QString> podcastId{};
    std::optional<QString> name{};
    std::optional<QString> albumId{};
    std::optional<QString> albumName{};
    std::optional<QString> description{};
    int duration = 0;
    qint64 size = 0;
    std::optional<QString> logoFullUrl{};
    std::optional<QString> playedCountStr{};
    std::optional<QString> url{};
    std::optional<QString> externalUrl{};
    std::optional<QString> fullUrl{};
    std::optional<QString> publishDate{};
    QList<AttachmentsBean> attachments{};
    std::optional<QString> id{};
    std::optional<PodcastBean> podcast{};
    int currentDuration = 0;
    EpisodeTypeEnum::Value episodeType = EpisodeTypeEnum::unknown;

    static AudioBean fromJson(const QJsonObject &json);

    QString podcastIdValue() const { return podcastId.value_or(QString()); }
    QString nameValue() const { return name.value_or(QString()); }
    QString albumIdValue() const { return albumId.value_or(QString()); }
    QString albumNameValue() const { return albumName.value_or(QString()); }
    QString descriptionValue() const { return description.value_or(QString()); }
    QString logoFullUrlValue() const { return logoFullUrl.value_or(QString()); }
    QString playedCountStrValue() const { return playedCountStr.value_or(QString()); }
    QString urlValue() const { return url.value_or(QString()); }
    QString externalUrlValue() const { return externalUrl.value_or(QString()); }
    QString fullUrlValue() const { return fullUrl.value_or(QString()); }
    QString publishDateValue() const { return publishDate.value_or(QString()); }
    QVariantList attachmentsValue() const;
    QString idValue() const { return id.value_or(QString()); }
    bool hasPodcast() const { return podcast.has_value(); }
    PodcastBean podcastValue() const { return podcast.value_or(PodcastBean{}); }

    bool operator==(const AudioBean &) const = default;
};

// The kind of an episode from its "episodeType" member. Never fails: an
// integer or a numeric text goes through fromValue (a text that is no number
// counts as 0); anything else is unknown.
EpisodeTypeEnum::Value episodeTypeFromJson(QJsonValueConstRef value);
