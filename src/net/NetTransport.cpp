#include "net/NetTransport.h"

#include "base/LogUtils.h"
#include "net/ErrMsgBean.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

PlainTransport::PlainTransport(QNetworkAccessManager *nam) : m_nam(nam)
{
    if (!m_nam) {
        m_ownNam = std::make_unique<QNetworkAccessManager>();
        m_nam = m_ownNam.get();
    }
}

PlainTransport::~PlainTransport() = default;

namespace {

QList<QPointer<QNetworkReply>> g_inFlight;

// Why the transport ended a reply itself.
enum class TimerFired { None, Connect, Receive, Redirect, TooLarge };

int portOf(const QUrl &url)
{
    return url.port(url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The bearer token is a raw header, which Qt copies onto every redirect: a
// redirect is followed only to the origin the request was meant for.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

NetErrorKind kindOf(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return NetErrorKind::Connection;
    case QNetworkReply::TimeoutError:
        return NetErrorKind::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return NetErrorKind::Certificate;
    case QNetworkReply::OperationCanceledError:
        return NetErrorKind::Cancelled;
    default:
        return NetErrorKind::Unknown;
    }
}

// "404 Not Found: 资源不存在": the status line, then the server's own message.
QString badResponseMessage(int status, const QByteArray &reason, const QByteArray &body)
{
    QString text = QString::number(status);
    if (!reason.isEmpty())
        text += u' ' + QString::fromLatin1(reason);
    const ErrMsgBean err = ErrMsgBean::fromBody(body);
    if (err.error && err.error->message && !err.error->message->isEmpty())
        text += u": "_s + *err.error->message;
    return text;
}

// Qt sends at most six requests at once to one host through one manager; the
// others wait in its queue, where no time-out may count. A request takes a turn
// here in the same order: its connect timer starts when its turn comes, which
// is when one of the requests before it has ended.
constexpr int kRequestsAtOncePerHost = 6;

class HostTurn
{
public:
    HostTurn(QNetworkAccessManager *nam, const QUrl &url, std::function<void()> onTurn)
        : m_key{nam, url.scheme().toLower() + u"://"_s + url.host().toLower() + u':' + QString::number(portOf(url))},
          m_onTurn(std::move(onTurn))
    {
        Host &host = s_hosts[m_key];
        if (host.sending < kRequestsAtOncePerHost) {
            ++host.sending;
            m_sending = true;
            m_onTurn();
        } else {
            m_place = host.waiting.insert(host.waiting.end(), this);
        }
    }
    ~HostTurn()
    {
        const auto it = s_hosts.find(m_key);
        if (it == s_hosts.end())
            return;
        Host &host = it->second;
        if (!m_sending) {
            host.waiting.erase(m_place);
        } else if (!host.waiting.empty()) {
            // The slot passes to the first waiting request.
            HostTurn *next = host.waiting.front();
            host.waiting.pop_front();
            next->m_sending = true;
            next->m_onTurn();
        } else {
            --host.sending;
        }
        if (host.sending == 0 && host.waiting.empty())
            s_hosts.erase(it);
    }
    HostTurn(const HostTurn &) = delete;
    HostTurn &operator=(const HostTurn &) = delete;

private:
    struct Host
    {
        int sending = 0;
        std::list<HostTurn *> waiting;
    };
    using Key = std::pair<QNetworkAccessManager *, QString>;
    static inline std::map<Key, Host> s_hosts;

    Key m_key;
    std::function<void()> m_onTurn;
    bool m_sending = false;
    std::list<HostTurn *>::iterator m_place;
};

} // namespace

void PlainTransport::abortAllInFlight()
{
    // abort() resumes the waiting coroutine at once, which takes its reply out
    // of the list: work on a copy.
    for (const QPointer<QNetworkReply> &reply : QList(g_inFlight)) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
}

int PlainTransport::inFlightCount()
{
    g_inFlight.removeAll(nullptr);
    return int(g_inFlight.size());
}

QCoro::Task<TransportReply> PlainTransport::fetch(TransportRequest request)
{
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        req.setRawHeader(name, value);
    // Only our own timers decide time-outs.
    req.setTransferTimeout(0);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply *raw = nullptr;
    if (request.method == "GET")
        raw = m_nam->get(req);
    else if (request.method == "DELETE" && request.body.isEmpty())
        raw = m_nam->deleteResource(req);
    else
        raw = m_nam->sendCustomRequest(req, request.method, request.body);
    // Deleted later: the reply may still be inside its own abort() or signal
    // when this coroutine resumes and ends.
    const auto deleteLater = [](QNetworkReply *r) {
        g_inFlight.removeAll(r);
        r->deleteLater();
    };
    std::unique_ptr<QNetworkReply, decltype(deleteLater)> reply(raw, deleteLater);
    g_inFlight.append(raw);

    TimerFired fired = TimerFired::None;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer receiveTimer;
    receiveTimer.setSingleShot(true);
    bool outgoing = false; // the request, or part of it, has left
    bool requestSent = false;
    // Every handler below reads this coroutine's locals, so each is tied to
    // this object, which goes before them. The reply outlives the coroutine
    // (deleted later) and can still deliver a signal queued before it
    // finished, such as its progress when the proxy drops the connection.
    QObject listening;
    // abort() finishes the reply at once, which resumes this coroutine and can
    // end it (destroying the timer whose signal is still being delivered), so
    // the abort waits for the event loop; it is dropped if the request has
    // ended meanwhile.
    const auto abortLater = [&fired, &listening, raw](TimerFired which) {
        QMetaObject::invokeMethod(
            &listening,
            [&fired, raw, which] {
                if (raw->isFinished())
                    return;
                fired = which;
                raw->abort();
            },
            Qt::QueuedConnection);
    };
    QObject::connect(&connectTimer, &QTimer::timeout, &listening, [abortLater] { abortLater(TimerFired::Connect); });
    QObject::connect(&receiveTimer, &QTimer::timeout, &listening, [abortLater] { abortLater(TimerFired::Receive); });
    const QUrl origin = request.url;
    QObject::connect(raw, &QNetworkReply::redirected, &listening, [abortLater, origin, raw](const QUrl &target) {
        const QUrl resolved = raw->url().resolved(target);
        if (sameOrigin(origin, resolved)) {
            Q_EMIT raw->redirectAllowed();
            return;
        }
        LogUtils::network(u"refused a redirect to another origin: "_s
                          + resolved.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                              | QUrl::RemoveUserInfo)
                                .toString());
        abortLater(TimerFired::Redirect);
    });
    // The connect timer runs from the send until the request is out; from then
    // on the receive timer measures silence, restarted by every sign of life.
    const auto startReceiving = [&connectTimer, &receiveTimer, &request, &outgoing] {
        outgoing = true;
        connectTimer.stop();
        if (request.receiveTimeout.count() > 0)
            receiveTimer.start(request.receiveTimeout);
    };
    // An answer over the limit ends as soon as it says so (its length) or
    // passes it (a chunked one): what arrived is dropped, never gathered.
    // The mark is set at once: the last piece may finish the reply before the
    // abort's turn comes.
    const qint64 limit = request.maxAnswerBytes;
    bool tooLarge = false;
    const auto refuse = [abortLater, &tooLarge] {
        if (!std::exchange(tooLarge, true))
            abortLater(TimerFired::TooLarge);
    };
    if (limit > 0) {
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &listening, [refuse, raw, limit] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit)
                refuse();
        });
        QObject::connect(raw, &QNetworkReply::downloadProgress, &listening, [refuse, limit](qint64 received, qint64) {
            if (received > limit)
                refuse();
        });
    }
    QObject::connect(raw, &QNetworkReply::requestSent, &listening, startReceiving);
    QObject::connect(raw, &QNetworkReply::requestSent, &listening, [&requestSent] { requestSent = true; });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &listening, startReceiving);
    QObject::connect(raw, &QNetworkReply::downloadProgress, &listening, startReceiving);
    QObject::connect(raw, &QNetworkReply::uploadProgress, &listening, [&connectTimer, &outgoing](qint64 sent, qint64) {
        if (sent > 0) {
            outgoing = true;
            connectTimer.stop();
        }
    });
    // "Sent" is when Qt takes the request out of its queue, not when it is
    // queued: behind six slow requests to the same host a request would
    // otherwise time out without ever having been sent.
    const HostTurn turn(m_nam, request.url, [&connectTimer, &request, &outgoing] {
        if (!outgoing && request.connectTimeout.count() > 0)
            connectTimer.start(request.connectTimeout);
    });

    if (!reply->isFinished())
        co_await reply.get();
    connectTimer.stop();
    receiveTimer.stop();

    TransportReply out;
    out.requestSent = requestSent;
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError code = reply->error();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (reply->isOpen() && !tooLarge)
        out.body = reply->readAll();

    if (fired == TimerFired::Redirect) {
        // The answer was the redirect itself, which is not followed.
        NetError e;
        e.kind = NetErrorKind::BadResponse;
        e.hasResponse = true;
        e.statusCode = statusAttr.isValid() ? statusAttr.toInt() : 0;
        e.message = badResponseMessage(e.statusCode,
                                       reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), {});
        out.statusCode = e.statusCode;
        out.error = e;
        out.body.clear();
        co_return out;
    }
    if (tooLarge) {
        NetError e;
        e.kind = NetErrorKind::TooLarge;
        e.message = u"Answer larger than %1 bytes"_s.arg(request.maxAnswerBytes);
        LogUtils::network(u"dropped an answer over the size limit: "_s
                          + request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        out.error = e;
        out.body.clear();
        co_return out;
    }
    if (fired != TimerFired::None) {
        NetError e;
        e.kind = NetErrorKind::Timeout;
        e.message = fired == TimerFired::Connect ? u"Connection timed out"_s : u"Receive timed out"_s;
        out.error = e;
        out.body.clear();
        co_return out;
    }
    // Content (2xx-4xx) and server-side (5xx) errors still carry a whole answer.
    const bool answered = statusAttr.isValid()
        && (code == QNetworkReply::NoError || int(code) >= int(QNetworkReply::ContentAccessDenied));
    if (answered) {
        out.statusCode = statusAttr.toInt();
        if (out.statusCode >= 200 && out.statusCode <= 299)
            co_return out;
        NetError e;
        e.kind = NetErrorKind::BadResponse;
        e.hasResponse = true;
        e.statusCode = out.statusCode;
        e.body = out.body;
        e.message = badResponseMessage(out.statusCode,
                                       reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                                       out.body);
        out.error = e;
        co_return out;
    }
    NetError e;
    e.kind = kindOf(code);
    e.message = reply->errorString();
    out.error = e;
    out.body.clear();
    co_return out;
}
