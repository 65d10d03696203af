#include "bean/AlbumBean.h"

#include "bean/AlbumEpisodesBean.h"
#include "bean/JsonReader.h"

#include "bean/BeanVariant.h"

using namespace Qt::StringLiterals;

AlbumGroupBean AlbumGroupBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AlbumGroupBean"_L1);
    AlbumGroupBean b;
    b.id = r.text("id"_L1);
    // "playerCountStr" is spelt so in this record.
    r.checkTexts({"podcastId"_L1, "name"_L1, "description"_L1, "logo"_L1, "banner"_L1, "playerCountStr"_L1});
    r.checkIntegers({"likedCount"_L1, "sharedCount"_L1});
    r.checkBooleans({"isDefault"_L1, "hidden"_L1});
    return b;
}

static QList<AttachmentsBean> albumAttachments(const JsonReader &r)
{
    const QJsonValue value = r.value("attachments"_L1);
    if (value.isArray())
        return r.list<AttachmentsBean>("attachments"_L1);
    if (value.isObject())
        return {AttachmentsBean::fromJson(value.toObject())};
    if (!value.isUndefined() && !value.isNull())
        return {};
    // No list of its own: an album that carries an address is its own material.
    if (!r.has("externalUrl"_L1) && !r.has("fullUrl"_L1))
        return {};
    AttachmentsBean own;
    own.resourceType = 0;
    own.name = u"专辑资料"_s;
    own.description = r.text("description"_L1);
    own.url = r.text("url"_L1);
    own.externalUrl = r.text("externalUrl"_L1);
    own.fullUrl = r.text("fullUrl"_L1);
    r.checkBooleans({"useExternalUrl"_L1});
    return {own};
}

AlbumBean AlbumBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AlbumBean"_L1);
    AlbumBean b;
    b.name = r.text("name"_L1);
    b.description = r.text("description"_L1);
    b.logoFullUrl = r.text("logoFullUrl"_L1);
    b.podcast = r.record<PodcastBean>("podcast"_L1);
    b.playedCountStr = r.text("playedCountStr"_L1);
    b.episodeCount = r.integer("episodeCount"_L1);
    b.attachments = albumAttachments(r);
    b.id = r.text("id"_L1);
    r.checkTexts({"logo"_L1, "banner"_L1, "podcastId"_L1, "albumGroupId"_L1, "blockedTime"_L1,
                  "blockedReason"_L1, "unBlockedReason"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                  "creationTime"_L1, "creatorId"_L1, "likedTime"_L1});
    r.checkIntegers({"likedCount"_L1, "sharedCount"_L1, "totalLength"_L1, "oldAlbumId"_L1, "blockedType"_L1,
                     "unBlockedType"_L1});
    r.checkBooleans({"finished"_L1, "private"_L1, "blocked"_L1});
    r.checkTextArray("albumTags"_L1);
    r.checkList<AlbumEpisodesBean>("albumEpisodes"_L1);
    r.checkRecord<AlbumGroupBean>("albumGroup"_L1);
    return b;
}

QVariantList AlbumBean::attachmentsValue() const
{
    return toVariantList(attachments);
}

AlbumEpisodesBean AlbumEpisodesBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AlbumEpisodesBean"_L1);
    AlbumEpisodesBean b;
    b.albumId = r.text("albumId"_L1);
    b.episodeId = r.text("episodeId"_L1);
    b.podcastName = r.text("podcastName"_L1);
    b.albumName = r.text("albumName"_L1);
    b.id = r.text("id"_L1);
    b.episode = r.record<AudioBean>("episode"_L1);
    r.checkIntegers({"sort"_L1});
    return b;
}
