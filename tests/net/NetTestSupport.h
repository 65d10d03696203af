#pragma once

#include "net/AppNet.h"
#include "net/NetConnectivity.h"
#include "net/NetTransport.h"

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

// Runs a task to completion and keeps its result where the test can read it.
template<typename T>
struct Collected
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done() const { return value.has_value() || error; }
};

template<typename T>
QCoro::Task<> collectInto(QCoro::Task<T> task, std::shared_ptr<Collected<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
}

template<typename T>
std::shared_ptr<Collected<T>> collect(QCoro::Task<T> task)
{
    auto out = std::make_shared<Collected<T>>();
    collectInto(std::move(task), out);
    return out;
}

