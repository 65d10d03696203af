/*
 * A small record for a person, with name, picture address and id, used for the commenter and the
 * mentioned user of a comment.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A user shown with a comment, or the author of a programme.
struct AuthorBean
{
    Q_GADGET
    QML_VALUE_TYPE(authorBean)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString avatarFullUrl READ avatarFullUrlValue)
    Q_PROPERTY(QString id READ idValue)

public:
    // Absent and empty names both read as "" through nameValue(), so a placeholder can be chosen
    // on that one test.
    std::optional<QString> name{};
    std::optional<QString> avatarFullUrl{};
    std::optional<QString> id{};

    static AuthorBean fromJson(const QJsonObject &json);

    QString nameValue() const { return name.value_or(QString()); }
    QString avatarFullUrlValue() const { return avatarFullUrl.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    bool operator==(const AuthorBean &) const = default;
};
