#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// How a request failed, as far as the caller and the failure toast care.
enum class NetErrorKind {
    Connection,  // refused, host not found, network down, or rejected before sending
    BadResponse, // an answer arrived with a status outside 2xx
    Timeout,     // the client's own connect or receive timer fired
    Certificate, // the TLS handshake failed
    Cancelled,   // aborted by someone else
    TooLarge,    // the answer passed the client's size limit and was dropped
    Unknown,     // anything else, e.g. the server closed the connection mid-request
};

// One failed attempt of the HTTP client.
struct NetError
{
    NetErrorKind kind = NetErrorKind::Unknown;
    QString message;          // the error's own text; empty when it has none
    bool hasResponse = false; // an answer (status line) arrived
    int statusCode = 0;       // only with hasResponse
    QByteArray body;          // the answer's body, kept for the failure toast
    // A connection error because the device has no network at all (the check
    // before sending), not because the server could not be reached.
    bool noNetwork = false;

    static NetError connection(const QString &message);
    // The connectivity check's rejection: a connection error with noNetwork.
    static NetError offline(const QString &message);
};

// The failure value handed to callers in place of a decoded body.
struct NetResponse
{
    bool status = false;
    std::optional<QString> message;
    QJsonValue errorCode = QJsonValue::Undefined; // never set by the client
    QJsonValue data = QJsonValue::Undefined;      // never set by the client

    // Keys "status", "message", "error_code", "data"; absent members are null.
    QJsonObject toJson() const;
};

// What every request resolves to: the decoded answer, or the failure value.
class NetResult
{
public:
    // A 2xx answer. value is absent for an empty (or JSON null) body; isText
    // marks a body that was not JSON and is handed on as a string.
    static NetResult success(std::optional<QJsonValue> value, bool isText = false);
    static NetResult failed(NetResponse failure, NetError error);

    bool ok() const { return m_ok; }
    bool isAbsent() const { return m_ok && !m_value; }
    bool isText() const { return m_ok && m_isText; }
    // The decoded body; Undefined when absent or failed. A text answer is a string.
    QJsonValue json() const { return m_value.value_or(QJsonValue(QJsonValue::Undefined)); }
    QJsonObject object() const { return json().toObject(); }

    // Only meaningful when !ok().
    const NetResponse &failure() const { return m_failure; }
    const NetError &error() const { return m_error; }

    // The client's number of the request that gave this result (see
    // AppNet::raiseFailureToast); none for a result made without a request.
    std::optional<quint64> requestNumber() const { return m_requestNumber; }
    void setRequestNumber(quint64 number) { m_requestNumber = number; }

private:
    bool m_ok = false;
    std::optional<quint64> m_requestNumber;
    bool m_isText = false;
    std::optional<QJsonValue> m_value;
    NetResponse m_failure;
    NetError m_error;
};

// Decodes a 2xx body the way the client does: an empty body or JSON null is
// absent; JSON (including a bare true/false/number/string) is decoded; any
// other body, or a body whose content type is not JSON, is text.
NetResult decodeSuccessBody(const QByteArray &body, const QByteArray &contentType);

// Parses a body as JSON, bare values included (Qt 6.4 rejects those at top
// level, so they are wrapped in [ ]). nullopt when the body is not JSON.
std::optional<QJsonValue> parseJsonValue(const QByteArray &body);
