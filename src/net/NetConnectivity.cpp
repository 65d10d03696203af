/*
 * Answers from Qt's network information whether the machine is online, and assumes it is when no
 * backend can be loaded.
 */
#include "net/NetConnectivity.h"

#include <QNetworkInformation>

using namespace Qt::StringLiterals;

bool SystemConnectivity::isConnected()
{
    // Loading is tried once per object, not on each call.
    if (!m_tried) {
        m_tried = true;
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
            QNetworkInformation::loadBackendByName(u"glib");
    }
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return true;
    // An unknown or merely local reachability still counts as connected.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

std::shared_ptr<ConnectivityProvider> systemConnectivity()
{
    static const auto shared = std::make_shared<SystemConnectivity>();
    return shared;
}
