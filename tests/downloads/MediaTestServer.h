#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 media server on loopback for the download tests: files
// with Range support, a throttle, faults (status, drop after a share of the
// body) and canned answers with any headers, plus a request log.
class MediaTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // lower-case names
    };
    struct Canned
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool closeAfterBody = true;
    };

    explicit MediaTestServer(QObject *parent = nullptr);
    ~MediaTestServer() override;
    bool start();
    QUrl url(const QByteArray &path) const;

    // Content by path; `generated` files are produced on the fly (byte i = i % 251).
    void addFile(const QByteArray &path, QByteArray content) { m_files.insert(path, std::move(content)); }
    void addGeneratedFile(const QByteArray &path, qint64 size) { m_generated.insert(path, size); }
    QByteArray contentOf(const QByteArray &path, qint64 from = 0, qint64 to = -1) const;

    void setThrottle(qint64 bytesPerSecond) { m_bytesPerSecond = bytesPerSecond; }
    void failWithStatus(const QByteArray &path, int status) { m_statusFaults.insert(path, status); }
    // The connection drops once this share of the answer's body has been sent.
    void dropAfter(const QByteArray &path, double share) { m_dropFaults.insert(path, share); }
    void addCanned(const QByteArray &path, Canned canned) { m_canned.insert(path, std::move(canned)); }

    QList<Request> requests() const { return m_requests; }
    // Cuts every open connection, as an idle time-out would.
    void dropOpenConnections();
    qsizetype openConnections() const;

private:
    struct Connection;
    void onNewConnection();
    void handle(Connection *c);
    void pump(Connection *c, bool fromTimer);
    qint64 sizeOf(const QByteArray &path) const;

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_files;
    QHash<QByteArray, qint64> m_generated;
    QHash<QByteArray, int> m_statusFaults;
    QHash<QByteArray, double> m_dropFaults;
    QHash<QByteArray, Canned> m_canned;
    qint64 m_bytesPerSecond = 0;
    QList<Request> m_requests;
    QList<Connection *> m_connections;
};
