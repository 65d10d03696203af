/*
 * Holds the name and id of a top category as optionals and gives QML empty texts for absent ones.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A top category shown as a tab of the home screen.
struct HomeTopBean
{
    Q_GADGET
    QML_VALUE_TYPE(homeTopBean)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> name{};
    std::optional<QString> id{};

    static HomeTopBean fromJson(const QJsonObject &json);

    QString nameValue() const { return name.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    // An absent name differs from an empty one here, although nameValue() returns the same text
    // for both.
    bool operator==(const HomeTopBean &) const = default;
};
