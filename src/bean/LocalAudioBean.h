#pragma once

#include "bean/DownloadStatus.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One row of the download table, plus the two values a running task keeps in
// memory only (status and speed). Texts may be absent, which is not the same
// as empty: an absent text is NULL in the table.
class LocalAudioBean
{
    Q_GADGET
    QML_VALUE_TYPE(localAudioBean)
    Q_PROPERTY(QString name READ nameText CONSTANT)
    Q_PROPERTY(QString logoFullUrl READ logoFullUrlText CONSTANT)
    Q_PROPERTY(QString episodeId READ episodeIdText CONSTANT)
    Q_PROPERTY(QString podcastName READ podcastNameText CONSTANT)
    Q_PROPERTY(QString filePath READ filePathText CONSTANT)
    Q_PROPERTY(QString videoUrl READ videoUrlText CONSTANT)
    Q_PROPERTY(QString publishDate READ publishDateText CONSTANT)
    Q_PROPERTY(qint64 totalSize MEMBER totalSize CONSTANT)
    Q_PROPERTY(qint64 downloadedSize MEMBER downloadedSize CONSTANT)
    Q_PROPERTY(qint64 progress MEMBER progress CONSTANT)
    Q_PROPERTY(qint64 isDownloaded MEMBER isDownloaded CONSTANT)
    Q_PROPERTY(DownloadStatusNs::DownloadStatus status MEMBER status CONSTANT)
    Q_PROPERTY(QString speed MEMBER speed CONSTANT)

public:
    using Text = std::optional<QString>;

    Text name;
    Text logoFullUrl;
    Text description;
    Text logo;
    Text episodeId;
    Text publishDate;
    Text podcastId;
    Text albumId;
    Text albumName;
    Text textWebUrl;
    Text videoUrl;
    Text pathUrl;
    Text filePath;
    Text podcastName;
    Text playedCountStr;

    qint64 duration = 0;
    qint64 downloadedSize = 0;
    qint64 totalSize = 0;
    qint64 progress = 0;
    qint64 isDownloaded = 0;

    DownloadStatus status = DownloadStatus::waiting;
    QString speed = QStringLiteral("0 KB/s");

    // A table row or a map. Missing or NULL texts are absent, missing or NULL
    // integers 0; a value of the wrong kind throws AppError.
    static LocalAudioBean fromJson(const QVariantMap &map);
    static LocalAudioBean fromJson(const QJsonObject &json);

    // The 20 stored keys; an absent text is written as null. No row id, no
    // status, no speed.
    QJsonObject toJson() const;

    // The stored keys in the order toJson writes them.
    static const QStringList &storedKeys();
    // One stored value as the table binds it (a null QVariant for an absent text).
    QVariant storedValue(const QString &key) const;

    // The episode id the manager keys its tasks by: "" when absent.
    QString key() const { return episodeId.value_or(QString()); }
    bool isVideo() const { return !videoUrl.value_or(QString()).isEmpty(); }

    bool operator==(const LocalAudioBean &) const = default;

private:
    QString nameText() const { return name.value_or(QString()); }
    QString logoFullUrlText() const { return logoFullUrl.value_or(QString()); }
    QString episodeIdText() const { return episodeId.value_or(QString()); }
    QString podcastNameText() const { return podcastName.value_or(QString()); }
    QString filePathText() const { return filePath.value_or(QString()); }
    QString videoUrlText() const { return videoUrl.value_or(QString()); }
    QString publishDateText() const { return publishDate.value_or(QString()); }
};
