// Common rules of the stand-in server: error shapes, auth levels, case-blind
// parameter names, slash collapsing, paging, concurrency, the access log.

#include "support/StandinServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The tests share one server process and one login. The token exists before any table is built,
// because Qt Test runs initTestCase ahead of the `_data` slots. The server's state carries over
// from test to test, so a throttle has to be lifted again by the test that set it.
class TstServerRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void errorShapes_data();
    void errorShapes();
    void caseInsensitiveNames();
    void repeatedSlashesCollapse();
    void paging();
    void settingsAndDevice();
    void latestVersionIsOwnVersion();
    void concurrentRequestsWithThrottledDownload();
    void accessLogHasNoSecrets();
    void slowClientsDoNotHoldTheServer();
    void slowClientsOfTheSameAddress_data();
    void slowClientsOfTheSameAddress();
    void rangeIgnoredOutsideReads_data();
    void rangeIgnoredOutsideReads();
    void listenQueueIsTheSystemsMaximum();
    void keepAliveServesManyRequests();

private:
    StandinServer m_server;
    // The demo user's bare token, without the "Bearer " prefix; each use adds that itself.
    QString m_token;
};

void TstServerRules::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    m_token = m_server.tokenFor(u"user/demo"_s);
    // An empty token would turn the valid header into a bare "Bearer ", and the rows that expect
    // 400 for a logged-in user would get 401 instead.
    QVERIFY(!m_token.isEmpty());
}

