/*
 * Holds a programme as a QML value type, filled from JSON by a static factory. Texts are optional
 * in C++, and the property getters hand QML an empty string for an absent one.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A tag link of a programme; read for its checks and dropped.
struct PodcastTagBean
{
    // Has no QML registration and no properties, so it stays on the C++ side.
    Q_GADGET

public:
    std::optional<QString> id{};

    static PodcastTagBean formJson(const QJsonObject &json);
};

// A programme.
struct PodcastBean
{
    Q_GADGET
    QML_VALUE_TYPE(podcastBean)
    Q_PROPERTY(QString podcasterId READ podcasterIdValue)
    Q_PROPERTY(QString name READ nameValue)
    Q_PROPERTY(QString oneWord READ oneWordValue)
    Q_PROPERTY(QString description READ descriptionValue)
    Q_PROPERTY(QString logoFullUrl READ logoFullUrlValue)
    Q_PROPERTY(QString id READ idValue)
    Q_PROPERTY(bool commentsEnabled MEMBER commentsEnabled)

public:
    std::optional<QString> podcasterId{};
    std::optional<QString> name{};
    std::optional<QString> oneWord{};
    std::optional<QString> description{};
    std::optional<QString> logoFullUrl{};
    std::optional<QString> id{};
    bool commentsEnabled = false;

    static PodcastBean fromJson(const QJsonObject &json);

    // Absent and empty look the same through these getters; C++ code that needs the difference
    // reads the optional members.
    QString podcasterIdValue() const { return podcasterId.value_or(QString()); }
    QString nameValue() const { return name.value_or(QString()); }
    QString oneWordValue() const { return oneWord.value_or(QString()); }
    QString descriptionValue() const { return description.value_or(QString()); }
    QString logoFullUrlValue() const { return logoFullUrl.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    // Member by member, so an absent name and an empty one make two programmes unequal.
    bool operator==(const PodcastBean &) const = default;
};
