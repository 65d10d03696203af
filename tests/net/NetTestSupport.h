#pragma once

#include "net/AppNet.h"
#include "net/NetConnectivity.h"
#include "net/NetTransport.h"
#include "support/TaskWait.h" // collect()

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <memory>

// Connectivity double: the test decides whether a network is there.
class FakeConnectivity : public ConnectivityProvider
{
public:
    bool connected = true;
    int queries = 0;
    bool isConnected() override
    {
        ++queries;
        return connected;
    }
};

// Passes requests to the real plain transport and counts them.
class CountingTransport : public Transport
{
public:
    explicit CountingTransport(PlainTransport &inner) : m_inner(inner) {}
    int started = 0;
    int finished = 0;
    QCoro::Task<TransportReply> fetch(TransportRequest request) override
    {
        ++started;
        TransportReply reply = co_await m_inner.fetch(std::move(request));
        ++finished;
        co_return reply;
    }

private:
    PlainTransport &m_inner;
};

// Keeps every request it passes on to the real plain transport.
class CapturingTransport : public Transport
{
public:
    explicit CapturingTransport(PlainTransport &inner) : m_inner(inner) {}
    QList<TransportRequest> requests;
    QCoro::Task<TransportReply> fetch(TransportRequest request) override
    {
        requests.append(request);
        co_return co_await m_inner.fetch(std::move(request));
    }

private:
    PlainTransport &m_inner;
};

// A loopback port that nothing listens on (taken from the system, then freed).
inline quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

