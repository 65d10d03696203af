#pragma once

// JSON builders for the records the client parses. Every route that answers
// with a catalogue record builds it here, so each member keeps one type
// everywhere (a wrong type anywhere fails the client's whole parse).

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace standin::shapes {

// "1234", "1.2万", "3.4亿"
QString playedCountStr(qint64 count);

// Addresses of stored files: a logo/cover name ("cover-03") → F03 address;
// a media file of an episode → its F01/F02/F05/F03 path.
QString imagePath(const QString &name);
QString episodeMediaPath(const QString &episodeId, const QString &mediaFile);

QJsonObject author(const QString &userId);      // {"id","name","avatarFullUrl"}; {} for an unknown id
QJsonObject userInfo(const QString &userId);    // UserInfoBean
QJsonObject podcast(const QString &podcastId);  // PodcastBean with "podcaster" and "podcastTags"

struct AudioContext
{
    QString viewerId;  // signed-in user: adds "currentDuration"
    QString albumId;   // seen inside an album: adds "albumId" and "albumName"
};
QJsonObject audio(const QString &episodeId, const AudioContext &context = {});
QJsonObject album(const QString &albumId);
QJsonObject albumEpisode(const QString &albumEpisodeId, const QString &viewerId = {});
QJsonArray attachments(const QString &ownerKind, const QString &ownerId);
QJsonObject comment(const QString &commentId);
QJsonObject notification(const QString &notificationId);
QJsonObject category(const QString &categoryId);
QJsonObject banner(const QString &bannerId);
QJsonObject hotTag(const QString &tagId);
QJsonObject playHistory(const QString &historyId);

// An uploaded resource's F04 path ("/media/upload/<stored name>").
QString uploadPath(const QString &resourceId);

} // namespace standin::shapes
