// Test control of the stand-in server: request log, faults, canned answers,
// outbox, throttle, version, clock and reset.

#include "support/SlowBuild.h"
#include "support/StandinServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// kSetting and kVersion share the flutter- prefix while kDevice lies outside it, which
// faultCountAndPrefix relies on.
const QString kDevice = u"/api/podcast-management/device"_s;
const QString kSetting = u"/api/podcast-management/flutter-setting/get"_s;
const QString kVersion = u"/api/podcast-management/flutter-home/get-latest-version"_s;
} // namespace

// Apart from controlNeedsFlag, which starts its own process, the tests share one server. It is
// reset before each of them, so faults, clock, version and log entries left by one do not reach
// the next.
class TstServerControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void requestLog_data();
    void requestLog();
    void faults_data();
    void faults();
    void faultCountAndPrefix();
    void cannedAnswers();
    void injectedAnswersGoOutAsGiven_data();
    void injectedAnswersGoOutAsGiven();
    void badInjectionsRefused_data();
    void badInjectionsRefused();
    void outbox();
    void throttle();
    void versionAndClock();
    void resetRestoresSeed();
    void controlNeedsFlag();

private:
    StandinServer m_server;
};

void TstServerControl::initTestCase()
{
    // The server's own output becomes the failure message, since a process that does not come up
    // leaves little else to go by.
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
}

// Qt Test calls this before each data row as well. That a reset really undoes injected state is
// checked in resetRestoresSeed.
void TstServerControl::init()
{
    QVERIFY(m_server.reset());
}

void TstServerControl::requestLog_data()
{
    QTest::addColumn<QByteArray>("authorization"); // "-": no header; "valid": a real token
    QTest::addColumn<QString>("expected");
    QTest::addRow("absent") << QByteArray("-") << u"absent"_s;
    // An empty header value never reaches the routes (the HTTP library drops
    // it while parsing), so "empty" is the bare scheme.
    QTest::addRow("empty") << QByteArray("Bearer ") << u"empty"_s;
    QTest::addRow("valid") << QByteArray("valid") << u"bearer(valid)"_s;
    QTest::addRow("invalid") << QByteArray("Bearer not-a-token") << u"bearer(invalid)"_s;
}

// Sends one request carrying the logged headers and a body full of secrets, then reads its log
// entry back. Plain fields must come back as sent, the authorization as a mere classification, and
// the body without its secret values.
void TstServerControl::requestLog()
{
    QFETCH(QByteArray, authorization);
    QFETCH(QString, expected);
    QList<QPair<QByteArray, QByteArray>> headers{{"Accept-Language", "zh-Hans"}, {"Language", "zh_CN"},
                                                 {"X-Device-Id", "dev-1"}};
    // The token is asked for here and not in the data function, because init, and with it the
    // server's reset, runs between the two.
    if (authorization == "valid")
        headers.append({"Authorization", "Bearer " + m_server.tokenFor(u"user/demo"_s).toUtf8()});
    else if (authorization != "-")
        headers.append({"Authorization", authorization});
    // Secrets are found after decoding: an escaped key and nested objects too.
    const QByteArray body = R"({"name":"演示","password":"s3cret","passwordConfirmation":"again","code":123456,)"
                            R"("accessToken":"tok","keep":"C++","pass\u0077ord":"hidden1",)"
                            R"("inner":{"Code":"778899"},"list":[{"accessToken":"tok2"}]})";
    // Noted after tokenFor, so that anything that call sends is not counted in the single entry
    // expected below.
    const qint64 since = m_server.lastSequence();
    QCOMPARE(m_server.send("POST", kDevice + u"?a=1&b=C%2B%2B"_s, body, headers).status, 200);
    const QJsonArray log = m_server.requests(since);
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value(u"method"_s).toString(), u"POST"_s);
    QCOMPARE(entry.value(u"path"_s).toString(), kDevice);
    // The query is logged as it was sent: %2B stays escaped and is not turned into a plus sign.
    QCOMPARE(entry.value(u"query"_s).toString(), u"a=1&b=C%2B%2B"_s);
    QCOMPARE(entry.value(u"authorization"_s).toString(), expected);
    QCOMPARE(entry.value(u"acceptLanguage"_s).toString(), u"zh-Hans"_s);
    QCOMPARE(entry.value(u"language"_s).toString(), u"zh_CN"_s);
    QCOMPARE(entry.value(u"deviceId"_s).toString(), u"dev-1"_s);
    QCOMPARE(entry.value(u"contentType"_s).toString(), u"application/json"_s);
    QCOMPARE(entry.value(u"remoteAddress"_s).toString(), u"127.0.0.1"_s);
    QCOMPARE(entry.value(u"status"_s).toInt(), 200);
    const QString logged = entry.value(u"body"_s).toString();
    // tok is searched for with its closing quote, which tells it apart from tok2, a value from the
    // nested list that is checked by itself.
    for (const char *secret : {"s3cret", "again", "123456", "tok\"", "hidden1", "778899", "tok2"})
        QVERIFY2(!logged.contains(QString::fromLatin1(secret)), secret);
    // Ordinary members must survive, so dropping the whole body from the log would not pass.
    QVERIFY(logged.contains(u"\"name\":\"演示\""_s));
    QVERIFY(logged.contains(u"\"keep\":\"C++\""_s));
    QVERIFY(!logged.contains(u"not-a-token"_s));
}

