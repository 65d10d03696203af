/*
 * Gives QML a search keyword and its id, flattening absent texts to empty strings.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One entry of the listener's search history.
struct SearchResultBean
{
    Q_GADGET
    QML_VALUE_TYPE(searchResultBean)
    Q_PROPERTY(QString keyword READ keywordValue)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> keyword{};
    std::optional<QString> id{};

    static SearchResultBean fromJson(const QJsonObject &json);

    // To tell a missing keyword from an empty one, read the optional member instead.
    QString keywordValue() const { return keyword.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }
};