// Each row is one request and the error it must produce. Authorization needs a marker for "no
// header", because an empty header is a case of its own.
void TstServerRules::errorShapes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("authorization"); // "-" : no header
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // empty: any non-empty message

    const QString device = u"/api/podcast-management/device"_s;
    const QString tags = u"/api/podcast-management/flutter-home/create-podcast-user-tags"_s;
    const QString hot = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
    const QByteArray valid = "Bearer " + m_token.toUtf8();
    QTest::addRow("body not JSON") << QByteArray("POST") << device << QByteArray("not json") << QByteArray("-") << 400
                                   << u"BadRequest"_s << QString();
    QTest::addRow("body an array") << QByteArray("POST") << device << QByteArray("[]") << QByteArray("-") << 400
                                   << u"BadRequest"_s << QString();
    // Sent with a valid token, because the same path answers 401 to a request without one and the
    // body's fault would not show.
    QTest::addRow("member of wrong type") << QByteArray("POST") << tags << QByteArray(R"({"tagIds":"x"})") << valid << 400
                                          << u"ValidationError"_s << QString();
    // Numbers past the 64-bit range are of the wrong type, never converted.
    const QString report = u"/api/podcast-management/play-history"_s;
    // 9223372036854775808 is 2^63, one more than the largest signed 64-bit value; 9.3e18 is a
    // little above it and -1e300 far below the lowest. A conversion would saturate or wrap, so the
    // error has to name the field.
    for (const char *number : {"9.3e18", "9223372036854775808", "-1e300"})
        QTest::addRow("currentDuration %s", number)
            << QByteArray("POST") << report << QByteArray(R"({"currentDuration":)") + number + "}" << QByteArray("-") << 400
            << u"ValidationError"_s << u"字段 currentDuration 类型不正确"_s;
    // The member is an array as expected, but its elements are not strings, so the element type is
    // checked too.
    QTest::addRow("array of numbers") << QByteArray("POST") << tags << QByteArray(R"({"tagIds":[1,2]})") << valid << 400
                                      << u"ValidationError"_s << QString();
    QTest::addRow("negative SkipCount") << QByteArray("GET") << hot + u"?SkipCount=-1"_s << QByteArray() << QByteArray("-")
                                        << 400 << u"ValidationError"_s << QString();
    QTest::addRow("MaxResultCount 0") << QByteArray("GET") << hot + u"?MaxResultCount=0"_s << QByteArray() << QByteArray("-")
                                      << 400 << u"ValidationError"_s << QString();
    // 0 and 1001 lie just outside the accepted page sizes; the paging test shows that 1000 is
    // still taken.
    QTest::addRow("MaxResultCount 1001") << QByteArray("GET") << hot + u"?MaxResultCount=1001"_s << QByteArray()
                                         << QByteArray("-") << 400 << u"ValidationError"_s << QString();
    QTest::addRow("paging not numeric") << QByteArray("GET") << hot + u"?SkipCount=abc"_s << QByteArray() << QByteArray("-")
                                        << 400 << u"ValidationError"_s << QString();
    QTest::addRow("missing CategoryId") << QByteArray("GET") << u"/api/podcast-management/flutter-home/get-top-category-banners"_s
                                        << QByteArray() << QByteArray("-") << 400 << u"ValidationError"_s << QString();
    // A parameter that is present but blank is refused in the same way as the missing one in the
    // row above.
    QTest::addRow("blank TagId") << QByteArray("GET") << u"/api/podcast-management/flutter-home/get-home-tag-episodes?TagId="_s
                                 << QByteArray() << QByteArray("-") << 400 << u"ValidationError"_s << QString();
    // No header, an empty header and "Bearer " without a token all count as not logged in and
    // share one message. A token that is present but unknown gets a different one, so a client can
    // tell the cases apart.
    QTest::addRow("anonymous on R") << QByteArray("POST") << tags << QByteArray(R"({"tagIds":[]})") << QByteArray("-") << 401
                                    << u"Unauthorized"_s << u"请先登录"_s;
    QTest::addRow("empty Authorization on R") << QByteArray("POST") << tags << QByteArray(R"({"tagIds":[]})") << QByteArray("")
                                              << 401 << u"Unauthorized"_s << u"请先登录"_s;
    QTest::addRow("bare Bearer on R") << QByteArray("POST") << tags << QByteArray(R"({"tagIds":[]})") << QByteArray("Bearer ")
                                      << 401 << u"Unauthorized"_s << u"请先登录"_s;
    QTest::addRow("invalid token on R") << QByteArray("POST") << tags << QByteArray(R"({"tagIds":[]})")
                                        << QByteArray("Bearer nope") << 401 << u"Unauthorized"_s
                                        << u"登录已过期，请重新登录"_s;
    QTest::addRow("unknown path") << QByteArray("GET") << u"/api/podcast-management/nothing/here"_s << QByteArray()
                                  << QByteArray("-") << 404 << u"NoRoute"_s << QString();
    // A fresh random UUID is well formed but matches no episode. The route exists, so the code is
    // NotFound, while a path without a route gives NoRoute.
    QTest::addRow("unknown id") << QByteArray("GET")
                                << u"/media/audio/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".mp3"_s
                                << QByteArray() << QByteArray("-") << 404 << u"NotFound"_s << QString();
    // An id that cannot be parsed is answered like an unknown one, with 404 and not with 400.
    QTest::addRow("malformed id") << QByteArray("GET") << u"/media/audio/not-a-uuid.mp3"_s << QByteArray() << QByteArray("-")
                                  << 404 << u"NotFound"_s << QString();
    // The path is known for another method, so the answer is 405 rather than 404.
    QTest::addRow("wrong method") << QByteArray("DELETE") << u"/api/podcast-management/flutter-setting/get"_s << QByteArray()
                                  << QByteArray("-") << 405 << u"MethodNotAllowed"_s << QString();
    // 12582912 bytes that are not JSON either: 413 instead of 400 shows that the size is judged
    // before the content.
    QTest::addRow("body too large") << QByteArray("POST") << device << QByteArray(12 * 1024 * 1024, 'x') << QByteArray("-")
                                    << 413 << u"PayloadTooLarge"_s << QString();
}

