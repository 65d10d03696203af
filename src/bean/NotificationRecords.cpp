// The records of the notification, setting, device, resource, search and
// subscription answers.

#include "bean/AuthorBean.h"
#include "bean/DefUserBean.h"
#include "bean/FeedbackBean.h"
#include "bean/JsonSchema.h"
#include "bean/PodcastBean.h"
#include "bean/SearchResultBean.h"
#include "bean/SettingWebBean.h"
#include "bean/SourceResultBean.h"
#include "bean/SubPodcastBean.h"

using namespace Qt::StringLiterals;

// The schema is built on the first call and then shared, which works because parse() is const and
// fills a fresh record. An object with "id" as "7" and "isRead" as null gives id "7" and isRead
// false.
FeedbackBean FeedbackBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<FeedbackBean> schema = [] {
        JsonSchema<FeedbackBean> s("FeedbackBean"_L1);
        s.text("creationTime"_L1, &FeedbackBean::creationTime);
        s.text("id"_L1, &FeedbackBean::id);
        s.boolean("isRead"_L1, &FeedbackBean::isRead);
        s.record<CommentBean>("relatedComment"_L1, &FeedbackBean::relatedComment);
        // A number under "readTime" throws although nothing is stored from it. Keep these names
        // apart from the ones declared above: a repeated key replaces the earlier declaration, and
        // its field would silently stay at its default.
        s.ignoredTexts({"name"_L1, "description"_L1, "receiverId"_L1, "relatedCommentId"_L1, "relatedEntityId"_L1,
                        "readTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1, "creatorId"_L1});
        s.ignoredIntegers({"notificationType"_L1, "relatedEntityType"_L1});
        return s;
    }();
    return schema.parse(json);
}

// Declaration order is free, because the schema sorts its members by key: "aboutUsUrl" is declared
// third but is placed first.
SettingWebBean SettingWebBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<SettingWebBean> schema = [] {
        JsonSchema<SettingWebBean> s("SettingWebBean"_L1);
        s.text("userAgreementUrl"_L1, &SettingWebBean::userAgreementUrl);
        s.text("privacyPolicyUrl"_L1, &SettingWebBean::privacyPolicyUrl);
        s.text("aboutUsUrl"_L1, &SettingWebBean::aboutUsUrl);
        s.text("faqUrl"_L1, &SettingWebBean::faqUrl);
        s.text("shareAppQrCodeUrl"_L1, &SettingWebBean::shareAppQrCodeUrl);
        s.text("shareAppUrl"_L1, &SettingWebBean::shareAppUrl);
        s.text("webAppUrl"_L1, &SettingWebBean::webAppUrl);
        return s;
    }();
    return schema.parse(json);
}

// Members other than "id" are skipped whatever their type, since the schema does not name them.
DefUserBean DefUserBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<DefUserBean> schema = [] {
        JsonSchema<DefUserBean> s("DefUserBean"_L1);
        s.text("id"_L1, &DefUserBean::id);
        return s;
    }();
    return schema.parse(json);
}

SourceResultBean SourceResultBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<SourceResultBean> schema = [] {
        JsonSchema<SourceResultBean> s("SourceResultBean"_L1);
        s.text("fullUrl"_L1, &SourceResultBean::fullUrl);
        s.text("id"_L1, &SourceResultBean::id);
        // These members leave no trace in the record, so a caller that needs one must have it
        // declared with a field instead of listed here.
        s.ignoredTexts({"podcasterId"_L1, "name"_L1, "blobName"_L1, "description"_L1, "url"_L1, "externalUrl"_L1,
                        "mimeType"_L1, "blockedTime"_L1, "blockedReason"_L1, "unBlockedReason"_L1,
                        "unBlockedTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1, "creationTime"_L1,
                        "creatorId"_L1});
        s.ignoredIntegers({"resourceType"_L1, "baseUrlType"_L1, "size"_L1, "duration"_L1, "usageCount"_L1,
                           "unBlockedType"_L1});
        s.ignoredBooleans({"isComment"_L1, "blocked"_L1});
        // The nested object is fully parsed by AuthorBean::fromJson before it is dropped, so this
        // costs a parse and can fail on the nested content.
        s.ignoredRecord<AuthorBean>("podcaster"_L1);
        return s;
    }();
    return schema.parse(json);
}

// The sorted schema starts creationTime, creatorId, id, keyword. For an object holding just "id"
// and "keyword", the walk steps past two members to match "id" at index 2, then finds "keyword" at
// index 3 on the first comparison.
SearchResultBean SearchResultBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<SearchResultBean> schema = [] {
        JsonSchema<SearchResultBean> s("SearchResultBean"_L1);
        s.text("keyword"_L1, &SearchResultBean::keyword);
        s.text("id"_L1, &SearchResultBean::id);
        s.ignoredTexts({"ownerId"_L1, "lastModificationTime"_L1, "lastModifierId"_L1, "creationTime"_L1,
                        "creatorId"_L1});
        s.ignoredIntegers({"searchCount"_L1});
        return s;
    }();
    return schema.parse(json);
}

SubPodcastBean SubPodcastBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<SubPodcastBean> schema = [] {
        JsonSchema<SubPodcastBean> s("SubPodcastBean"_L1);
        s.text("podcastId"_L1, &SubPodcastBean::podcastId);
        // The podcast is kept as an optional nested record, separate from "podcastId": neither is
        // filled from the other when it is missing.
        s.record<PodcastBean>("podcast"_L1, &SubPodcastBean::podcast);
        s.boolean("unSubscribed"_L1, &SubPodcastBean::unSubscribed);
        // The type of the field picks the 32-bit or 64-bit reader. Both turn null into 0, so a
        // null count cannot be told from a real zero.
        s.integer("episodeRecentUpdatedCount"_L1, &SubPodcastBean::episodeRecentUpdatedCount);
        s.text("id"_L1, &SubPodcastBean::id);
        s.ignoredTexts({"subscriberId"_L1, "subscribedTime"_L1, "unSubscribedTime"_L1, "podcastLastViewedTime"_L1,
                        "name"_L1, "description"_L1});
        // Null is allowed, but a text or array here throws even though the subscriber is not kept.
        s.ignoredRecord<AuthorBean>("subscriber"_L1);
        return s;
    }();
    return schema.parse(json);
}
