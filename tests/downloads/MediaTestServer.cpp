/*
 * A small HTTP server on the loopback address that serves files whole or from an offset and can
 * throttle, fail or cut an answer on request. Incoming bytes gather per connection until a request
 * head is complete; handle() then picks the answer, and pump() sends a file's body piece by piece,
 * driven by the socket's bytesWritten signal or, when throttled, by a timer. A connection's state
 * is freed when its socket disconnects, so code that may close a socket must not touch that state
 * afterwards.
 */
#include "MediaTestServer.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

struct MediaTestServer::Connection
{
    QTcpSocket *socket = nullptr;
    QByteArray inbox;
    QByteArray path;
    qint64 next = 0;     // next byte of the file to send
    qint64 end = 0;      // one past the last byte to send
    qint64 dropAt = -1;  // close once `next` reaches it
    QTimer *timer = nullptr;
    bool streaming = false;
};

MediaTestServer::MediaTestServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &MediaTestServer::onNewConnection);
}

MediaTestServer::~MediaTestServer()
{
    // The sockets die with the listening server below; their signals must not
    // reach this half-destroyed object.
    for (Connection *c : std::as_const(m_connections)) {
        c->socket->disconnect(this);
        if (c->timer)
            c->timer->disconnect(this);
        delete c;
    }
    m_connections.clear();
}

bool MediaTestServer::start()
{
    // Port 0 lets the system choose a free port, so url() gives a usable address only after this
    // has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl MediaTestServer::url(const QByteArray &path) const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()) + QString::fromLatin1(path));
}

// Stored files take precedence over generated ones. An unknown path gives -1, which handle() turns
// into a 404, whereas 0 is a valid empty file.
qint64 MediaTestServer::sizeOf(const QByteArray &path) const
{
    if (m_files.contains(path))
        return m_files.value(path).size();
    return m_generated.value(path, -1);
}

// The end is exclusive; a negative or too large one means the end of the file. A generated byte
// depends only on its offset (byte 250 is 250, byte 251 is 0 again), so a resumed part fits the
// earlier one exactly.
QByteArray MediaTestServer::contentOf(const QByteArray &path, qint64 from, qint64 to) const
{
    const qint64 size = sizeOf(path);
    if (to < 0 || to > size)
        to = size;
    if (m_files.contains(path))
        return m_files.value(path).mid(from, to - from);
    QByteArray out(to - from, Qt::Uninitialized);
    for (qint64 i = from; i < to; ++i)
        out[i - from] = char(i % 251);
    return out;
}

void MediaTestServer::dropOpenConnections()
{
    // Aborting emits disconnected at once, and that handler removes the entry from the member list
    // and deletes it. Walking a copy keeps the loop valid.
    const auto connections = m_connections;
    for (Connection *c : connections) {
        c->streaming = false;
        c->socket->abort();
    }
}

qsizetype MediaTestServer::openConnections() const
{
    return m_connections.size();
}

void MediaTestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection;
        c->socket = socket;
        m_connections << c;
        connect(socket, &QTcpSocket::readyRead, this, [this, c] {
            c->inbox += c->socket->readAll();
            // A head may arrive in several pieces, so nothing happens before the blank line that
            // ends it. While a file is being streamed, further input is only collected.
            if (!c->streaming && c->inbox.contains("\r\n\r\n"))
                handle(c);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] { pump(c, false); });
        // The one place where a live connection is freed. The timer is silenced first because its
        // callback holds the same pointer. The socket is deleted later, as it is still emitting
        // this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            m_connections.removeAll(c);
            if (c->timer) {
                c->timer->stop();
                c->timer->disconnect(this);
                c->timer->deleteLater();
            }
            c->socket->deleteLater();
            delete c;
        });
    }
}

