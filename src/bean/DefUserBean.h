#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

// A device identity issued by the server for a listener who is not signed in.
struct DefUserBean
{
    Q_GADGET

public:
    std::optional<QString> id{};

    static DefUserBean fromJson(const QJsonObject &json);
};
