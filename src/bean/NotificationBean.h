#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The answer to a programme feedback: only its id is kept, which tells the
// form that the feedback was stored. NotificationBean{} (no id) is a failure.
struct NotificationBean
{
    Q_GADGET
    QML_VALUE_TYPE(notificationBean)
    Q_PROPERTY(QString id READ idValue)

public:
    std::optional<QString> id{};

    static NotificationBean fromJson(const QJsonObject &json);

    QString idValue() const { return id.value_or(QString()); }

    bool operator==(const NotificationBean &) const = default;
};