void TstServerRules::errorShapes()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);

    Headers headers;
    // Only "-" leaves the header out; an empty value is sent as an empty header.
    if (authorization != "-")
        headers.append({"Authorization", authorization});
    const auto reply = m_server.send(method, path, body, headers);
    QCOMPARE(reply.status, status);
    // Errors are JSON whatever the path, media addresses included, in the shape {"error": {"code",
    // "message"}}.
    QCOMPARE(reply.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    const QJsonObject error = reply.json().toObject().value(u"error"_s).toObject();
    QCOMPARE(error.value(u"code"_s).toString(), code);
    const QString text = error.value(u"message"_s).toString();
    QVERIFY(!text.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(text, message);
    // A 401 answer has to name the scheme the client should log in with.
    if (status == 401)
        QCOMPARE(reply.header("WWW-Authenticate"), QByteArray("Bearer"));
    // Messages of the database must not reach a client, whatever went wrong.
    QVERIFY(!reply.body.contains("SQL") && !reply.body.contains("sqlite"));
}

void TstServerRules::caseInsensitiveNames()
{
    const QString hot = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
    // Neither value is a default. Had the server ignored the lower-case names, the second answer
    // would be the first ten tags and the comparison would fail.
    const auto upper = m_server.get(hot + u"?SkipCount=2&MaxResultCount=3"_s);
    const auto lower = m_server.get(hot + u"?skipcount=2&maxResultCount=3"_s);
    QCOMPARE(upper.status, 200);
    QCOMPARE(upper.json(), lower.json());
    // Equal answers could also mean that both spellings were ignored; three items show that the
    // page size was applied.
    QCOMPARE(upper.json().toObject().value(u"items"_s).toArray().size(), 3);

    // Body keys too: "TagIds" reaches the same member as "tagIds".
    const QString tags = u"/api/podcast-management/flutter-home/create-podcast-user-tags"_s;
    // Gives {"TagIds":["<id>"]}. The id is pasted in as it is, so it must not need JSON escaping.
    const QByteArray body = R"({"TagIds":[")" + StandinServer::seedId(u"tag/1"_s).toUtf8() + R"("]})";
    const auto created = m_server.send("POST", tags, body, {{"Authorization", "Bearer " + m_token.toUtf8()}});
    QCOMPARE(created.status, 200);
    // The whole body is the JSON value true, not an object.
    QCOMPARE(created.json(), QJsonValue(true));
}

void TstServerRules::repeatedSlashesCollapse()
{
    const auto single = m_server.get(u"/api/podcast-management/flutter-setting/get"_s);
    const auto doubled = m_server.get(u"//api//podcast-management/flutter-setting//get"_s);
    // Both statuses are checked because two identical error bodies would also compare equal.
    QCOMPARE(single.status, 200);
    QCOMPARE(doubled.status, 200);
    QCOMPARE(doubled.json(), single.json());
}

void TstServerRules::paging()
{
    const QString hot = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
    const QJsonObject first = m_server.get(hot).json().toObject();
    QCOMPARE(first.value(u"items"_s).toArray().size(), 10); // default page size
    QCOMPARE(first.value(u"totalCount"_s).toInt(), 30);
    // Skipping 40 of 30 tags is no error: the page is empty and totalCount still gives the full
    // number, not what is left.
    const QJsonObject beyond = m_server.get(hot + u"?SkipCount=40&MaxResultCount=10"_s).json().toObject();
    QCOMPARE(beyond.value(u"items"_s).toArray(), QJsonArray());
    QCOMPARE(beyond.value(u"totalCount"_s).toInt(), 30);
    // The largest page size allowed returns all 30 tags in one page.
    const QJsonObject all = m_server.get(hot + u"?MaxResultCount=1000"_s).json().toObject();
    QCOMPARE(all.value(u"items"_s).toArray().size(), 30);
}

void TstServerRules::settingsAndDevice()
{
    const QJsonObject settings = m_server.get(u"/api/podcast-management/flutter-setting/get"_s).json().toObject();
    const QStringList keys{u"userAgreementUrl"_s, u"privacyPolicyUrl"_s, u"aboutUsUrl"_s, u"faqUrl"_s,
                           u"shareAppQrCodeUrl"_s, u"shareAppUrl"_s, u"webAppUrl"_s};
    // Together with the loop this fixes the exact set of keys. A missing key reads as an empty
    // string, which cannot start with the base URL, and an extra key changes the size.
    QCOMPARE(settings.size(), keys.size());
    for (const QString &key : keys) {
        const QString address = settings.value(key).toString();
        QVERIFY2(address.startsWith(m_server.baseUrl().toString()), qPrintable(key));
        // Each address is really fetched, by its path alone, so the settings cannot point at a
        // page the server does not have.
        QCOMPARE(m_server.get(QUrl(address).path()).status, 200);
    }

    QSet<QString> ids;
    // Asked twice with the same empty object, since every call has to hand out a new id.
    for (int i = 0; i < 2; ++i) {
        const auto reply = m_server.send("POST", u"/api/podcast-management/device"_s, "{}");
        QCOMPARE(reply.status, 200);
        const QJsonObject device = reply.json().toObject();
        const QUuid id(device.value(u"id"_s).toString());
        // A string that is no UUID parses to a null one, so this also checks the format.
        QVERIFY(!id.isNull());
        QCOMPARE(id.version(), QUuid::Random);
        QVERIFY(!device.value(u"creationTime"_s).toString().isEmpty());
        ids.insert(id.toString());
    }
    // The set drops duplicates: two members mean two different ids.
    QCOMPARE(ids.size(), 2);
}

void TstServerRules::latestVersionIsOwnVersion()
{
    const QJsonObject version =
        m_server.get(u"/api/podcast-management/flutter-home/get-latest-version?platformType=0"_s).json().toObject();
    QCOMPARE(version.value(u"versionNumber"_s).toString(), QStringLiteral(HEYIN_VERSION));
    // The code is the version with its dots removed, so 1.2.3 becomes 123.
    QCOMPARE(version.value(u"versionCode"_s).toInt(), QStringLiteral(HEYIN_VERSION).remove(u'.').toInt());
    // The default is true, so a missing member fails here just as a forced update would.
    QCOMPARE(version.value(u"forceUpdate"_s).toBool(true), false);
}

void TstServerRules::concurrentRequestsWithThrottledDownload()
{
    // Keeps the download running while the other requests are made beside it.
    QVERIFY(m_server.setThrottle(100000));
    // Several managers, so requests really run side by side (one manager
    // keeps at most six connections to a host).
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    // Manager 0 carries the download and the other eight share the 50 requests, six or seven each.
    // With six connections per manager, up to 48 of them can be under way at once.
    for (int i = 0; i < 9; ++i)
        managers.push_back(std::make_unique<QNetworkAccessManager>());
    // Declared after the managers, so destroyed before them; a manager would otherwise delete its
    // replies first and leave dangling pointers here.
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    const QString episode = StandinServer::seedId(u"episode/1/1"_s);
    replies.emplace_back(managers[0]->get(QNetworkRequest(m_server.url(u"/media/audio/"_s + episode + u".mp3"_s))));
    for (int i = 0; i < 50; ++i) {
        const QString path = i % 2 ? u"/api/podcast-management/flutter-home/get-hot-tags?MaxResultCount=30"_s
                                   : u"/api/podcast-management/flutter-setting/get"_s;
        replies.emplace_back(managers[1 + i % 8]->get(QNetworkRequest(m_server.url(path))));
    }
    // The wait also runs the event loop, without which none of the replies would make progress.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(), [](const auto &r) { return r->isFinished(); }),
                             60000);
    for (const auto &reply : replies) {
        // The throttled download is in the list as well, so it has to complete without an error,
        // not merely survive the others.
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }
    QVERIFY(m_server.setThrottle(0));
}