void TstServerControl::faults_data()
{
    // status is what the client sees, with 0 meaning that no HTTP answer came at all; json tells
    // whether the body parses.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("json");

    QTest::addRow("status with default body") << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 503}} << 503 << true;
    QTest::addRow("status with body")
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 500},
                       {u"body"_s, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"X"_s}, {u"message"_s, u"出错了"_s}}}}}}
        << 500 << true;
    QTest::addRow("garbage") << QJsonObject{{u"mode"_s, u"garbage"_s}} << 200 << false;
    QTest::addRow("close") << QJsonObject{{u"mode"_s, u"close"_s}} << 0 << false;
    // A fault goes by the path alone, so it also works for a path that has no route of its own.
    QTest::addRow("unknown path") << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 502},
                                                 {u"path"_s, u"/api/podcast-management/not-yet-built"_s}}
                                  << 502 << true;
}

void TstServerControl::faults()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, status);
    QFETCH(bool, json);
    // Rows without a path of their own use kSetting, since toString() returns its argument when
    // the value is not a string.
    const QString path = fault.value(u"path"_s).toString(kSetting);
    fault.insert(u"path"_s, path);
    fault.insert(u"method"_s, u"GET"_s);
    const bool close = fault.value(u"mode"_s).toString() == u"close"_s;
    // With a count of one, the first attempt would use up the fault and the client's second try
    // would get a normal answer.
    if (close)
        fault.insert(u"count"_s, 3); // Qt's client sends a GET again once when the connection drops
    QVERIFY(m_server.addFault(fault));
    const auto reply = m_server.get(path);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().isUndefined(), !json);
    if (status >= 400)
        QVERIFY(!reply.json().toObject().value(u"error"_s).toObject().value(u"message"_s).toString().isEmpty());
    // Left out for close, where some of the three faults may still be waiting, and for the unknown
    // path, which has no normal answer to return to.
    if (path == kSetting && !close)
        QCOMPARE(m_server.get(path).status, 200); // one request only
}

void TstServerControl::faultCountAndPrefix()
{
    // An empty method matches any, and the trailing * makes the path a prefix. The count of 2 is
    // shared by the paths it covers: kSetting takes one, kVersion the other, and the next request
    // to kSetting is answered normally.
    QVERIFY(m_server.failNext(u""_s, u"/api/podcast-management/flutter-*"_s, 500, 2));
    QCOMPARE(m_server.get(kSetting).status, 500);
    QCOMPARE(m_server.get(kVersion).status, 500);
    QCOMPARE(m_server.get(kSetting).status, 200);
    QCOMPARE(m_server.send("POST", kDevice, "{}").status, 200); // outside the prefix

    QVERIFY(m_server.delayNext(u"GET"_s, kSetting, 300));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_server.get(kSetting).status, 200);
    // The bound lies 50 ms below the delay asked for, which leaves room for timer inaccuracy.
    QVERIFY(timer.elapsed() >= 250);
}

