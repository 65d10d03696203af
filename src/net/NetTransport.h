#pragma once

#include "net/NetResponse.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>
#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP exchange as the transport sees it. The body is plain bytes so that
// the same request can be sent again (the retry, a tunnel falling back to the
// direct route); a QHttpMultiPart would be consumed by the first send.
struct TransportRequest
{
    // No answer of the REST API comes near this; one that passes it (a broken
    // or hostile server, a wrong base URL serving a file) is refused as soon
    // as it does, instead of being held and parsed whole.
    static constexpr qint64 kMaxAnswerBytes = 16ll * 1024 * 1024;

    QByteArray method;
    QUrl url;
    HeaderList headers; // in sending order
    QByteArray body;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{30000};
    qint64 maxAnswerBytes = kMaxAnswerBytes; // 0: none
};

struct TransportReply
{
    int statusCode = 0; // 0 when no answer arrived
    QByteArray contentType;
    QByteArray body;
    std::optional<NetError> error; // set for every failure, a non-2xx answer included
    // The request, body included, was handed to the peer (the server or a
    // proxy); false when the connection failed before that.
    bool requestSent = false;

    bool ok() const { return !error; }
};

// The seam between AppNet and the wire. The default is PlainTransport; the
// tunnel's adapter implements this interface too (it sends through a
// PlainTransport whose QNetworkAccessManager carries a SOCKS5 proxy, and falls
// back to the direct one) and is installed with AppNet::setTransport().
// fetch() never throws for a network failure: it reports it in the reply.
class Transport
{
public:
    virtual ~Transport() = default;
    virtual QCoro::Task<TransportReply> fetch(TransportRequest request) = 0;
};

// Sends through one QNetworkAccessManager, with the client's own connect and
// receive timers (Qt's transfer time-out reports a plain "Operation canceled",
// which could not be told apart from any other abort).
class PlainTransport : public Transport
{
public:
    // nam: the manager to send through (not owned); nullptr makes one of its own.
    explicit PlainTransport(QNetworkAccessManager *nam = nullptr);
    ~PlainTransport() override;

    QNetworkAccessManager *networkAccessManager() const { return m_nam; }
    QCoro::Task<TransportReply> fetch(TransportRequest request) override;

    // On quit: every request in flight (of every plain transport) ends now as
    // cancelled, so the coroutines waiting for them run to their end.
    static void abortAllInFlight();
    static int inFlightCount();

private:
    QNetworkAccessManager *m_nam;
    std::unique_ptr<QNetworkAccessManager> m_ownNam;
};