void TstServerRules::accessLogHasNoSecrets()
{
    const QByteArray secretBody = R"({"password":"hunter2-secret"})";
    m_server.send("POST", u"/api/podcast-management/device"_s, secretBody, {{"Authorization", "Bearer " + m_token.toUtf8()}});
    QFile log(m_server.dataDir() + u"/server.log"_s);
    // Tried again until the line appears, as the log may be written after the answer. The file is
    // closed first because opening an open QFile fails, and reopened so that each try reads from
    // the start.
    QTRY_VERIFY([&] {
        log.close();
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("POST /api/podcast-management/device 200");
    }());
    // The successful try left the file open and read to its end.
    log.seek(0);
    const QByteArray text = log.readAll();
    // Neither the token, nor the body's value, nor the scheme word of the header may show up:
    // headers and bodies stay out of the log.
    QVERIFY(!text.contains(m_token.toUtf8()));
    QVERIFY(!text.contains("hunter2-secret"));
    QVERIFY(!text.contains("Bearer"));
}

// Clients that open connections and never finish their headers (trickling a
// header line now and then) hold at most a few workers of the server: a
// listener's request from another address is answered while they trickle, and
// each slow connection is closed in the end (its request took too long).
void TstServerRules::slowClientsDoNotHoldTheServer()
{
    constexpr int kSlow = 40; // more than the server has workers
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    const auto open = [&](const QHostAddress &from) {
        auto socket = std::make_unique<QTcpSocket>();
        QVERIFY(socket->bind(from, 0));
        socket->connectToHost(QHostAddress::LocalHost, quint16(m_server.baseUrl().port()));
        QVERIFY(socket->waitForConnected(5000));
        // The blank line that ends the headers is never sent, so the server cannot start on the
        // request.
        socket->write("GET /api/podcast-management/flutter-setting/get HTTP/1.1\r\nHost: x\r\n");
        slow.push_back(std::move(socket));
    };
    for (int i = 0; i < kSlow; ++i)
        open(QHostAddress(u"127.0.0.2"_s));
    QTimer trickle;
    // The timer fires only while an event loop runs. It is also the context object, and being
    // declared after slow it is destroyed first, so the captured reference stays valid.
    QObject::connect(&trickle, &QTimer::timeout, &trickle, [&] {
        for (const auto &socket : slow) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("X-Slow: 1\r\n");
        }
    });
    trickle.start(300);

    // Answered while every slow connection is still trickling.
    const auto reply = m_server.get(u"/api/podcast-management/flutter-setting/get"_s);
    QCOMPARE(reply.status, 200);
    const auto stillOpen = [&] {
        return int(std::count_if(slow.begin(), slow.end(), [](const auto &socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    };
    // If every slow connection were gone by now, the answer could have been waiting for them, and
    // the test would prove nothing.
    QVERIFY(stillOpen() > 0);

    // Trickling never makes a request: the one that goes on trickling is cut
    // off too, and the silent ones end, those that waited without a worker
    // included.
    QObject::disconnect(&trickle, nullptr, nullptr, nullptr);
    // The timer keeps running through the change of handler; from here just the first connection
    // is fed and the others fall silent.
    QObject::connect(&trickle, &QTimer::timeout, &trickle, [&] {
        if (slow.front()->state() == QAbstractSocket::ConnectedState)
            slow.front()->write("X-Slow: 1\r\n");
    });
    QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), 0, 60000);
    trickle.stop();
    // The workers the slow clients held have to be usable again.
    QCOMPARE(m_server.get(u"/api/podcast-management/flutter-setting/get"_s).status, 200);
}

