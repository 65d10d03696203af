#include "net/QuarnNetworkAdapter.h"

#include "base/LogUtils.h"
#include "net/NetLog.h"
#include "tunnel/QuarnService.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

using namespace Qt::StringLiterals;

struct QuarnNetworkAdapter::ProxiedClient
{
    explicit ProxiedClient(const SocketAddress &proxy) : address(proxy.toString()), transport(&nam)
    {
        // No proxy authentication: the proxy listens on loopback only.
        nam.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, proxy.host.toString(), proxy.port));
    }

    QString address;
    QNetworkAccessManager nam;
    PlainTransport transport;
};

QuarnNetworkAdapter::QuarnNetworkAdapter(std::shared_ptr<Transport> inner, QuarnService &service)
    : m_inner(std::move(inner)), m_service(service)
{
}

QuarnNetworkAdapter::~QuarnNetworkAdapter() = default;

bool QuarnNetworkAdapter::maySendAgain(const QByteArray &method, const TransportReply &failed)
{
    const QByteArray upper = method.toUpper();
    if (upper == "GET" || upper == "HEAD" || upper == "DELETE")
        return true;
    // The server may already have acted on a POST or PUT whose answer the proxy lost.
    return !failed.requestSent;
}

std::shared_ptr<QuarnNetworkAdapter::ProxiedClient> QuarnNetworkAdapter::proxiedClient(const SocketAddress &proxy)
{
    const QString key = proxy.toString();
    if (!m_proxied || m_proxied->address != key)
        m_proxied = std::make_shared<ProxiedClient>(proxy);
    return m_proxied;
}

QCoro::Task<TransportReply> QuarnNetworkAdapter::fetch(TransportRequest request)
{
    if (!m_service.isEnabled() || !m_service.isStarted())
        co_return co_await m_inner->fetch(std::move(request));
    const std::optional<SocketAddress> proxy = m_service.proxyAddress();
    if (!proxy) {
        LogUtils::network(lcNet(), u"代理地址为空, using default adapter"_s);
        co_return co_await m_inner->fetch(std::move(request));
    }
    if (!m_service.isInitialized()) {
        LogUtils::network(lcNet(), u"Quarn service not initialized, using default adapter"_s);
        co_return co_await m_inner->fetch(std::move(request));
    }

    const QByteArray method = request.method;
    // The query carries identifiers (device id, e-mail, name): only the path is logged.
    const QString path = request.url.path(QUrl::FullyEncoded);
    // The request is kept: the direct route may have to send it again.
    const std::shared_ptr<ProxiedClient> client = proxiedClient(*proxy);
    TransportReply reply = co_await client->transport.fetch(request);
    // Any status line is an answer, whatever the status; everything before it is a proxy failure.
    if (reply.statusCode != 0 || (reply.error && reply.error->hasResponse) || !reply.error) {
        LogUtils::network(lcNet(), u"代理请求完成: "_s + QString::fromLatin1(method) + u' ' + path);
        co_return reply;
    }
    LogUtils::error(u"代理请求失败: "_s + reply.error->message);
    if (!maySendAgain(method, reply))
        co_return reply;
    co_return co_await m_inner->fetch(std::move(request));
}
