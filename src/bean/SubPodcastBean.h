/*
 * Pairs a subscription's own fields with an optional nested programme and offers both to QML.
 * Absent texts read as empty strings, and an absent programme as a default PodcastBean.
 */
#pragma once

#include "bean/PodcastBean.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One subscription of the listener, with the count of new episodes since the
// listener last looked at the programme.
struct SubPodcastBean
{
    Q_GADGET
    QML_VALUE_TYPE(subPodcastBean)
    Q_PROPERTY(QString podcastId READ podcastIdValue)
    Q_PROPERTY(bool hasPodcast READ hasPodcast)
    Q_PROPERTY(PodcastBean podcast READ podcastValue)
    Q_PROPERTY(bool unSubscribed MEMBER unSubscribed)
    Q_PROPERTY(int episodeRecentUpdatedCount MEMBER episodeRecentUpdatedCount)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> podcastId{};
    std::optional<PodcastBean> podcast{};
    bool unSubscribed = false;
    int episodeRecentUpdatedCount = 0;
    std::optional<QString> id{};

    static SubPodcastBean fromJson(const QJsonObject &json);

    QString podcastIdValue() const { return podcastId.value_or(QString()); }
    bool hasPodcast() const { return podcast.has_value(); }
    // Returns a copy, so changing it leaves the subscription as it was. Check hasPodcast() first:
    // without a programme this is a default bean with empty texts.
    PodcastBean podcastValue() const { return podcast.value_or(PodcastBean{}); }
    QString idValue() const { return id.value_or(QString()); }
};
