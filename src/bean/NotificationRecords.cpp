// The records of the notification, setting, device, resource, search and
// subscription answers.

#include "bean/AuthorBean.h"
#include "bean/DefUserBean.h"
#include "bean/FeedbackBean.h"
#include "bean/JsonReader.h"
#include "bean/PodcastBean.h"
#include "bean/SearchResultBean.h"
#include "bean/SettingWebBean.h"
#include "bean/SourceResultBean.h"
#include "bean/SubPodcastBean.h"

using namespace Qt::StringLiterals;

FeedbackBean FeedbackBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "FeedbackBean"_L1);
    FeedbackBean b;
    b.creationTime = r.text("creationTime"_L1);
    b.id = r.text("id"_L1);
    b.isRead = r.boolean("isRead"_L1);
    b.relatedComment = r.record<CommentBean>("relatedComment"_L1);
    r.checkTexts({"name"_L1, "description"_L1, "receiverId"_L1, "relatedCommentId"_L1, "relatedEntityId"_L1,
                  "readTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1, "creatorId"_L1});
    r.checkIntegers({"notificationType"_L1, "relatedEntityType"_L1});
    return b;
}

SettingWebBean SettingWebBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "SettingWebBean"_L1);
    SettingWebBean b;
    b.userAgreementUrl = r.text("userAgreementUrl"_L1);
    b.privacyPolicyUrl = r.text("privacyPolicyUrl"_L1);
    b.aboutUsUrl = r.text("aboutUsUrl"_L1);
    b.faqUrl = r.text("faqUrl"_L1);
    b.shareAppQrCodeUrl = r.text("shareAppQrCodeUrl"_L1);
    b.shareAppUrl = r.text("shareAppUrl"_L1);
    b.webAppUrl = r.text("webAppUrl"_L1);
    return b;
}

DefUserBean DefUserBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "DefUserBean"_L1);
    DefUserBean b;
    b.id = r.text("id"_L1);
    return b;
}

SourceResultBean SourceResultBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "SourceResultBean"_L1);
    SourceResultBean b;
    b.fullUrl = r.text("fullUrl"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"podcasterId"_L1, "name"_L1, "blobName"_L1, "description"_L1, "url"_L1, "externalUrl"_L1,
                  "mimeType"_L1, "blockedTime"_L1, "blockedReason"_L1, "unBlockedReason"_L1, "unBlockedTime"_L1,
                  "lastModificationTime"_L1, "lastModifierId"_L1, "creationTime"_L1, "creatorId"_L1});
    r.checkIntegers({"resourceType"_L1, "baseUrlType"_L1, "size"_L1, "duration"_L1, "usageCount"_L1,
                     "unBlockedType"_L1});
    r.checkBooleans({"isComment"_L1, "blocked"_L1});
    r.checkRecord<AuthorBean>("podcaster"_L1);
    return b;
}

SearchResultBean SearchResultBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "SearchResultBean"_L1);
    SearchResultBean b;
    b.keyword = r.text("keyword"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"ownerId"_L1, "lastModificationTime"_L1, "lastModifierId"_L1, "creationTime"_L1, "creatorId"_L1});
    r.checkIntegers({"searchCount"_L1});
    return b;
}

SubPodcastBean SubPodcastBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "SubPodcastBean"_L1);
    SubPodcastBean b;
    b.podcastId = r.text("podcastId"_L1);
    b.podcast = r.record<PodcastBean>("podcast"_L1);
    b.unSubscribed = r.boolean("unSubscribed"_L1);
    b.episodeRecentUpdatedCount = r.integer("episodeRecentUpdatedCount"_L1);
    b.id = r.text("id"_L1);
    r.checkTexts({"subscriberId"_L1, "subscribedTime"_L1, "unSubscribedTime"_L1, "podcastLastViewedTime"_L1,
                  "name"_L1, "description"_L1});
    r.checkRecord<AuthorBean>("subscriber"_L1);
    return b;
}
