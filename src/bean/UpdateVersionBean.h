/*
 * Describes an app version for QML: optional texts are flattened to empty strings by the getters,
 * while the number and the flag are plain members with defaults.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The latest version of the app. versionCode 0 (the empty record) means no
// version data.
struct UpdateVersionBean
{
    Q_GADGET
    QML_VALUE_TYPE(updateVersionBean)
    Q_PROPERTY(QString releaseNotes READ releaseNotesValue)
    Q_PROPERTY(QString versionNumber READ versionNumberValue)
    Q_PROPERTY(int versionCode MEMBER versionCode)
    Q_PROPERTY(bool forceUpdate MEMBER forceUpdate)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> releaseNotes{};
    std::optional<QString> versionNumber{};
    // Not optional, so a default-built record reads 0 here.
    int versionCode = 0;
    bool forceUpdate = false;
    std::optional<QString> id{};

    static UpdateVersionBean fromJson(const QJsonObject &json);

    QString releaseNotesValue() const { return releaseNotes.value_or(QString()); }
    QString versionNumberValue() const { return versionNumber.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    // Covers the notes and the id too, so two records with the same versionCode can still be
    // unequal.
    bool operator==(const UpdateVersionBean &) const = default;
};
