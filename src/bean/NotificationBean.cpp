/*
 * Reads a notification through a schema built on the first call and reused afterwards. Only the id
 * reaches the record, but the other named members are still type-checked, so a wrong type in one
 * of them can fail the whole parse.
 */
#include "bean/NotificationBean.h"

#include "bean/AccountBeans.h"
#include "bean/JsonSchema.h"
#include "bean/PodcastBean.h"

using namespace Qt::StringLiterals;

NotificationBean NotificationBean::fromJson(const QJsonObject &json)
{
    static const JsonSchema<NotificationBean> schema = [] {
        JsonSchema<NotificationBean> s("NotificationBean"_L1);
        s.text("id"_L1, &NotificationBean::id);
        s.ignoredTexts({"text"_L1, "entityId"_L1, "appVersion"_L1, "repliedCommentId"_L1, "podcastId"_L1,
                        "mentionUserId"_L1, "commenterId"_L1, "toppedTime"_L1, "creationTime"_L1});
        s.ignoredIntegers({"entityType"_L1});
        s.ignoredBooleans({"isCustomerService"_L1, "topped"_L1, "isPrivate"_L1, "approved"_L1,
                           "hasOwnerNewNotification"_L1, "hasSupporterNewNotification"_L1});
        // Null is accepted here and a non-object throws. An object goes through the nested type's
        // own fromJson, whose errors also end this parse.
        s.ignoredRecord<PodcastBean>("podcast"_L1);
        s.ignoredRecord<UserInfoBean>("mentionUser"_L1);
        s.ignoredRecord<UserInfoBean>("commenter"_L1);
        // "attachments" is read without a type rule.
        return s;
    }();
    return schema.parse(json);
}
