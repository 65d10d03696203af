/*
 * Builds the account objects from JSON, with one static fromJson per type. Each wraps its object
 * in a JsonReader and copies the fields it keeps; where a reply has further known fields, they are
 * read or checked and the result is dropped. Nested objects are read through the reader with their
 * own type, as UserBean does for UserInfoBean. No state is shared between calls.
 */
#include "bean/AccountBeans.h"

#include "bean/JsonReader.h"

using namespace Qt::StringLiterals;

UserInfoBean UserInfoBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "UserInfoBean"_L1);
    UserInfoBean b;
    b.name = r.text("name"_L1);
    b.displayId = r.text("displayId"_L1);
    b.email = r.text("email"_L1);
    b.identityUserId = r.text("identityUserId"_L1);
    b.id = r.text("id"_L1);
    b.avatarFullUrl = r.text("avatarFullUrl"_L1);
    b.gender = r.integer("gender"_L1);
    b.ageRange = r.integer("ageRange"_L1);
    // The bean does not take these fields, but their types are checked all the same. A field that
    // is to be kept moves from this list to an assignment above.
    r.checkTexts({"bio"_L1, "avatar"_L1, "phoneNumber"_L1, "certificatedTime"_L1, "blockedTime"_L1,
                  "blockedReason"_L1, "unBlockedTime"_L1, "lastModificationTime"_L1, "lastModifierId"_L1,
                  "creationTime"_L1, "creatorId"_L1});
    r.checkIntegers({"verifiedTime"_L1, "roleType"_L1, "blockedType"_L1});
    r.checkBooleans({"verified"_L1, "certificated"_L1, "blocked"_L1});
    return b;
}

UserBean UserBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "UserBean"_L1);
    UserBean b;
    b.accessToken = r.text("accessToken"_L1);
    b.podcastUser = r.record<UserInfoBean>("podcastUser"_L1);
    return b;
}

VerificationBean VerificationBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "VerificationBean"_L1);
    VerificationBean b;
    b.succeed = r.boolean("succeed"_L1);
    r.checkTexts({"code"_L1});
    return b;
}

AccountExistBean AccountExistBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AccountExistBean"_L1);
    AccountExistBean b;
    b.exist = r.boolean("exist"_L1);
    return b;
}

ResultBean ResultBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "ResultBean"_L1);
    ResultBean b;
    b.succeed = r.boolean("succeed"_L1);
    return b;
}

AccountDeletionStatus::Value AccountDeletionRequestBean::parseStatus(const QJsonValue &value)
{
    return AccountDeletionStatus::fromJson(value);
}

AccountDeletionRequestBean AccountDeletionRequestBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "AccountDeletionRequestBean"_L1);
    AccountDeletionRequestBean b;
    b.id = r.text("id"_L1);
    // Without a status in the reply, b.status keeps the value it was constructed with, and
    // parseStatus() is not asked to interpret a missing value.
    if (r.has("status"_L1))
        b.status = parseStatus(r.value("status"_L1));
    b.statusDescription = r.text("statusDescription"_L1);
    b.deletionReason = r.text("deletionReason"_L1);
    b.requestedAt = r.date("requestedAt"_L1);
    b.scheduledDeletionAt = r.date("scheduledDeletionAt"_L1);
    // Read as nullable so that "not given" stays apart from real answers: 0 days remaining and a
    // false canCancel both mean something.
    b.remainingDays = r.nullableInteger("remainingDays"_L1);
    b.canCancel = r.nullableBoolean("canCancel"_L1);
    // From here on the fields, the two dates included, are read for their types and not stored.
    r.checkTexts({"userId"_L1, "cancellationReason"_L1, "processingDetails"_L1});
    (void)r.date("actualDeletionAt"_L1);
    (void)r.date("cancelledAt"_L1);
    r.checkTextArray("deletedDataTypes"_L1);
    return b;
}

namespace {
// Read for their types only: none of them is kept.
struct DataTypeSummary
{
    // Has the same form as the fromJson of the beans, so that the struct can be the type argument
    // of checkList() below.
    static DataTypeSummary fromJson(const QJsonObject &json)
    {
        const JsonReader r(json, "DataTypeSummary"_L1);
        r.checkTexts({"dataType"_L1, "displayName"_L1, "description"_L1, "deletionImpact"_L1});
        (void)r.nullableInteger("count"_L1);
        (void)r.nullableBoolean("containsSensitiveData"_L1);
        // The struct has no fields, so nothing is lost by returning an empty one; the reading
        // above is the whole purpose.
        return {};
    }
};

struct UserDataSummary
{
    // The counterpart for a single nested object, used with checkRecord() below.
    static UserDataSummary fromJson(const QJsonObject &json)
    {
        const JsonReader r(json, "UserDataSummary"_L1);
        r.checkTexts({"userId"_L1, "username"_L1, "email"_L1, "accountStatus"_L1});
        (void)r.date("registrationDate"_L1);
        (void)r.date("lastActiveDate"_L1);
        return {};
    }
};
} // namespace

DataDeletionPreviewBean DataDeletionPreviewBean::fromJson(const QJsonObject &json)
{
    const JsonReader r(json, "DataDeletionPreviewBean"_L1);
    DataDeletionPreviewBean b;
    // The one part of the reply that is kept; the calls after it only check the rest.
    b.deletionWarnings = r.texts("deletionWarnings"_L1);
    r.checkList<DataTypeSummary>("dataSummaries"_L1);
    r.checkRecord<UserDataSummary>("userData"_L1);
    r.checkTexts({"estimatedDataSize"_L1});
    r.checkTextArray("irrecoverableDataTypes"_L1);
    return b;
}
