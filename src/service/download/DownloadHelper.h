#pragma once

#include "bean/AudioBean.h"
#include "bean/LocalAudioBean.h"
#include "bean/MediaItem.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// What the players and the episode menu ask of the download manager.
class DownloadHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DownloadHelper &instance();
    static DownloadHelper *create(QQmlEngine *, QJSEngine *);

    // Hands the playing item to the manager (not awaited); the id counts as
    // downloaded at once, so the icon flips and a second tap is refused.
    void downloadFromMediaItem(const MediaItem &item);
    Q_INVOKABLE void downloadFromMediaItem(const QVariantMap &item);
    // False for an absent id or a false flag (both callers pass true).
    static bool isEpisodeDownloaded(const std::optional<QString> &episodeId, bool isFromDetailPage = false);
    Q_INVOKABLE bool isEpisodeDownloaded(const QString &episodeId, bool isFromDetailPage = false) const;
    Q_INVOKABLE QString getPlayerDownloadIconPath(const QString &episodeId) const;
    // The episode menu: downloads are only offered in the web edition.
    void downloadEpisode(const AudioBean &episode);
    Q_INVOKABLE void downloadEpisode();

    // The media-item-to-row conversion (replaceable until the shared one exists).
    using Converter = std::function<LocalAudioBean(const MediaItem &)>;
    static void setConverter(Converter converter);
    static LocalAudioBean mediaItemToLocalBean(const MediaItem &item);

private:
    DownloadHelper() = default;
};
