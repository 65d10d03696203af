#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The "error" member of the server's error answer. "code" is read and dropped.
struct ErrBean
{
    std::optional<QString> message; // absent when missing or not text

    static ErrBean fromJson(const QJsonObject &json);
};

// The server's error answer {"error": {"code", "message"}}.
struct ErrMsgBean
{
    std::optional<ErrBean> error; // absent when the answer has no "error" object

    static ErrMsgBean fromJson(const QJsonObject &json);
    // Any body; one that is not a JSON object gives an empty bean.
    static ErrMsgBean fromBody(const QByteArray &body);
};
