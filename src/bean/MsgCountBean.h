#pragma once

#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A counter of new items (unread messages, new episodes of subscriptions).
struct MsgCountBean
{
    Q_GADGET
    QML_VALUE_TYPE(msgCountBean)
    Q_PROPERTY(int count MEMBER count)

public:
    int count = 0;

    static MsgCountBean fromJson(const QJsonObject &json);

    bool operator==(const MsgCountBean &) const = default;
};