void TstServerControl::cannedAnswers()
{
    // Armed for two requests. The canned body is an array while the route itself answers with an
    // object, so the third request shows that the canned answers have run out.
    QVERIFY(m_server.canned(u"GET"_s, kSetting, 200, R"([{"a":1}])", u"application/json; charset=utf-8"_s, 2));
    QCOMPARE(m_server.get(kSetting).body, QByteArray(R"([{"a":1}])"));
    QCOMPARE(m_server.get(kSetting).body, QByteArray(R"([{"a":1}])"));
    QVERIFY(m_server.get(kSetting).json().isObject());

    QVERIFY(m_server.canned(u"POST"_s, kDevice, 200, "true", u"text/plain"_s));
    const auto text = m_server.send("POST", kDevice, "{}");
    QCOMPARE(text.body, QByteArray("true"));
    QCOMPARE(text.header("Content-Type"), QByteArray("text/plain"));

    // Padded to a size: the body, then blanks; with its length or chunked.
    for (const bool chunked : {false, true}) {
        // Trailing blanks are legal after a JSON value, so the padded body still parses to the
        // same object at exactly 100000 bytes.
        QVERIFY(m_server.oversizedNext(u"GET"_s, kSetting, R"({"a":1})", 100000, chunked));
        const auto padded = m_server.get(kSetting);
        QCOMPARE(padded.body.size(), 100000);
        QCOMPARE(padded.json().toObject().value(u"a"_s).toInt(), 1);
        // A chunked answer carries no Content-Length, so the header is empty exactly when chunked
        // is true.
        QCOMPARE(padded.header("Content-Length").isEmpty(), chunked);
    }
}

void TstServerControl::injectedAnswersGoOutAsGiven_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("injection"); // "mode" absent: a canned answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");     // expected exactly; "*": the default error body
    QTest::addColumn<QString>("errorCode");   // for "*"
    const QString media = u"/media/audio/"_s + StandinServer::seedId(u"episode/1/1"_s) + u".mp3"_s;
    // Far longer than the ten bytes that the test's Range header asks for, so a sliced answer
    // would show at once by its size.
    const QByteArray whole = QByteArray(300, 'x');
    // A body that is given but empty is sent as it is; leaving the member out, as in the next row,
    // brings the default error body.
    QTest::addRow("status, empty body given") << kSetting
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 500}, {u"body"_s, u""_s}} << 500 << QByteArray() << QString();
    QTest::addRow("status, no body: default error") << kSetting
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 500}} << 500 << QByteArray("*") << u"InternalError"_s;
    // A status without an entry of its own gets a code built from its number: 418 becomes
    // Status418.
    QTest::addRow("status outside the error table") << kSetting
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 418}} << 418 << QByteArray("*") << u"Status418"_s;
    QTest::addRow("404 outside the error table is not internal") << kSetting
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 451}} << 451 << QByteArray("*") << u"Status451"_s;
    // Ranged requests: only the file itself is sliced.
    QTest::addRow("canned 200 on media, Range ignored") << media
        << QJsonObject{{u"status"_s, 200}, {u"body"_s, QString::fromLatin1(whole)}, {u"contentType"_s, u"audio/mpeg"_s}}
        << 200 << whole << QString();
    // 404 does have its own entry, so the code is NoRoute even though this media path exists.
    QTest::addRow("status 404 on media keeps its JSON whole") << media
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 404}} << 404 << QByteArray("*") << u"NoRoute"_s;
    QTest::addRow("garbage on media") << media
        << QJsonObject{{u"mode"_s, u"garbage"_s}, {u"body"_s, QString::fromLatin1(whole)}} << 200 << whole << QString();
}

// An injected answer reaches the client exactly as injected, whatever the
// request's Range header asks for.
void TstServerControl::injectedAnswersGoOutAsGiven()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, injection);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, errorCode);
    injection.insert(u"method"_s, u"GET"_s);
    injection.insert(u"path"_s, path);
    // The presence of mode decides the way in: rows with it are added as faults, rows without it
    // as canned answers.
    if (injection.contains(u"mode"_s))
        QVERIFY(m_server.addFault(injection));
    else
        QVERIFY(m_server.canned(u"GET"_s, path, injection.value(u"status"_s).toInt(),
                                injection.value(u"body"_s).toString().toUtf8(), injection.value(u"contentType"_s).toString()));
    // bytes=10-19 asks for ten bytes. A server that applied the range to the injected answer would
    // send 206 with a Content-Range and a body of 10 bytes in place of 300.
    const auto reply = m_server.send("GET", path, {}, {{"Range", "bytes=10-19"}});
    QCOMPARE(reply.status, status);
    QVERIFY(reply.header("Content-Range").isEmpty());
    if (body == "*") {
        QCOMPARE(reply.json().toObject().value(u"error"_s).toObject().value(u"code"_s).toString(), errorCode);
        QVERIFY(!reply.json().toObject().value(u"error"_s).toObject().value(u"message"_s).toString().isEmpty());
    } else {
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.header("Content-Length"), QByteArray::number(body.size()));
    }
}

