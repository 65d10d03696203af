/*
 * Declares the album as QML and C++ read it, plus the group record that is needed only while
 * parsing. AlbumBean::fromJson fills the fields and the readers turn absent values into empty ones
 * for the properties.
 */
#pragma once

#include "bean/AttachmentsBean.h"
#include "bean/PodcastBean.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The group an album belongs to; read for its checks and dropped.
struct AlbumGroupBean
{
    // There is no QML_VALUE_TYPE here, so this record is not registered as a QML type.
    Q_GADGET

public:
    std::optional<QString> id{};

    static AlbumGroupBean fromJson(const QJsonObject &json);
};

// An album (collection). AlbumBean{} is the empty album.
struct AlbumBean
{
    Q_GADGET
    QML_VALUE_TYPE(albumBean)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString description READ descriptionValue)
    Q_PROPERTY(QString logoFullUrl READ logoFullUrlValue)
    Q_PROPERTY(bool hasPodcast READ hasPodcast)
    Q_PROPERTY(PodcastBean podcast READ podcastValue)
    Q_PROPERTY(QString playedCountStr READ playedCountStrValue)
    Q_PROPERTY(int episodeCount MEMBER episodeCount)
    Q_PROPERTY(QVariantList attachments READ attachmentsValue)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> name{};
    std::optional<QString> description{};
    std::optional<QString> logoFullUrl{};
    // Optional because an album may come without its programme. podcastValue() then returns an
    // empty PodcastBean, so QML should test hasPodcast first.
    std::optional<PodcastBean> podcast{};
    std::optional<QString> playedCountStr{};
    int episodeCount = 0;
    // Not an optional: no attachments and no "attachments" member both end as an empty list. A
    // single entry of kind 0 may have been made from the album's own addresses.
    QList<AttachmentsBean> attachments{};
    std::optional<QString> id{};

    static AlbumBean fromJson(const QJsonObject &json);

    QString nameValue() const { return name.value_or(QString()); }
    QString descriptionValue() const { return description.value_or(QString()); }
    QString logoFullUrlValue() const { return logoFullUrl.value_or(QString()); }
    bool hasPodcast() const { return podcast.has_value(); }
    PodcastBean podcastValue() const { return podcast.value_or(PodcastBean{}); }
    QString playedCountStrValue() const { return playedCountStr.value_or(QString()); }
    QVariantList attachmentsValue() const;
    QString idValue() const { return id.value_or(QString()); }

    bool operator==(const AlbumBean &) const = default;
};