void TstServerRules::slowClientsOfTheSameAddress_data()
{
    QTest::addColumn<bool>("trickling");
    // Idle connections send no byte at all; trickling ones send a request line and then header
    // lines without end. The server has to cope with both.
    QTest::addRow("idle connections") << false;
    QTest::addRow("trickling connections") << true;
}

// Slow connections from the listener's own address (on loopback every
// client has the same one), more than the server has workers: idle ones that
// never send a request, or ones that trickle a header line now and then. The
// listener's request is answered while every one of them is still connected.
void TstServerRules::slowClientsOfTheSameAddress()
{
    QFETCH(bool, trickling);
    constexpr int kSlow = 80;
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    // From the first connection on: its keep-alive time runs from there.
    QElapsedTimer sinceConnected;
    // Started before the first connect, so the reading is never less than any connection's age.
    // Below 2000 ms, even the oldest has a second left of its 3 s keep-alive time.
    sinceConnected.start();
    for (int i = 0; i < kSlow; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(m_server.baseUrl().port()));
        QVERIFY(socket->waitForConnected(5000));
        if (trickling)
            socket->write("GET /api/podcast-management/flutter-setting/get HTTP/1.1\r\nHost: x\r\n");
        slow.push_back(std::move(socket));
    }
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, &trickle, [&] {
        for (const auto &socket : slow) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write("X-Slow: 1\r\n");
        }
    });
    // An idle run never starts the timer; stopping it later then does nothing.
    if (trickling)
        trickle.start(300);
    const auto stillOpen = [&] {
        return int(std::count_if(slow.begin(), slow.end(), [](const auto &socket) {
            return socket->state() == QAbstractSocket::ConnectedState;
        }));
    };

    // Sent from the same address as the slow clients, so a limit for each address would not be
    // enough to let it through.
    const auto reply = m_server.get(u"/api/podcast-management/flutter-setting/get"_s);
    QCOMPARE(reply.status, 200);
    // The server closes a connection silent for its keep-alive time (3 s);
    // a machine slow enough to take that long to answer loses some of them
    // first, but never all: the answer did not wait for them to go.
    if (sinceConnected.elapsed() < 2000)
        QCOMPARE(stillOpen(), kSlow);
    else
        QVERIFY2(stillOpen() > 0, "the answer waited until every slow connection was closed");

    // None of them ever becomes a request: all are closed in the end.
    trickle.stop();
    // With the timer stopped, both kinds are now silent, and the server has to close them by
    // itself.
    QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), 0, 60000);
    QCOMPARE(m_server.get(u"/api/podcast-management/flutter-setting/get"_s).status, 200);
}

