// Attachments, authors and programmes: the leaf records the others nest.
#include "bean/AttachmentsBean.h"
#include "bean/AuthorBean.h"
#include "bean/JsonSchema.h"
#include "bean/PodcastBean.h"

using namespace Qt::StringLiterals;

// The table is a function-local static filled by a lambda that is called at once: the first call
// builds it, with the language guarding against two threads doing so together, and later calls
// only read it. Each entry ties a JSON key to a field, and the method must suit the field's type:
// text for an optional string, integer for a number.
AttachmentsBean AttachmentsBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AttachmentsBean> schema = [] {
        JsonSchema<AttachmentsBean> s("AttachmentsBean"_L1);
        s.text("name"_L1, &AttachmentsBean::name);
        s.text("description"_L1, &AttachmentsBean::description);
        s.text("url"_L1, &AttachmentsBean::url);
        s.text("externalUrl"_L1, &AttachmentsBean::externalUrl);
        s.text("fullUrl"_L1, &AttachmentsBean::fullUrl);
        s.text("id"_L1, &AttachmentsBean::id);
        s.integer("resourceType"_L1, &AttachmentsBean::resourceType);
        s.ignoredTexts({"podcastId"_L1, "resourceId"_L1, "entityId"_L1, "entityName"_L1, "creationTime"_L1});
        s.ignoredBooleans({"useExternalUrl"_L1});
        s.ignoredIntegers({"baseUrlType"_L1, "entityType"_L1});
        // The programme inside an attachment is not kept. The nesting ends soon: a programme holds
        // authors and tags, and those hold no further record.
        s.ignoredRecord<PodcastBean>("podcast"_L1);
        return s;
    }();
    return schema.parse(json);
}

// Serves several roles with one shape: a programme's podcaster and subscriber, and a comment's
// commenter and mentioned user.
AuthorBean AuthorBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<AuthorBean> schema = [] {
        JsonSchema<AuthorBean> s("AuthorBean"_L1);
        s.text("name"_L1, &AuthorBean::name);
        s.text("avatarFullUrl"_L1, &AuthorBean::avatarFullUrl);
        s.text("id"_L1, &AuthorBean::id);
        // These names have no field, email and phoneNumber among them, so an AuthorBean passed
        // around the program carries no contact details.
        s.ignoredTexts({"bio"_L1, "avatar"_L1, "displayId"_L1, "verifiedTime"_L1, "email"_L1, "phoneNumber"_L1,
                        "certificatedTime"_L1, "identityUserId"_L1, "blockedTime"_L1, "blockedReason"_L1,
                        "unBlockedReason"_L1, "unBlockedTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                        "creationTime"_L1, "creatorId"_L1});
        s.ignoredIntegers({"verifiedType"_L1, "roleType"_L1, "blockedType"_L1, "unBlockedType"_L1});
        s.ignoredBooleans({"verified"_L1, "certificated"_L1, "blocked"_L1});
        return s;
    }();
    return schema.parse(json);
}

// Spelt formJson, unlike the fromJson of the other records. Renaming it means changing the schema
// entry in PodcastBean::fromJson that passes it by name.
PodcastTagBean PodcastTagBean::formJson(const QJsonObject &json)
{
    static const JsonSchema<PodcastTagBean> schema = [] {
        JsonSchema<PodcastTagBean> s("PodcastTagBean"_L1);
        s.text("id"_L1, &PodcastTagBean::id);
        s.ignoredTexts({"tagId"_L1, "podcastId"_L1, "tagName"_L1});
        return s;
    }();
    return schema.parse(json);
}

PodcastBean PodcastBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<PodcastBean> schema = [] {
        JsonSchema<PodcastBean> s("PodcastBean"_L1);
        s.text("podcasterId"_L1, &PodcastBean::podcasterId);
        s.text("name"_L1, &PodcastBean::name);
        s.text("oneWord"_L1, &PodcastBean::oneWord);
        s.text("description"_L1, &PodcastBean::description);
        s.text("logoFullUrl"_L1, &PodcastBean::logoFullUrl);
        s.text("id"_L1, &PodcastBean::id);
        // The one boolean of a programme that reaches a field; stopped, verified and blocked are
        // listed as ignored below.
        s.boolean("commentsEnabled"_L1, &PodcastBean::commentsEnabled);
        // playedCountStr is dropped here although albums and episodes keep theirs. To start using
        // one of these names, add a field and move the name to a text entry, so that it is not
        // listed twice.
        s.ignoredTexts({"displayId"_L1, "shortName"_L1, "email"_L1, "language"_L1, "logo"_L1, "logoResourceId"_L1,
                        "banner"_L1, "bannerFullUrl"_L1, "bannerResourceId"_L1, "playedCountStr"_L1,
                        "startedTime"_L1, "stoppedTime"_L1, "stoppedReason"_L1, "verifiedTime"_L1,
                        "blockedTime"_L1, "blockedReason"_L1, "unBlockedReason"_L1, "unBlockedTime"_L1,
                        "lastModificationTime"_L1, "lastModifierId"_L1, "creationTime"_L1, "creatorId"_L1,
                        "subscriberId"_L1});
        s.ignoredIntegers({"logoBaseUrlType"_L1, "bannerBaseUrlType"_L1, "podcastType"_L1, "rank"_L1,
                           "subscriptionCount"_L1, "likedCount"_L1, "sharedCount"_L1, "stoppedType"_L1,
                           "verifiedType"_L1, "oldCategoryId"_L1, "oldArtistId"_L1, "blockedType"_L1,
                           "unBlockedType"_L1});
        s.ignoredBooleans({"stopped"_L1, "verified"_L1, "blocked"_L1});
        // The parser is passed explicitly because PodcastTagBean has no fromJson; the other list
        // entries name only their type.
        s.ignoredList<PodcastTagBean>("podcastTags"_L1, &PodcastTagBean::formJson);
        // Only podcasterId survives from the author's data. The full author and subscriber records
        // are not stored in the bean.
        s.ignoredRecord<AuthorBean>("podcaster"_L1);
        s.ignoredRecord<AuthorBean>("subscriber"_L1);
        return s;
    }();
    return schema.parse(json);
}
