/*
 * Parses albums, their groups and their episode links, each through a JsonSchema table that is
 * built once and then reused. An album needs a second step, because its attachments may arrive as
 * a list, as a single object or only as address members of the album itself. The schema therefore
 * runs first, and ownMaterial() then looks at the same JSON if no attachment was found.
 */
#include "bean/AlbumBean.h"

#include "bean/AlbumEpisodesBean.h"
#include "bean/JsonSchema.h"

#include "bean/BeanVariant.h"

using namespace Qt::StringLiterals;

AlbumGroupBean AlbumGroupBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AlbumGroupBean> schema = [] {
        JsonSchema<AlbumGroupBean> s("AlbumGroupBean"_L1);
        s.text("id"_L1, &AlbumGroupBean::id);
        // "playerCountStr" is spelt so in this record.
        s.ignoredTexts({"podcastId"_L1, "name"_L1, "description"_L1, "logo"_L1, "banner"_L1, "playerCountStr"_L1});
        s.ignoredIntegers({"likedCount"_L1, "sharedCount"_L1});
        s.ignoredBooleans({"isDefault"_L1, "hidden"_L1});
        return s;
    }();
    return schema.parse(json);
}

// An album's own "attachments": a list (every element an object), a single
// attachment, or anything else non-null for none. Null and missing are left
// to ownMaterial().
static void readAlbumAttachments(AlbumBean &album, QJsonValueConstRef value, QAnyStringView key)
{
    // A single object becomes a list of one. For any other kind of value the list keeps its empty
    // default, and fromJson goes on to ask ownMaterial().
    if (value.isArray())
        album.attachments = JsonRules::listOfObjects<AttachmentsBean>(value, "AlbumBean"_L1, key);
    else if (value.isObject())
        album.attachments = {AttachmentsBean::fromJson(value.toObject())};
}

// Without a list of its own, an album that carries an address is its own
// material. Its address members are read only in this case.
static QList<AttachmentsBean> ownMaterial(const QJsonObject &json)
{
    const JsonReader r(json, "AlbumBean"_L1);
    // An "attachments" member that is present blocks the fallback even when its list is empty:
    // {"attachments": [], "fullUrl": "x"} gives no attachment, while {"fullUrl": "x"} gives one. A
    // "url" without externalUrl or fullUrl is not enough.
    if (r.has("attachments"_L1) || (!r.has("externalUrl"_L1) && !r.has("fullUrl"_L1)))
        return {};
    AttachmentsBean own;
    // Kind 0 marks an album's own material. The id stays unset, so this entry cannot be looked up
    // by id.
    own.resourceType = 0;
    own.name = u"专辑资料"_s;
    own.description = r.text("description"_L1);
    own.url = r.text("url"_L1);
    own.externalUrl = r.text("externalUrl"_L1);
    own.fullUrl = r.text("fullUrl"_L1);
    // Only checked; the result goes into no field.
    r.checkBooleans({"useExternalUrl"_L1});
    return {own};
}

AlbumBean AlbumBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AlbumBean> schema = [] {
        JsonSchema<AlbumBean> s("AlbumBean"_L1);
        s.text("name"_L1, &AlbumBean::name);
        s.text("description"_L1, &AlbumBean::description);
        s.text("logoFullUrl"_L1, &AlbumBean::logoFullUrl);
        s.record<PodcastBean>("podcast"_L1, &AlbumBean::podcast);
        s.text("playedCountStr"_L1, &AlbumBean::playedCountStr);
        s.integer("episodeCount"_L1, &AlbumBean::episodeCount);
        s.member("attachments"_L1, &readAlbumAttachments);
        s.text("id"_L1, &AlbumBean::id);
        s.ignoredTexts({"logo"_L1, "banner"_L1, "podcastId"_L1, "albumGroupId"_L1, "blockedTime"_L1,
                        "blockedReason"_L1, "unBlockedReason"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                        "creationTime"_L1, "creatorId"_L1, "likedTime"_L1});
        s.ignoredIntegers({"likedCount"_L1, "sharedCount"_L1, "totalLength"_L1, "oldAlbumId"_L1, "blockedType"_L1,
                           "unBlockedType"_L1});
        s.ignoredBooleans({"finished"_L1, "private"_L1, "blocked"_L1});
        s.ignoredTextArray("albumTags"_L1);
        // The episode links are not kept: an AlbumBean knows its episodeCount but holds no
        // episodes.
        s.ignoredList<AlbumEpisodesBean>("albumEpisodes"_L1);
        s.ignoredRecord<AlbumGroupBean>("albumGroup"_L1);
        return s;
    }();
    AlbumBean album = schema.parse(json);
    // Must come after the parse, which fills the list. An empty list alone does not show whether
    // the member was missing or sent empty, so ownMaterial() decides that from the JSON.
    if (album.attachments.isEmpty())
        album.attachments = ownMaterial(json);
    return album;
}

// Builds a new list of copies at each read of the property, so changing an element in QML does not
// touch the bean.
QVariantList AlbumBean::attachmentsValue() const
{
    return toVariantList(attachments);
}

AlbumEpisodesBean AlbumEpisodesBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AlbumEpisodesBean> schema = [] {
        JsonSchema<AlbumEpisodesBean> s("AlbumEpisodesBean"_L1);
        s.text("albumId"_L1, &AlbumEpisodesBean::albumId);
        s.text("episodeId"_L1, &AlbumEpisodesBean::episodeId);
        s.text("podcastName"_L1, &AlbumEpisodesBean::podcastName);
        s.text("albumName"_L1, &AlbumEpisodesBean::albumName);
        s.text("id"_L1, &AlbumEpisodesBean::id);
        s.record<AudioBean>("episode"_L1, &AlbumEpisodesBean::episode);
        s.ignoredIntegers({"sort"_L1});
        return s;
    }();
    return schema.parse(json);
}