// Answers one request, trying in order a canned reply, a status fault, an unknown path and finally
// the file. Canned replies and faults are taken out of their maps when used, so each affects a
// single request and a retry gets the normal answer.
void MediaTestServer::handle(Connection *c)
{
    const qsizetype headEnd = c->inbox.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = c->inbox.left(headEnd).split('\n');
    c->inbox.remove(0, headEnd + 4);
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are stored in lower case, which is why the range lookup below uses that
        // spelling.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_requests << request;
    QTcpSocket *socket = c->socket;

    auto answer = [socket](int status, const QList<std::pair<QByteArray, QByteArray>> &headers,
                           const QByteArray &body, bool close) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
        for (const auto &[name, value] : headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        socket->write(head + body);
        if (close)
            socket->disconnectFromHost();
    };

    if (m_canned.contains(request.path)) {
        const Canned canned = m_canned.take(request.path);
        answer(canned.status, canned.headers, canned.body, canned.closeAfterBody);
        return;
    }
    if (m_statusFaults.contains(request.path)) {
        const int status = m_statusFaults.take(request.path);
        const QByteArray body = "{\"error\":{\"code\":\"X\",\"message\":\"x\"}}";
        answer(status, {{"Content-Length", QByteArray::number(body.size())}, {"Connection", "close"}}, body,
               true);
        return;
    }
    const qint64 size = sizeOf(request.path);
    if (size < 0) {
        answer(404, {{"Content-Length", "0"}, {"Connection", "close"}}, {}, true);
        return;
    }
    qint64 from = 0;
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers{{"Accept-Ranges", "bytes"}, {"Connection", "close"}};
    // Only an open-ended range such as "bytes=400-" is honoured; any other form gets the whole
    // file with status 200.
    static const QRegularExpression rangePattern(u"^bytes=(\\d+)-$"_s);
    const auto match = rangePattern.match(QString::fromLatin1(request.headers.value("range")));
    if (match.hasMatch()) {
        from = match.captured(1).toLongLong();
        // For a file of 1000 bytes, an offset of 1000 is already past the last byte and gets 416,
        // while 400 gets 206 with "bytes 400-999/1000" and a length of 600.
        if (from >= size) {
            answer(416, {{"Content-Range", "bytes */" + QByteArray::number(size)}, {"Content-Length", "0"},
                         {"Connection", "close"}},
                   {}, true);
            return;
        }
        status = 206;
        headers << std::pair<QByteArray, QByteArray>{
            "Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(size - 1) + '/'
                                 + QByteArray::number(size)};
    }
    headers << std::pair<QByteArray, QByteArray>{"Content-Length", QByteArray::number(size - from)};
    answer(status, headers, {}, false);
    c->path = request.path;
    c->next = from;
    c->end = size;
    c->streaming = true;
    if (m_dropFaults.contains(request.path)) {
        const double share = m_dropFaults.take(request.path);
        // The share applies to what this answer still has to send: from 400 of 1000 bytes, a share
        // of 0.5 cuts at 700. The head has already promised 600 bytes, so the client can tell that
        // the body is incomplete.
        c->dropAt = from + qint64(double(size - from) * share);
    }
    if (m_bytesPerSecond > 0) {
        c->timer = new QTimer(this);
        c->timer->setInterval(10);
        connect(c->timer, &QTimer::timeout, this, [this, c] { pump(c, true); });
        c->timer->start();
    }
    // Comes last because pumping may close the socket and so free the connection.
    pump(c, false);
}

// Sends at most one piece per call and leaves the position for the next one. Late or repeated
// calls are harmless, since a finished or disconnected stream returns at once.
void MediaTestServer::pump(Connection *c, bool fromTimer)
{
    if (!c->streaming || c->socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (c->dropAt >= 0 && c->next >= c->dropAt) {
        if (c->socket->bytesToWrite() == 0) {
            c->streaming = false;
            c->socket->abort();
        }
        return;
    }
    // Keep only a little in flight, so a paused client really holds us back.
    if (c->socket->bytesToWrite() > 64 * 1024)
        return;
    // Together with the limit above, at most 128 KiB wait in the socket's buffer.
    qint64 budget = 64 * 1024;
    if (m_bytesPerSecond > 0) {
        if (!fromTimer)
            return; // the timer paces a throttled answer
        // The timer fires every 10 ms, so each tick carries a hundredth of the rate: 1,000,000
        // bytes per second become 10,000 per tick. Rates below 100 would round to zero and stall,
        // hence the minimum of one byte.
        budget = qMax<qint64>(1, m_bytesPerSecond / 100);
    }
    qint64 stop = qMin(c->end, c->next + budget);
    if (c->dropAt >= 0)
        stop = qMin(stop, c->dropAt);
    // False for an empty file, which then goes straight to the closing step below.
    if (stop > c->next) {
        c->socket->write(contentOf(c->path, c->next, stop));
        c->next = stop;
    }
    if (c->dropAt >= 0 && c->next >= c->dropAt) {
        // The line is cut once the bytes already written have left
        // (bytesWritten brings us back here).
        if (c->socket->bytesToWrite() == 0) {
            c->streaming = false;
            c->socket->abort();
        }
        return;
    }
    if (c->next >= c->end) {
        // The timer is stopped before the socket is closed, as closing can free the connection.
        // Unlike the abort used for a cut, disconnectFromHost() first lets the written bytes
        // leave.
        c->streaming = false;
        if (c->timer)
            c->timer->stop();
        c->socket->disconnectFromHost();
    }
}
