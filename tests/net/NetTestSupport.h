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

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// The stand-in's test-control routes, called synchronously from a test.
class StandinControl
{
public:
    explicit StandinControl(QUrl base) : m_base(std::move(base)) {}

    // POST a control body; true on 2xx.
    bool post(const QString &path, const QJsonObject &body)
    {
        QNetworkRequest req(url(path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(m_nam.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        const int status = wait(reply.get());
        return status >= 200 && status < 300;
    }

    QJsonValue get(const QString &pathAndQuery)
    {
        std::unique_ptr<QNetworkReply> reply(m_nam.get(QNetworkRequest(url(pathAndQuery))));
        wait(reply.get());
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // The request log entries after sequence `since`.
    QJsonArray requestsSince(qint64 since)
    {
        return get(QStringLiteral("/_standin/requests?since=%1").arg(since)).toObject().value(QStringLiteral("items")).toArray();
    }
    qint64 lastSequence()
    {
        const QJsonArray all = requestsSince(0);
        return all.isEmpty() ? 0 : all.last().toObject().value(QStringLiteral("sequence")).toInteger();
    }
    bool fault(const QJsonObject &spec) { return post(QStringLiteral("/_standin/faults"), spec); }
    bool canned(const QJsonObject &spec) { return post(QStringLiteral("/_standin/canned"), spec); }

private:
    QUrl url(const QString &pathAndQuery) const
    {
        QUrl u = m_base;
        const qsizetype q = pathAndQuery.indexOf(u'?');
        u.setPath(q < 0 ? pathAndQuery : pathAndQuery.left(q));
        if (q >= 0)
            u.setQuery(pathAndQuery.mid(q + 1));
        return u;
    }
    static int wait(QNetworkReply *reply)
    {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    QUrl m_base;
    QNetworkAccessManager m_nam;
};
