// Attachments, authors and programmes: the leaf records the others nest.
#include "bean/AttachmentsBean.h"
#include "bean/AuthorBean.h"
#include "bean/JsonReader.h"
#include "bean/PodcastBean.h"

using namespace Qt::StringLiterals;

AttachmentsBean AttachmentsBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AttachmentsBean"_L1);
    AttachmentsBean b;
    b.name = r.text("name"_L1);
    b.description = r.text("description"_L1);
    b.url = r.text("url"_L1);
    b.externalUrl = r.text("externalUrl"_L1);
    b.fullUrl = r.text("fullUrl"_L1);
    b.id = r.text("id"_L1);
    b.resourceType = r.integer("resourceType"_L1);
    r.checkTexts({"podcastId"_L1, "resourceId"_L1, "entityId"_L1, "entityName"_L1, "creationTime"_L1});
    r.checkBooleans({"useExternalUrl"_L1});
    r.checkIntegers({"baseUrlType"_L1, "entityType"_L1});
    r.checkRecord<PodcastBean>("podcast"_L1);
    return b;
}

AuthorBean AuthorBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AuthorBean"_L1);
    AuthorBean b;
    b.name = r.text("name"_L1);
    b.avatarFullUrl = r.text("avatarFullUrl"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"bio"_L1, "avatar"_L1, "displayId"_L1, "verifiedTime"_L1, "email"_L1, "phoneNumber"_L1,
                  "certificatedTime"_L1, "identityUserId"_L1, "blockedTime"_L1, "blockedReason"_L1,
                  "unBlockedReason"_L1, "unBlockedTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                  "creationTime"_L1, "creatorId"_L1});
    r.checkIntegers({"verifiedType"_L1, "roleType"_L1, "blockedType"_L1, "unBlockedType"_L1});
    r.checkBooleans({"verified"_L1, "certificated"_L1, "blocked"_L1});
    return b;
}

PodcastTagBean PodcastTagBean::formJson(const QJsonObject &json)
{
    const JsonReader r(json, "PodcastTagBean"_L1);
    PodcastTagBean b;
    b.id = r.text("id"_L1);
    r.checkTexts({"tagId"_L1, "podcastId"_L1, "tagName"_L1});
    return b;
}

PodcastBean PodcastBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "PodcastBean"_L1);
    PodcastBean b;
    b.podcasterId = r.text("podcasterId"_L1);
    b.name = r.text("name"_L1);
    b.oneWord = r.text("oneWord"_L1);
    b.description = r.text("description"_L1);
    b.logoFullUrl = r.text("logoFullUrl"_L1);
    b.id = r.text("id"_L1);
    b.commentsEnabled = r.boolean("commentsEnabled"_L1);
    r.checkTexts({"displayId"_L1, "shortName"_L1, "email"_L1, "language"_L1, "logo"_L1, "logoResourceId"_L1,
                  "banner"_L1, "bannerFullUrl"_L1, "bannerResourceId"_L1, "playedCountStr"_L1,
                  "startedTime"_L1, "stoppedTime"_L1, "stoppedReason"_L1, "verifiedTime"_L1,
                  "blockedTime"_L1, "blockedReason"_L1, "unBlockedReason"_L1, "unBlockedTime"_L1,
                  "lastModificationTime"_L1, "lastModifierId"_L1, "creationTime"_L1, "creatorId"_L1,
                  "subscriberId"_L1});
    r.checkIntegers({"logoBaseUrlType"_L1, "bannerBaseUrlType"_L1, "podcastType"_L1, "rank"_L1,
                     "subscriptionCount"_L1, "likedCount"_L1, "sharedCount"_L1, "stoppedType"_L1,
                     "verifiedType"_L1, "oldCategoryId"_L1, "oldArtistId"_L1, "blockedType"_L1,
                     "unBlockedType"_L1});
    r.checkBooleans({"stopped"_L1, "verified"_L1, "blocked"_L1});
    r.forEachObject("podcastTags"_L1, [](const QJsonObject &tag) { (void)PodcastTagBean::formJson(tag); });
    r.checkRecord<AuthorBean>("podcaster"_L1);
    r.checkRecord<AuthorBean>("subscriber"_L1);
    return b;
}