void TstServerControl::badInjectionsRefused_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QJsonObject>("injection");
    // 99 and 600 are the nearest values outside the HTTP status classes 1xx to 5xx.
    QTest::addRow("fault status 99") << u"faults"_s << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 99}};
    QTest::addRow("fault status 600") << u"faults"_s << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 600}};
    QTest::addRow("fault status -1") << u"faults"_s << QJsonObject{{u"status"_s, -1}};
    // Neither text nor a fraction is converted: "500" is not read as a number, and 500.5 is not
    // cut down to 500.
    QTest::addRow("fault status text") << u"faults"_s << QJsonObject{{u"status"_s, u"500"_s}};
    QTest::addRow("fault status fraction") << u"faults"_s << QJsonObject{{u"status"_s, 500.5}};
    QTest::addRow("unknown mode") << u"faults"_s << QJsonObject{{u"mode"_s, u"explode"_s}};
    QTest::addRow("canned status 0") << u"canned"_s << QJsonObject{{u"status"_s, 0}};
    QTest::addRow("canned status 1000") << u"canned"_s << QJsonObject{{u"status"_s, 1000}};
    // 512 × 1024 × 1024 is 536870912, so this is the first size past the limit.
    QTest::addRow("canned padTo over 512 MiB") << u"canned"_s << QJsonObject{{u"padTo"_s, 536870913.0}};
    QTest::addRow("canned padTo negative") << u"canned"_s << QJsonObject{{u"padTo"_s, -1}};
}

// Posts straight to the control route named by the row, so that the refusal itself can be read. A
// 400 alone is not enough: the request to kSetting afterwards must be answered normally, which
// shows that no half-accepted injection was left behind.
void TstServerControl::badInjectionsRefused()
{
    QFETCH(QString, route);
    QFETCH(QJsonObject, injection);
    injection.insert(u"path"_s, kSetting);
    const auto reply = m_server.send("POST", u"/_standin/"_s + route,
                                     QJsonDocument(injection).toJson(QJsonDocument::Compact),
                                     {{"Content-Type", "application/json"}});
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.json().toObject().value(u"error"_s).toObject().value(u"code"_s).toString(), u"ValidationError"_s);
    QCOMPARE(m_server.get(kSetting).status, 200); // nothing was injected
}

