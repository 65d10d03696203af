#pragma once

#include "net/NetTransport.h"
#include "tunnel/SocketAddress.h"

#include <memory>

class QNetworkAccessManager;
class QuarnService;

// The REST client's transport: through the tunnel's local SOCKS5 proxy while
// the tunnel runs, else through the plain transport `inner`. A proxied request
// that fails before an answer arrives is sent again directly, unless it may
// already have reached the server (see fetch()).
class QuarnNetworkAdapter : public Transport
{
public:
    QuarnNetworkAdapter(std::shared_ptr<Transport> inner, QuarnService &service);
    ~QuarnNetworkAdapter() override;

    QCoro::Task<TransportReply> fetch(TransportRequest request) override;

    Transport &inner() const { return *m_inner; }
    QuarnService &service() const { return m_service; }

    // Whether a failed proxied request may be sent again directly: GET, HEAD
    // and DELETE always; any other method only when it never left for the proxy.
    static bool maySendAgain(const QByteArray &method, const TransportReply &failed);

private:
    struct ProxiedClient;
    std::shared_ptr<ProxiedClient> proxiedClient(const SocketAddress &proxy);

    std::shared_ptr<Transport> m_inner;
    QuarnService &m_service;
    // One proxied manager serves every proxied request; made again only if the
    // proxy's address changes (requests in flight keep the old one alive).
    std::shared_ptr<ProxiedClient> m_proxied;
};
