#pragma once

#include <memory>

// Whether any network is there. An unknown state counts as connected: a
// desktop without a connectivity backend must still be able to send.
class ConnectivityProvider
{
public:
    virtual ~ConnectivityProvider() = default;
    virtual bool isConnected() = 0;
};

// Over QNetworkInformation. On Linux the default backend (NetworkManager) does
// not load everywhere, so the "glib" backend is tried as well.
class SystemConnectivity : public ConnectivityProvider
{
public:
    bool isConnected() override;

private:
    bool m_tried = false;
};

std::shared_ptr<ConnectivityProvider> systemConnectivity();
