#include "support/StandinServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

StandinServer::StandinServer(QStringList extraArgs) : m_extraArgs(std::move(extraArgs)) {}

StandinServer::~StandinServer()
{
    stop();
}

bool StandinServer::start()
{
    // A copy of the template seeded at build time; the server seeds one
    // itself when it is missing.
    const QString templatePath = QStringLiteral(HEYIN_SERVER_TEMPLATE);
    if (QFile::exists(templatePath)) {
        QFile::copy(templatePath, m_dataDir.path() + u"/standin-template.db"_s);
        QFile::copy(templatePath, databasePath());
        QFile::setPermissions(databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Started again after stop(): the same port and store, so the app finds
    // its server back as after an outage.
    const QString port = m_baseUrl.isValid() ? QString::number(m_baseUrl.port()) : u"0"_s;
    QStringList args{u"--bind"_s, u"127.0.0.1"_s, u"--port"_s, port, u"--data-dir"_s, m_dataDir.path(),
                     u"--test-control"_s};
    args << m_extraArgs;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The access log goes to stderr; keep it out of the test's own output.
    m_process.setStandardErrorFile(m_dataDir.path() + u"/server.log"_s);
    // The server goes with the test, also when the test crashes or its
    // watchdog kills it (no destructor runs then).
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // CI points this at a sanitized build of the server.
    const QString binary = qEnvironmentVariable("HEYIN_SERVER_BIN", QStringLiteral(HEYIN_SERVER_BIN));
    m_process.start(binary, args);
    if (!m_process.waitForStarted(10000))
        return false;
    static const QRegularExpression ready(u"LISTENING (http://\\S+)"_s);
    QDeadlineTimer deadline(30000);
    const qsizetype fromHere = m_output.size(); // not the ready line of an earlier start
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        const auto match = ready.match(m_output.mid(fromHere));
        if (match.hasMatch()) {
            m_baseUrl = QUrl(match.captured(1));
            return true;
        }
    }
    QFile log(m_dataDir.path() + u"/server.log"_s);
    if (log.open(QIODevice::ReadOnly))
        m_output += QString::fromUtf8(log.readAll());
    return false;
}

void StandinServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QUrl StandinServer::url(const QString &path) const
{
    QUrl u = m_baseUrl;
    const int q = path.indexOf(u'?');
    u.setPath(q < 0 ? path : path.left(q));
    if (q >= 0)
        u.setQuery(path.mid(q + 1));
    return u;
}

QUrl StandinServer::apiUrl(const QString &path) const
{
    return url(u"/api/podcast-management/"_s + path);
}

QString StandinServer::seedId(const QString &slug)
{
    static const QUuid ns(u"{6f1c1e52-6d3a-4b6a-9c77-0a1f5e3b7c11}"_s);
    return QUuid::createUuidV5(ns, slug).toString(QUuid::WithoutBraces).toLower();
}

QString StandinServer::tokenFor(const QString &userSlug)
{
    const QString token = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex())
                          + QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
    const StoreAnswer answer =
        runOnStore(u"INSERT INTO sessions (token_sha256, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"_s,
                   {QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()),
                    seedId(userSlug), u"2000-01-01T00:00:00"_s, u"2999-01-01T00:00:00"_s});
    if (!answer.ok)
        qWarning("tokenFor: %s", qPrintable(answer.error));
    return answer.ok ? token : QString();
}

qint64 StandinServer::execSql(const QString &sql, const QVariantList &values)
{
    const StoreAnswer answer = runOnStore(sql, values);
    if (!answer.ok)
        return -1;
    return answer.select ? answer.first.toLongLong() : answer.affected;
}

QVariant StandinServer::storeValue(const QString &sql, const QVariantList &values)
{
    return runOnStore(sql, values).first;
}

StandinServer::StoreAnswer StandinServer::runOnStore(const QString &sql, const QVariantList &values)
{
    // A connection per statement; the busy timeout waits out the server's own
    // writes to the same file.
    const QString name = u"standin-store-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    StoreAnswer answer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(databasePath());
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            answer.ok = q.exec();
            if (answer.ok) {
                answer.select = q.isSelect();
                if (answer.select && q.next())
                    answer.first = q.value(0);
                else if (!answer.select)
                    answer.affected = q.numRowsAffected();
            } else {
                answer.error = q.lastError().text();
            }
        } else {
            answer.error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answer;
}

QByteArray StandinServer::Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonValue StandinServer::Reply::json() const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().first();
}

StandinServer::Reply StandinServer::send(const QByteArray &method, const QString &path, const QByteArray &body,
                                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url(path));
    bool hasType = false;
    for (const auto &[key, value] : headers) {
        request.setRawHeader(key, value);
        hasType = hasType || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!body.isEmpty() && !hasType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    // A custom "HEAD" would make Qt wait for a body that never comes.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? nam.head(request)
                                                          : nam.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.append(pair);
    return result;
}

StandinServer::Reply StandinServer::get(const QString &path, const QString &token)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    return send("GET", path, {}, headers);
}

bool StandinServer::postControl(const QString &path, const QJsonObject &body)
{
    return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact)).status == 200;
}

