/*
 * Holds the server's answers about accounts as value types: a static fromJson builds each one from
 * a JSON object, C++ then reads the fields and QML reads the properties. In C++ an absent member
 * stays visible as an empty optional. The *Value() readers flatten it to an empty string, zero,
 * false, an empty list or an invalid date, because the properties have plain types. hasUser and
 * hasRemainingDays give QML back the difference between absent and empty.
 */
#pragma once

#include "bean/AccountDeletionStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The signed-in user's profile.
struct UserInfoBean
{
    // Q_GADGET lets a plain copyable struct have properties without being a QObject, so there are
    // no change signals: a binding sees new data only when the whole value is replaced. The macro
    // leaves the access level at private, which is why "public:" must follow the property list
    // even in a struct.
    Q_GADGET
    QML_VALUE_TYPE(userInfoBean)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString displayId READ displayIdValue)
    Q_PROPERTY(QString email READ emailValue)
    Q_PROPERTY(QString identityUserId READ identityUserIdValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(QString avatarFullUrl READ avatarFullUrlValue)
    Q_PROPERTY(int gender MEMBER gender)
    Q_PROPERTY(int ageRange MEMBER ageRange)

public:
    std::optional<QString> name{}; // the account name used to sign in
    std::optional<QString> displayId{};
    std::optional<QString> email{};
    std::optional<QString> identityUserId{};
    std::optional<QString> id{};
    std::optional<QString> avatarFullUrl{};
    // A plain int cannot record absence: 0 stands both for a sent 0 and for a bean that was never
    // filled. The same holds for ageRange.
    int gender = 0;
    int ageRange = 0;

    static UserInfoBean fromJson(const QJsonObject &json);

    // An absent name and an empty name both reach QML as "". Code that must tell them apart has to
    // read the optional itself.
    QString nameValue() const { return name.value_or(QString()); }
    QString displayIdValue() const { return displayId.value_or(QString()); }
    QString emailValue() const { return email.value_or(QString()); }
    QString identityUserIdValue() const { return identityUserId.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }
    QString avatarFullUrlValue() const { return avatarFullUrl.value_or(QString()); }

    // Compares every field, so a new field joins the comparison by itself. An empty optional
    // differs from one holding "", so two beans can be unequal although all their readers return
    // the same text.
    bool operator==(const UserInfoBean &) const = default;
};

// The answer of sign-in and registration.
struct UserBean
{
    Q_GADGET
    QML_VALUE_TYPE(userBean)
    Q_PROPERTY(QString accessToken READ accessTokenValue)
    Q_PROPERTY(bool hasUser READ hasUser)

public:
    std::optional<QString> accessToken{};
    // No property exposes the profile itself: QML sees just the token and hasUser, and C++ code
    // has to take the profile from here.
    std::optional<UserInfoBean> podcastUser{};

    static UserBean fromJson(const QJsonObject &json);

    QString accessTokenValue() const { return accessToken.value_or(QString()); }
    // A sign-in counts only with a profile.
    bool hasUser() const { return podcastUser.has_value(); }

    bool operator==(const UserBean &) const = default;
};

// The answer of a code request.
struct VerificationBean
{
    Q_GADGET
    QML_VALUE_TYPE(verificationBean)
    Q_PROPERTY(bool succeed MEMBER succeed)

public:
    // Starts as false, so a default-built answer reads as a failure.
    bool succeed = false;

    static VerificationBean fromJson(const QJsonObject &json);
    bool operator==(const VerificationBean &) const = default;
};

// The answer of the account-name check: true when the name is taken.
struct AccountExistBean
{
    Q_GADGET
    QML_VALUE_TYPE(accountExistBean)
    Q_PROPERTY(bool exist MEMBER exist)

public:
    // A default-built bean reads as "not taken", so this field alone cannot tell a free name from
    // a check that never got an answer.
    bool exist = false;

    static AccountExistBean fromJson(const QJsonObject &json);
    bool operator==(const AccountExistBean &) const = default;
};

// The answer of the password reset.
struct ResultBean
{
    Q_GADGET
    QML_VALUE_TYPE(resultBean)
    Q_PROPERTY(bool succeed MEMBER succeed)

public:
    bool succeed = false;

    static ResultBean fromJson(const QJsonObject &json);
    bool operator==(const ResultBean &) const = default;
};

// An account-deletion request as the server keeps it.
struct AccountDeletionRequestBean
{
    Q_GADGET
    QML_VALUE_TYPE(accountDeletionRequestBean)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(int status READ statusValue)
    Q_PROPERTY(QString statusDescription READ statusDescriptionValue)
    Q_PROPERTY(QString deletionReason READ deletionReasonValue)
    Q_PROPERTY(QDateTime requestedAt READ requestedAtValue)
    Q_PROPERTY(QDateTime scheduledDeletionAt READ scheduledDeletionAtValue)
    Q_PROPERTY(int remainingDays READ remainingDaysValue)
    Q_PROPERTY(bool hasRemainingDays READ hasRemainingDays)
    Q_PROPERTY(bool canCancel READ canCancelValue)

public:
    std::optional<QString> id{};
    std::optional<AccountDeletionStatus::Value> status{}; // absent: treat as pending
    std::optional<QString> statusDescription{};
    std::optional<QString> deletionReason{};
    std::optional<QDateTime> requestedAt{};
    std::optional<QDateTime> scheduledDeletionAt{};
    // Kept as an optional because 0 days left and an unknown number of days are different states.
    std::optional<qint64> remainingDays{};
    std::optional<bool> canCancel{};

    static AccountDeletionRequestBean fromJson(const QJsonObject &json);
    // Position 0-4 or exact name; anything else is pending.
    static AccountDeletionStatus::Value parseStatus(const QJsonValue &value);

    QString idValue() const { return id.value_or(QString()); }
    // The property is an int, hence the cast. An absent status and an explicit pending both give
    // 0.
    int statusValue() const { return int(status.value_or(AccountDeletionStatus::pending)); }
    QString statusDescriptionValue() const { return statusDescription.value_or(QString()); }
    QString deletionReasonValue() const { return deletionReason.value_or(QString()); }
    // An absent date becomes a default QDateTime, for which isValid() is false; test that before
    // formatting it.
    QDateTime requestedAtValue() const { return requestedAt.value_or(QDateTime()); }
    QDateTime scheduledDeletionAtValue() const { return scheduledDeletionAt.value_or(QDateTime()); }
    // Returns 0 for an absent count, so ask hasRemainingDays() before showing the number. The
    // narrowing cast expects a count that fits an int.
    int remainingDaysValue() const { return int(remainingDays.value_or(0)); }
    bool hasRemainingDays() const { return remainingDays.has_value(); }
    // Without word from the server the request counts as not cancellable.
    bool canCancelValue() const { return canCancel.value_or(false); }

    bool operator==(const AccountDeletionRequestBean &) const = default;
};

// What a deletion would remove; only the warnings are kept.
struct DataDeletionPreviewBean
{
    Q_GADGET
    QML_VALUE_TYPE(dataDeletionPreviewBean)
    Q_PROPERTY(QStringList deletionWarnings READ deletionWarningsValue)

public:
    std::optional<QStringList> deletionWarnings{};

    static DataDeletionPreviewBean fromJson(const QJsonObject &json);

    // A missing list and an empty one look alike from here on: both mean no warnings to show.
    QStringList deletionWarningsValue() const { return deletionWarnings.value_or(QStringList()); }
    bool operator==(const DataDeletionPreviewBean &) const = default;
};