void TstServerRules::rangeIgnoredOutsideReads_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addRow("malformed value") << QByteArray("bytes=abc");
    QTest::addRow("another unit") << QByteArray("items=0-1");
    QTest::addRow("start after end") << QByteArray("bytes=9-2");
    // Even a range that a GET would honour changes nothing for a POST.
    QTest::addRow("a valid range") << QByteArray("bytes=0-1");
}

// A Range header means nothing to a POST: the request is routed as if it had
// none, whatever its value, and the connection goes on serving.
void TstServerRules::rangeIgnoredOutsideReads()
{
    QFETCH(QByteArray, range);
    const auto reply = m_server.send("POST", u"/api/podcast-management/device"_s, "{}", {{"Range", range}});
    QCOMPARE(reply.status, 200);
    // The body has to be the complete object: cut to bytes 0-1 it would not parse and the id would
    // be null.
    QVERIFY(!QUuid(reply.json().toObject().value(u"id"_s).toString()).isNull());

    // Two requests on one connection, the first a POST with the header and a body.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_server.baseUrl().port()));
    QVERIFY(socket.waitForConnected(5000));
    // Both requests are written at once. Content-Length covers the two bytes of "{}" and the GET
    // follows directly, so a body left unread would be taken for the start of the next request.
    // "Connection: close" on the second makes the server hang up, which ends the wait below.
    socket.write("POST /api/podcast-management/device HTTP/1.1\r\nHost: x\r\nRange: " + range
                 + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"
                   "GET /api/podcast-management/flutter-setting/get HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // The comma expression first collects what has arrived and then tests the state, so every poll
    // drains the socket.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState), 10000);
    // Bytes may have come in between the last read and the change of state.
    answer += socket.readAll();
    QCOMPARE(answer.count("HTTP/1.1 200"), 2);
    QVERIFY(!answer.contains("HTTP/1.1 416"));
}

// A burst of new connections waits in the listen queue, not for TCP's
// retransmission: the queue is as long as the system allows (ss shows a
// listening socket's queue length as its Send-Q).
void TstServerRules::listenQueueIsTheSystemsMaximum()
{
    QFile limit(u"/proc/sys/net/core/somaxconn"_s);
    QVERIFY(limit.open(QIODevice::ReadOnly));
    // Text that is no number converts to 0, which the next check rejects.
    const int system = limit.readAll().trimmed().toInt();
    QVERIFY(system > 0);
    QProcess ss;
    // Lists listening TCP sockets with numeric ports and no heading line, limited to the server's
    // own port.
    ss.start(u"ss"_s, {u"-ltnH"_s, u"sport = :%1"_s.arg(m_server.baseUrl().port())});
    QVERIFY2(ss.waitForFinished(10000) && ss.exitCode() == 0, "ss (iproute2) did not run");
    // simplified() folds the padding into single spaces, so the columns can be counted: in "LISTEN
    // 0 4096 ..." index 1 is Recv-Q and index 2 is Send-Q, here 4096.
    const QList<QByteArray> columns = ss.readAllStandardOutput().simplified().split(' ');
    QVERIFY2(columns.size() >= 4 && columns.at(0) == "LISTEN", columns.join(' ').constData());
    QCOMPARE(columns.at(2).toInt(), system);
}

// One connection carries an app's requests one after another, far more than
// a handful, and stays open between them.
void TstServerRules::keepAliveServesManyRequests()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_server.baseUrl().port()));
    QVERIFY(socket.waitForConnected(5000));
    // Never cleared: after request i it holds i + 1 status lines, which is what the loop below
    // counts.
    QByteArray received;
    for (int i = 0; i < 50; ++i) {
        socket.write("GET /api/podcast-management/flutter-setting/get HTTP/1.1\r\nHost: x\r\n\r\n");
        // An answer may arrive in several pieces. The loop ends once its status line is there;
        // what remains of the body is read in a later round and does not disturb the count.
        while (received.count("HTTP/1.1 200") < i + 1) {
            // Blocks on the socket itself, so no event loop is needed. The 10 seconds apply to
            // each wait, not to the whole test.
            QVERIFY2(socket.waitForReadyRead(10000), qPrintable(u"no answer to request %1"_s.arg(i + 1)));
            received += socket.readAll();
        }
        // Such a header would announce that the server ends the connection after this answer, even
        // while the socket still counts as connected.
        QVERIFY2(!received.contains("Connection: close"), qPrintable(u"request %1"_s.arg(i + 1)));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }
}

QTEST_MAIN(TstServerRules)
#include "tst_server_rules.moc"