void TstServerControl::outbox()
{
    // Codes are written by the account routes; put two in by hand.
    {
        // The connection lives in its own block because removeDatabase() must not run while a
        // QSqlDatabase or QSqlQuery still uses it; both are gone at the closing brace.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"outbox"_s);
        db.setDatabaseName(m_server.databasePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"INSERT INTO outbox (id, email, purpose, code, created_at) VALUES "
                       "('1', 'a@b.cn', 'register', '111111', '2025-01-01T00:00:00'), "
                       "('2', 'a@b.cn', 'register', '222222', '2025-01-01T00:01:00'), "
                       "('3', 'x@b.cn', 'register', '333333', '2025-01-01T00:02:00')"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"outbox"_s);
    const QJsonArray codes = m_server.outbox(u"a@b.cn"_s);
    QCOMPARE(codes.size(), 2);
    // 222222 is the later of the two by time as well as by id.
    QCOMPARE(m_server.latestCode(u"a@b.cn"_s), u"222222"_s);
    QVERIFY(m_server.latestCode(u"nobody@b.cn"_s).isEmpty());
}

void TstServerControl::throttle()
{
    // Audio is used because a throttle needs a body large enough for its effect to be measured.
    const QString path = u"/media/audio/"_s + StandinServer::seedId(u"episode/1/1"_s) + u".mp3"_s;
    QVERIFY(m_server.setThrottle(40000));
    QElapsedTimer timer;
    timer.start();
    // Both ends of a byte range are included, so 0-59999 is 60000 bytes.
    const auto slow = m_server.send("GET", path, {}, {{"Range", "bytes=0-59999"}});
    QCOMPARE(slow.status, 206);
    QCOMPARE(slow.body.size(), 60000);
    // At 40000 bytes a second, 60000 bytes take about 1.5 s; the bound of 1 s leaves room for data
    // sent ahead in a first burst.
    QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(m_server.setThrottle(0));
}

void TstServerControl::versionAndClock()
{
    QVERIFY(m_server.setLatestVersion({{u"versionNumber"_s, u"9.9.9"_s}, {u"versionCode"_s, 999},
                                       {u"forceUpdate"_s, true}, {u"releaseNotes"_s, u"新功能"_s}}));
    QJsonObject version = m_server.get(kVersion + u"?platformType=0"_s).json().toObject();
    QCOMPARE(version.value(u"versionCode"_s).toInt(), 999);
    QCOMPARE(version.value(u"forceUpdate"_s).toBool(), true);
    QCOMPARE(version.value(u"releaseNotes"_s).toString(), u"新功能"_s);
    // An empty object is a setting in its own right: the route then answers with an empty object,
    // not with the seeded version.
    QVERIFY(m_server.setLatestVersion({}));
    QCOMPARE(m_server.get(kVersion).json().toObject(), QJsonObject());

    QVERIFY(m_server.setClock(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))));
    // The creation time in a route's answer shows that the handlers take their time from the set
    // clock.
    QCOMPARE(m_server.send("POST", kDevice, "{}").json().toObject().value(u"creationTime"_s).toString(),
             u"2030-01-02T03:04:05"_s);
    // A default-constructed QDateTime is invalid and takes the fixed time off again.
    QVERIFY(m_server.setClock({}));
    QVERIFY(!m_server.send("POST", kDevice, "{}").json().toObject().value(u"creationTime"_s).toString().startsWith(u"2030"_s));
}

// Changes the version, the clock and the faults, resets once, and then checks each through the
// route that would show it.
void TstServerControl::resetRestoresSeed()
{
    QVERIFY(m_server.setLatestVersion({}));
    QVERIFY(m_server.setClock(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))));
    QVERIFY(m_server.failNext(u"GET"_s, kSetting, 500));
    QVERIFY(m_server.reset());
    QCOMPARE(m_server.get(kSetting).status, 200);
    QCOMPARE(m_server.get(kVersion).json().toObject().value(u"versionNumber"_s).toString(), QStringLiteral(HEYIN_VERSION));
    QVERIFY(!m_server.send("POST", kDevice, "{}").json().toObject().value(u"creationTime"_s).toString().startsWith(u"2030"_s));
    // Counted from sequence 0: the three requests since the reset are kSetting, kVersion and
    // kDevice. The log was therefore emptied, and control calls such as reset itself are not
    // entered in it.
    QCOMPARE(m_server.requests(0).size(), 3);
}

void TstServerControl::controlNeedsFlag()
{
    // A server started without --test-control has no control routes: the
    // helper passes the flag, so start one by hand.
    QTemporaryDir dir;
    // Declared after the directory, so it is destroyed first and the data directory outlives the
    // server using it.
    QProcess process;
    // Port 0 lets the system pick a free port; the server then prints the address it got, which is
    // read from its first line.
    process.start(QStringLiteral(HEYIN_SERVER_BIN), {u"--port"_s, u"0"_s, u"--data-dir"_s, dir.path()});
    QVERIFY(process.waitForReadyRead(slowBuildMs(30000)));
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    QVERIFY(line.startsWith(u"LISTENING http://127.0.0.1:"_s));
    QNetworkAccessManager nam;
    // "LISTENING " is ten characters long, so mid(10) leaves the bare base address.
    std::unique_ptr<QNetworkReply> reply(nam.post(QNetworkRequest(QUrl(line.mid(10) + u"/_standin/reset"_s)), QByteArray()));
    // The spy is attached after the request was posted, but misses nothing: finished is delivered
    // from the event loop, which first runs in wait().
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    process.terminate();
    process.waitForFinished(5000);
}

QTEST_MAIN(TstServerControl)
#include "tst_server_control.moc"
