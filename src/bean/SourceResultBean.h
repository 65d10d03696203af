/*
 * Gives QML the address and id of an uploaded resource, with absent texts read as empty strings.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// An uploaded resource. An absent id means the upload failed.
struct SourceResultBean
{
    Q_GADGET
    QML_VALUE_TYPE(sourceResultBean)
    Q_PROPERTY(QString fullUrl READ fullUrlValue)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> fullUrl{};
    std::optional<QString> id{};

    static SourceResultBean fromJson(const QJsonObject &json);

    QString fullUrlValue() const { return fullUrl.value_or(QString()); }
    // A failed upload shows in QML as an empty id, since absence is flattened here.
    QString idValue() const { return id.value_or(QString()); }
};
