#pragma once

#include "net/AppNet.h"
#include "net/NetConnectivity.h"
#include "net/NetTransport.h"
#include "support/TaskWait.h" // collect()

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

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

// Passes requests to the real plain transport and counts them. The answers
// to one path can be held back once they have arrived, for a test that needs
// them to come last, whatever the speed of the machine.
class CountingTransport : public Transport
{
public:
    explicit CountingTransport(PlainTransport &inner) : m_inner(inner) {}
    int started = 0;
    int finished = 0;
    QCoro::Task<TransportReply> fetch(TransportRequest request) override
    {
        ++started;
        const bool held = !m_heldPath.isEmpty() && request.url.path() == m_heldPath;
        TransportReply reply = co_await m_inner.fetch(std::move(request));
        if (held)
            co_await Held{*this};
        ++finished;
        co_return reply;
    }
    // Answers to `path` (as the URL's path) wait from now on until release().
    void hold(const QString &path) { m_heldPath = path; }
    // Answers arrived and waiting.
    int heldCount() const { return int(m_held.size()); }
    // The waiting answers go on, each on its own turn of the event loop, as
    // answers do; later ones are no longer held.
    void release()
    {
        m_heldPath.clear();
        for (const std::coroutine_handle<> waiter : std::exchange(m_held, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

private:
    struct Held
    {
        CountingTransport &wire;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { wire.m_held.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    PlainTransport &m_inner;
    QString m_heldPath;
    std::vector<std::coroutine_handle<>> m_held;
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

