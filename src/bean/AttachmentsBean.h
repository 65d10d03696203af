/*
 * Declares the attachment record that albums, episodes and comments share. It comes from JSON
 * through fromJson, or is filled field by field for an album's own material.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// An attachment or resource of an episode, an album or a comment.
// resourceType: 0 an album's own material, 1 audio, 2 video, 5 handout (a web
// page), anything else a document.
struct AttachmentsBean
{
    Q_GADGET
    QML_VALUE_TYPE(attachmentsBean)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString description READ descriptionValue)
    Q_PROPERTY(QString url READ urlValue)
    Q_PROPERTY(QString externalUrl READ externalUrlValue)
    Q_PROPERTY(QString fullUrl READ fullUrlValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(int resourceType MEMBER resourceType)

public:
    std::optional<QString> name{};
    std::optional<QString> description{};
    // The three addresses are kept as received. This type neither picks one nor joins them, so
    // that choice is left to whoever opens the attachment.
    std::optional<QString> url{};
    std::optional<QString> externalUrl{};
    std::optional<QString> fullUrl{};
    std::optional<QString> id{};
    // The default is also the kind of an album's own material, so a bean whose kind was never set
    // cannot be told from one by this field.
    int resourceType = 0;

    static AttachmentsBean fromJson(const QJsonObject &json);

    QString nameValue() const { return name.value_or(QString()); }
    QString descriptionValue() const { return description.value_or(QString()); }
    QString urlValue() const { return url.value_or(QString()); }
    QString externalUrlValue() const { return externalUrl.value_or(QString()); }
    QString fullUrlValue() const { return fullUrl.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    bool operator==(const AttachmentsBean &) const = default;
};
