/*
 * Reads network pictures on one dedicated thread and gives the caller a future to await. A fetch
 * queues its work to that thread's context object, where the request is sent and its signals
 * gather the body against a byte limit; the first outcome fulfils the promise and later ones are
 * ignored. Cancelling sets an atomic flag on the shared ticket and queues an abort to the same
 * thread, so replies are used there alone.
 */
#include "ui/PictureFetch.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThread>

using namespace Qt::StringLiterals;

namespace PictureFetch {

namespace {

// The thread, and its manager made on it. Ended with the application: its
// reads in flight end first, as failed, so no one waits for them.
class FetchThread
{
public:
    static FetchThread &instance()
    {
        static FetchThread thread;
        return thread;
    }
    // Null once the application has gone.
    QObject *context() const { return m_context; }
    QNetworkAccessManager *manager()
    {
        // Made on first use by begin(), which runs on the fetch thread, so the manager and its
        // replies belong to that thread.
        if (!m_manager)
            m_manager = new QNetworkAccessManager(m_context);
        return m_manager;
    }

private:
    FetchThread()
    {
        m_thread.setObjectName(u"picture fetch"_s);
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        qAddPostRoutine([] { instance().stop(); });
    }
    void stop()
    {
        // Cleared first, so a fetch or cancel that follows finds no context and queues nothing to
        // a thread about to end.
        QObject *context = std::exchange(m_context, nullptr);
        QMetaObject::invokeMethod(
            context,
            [this] {
                if (!m_manager)
                    return;
                // abort() emits finished() at once, so waiting promises are fulfilled through
                // end() before the manager deletes its replies. The blocking call holds stop()
                // until then, while the event loop still runs.
                for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>())
                    reply->abort();
                delete std::exchange(m_manager, nullptr);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete context;
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};

// One read on the fetch thread.
struct Read
{
    std::shared_ptr<QPromise<Fetched>> promise;
    std::shared_ptr<Ticket> ticket;
    QNetworkReply *reply = nullptr;
    qint64 maxBytes = 0;
    qint64 received = 0;
    Fetched fetched;
    bool ended = false;

    void end(bool ok, const QString &refused = {})
    {
        if (std::exchange(ended, true))
            return;
        // Dropping the connections also drops their lambdas' hold on this Read. The reply is
        // deleted later because this runs inside one of its own signals.
        reply->disconnect();
        reply->deleteLater();
        fetched.ok = ok;
        fetched.refused = refused;
        if (!ok)
            fetched.pieces.clear();
        promise->addResult(std::move(fetched));
        promise->finish();
    }
    // Takes what has arrived, piece by piece; false past the limit.
    bool gather()
    {
        while (reply->bytesAvailable() > 0) {
            QByteArray piece = reply->read(reply->bytesAvailable());
            if (piece.isEmpty())
                break;
            received += piece.size();
            // A body of exactly maxBytes passes: with a limit of 10, pieces of 6 and 4 are kept,
            // and one more byte makes 11 and ends the read.
            if (received > maxBytes)
                return false;
            fetched.pieces.append(std::move(piece));
        }
        return true;
    }
    QString overLimit() const { return u"more than the limit of %1 bytes"_s.arg(maxBytes); }
};

void begin(std::shared_ptr<QPromise<Fetched>> promise, const QUrl &url, qint64 maxBytes,
           const std::shared_ptr<Ticket> &ticket)
{
    // The cancel came before this ran: its queued abort finds no reply, so the flag is what stops
    // the read.
    if (ticket->cancelled) {
        promise->addResult(Fetched{});
        promise->finish();
        return;
    }
    QNetworkRequest request(url);
    // The decoded copy is what is kept (DecodedImageCache), never the original.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    auto read = std::make_shared<Read>();
    read->promise = std::move(promise);
    read->ticket = ticket;
    read->maxBytes = maxBytes;
    read->reply = FetchThread::instance().manager()->get(request);
    ticket->reply = read->reply;
    QNetworkReply *reply = read->reply;
    // A picture that says it is over the limit is not read at all.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [read] {
        // A server may announce no length; the count in gather() is then the only limit.
        const QVariant length = read->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > read->maxBytes)
            read->end(false, u"%1 bytes announced, over the limit"_s.arg(length.toLongLong()));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [read] {
        if (read->ticket->cancelled)
            read->end(false);
        else if (!read->gather())
            read->end(false, read->overLimit());
    });
    // Bytes that arrived since the last readyRead() are still in the reply, so they are gathered
    // before the read counts as complete.
    QObject::connect(reply, &QNetworkReply::finished, reply, [read] {
        if (read->ticket->cancelled || read->reply->error() != QNetworkReply::NoError)
            read->end(false);
        else if (!read->gather())
            read->end(false, read->overLimit());
        else
            read->end(true);
    });
}

} // namespace

QCoro::Task<Fetched> fetch(QUrl url, qint64 maxBytes, std::shared_ptr<Ticket> ticket)
{
    QObject *context = FetchThread::instance().context();
    if (!context)
        co_return Fetched{};
    auto promise = std::make_shared<QPromise<Fetched>>();
    QFuture<Fetched> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        context, [promise, url, maxBytes, ticket] { begin(promise, url, maxBytes, ticket); }, Qt::QueuedConnection);
    co_return co_await future;
}

void cancel(const std::shared_ptr<Ticket> &ticket)
{
    if (!ticket || ticket->cancelled.exchange(true))
        return;
    if (QObject *context = FetchThread::instance().context()) {
        // Runs after a begin() already queued for this ticket, so either begin() sees the flag or
        // this finds its reply.
        QMetaObject::invokeMethod(
            context,
            [ticket] {
                if (ticket->reply)
                    ticket->reply->abort();
            },
            Qt::QueuedConnection);
    }
}

} // namespace PictureFetch
