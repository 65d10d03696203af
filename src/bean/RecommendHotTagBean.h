/*
 * Gives QML a tag's name and id, with absent texts read as empty strings.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A hot tag of the search start page and the interest page.
struct RecommendHotTagBean
{
    Q_GADGET
    QML_VALUE_TYPE(recommendHotTagBean)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> name{};
    std::optional<QString> id{};

    static RecommendHotTagBean fromJson(const QJsonObject &json);

    QString nameValue() const { return name.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    // Compares the optionals, so an absent id and an empty id are unequal here though idValue()
    // matches.
    bool operator==(const RecommendHotTagBean &) const = default;
};
