#pragma once

#include <QHostAddress>
#include <QString>

// The local proxy's address as the tunnel library reports it.
struct SocketAddress
{
    QHostAddress host;
    quint16 port = 0;

    QString toString() const { return host.toString() + QLatin1Char(':') + QString::number(port); }
};
