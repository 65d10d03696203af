#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

// One heyin-server process on an ephemeral loopback port with a fresh copy of
// the seeded store and the test-control routes, stopped when this object dies.
// The helpers below block (with a local event loop) until the server answers.
class StandinServer
{
public:
    explicit StandinServer(QStringList extraArgs = {});
    ~StandinServer();

    // Starts the server and waits for its ready line. False on failure. After
    // stop() it starts again on the same port with the same store.
    bool start();
    void stop();

    QUrl baseUrl() const { return m_baseUrl; }
    QUrl url(const QString &path) const; // baseUrl + path (may carry "?query")
    // baseUrl + "/api/podcast-management/" + path
    QUrl apiUrl(const QString &path) const;
    QString dataDir() const { return m_dataDir.path(); }
    QString databasePath() const { return m_dataDir.path() + QStringLiteral("/standin.db"); }
    QString output() const { return m_output; }

    // The id of a seeded row from its slug ("podcast/1", "episode/1/45",
    // "user/demo", ... see server/README.md).
    static QString seedId(const QString &slug);
    static QString demoPassword() { return QStringLiteral("heyin-demo"); }

    // A valid bearer token for a seeded user ("user/demo"), written straight
    // into the store (no sign-in route needed).
    QString tokenFor(const QString &userSlug = QStringLiteral("user/demo"));

    // One statement on the server's store, through a connection of our own.
    // execSql: a SELECT gives its first value as a number (0 without rows),
    // anything else the rows it changed; -1 when the statement fails.
    qint64 execSql(const QString &sql, const QVariantList &values = {});
    // The first value of a SELECT; invalid without rows or on failure.
    QVariant storeValue(const QString &sql, const QVariantList &values = {});

    struct Reply
    {
        int status = 0; // 0: no answer (connection error)
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const;
        QJsonValue json() const; // bare values too; Undefined when not JSON
    };
    // One request; `path` is relative to the origin and may carry "?query".
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {});
    Reply get(const QString &path, const QString &token = {});

    // ---- test control ----
    bool reset();
    QJsonArray requests(qint64 since = 0);  // the recorded requests after `since`
    // How many recorded requests after `since` went to `path` (by `method`, when given).
    int requestCount(const QString &path, qint64 since = 0, const QString &method = {});
    qint64 lastSequence();                  // to ask only for later requests
    // The next `count` requests matching method ("" = any) and path (exact,
    // or a prefix ending in '*') fail with `status` (and `body` when given).
    // `query`, when given, narrows the match to requests whose query holds
    // each of its names with that value ({"SkipCount": 10}).
    bool failNext(const QString &method, const QString &path, int status, int count = 1, const QByteArray &body = {},
                  const QJsonObject &query = {});
    bool dropNext(const QString &method, const QString &path, int count = 1);   // connection closed, no answer
    bool delayNext(const QString &method, const QString &path, int delayMs, int count = 1,
                   const QJsonObject &query = {});
    bool garbageNext(const QString &method, const QString &path, int count = 1); // 200 with a non-JSON body
    bool addFault(const QJsonObject &fault);
    // The next `count` matching requests get exactly this answer.
    bool canned(const QString &method, const QString &path, int status, const QByteArray &body,
                const QString &contentType = QStringLiteral("application/json; charset=utf-8"), int count = 1,
                const QJsonObject &query = {});
    // The next matching request gets a 200 whose JSON `body` is padded with
    // blanks to `bytes` (streamed by the server; chunked: no Content-Length).
    bool oversizedNext(const QString &method, const QString &path, const QByteArray &body, qint64 bytes,
                       bool chunked = false);
    QJsonArray outbox(const QString &email);      // newest first
    QString latestCode(const QString &email);     // empty when none
    bool setThrottle(qint64 bytesPerSecond);      // 0: off
    // Every audio episode offered as "<id>.mp3" and served as audio/mpeg,
    // whatever its format (as some hosts do); off: its own ending and type.
    bool setAudioAsMpeg(bool on);
    bool setLatestVersion(const QJsonObject &version); // {} : no version configured
    bool setClock(const QDateTime &now);          // invalid: the real clock again
    // Another version of a media file ("audio/voice-1.mp3"): `bytes` generated
    // bytes from `seed`, or a copy of the media file `from`. Reset undoes it.
    bool replaceMedia(const QString &relative, qint64 bytes, int seed = 1);
    bool replaceMediaWith(const QString &relative, const QString &from);
    // A media file made by the test ("image/huge-cover.png" is then served at
    // /media/image/huge-cover.png), written where the server looks for
    // replaced media first. Reset undoes it.
    bool serveMedia(const QString &relative, const QByteArray &bytes);

private:
    struct StoreAnswer
    {
        bool ok = false;
        bool select = false;
        QVariant first;      // a SELECT's first value
        qint64 affected = -1;
        QString error;
    };
    StoreAnswer runOnStore(const QString &sql, const QVariantList &values);
    bool postControl(const QString &path, const QJsonObject &body);

    QStringList m_extraArgs;
    QTemporaryDir m_dataDir;
    QProcess m_process;
    QUrl m_baseUrl;
    QString m_output;
};