bool StandinServer::reset()
{
    return send("POST", u"/_standin/reset"_s).status == 200;
}

QJsonArray StandinServer::requests(qint64 since)
{
    return get(u"/_standin/requests?since="_s + QString::number(since)).json().toObject().value(u"items"_s).toArray();
}

int StandinServer::requestCount(const QString &path, qint64 since, const QString &method)
{
    int n = 0;
    for (const QJsonValue &value : requests(since)) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"path"_s).toString() == path
            && (method.isEmpty() || entry.value(u"method"_s).toString() == method))
            ++n;
    }
    return n;
}

qint64 StandinServer::lastSequence()
{
    const QJsonArray all = requests(0);
    return all.isEmpty() ? 0 : qint64(all.last().toObject().value(u"sequence"_s).toDouble());
}

bool StandinServer::addFault(const QJsonObject &fault)
{
    return postControl(u"/_standin/faults"_s, fault);
}

bool StandinServer::failNext(const QString &method, const QString &path, int status, int count, const QByteArray &body,
                             const QJsonObject &query)
{
    QJsonObject fault{{u"method"_s, method}, {u"path"_s, path}, {u"count"_s, count}, {u"mode"_s, u"status"_s},
                      {u"status"_s, status}};
    if (!body.isEmpty())
        fault.insert(u"body"_s, QString::fromUtf8(body));
    if (!query.isEmpty())
        fault.insert(u"query"_s, query);
    return addFault(fault);
}

bool StandinServer::dropNext(const QString &method, const QString &path, int count)
{
    return addFault({{u"method"_s, method}, {u"path"_s, path}, {u"count"_s, count}, {u"mode"_s, u"close"_s}});
}

bool StandinServer::delayNext(const QString &method, const QString &path, int delayMs, int count,
                              const QJsonObject &query)
{
    QJsonObject fault{{u"method"_s, method}, {u"path"_s, path}, {u"count"_s, count}, {u"mode"_s, u"delay"_s},
                      {u"delayMs"_s, delayMs}};
    if (!query.isEmpty())
        fault.insert(u"query"_s, query);
    return addFault(fault);
}

bool StandinServer::garbageNext(const QString &method, const QString &path, int count)
{
    return addFault({{u"method"_s, method}, {u"path"_s, path}, {u"count"_s, count}, {u"mode"_s, u"garbage"_s}});
}

bool StandinServer::canned(const QString &method, const QString &path, int status, const QByteArray &body,
                           const QString &contentType, int count, const QJsonObject &query)
{
    QJsonObject answer{{u"method"_s, method}, {u"path"_s, path}, {u"status"_s, status},
                       {u"body"_s, QString::fromUtf8(body)}, {u"contentType"_s, contentType}, {u"count"_s, count}};
    if (!query.isEmpty())
        answer.insert(u"query"_s, query);
    return postControl(u"/_standin/canned"_s, answer);
}

bool StandinServer::oversizedNext(const QString &method, const QString &path, const QByteArray &body, qint64 bytes,
                                  bool chunked)
{
    return postControl(u"/_standin/canned"_s,
                       QJsonObject{{u"method"_s, method}, {u"path"_s, path}, {u"status"_s, 200},
                                   {u"body"_s, QString::fromUtf8(body)}, {u"padTo"_s, double(bytes)},
                                   {u"chunked"_s, chunked}});
}

QJsonArray StandinServer::outbox(const QString &email)
{
    return get(u"/_standin/outbox?email="_s + QString::fromLatin1(QUrl::toPercentEncoding(email)))
        .json().toObject().value(u"items"_s).toArray();
}

QString StandinServer::latestCode(const QString &email)
{
    const QJsonArray codes = outbox(email);
    return codes.isEmpty() ? QString() : codes.first().toObject().value(u"code"_s).toString();
}

bool StandinServer::setThrottle(qint64 bytesPerSecond)
{
    return postControl(u"/_standin/throttle"_s, {{u"bytesPerSecond"_s, bytesPerSecond}});
}

bool StandinServer::setAudioAsMpeg(bool on)
{
    return postControl(u"/_standin/audio-labels"_s, {{u"asMpeg"_s, on}});
}

bool StandinServer::replaceMedia(const QString &relative, qint64 bytes, int seed)
{
    return postControl(u"/_standin/media"_s, {{u"path"_s, relative}, {u"bytes"_s, double(bytes)}, {u"seed"_s, seed}});
}

bool StandinServer::replaceMediaWith(const QString &relative, const QString &from)
{
    return postControl(u"/_standin/media"_s, {{u"path"_s, relative}, {u"from"_s, from}});
}

bool StandinServer::serveMedia(const QString &relative, const QByteArray &bytes)
{
    const QString path = m_dataDir.path() + u"/media-override/"_s + relative;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool StandinServer::setLatestVersion(const QJsonObject &version)
{
    return postControl(u"/_standin/version"_s, version);
}

bool StandinServer::setClock(const QDateTime &now)
{
    if (!now.isValid())
        return postControl(u"/_standin/clock"_s, {});
    return postControl(u"/_standin/clock"_s, {{u"now"_s, now.toString(u"yyyy-MM-ddTHH:mm:ss"_s)}});
}
