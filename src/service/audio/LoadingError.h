#pragma once

#include <QString>
#include <QVariantMap>

// A loading or playback failure as shown to the user.
struct LoadingError
{
    QString title;
    QString message;
    bool operator==(const LoadingError &) const = default;
    QVariantMap toVariantMap() const { return {{QStringLiteral("title"), title}, {QStringLiteral("message"), message}}; }
};
