#include "NetTestSupport.h"

#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/NavigateUtils.h"
#include "nav/StateHelper.h"
#include "net/AppNet.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// What reaches the wire and what comes back, checked in the stand-in's request
// log and through injected faults and canned answers.
class TstAppNetWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these two by name: initTestCase() runs once before the first test, init()
    // before every test function and again before every data row.
    void initTestCase();
    void init();

    void headersOnTheWire();
    void emptyTokenKeepsAnEmptyHeader();
    void queryKeepsOrderAndEncoding();
    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // suffix, so the two must be renamed together.
    void bodiesAsGiven_data();
    void bodiesAsGiven();
    void deleteCarriesCallerHeader();
    void uploadIsOneFilePart();
    void scalarAnswers_data();
    void scalarAnswers();
    void failureKinds_data();
    void failureKinds();
    void oversizedAnswersRefused_data();
    void oversizedAnswersRefused();
    void queuedRequestsTimedFromTheirSending();
    void redirectsStayOnTheOrigin_data();
    void redirectsStayOnTheOrigin();
    void unauthorizedOpensLoginOnce_data();
    void unauthorizedOpensLoginOnce();
    void unauthorizedGoesThroughTheFacade_data();
    void unauthorizedGoesThroughTheFacade();
    void endedRequestIgnoresItsReply_data();
    void endedRequestIgnoresItsReply();

private:
    // Const, yet the hooks it hands out change the login members below; see the cast in its body.
    AppNetOptions options() const;
    // Created in initTestCase() and kept for the whole run, so its state carries over between
    // tests unless init() resets it.
    std::unique_ptr<StandinServer> m_server;
    // Shared by every AppNet built from options(), so a change made to it in one test would be
    // seen by the later ones; init() does not reset it.
    std::shared_ptr<FakeConnectivity> m_connectivity = std::make_shared<FakeConnectivity>();
    // What the isLoginPageOpen hook reports. It is read when the hook is called, so a test may set
    // it before or after building its AppNet.
    bool m_loginOpen = false;
    // Counts calls of the openLoginPage hook since the last init().
    int m_loginPushes = 0;
};

void TstAppNetWire::initTestCase()
{
    setupGlobalDebugPrint();
    m_server = std::make_unique<StandinServer>();
    // The server's own output becomes the failure message, since a start that fails would
    // otherwise leave no hint of the reason.
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
}

void TstAppNetWire::init()
{
    // Drops what the previous row left in the server; a fault installed for two hits but met once,
    // as in failureKinds(), must not reach the next test.
    QVERIFY(m_server->reset());
    m_loginOpen = false;
    m_loginPushes = 0;
}

// The common starting point: tests take a copy and change single fields before building their
// AppNet. The login hooks hold a pointer to this fixture, so an AppNet made from them must not
// outlive it.
AppNetOptions TstAppNetWire::options() const
{
    AppNetOptions o;
    o.baseUrl = m_server->baseUrl();
    o.retryDelay = 300ms;
    o.connectTimeout = 5s;
    o.receiveTimeout = 5s;
    o.connectivity = m_connectivity;
    // Every preference reads as a null string and the locale is a default one. With these the
    // Language header comes out as zh_CN, which the header checks below rely on.
    o.preference = [](const QString &) { return QString(); };
    o.currentLocale = [] { return AppLocale{}; };
    // The hooks must write to the fixture although this method is const. The cast is well defined
    // because the fixture object itself is not const.
    auto *self = const_cast<TstAppNetWire *>(this);
    o.isLoginPageOpen = [self] { return self->m_loginOpen; };
    o.openLoginPage = [self] { ++self->m_loginPushes; };
    return o;
}

// Sends four requests strictly one after another, each waited for before the next, so that the log
// index matches the index in the expected lists. Three share one AppNet, whose token changes
// between them; the fourth comes from a second AppNet with another language preference.
void TstAppNetWire::headersOnTheWire()
{
    const QString path = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
    AppNet anonymous(options());
    AppNetOptions english = options();
    // Answers for one key and gives a null string for any other, so the language is the sole
    // preference that differs from the default set.
    english.preference = [](const QString &key) { return key == u"intlKey"_s ? u"en"_s : QString(); };
    AppNet englishNet(english);

    const qint64 since = m_server->lastSequence();
    auto r1 = collect(anonymous.get(path));
    QTRY_VERIFY(r1->done());
    anonymous.addTokenToHead(u"not-a-session"_s);
    auto r2 = collect(anonymous.get(path));
    QTRY_VERIFY(r2->done());
    // Replaces the earlier token: the third request must arrive as bearer(valid), with nothing
    // left of the invalid one.
    anonymous.addTokenToHead(m_server->tokenFor());
    auto r3 = collect(anonymous.get(path));
    QTRY_VERIFY(r3->done());
    auto r4 = collect(englishNet.get(path));
    QTRY_VERIFY(r4->done());

    const QJsonArray log = m_server->requests(since);
    // Checked before indexing, because the lists below line up with the log only if exactly four
    // requests arrived.
    QCOMPARE(log.size(), 4);
    const QStringList auth{u"absent"_s, u"bearer(invalid)"_s, u"bearer(valid)"_s, u"absent"_s};
    const QStringList language{u"zh_CN"_s, u"zh_CN"_s, u"zh_CN"_s, u"en"_s};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject entry = log.at(i).toObject();
        QCOMPARE(entry.value(u"authorization"_s).toString(), auth.at(i));
        // Stays zh-Hans in all four entries, including the one from the English client; the
        // preference moves the Language header and leaves Accept-Language alone.
        QCOMPARE(entry.value(u"acceptLanguage"_s).toString(), u"zh-Hans"_s);
        QCOMPARE(entry.value(u"language"_s).toString(), language.at(i));
    }
}

void TstAppNetWire::emptyTokenKeepsAnEmptyHeader()
{
    // The stand-in's HTTP parser drops headers with empty values, so the raw
    // request head is read from a socket of the test's own.
    QTcpServer raw;
    // Port 0 lets the system pick a free port, which is read back through serverPort() when the
    // base URL is built.
    QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
    QByteArray head;
    connect(&raw, &QTcpServer::newConnection, &raw, [&raw, &head] {
        QTcpSocket *socket = raw.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &head] {
            // One readyRead may bring just a part of the head, so the bytes are gathered until the
            // blank line that ends it. Answering earlier could finish the request before all its
            // headers were recorded.
            head += socket->readAll();
            if (head.contains("\r\n\r\n"))
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
    });
    AppNetOptions o = options();
    o.baseUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(raw.serverPort()));
    AppNet net(o);
    // A token that was set but is null is a different case from one never set: here the header is
    // sent with no value, whereas headersOnTheWire() expects it to be absent.
    net.addTokenToHead(QString());
    auto r = collect(net.get(u"/x"_s));
    QTRY_VERIFY(r->done());
    QVERIFY(r->value->ok());
    // The line breaks on both sides pin the whole header line. The value must be empty, so even a
    // bare scheme word after the colon would fail the match.
    QVERIFY2(head.contains("\r\nAuthorization: \r\n"), head.constData());
    QVERIFY(head.contains("\r\nAccept-Language: zh-Hans\r\n"));
    QVERIFY(head.contains("\r\nLanguage: zh_CN\r\n"));
}

void TstAppNetWire::queryKeepsOrderAndEncoding()
{
    AppNet net(options());
    const qint64 since = m_server->lastSequence();
    // The first value holds a plus sign, a space, non-ASCII text and the two query delimiters; the
    // others are numbers and a bool, which must be turned into text.
    auto r = collect(net.get(u"/api/podcast-management/podcast/flutter"_s,
                             {{u"Filter"_s, u"C++ 中文&a=b"_s}, {u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 10},
                              {u"flag"_s, true}}));
    QTRY_VERIFY(r->done());
    const QJsonArray log = m_server->requests(since);
    QCOMPARE(log.size(), 1);
    const QUrlQuery query(log.at(0).toObject().value(u"query"_s).toString());
    // The query is split first and decoded afterwards. An ampersand sent unescaped in the Filter
    // value would end it early and give a separate item a=b, so five items instead of four.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0), (std::pair<QString, QString>(u"Filter"_s, u"C++ 中文&a=b"_s)));
    QCOMPARE(items.at(1), (std::pair<QString, QString>(u"SkipCount"_s, u"0"_s)));
    QCOMPARE(items.at(2), (std::pair<QString, QString>(u"MaxResultCount"_s, u"10"_s)));
    QCOMPARE(items.at(3), (std::pair<QString, QString>(u"flag"_s, u"true"_s)));
}

void TstAppNetWire::bodiesAsGiven_data()
{
    // The kind picks how the body is handed over in bodiesAsGiven(): 0 as a JSON object, 1 as JSON
    // text, 2 as a variant map. The numbers must stay in step with the branches there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("expected");
    const QJsonObject body{{u"episodeId"_s, u"e1"_s}, {u"currentDuration"_s, 12}, {u"nested"_s, QJsonObject{{u"x"_s, true}}}};
    QTest::addRow("object") << 0 << body;
    QTest::addRow("json text") << 1 << body;
    QTest::addRow("variant map") << 2 << body;
    QTest::addRow("empty object") << 0 << QJsonObject{};
}

void TstAppNetWire::bodiesAsGiven()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, expected);
    AppNet net(options());
    RequestBody body;
    // All three forms carry the same content, so one expected object serves them all. The text
    // form is indented on purpose, which makes it differ in bytes from a compact rendering of the
    // same object.
    if (kind == 0)
        body = expected;
    else if (kind == 1)
        body = JsonText{QJsonDocument(expected).toJson(QJsonDocument::Indented)};
    else
        body = expected.toVariantMap();
    const qint64 since = m_server->lastSequence();
    auto r = collect(net.post(u"/api/podcast-management/device"_s, body));
    QTRY_VERIFY(r->done());
    const QJsonArray log = m_server->requests(since);
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.at(0).toObject();
    QCOMPARE(entry.value(u"method"_s).toString(), u"POST"_s);
    QVERIFY(entry.value(u"contentType"_s).toString().startsWith(u"application/json"_s));
    // Compares parsed objects, so whitespace and key order in the sent text do not matter.
    QCOMPARE(QJsonDocument::fromJson(entry.value(u"body"_s).toString().toUtf8()).object(), expected);
}

// A header given by the caller must be added to the usual ones, not put in their place, so both
// the device id and the language headers are looked for in the one logged request.
void TstAppNetWire::deleteCarriesCallerHeader()
{
    AppNet net(options());
    const qint64 since = m_server->lastSequence();
    const QString device = u"0b7c3e4e-1111-4a4a-8888-123456789abc"_s;
    auto r = collect(net.deleteRequest(u"/api/podcast-management/play-history/device/all"_s,
                                       RequestOptions{{{"X-Device-Id", device.toUtf8()}}}));
    QTRY_VERIFY(r->done());
    const QJsonArray log = m_server->requests(since);
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.at(0).toObject();
    QCOMPARE(entry.value(u"method"_s).toString(), u"DELETE"_s);
    QCOMPARE(entry.value(u"deviceId"_s).toString(), device);
    QCOMPARE(entry.value(u"acceptLanguage"_s).toString(), u"zh-Hans"_s);
    QCOMPARE(entry.value(u"language"_s).toString(), u"zh_CN"_s);
}

void TstAppNetWire::uploadIsOneFilePart()
{
    AppNet net(options());
    CapturingTransport capture(net.plainTransport());
    // The transport lives on the stack, so the shared pointer gets a deleter that does nothing;
    // the default one would call delete on a stack object.
    net.setTransport(std::shared_ptr<Transport>(&capture, [](Transport *) {}));
    QTemporaryDir dir;
    // Quotes in the name would end the filename parameter early if they went out unescaped; the
    // expected body has them as %22.
    const QString path = dir.filePath(u"my \"odd\" name.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello upload bytes 0123456789");
    // Writes are buffered, so the file must be closed before postFile() reads it by path, or the
    // upload might miss the content.
    file.close();
    auto r = collect(net.postFile(path));
    QTRY_VERIFY(r->done());
    QCOMPARE(capture.requests.size(), 1);
    const TransportRequest &sent = capture.requests.constFirst();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.url.path(), u"/api/podcast-management/resource/create-app-resource"_s);
    QString type;
    for (const auto &[name, value] : sent.headers) {
        if (name == "Content-Type")
            type = QString::fromLatin1(value);
    }
    QVERIFY2(type.startsWith(u"multipart/form-data; boundary="_s), qPrintable(type));
    // The boundary is not known in advance. It is cut from the Content-Type header and used to
    // build the expected body, which also proves that header and body agree on it.
    const QString boundary = type.mid(type.indexOf(u'=') + 1);
    const QString body = QString::fromUtf8(sent.body);
    // One opening delimiter, one part, and the closing delimiter with its two extra dashes. A
    // second part or a missing line break would change the text and fail the comparison.
    const QString expected = u"--"_s + boundary
        + u"\r\nContent-Disposition: form-data; name=\"file\"; filename=\"my %22odd%22 name.txt\"\r\n"
          u"Content-Type: */*\r\n\r\nhello upload bytes 0123456789\r\n--"_s
        + boundary + u"--\r\n"_s;
    QCOMPARE(body, expected);
}

void TstAppNetWire::scalarAnswers_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("body");
    // True where the answer counts as no value at all; the value column of such a row is a filler
    // that is not compared.
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QJsonValue>("value");
    const QString json = u"application/json; charset=utf-8"_s;
    QTest::addRow("true") << json << u"true"_s << false << QJsonValue(true);
    QTest::addRow("false") << json << u"false"_s << false << QJsonValue(false);
    // A JSON null and an empty body both succeed and both count as absent.
    QTest::addRow("null") << json << u"null"_s << true << QJsonValue();
    QTest::addRow("empty") << json << QString() << true << QJsonValue();
    QTest::addRow("json string") << json << u"\"abc\""_s << false << QJsonValue(u"abc"_s);
    // The same four letters as in the first row, but sent as plain text they stay the string
    // "true" and do not become a bool.
    QTest::addRow("text true") << u"text/plain"_s << u"true"_s << false << QJsonValue(u"true"_s);
    QTest::addRow("bare array") << json << u"[1,\"x\"]"_s << false << QJsonValue(QJsonArray{1, u"x"_s});
}

void TstAppNetWire::scalarAnswers()
{
    QFETCH(QString, contentType);
    QFETCH(QString, body);
    QFETCH(bool, absent);
    QFETCH(QJsonValue, value);
    const QString path = u"/api/podcast-management/episode/x/fav-unfav"_s;
    QVERIFY(m_server->canned(u"POST"_s, path, 200, body.toUtf8(), contentType));
    AppNet net(options());
    // ToastHost is a single shared instance, so toasts from earlier rows are kept out by creating
    // the spy just before the request.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    auto r = collect(net.post(path));
    QTRY_VERIFY(r->done());
    QVERIFY(r->value->ok());
    QCOMPARE(r->value->isAbsent(), absent);
    if (!absent)
        QCOMPARE(r->value->json(), value);
    QCOMPARE(toasts.size(), 0);
}

// Each row pairs a server fault with the error kind, the message kept in the result, the toast
// shown and the number of sends. An empty message means the exact text is left open and
// failureKinds() merely asks that there is one.
void TstAppNetWire::failureKinds_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("attempts");
    const QString generic = u"网络异常，稍后再试"_s;
    QTest::addRow("404") << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 404}}
                         << int(NetErrorKind::BadResponse) << u"404 Not Found: 接口不存在"_s << u"接口不存在"_s << 1;
    QTest::addRow("500 with error body")
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 500}} << int(NetErrorKind::BadResponse)
        << u"500 Internal Server Error: 服务器内部错误"_s << u"服务器内部错误"_s << 1;
    // A body that is not JSON has no message to show: the result keeps status and reason, and the
    // toast falls back to the generic text.
    QTest::addRow("500 with HTML")
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 500}, {u"body"_s, u"<html><b>oops</b></html>"_s}}
        << int(NetErrorKind::BadResponse) << u"500 Internal Server Error"_s << generic << 1;
    // Valid JSON with an error object but no message in it leads to the same fallback as the HTML
    // body.
    QTest::addRow("400 error without message")
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 400},
                       {u"body"_s, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"X"_s}}}}}}
        << int(NetErrorKind::BadResponse) << u"400 Bad Request"_s << generic << 1;
    // An empty body must arrive empty, not as the server's default error.
    QTest::addRow("500 with an empty body")
        << QJsonObject{{u"mode"_s, u"status"_s}, {u"status"_s, 500}, {u"body"_s, u""_s}}
        << int(NetErrorKind::BadResponse) << u"500 Internal Server Error"_s << u"请求失败：未知错误"_s << 1;
    QTest::addRow("dropped connection") << QJsonObject{{u"mode"_s, u"close"_s}} << int(NetErrorKind::Unknown)
                                        << QString() << generic << 1;
    // The server holds its answer for 1500 ms while failureKinds() sets a receive time-out of 500
    // ms, so the time-out comes first by about a second.
    QTest::addRow("receive time-out") << QJsonObject{{u"mode"_s, u"delay"_s}, {u"delayMs"_s, 1500}}
                                      << int(NetErrorKind::Timeout) << u"Receive timed out"_s << generic << 1;
}

void TstAppNetWire::failureKinds()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, toast);
    QFETCH(int, attempts);
    const QString path = u"/api/podcast-management/device"_s;
    fault.insert(u"method"_s, u"POST"_s);
    fault.insert(u"path"_s, path);
    // Armed for two hits although one send is expected. If the POST were repeated, the second try
    // would meet the fault too, and the counter would show 2 against the expected 1.
    fault.insert(u"count"_s, 2);
    QVERIFY(m_server->addFault(fault));

    AppNetOptions o = options();
    o.receiveTimeout = 500ms;
    AppNet net(o);
    // Wraps the plain transport and counts what is started, so repeats are seen at the point of
    // sending and not inferred from the outcome.
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    auto r = collect(net.post(path, QJsonObject{}));
    QTRY_VERIFY_WITH_TIMEOUT(r->done(), 10000);
    const NetResult &result = *r->value;
    QVERIFY(!result.ok());
    QCOMPARE(int(result.error().kind), kind);
    if (!message.isEmpty())
        QCOMPARE(result.failure().message.value_or(QString()), message);
    else
        QVERIFY(!result.failure().message.value_or(QString()).isEmpty());
    QCOMPARE(counting.started, attempts);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), toast);
    // None of these failures is a 401, so the login hook must stay untouched.
    QCOMPARE(m_loginPushes, 0);
}

// An answer larger than any the API gives is a failure with the usual toast,
// found from its length before its body, or counted as a chunked one arrives
// (stopped there: the row of 256 MiB would otherwise be read and parsed
// whole); one at the limit is still an answer.
void TstAppNetWire::oversizedAnswersRefused_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("refused");
    // Taken from the transport's own constant, so the rows stay right at the edge if the limit
    // changes.
    const qint64 limit = TransportRequest::kMaxAnswerBytes;
    // With the length given up front, limit + 1 is the smallest size that must be refused; the
    // last row, exactly at the limit, is the largest that must pass.
    QTest::addRow("length one byte over") << limit + 1 << false << true;
    QTest::addRow("chunked, 256 MiB") << 256ll * 1024 * 1024 << true << true;
    QTest::addRow("chunked, one byte over") << limit + 1 << true << true;
    QTest::addRow("at the limit") << limit << false << false;
}

void TstAppNetWire::oversizedAnswersRefused()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, chunked);
    QFETCH(bool, refused);
    const QString path = u"/api/podcast-management/flutter-home/get-home-category-albums"_s;
    // The chunked flag decides which of the two ways of noticing the size is tested: without it
    // the length is announced, with it the bytes have to be counted.
    QVERIFY(m_server->oversizedNext(u"GET"_s, path, R"({"items":[]})", bytes, chunked));
    // A busy machine may hold the stream for a while: only the limit may end it.
    AppNetOptions o = options();
    o.receiveTimeout = 60s;
    AppNet net(o);
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    auto r = collect(net.get(path));
    QTRY_VERIFY_WITH_TIMEOUT(r->done(), 60000);
    const NetResult &result = *r->value;
    // Holds for both outcomes: an oversized answer is not asked for a second time.
    QCOMPARE(counting.started, 1);
    if (!refused) {
        QVERIFY(result.ok());
        // Shows that the answer at the limit was really parsed, not just let through.
        QCOMPARE(result.object().value(u"items"_s).toArray().size(), 0);
        QCOMPARE(toasts.size(), 0);
        return;
    }
    QVERIFY(!result.ok());
    QCOMPARE(int(result.error().kind), int(NetErrorKind::TooLarge));
    QVERIFY(!result.failure().message.value_or(QString()).isEmpty());
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"网络异常，稍后再试"_s);
}

// Qt sends six requests at once to a host; the rest wait in its queue. With a
// server that takes a while to answer, the requests behind the first twelve
// wait longer than the connect time-out, yet none of them was late: each one's
// time counts from when it is sent.
void TstAppNetWire::queuedRequestsTimedFromTheirSending()
{
    const QString path = u"/api/podcast-management/flutter-setting/get"_s;
    // With six sent at a time and 1000 ms per answer, the second round goes out at about 1 s and
    // the third at about 2 s. That is past the 1500 ms connect time-out, so timing from the call
    // to get() would fail the last six.
    constexpr int kRequests = 18; // three rounds of six
    QVERIFY(m_server->delayNext(u"GET"_s, path, 1000, kRequests));
    AppNetOptions o = options();
    o.connectTimeout = 1500ms;
    o.receiveTimeout = 5s;
    AppNet net(o);
    QList<std::shared_ptr<Collected<NetResult>>> results;
    // All requests are started without waiting in between; waiting for one would keep the queue
    // from ever forming.
    for (int i = 0; i < kRequests; ++i)
        results << collect(net.get(path));
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(results.cbegin(), results.cend(), [](const auto &r) { return r->done(); }),
                             30000);
    // Failures are counted and logged one by one before the check, so a failing run shows how many
    // requests were hit and with which errors.
    int failed = 0;
    for (const auto &r : std::as_const(results)) {
        if (!r->value->ok()) {
            ++failed;
            qWarning() << "failed:" << r->value->error().message;
        }
    }
    QCOMPARE(failed, 0);
    int answered = 0;
    // Counts log entries by path: a result that is fine but was sent twice would push the count
    // above 18.
    for (const QJsonValue &request : m_server->requests())
        answered += request.toObject().value(u"path"_s).toString() == path ? 1 : 0;
    QCOMPARE(answered, kRequests);
}

void TstAppNetWire::redirectsStayOnTheOrigin_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::addColumn<int>("status");
    QTest::addRow("302 to another port") << false << 302;
    QTest::addRow("307 to another port") << false << 307;
    QTest::addRow("302 on the same origin") << true << 302;
    QTest::addRow("308 on the same origin") << true << 308;
}

// The bearer token goes only to the REST origin: a redirect elsewhere ends
// the request (the second origin never hears of it), one on the same origin
// is followed with the token.
void TstAppNetWire::redirectsStayOnTheOrigin()
{
    QFETCH(bool, sameOrigin);
    QFETCH(int, status);
    // A second server on the same machine differs from the first by its port, which is enough to
    // make it another origin.
    StandinServer other;
    QVERIFY2(other.start(), qPrintable(other.output()));
    const QString from = u"/api/podcast-management/flutter-setting/get"_s;
    const QString to = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
    const QUrl target = sameOrigin ? m_server->url(to) : other.url(to);
    QVERIFY(m_server->addFault(QJsonObject{{u"mode"_s, u"status"_s}, {u"method"_s, u"GET"_s}, {u"path"_s, from},
                                           {u"status"_s, status}, {u"body"_s, u""_s},
                                           {u"headers"_s, QJsonObject{{u"Location"_s, target.toString()}}}}));
    AppNet net(options());
    net.addTokenToHead(m_server->tokenFor());
    // Set up before the request, since the refusal line checked below is logged while the request
    // runs.
    LogCapture log;
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const qint64 since = m_server->lastSequence();
    const qint64 otherSince = other.lastSequence();
    auto r = collect(net.get(from));
    QTRY_VERIFY_WITH_TIMEOUT(r->done(), 10000);

    const QJsonArray here = m_server->requests(since);
    // What reached the origin, for a failure to name it.
    QStringList heard;
    for (const QJsonValue &entry : here) {
        const QJsonObject request = entry.toObject();
        heard << request.value(u"path"_s).toString() + u" -> "_s
                     + QString::number(request.value(u"status"_s).toInt());
    }
    if (sameOrigin) {
        QVERIFY(r->value->ok());
        // Two entries are expected: the redirect itself, then its target. The target's entry must
        // show the valid token, so following the redirect did not drop it.
        QVERIFY2(here.size() == 2, qPrintable(heard.join(u", "_s)));
        QCOMPARE(here.at(1).toObject().value(u"path"_s).toString(), to);
        QCOMPARE(here.at(1).toObject().value(u"authorization"_s).toString(), u"bearer(valid)"_s);
        QCOMPARE(toasts.size(), 0);
    } else {
        QVERIFY(!r->value->ok());
        // A refused redirect is reported like any other bad status, and the caller sees the
        // original 302 or 307.
        QCOMPARE(int(r->value->error().kind), int(NetErrorKind::BadResponse));
        QCOMPARE(r->value->error().statusCode, status);
        QVERIFY2(here.size() == 1, qPrintable(heard.join(u", "_s)));
        QVERIFY(log.containsPart(u"NETWORK: refused a redirect to another origin: "_s + other.baseUrl().toString()));
        QCOMPARE(toasts.size(), 1);
    }
    // Checked for both kinds of row: the second server must have received nothing, with or without
    // a token.
    QCOMPARE(other.requests(otherSince).size(), 0);
}

void TstAppNetWire::unauthorizedOpensLoginOnce_data()
{
    QTest::addColumn<bool>("loginOpen");
    QTest::addRow("no login page") << false;
    QTest::addRow("login page open") << true;
}

// A 401 opens the login page unless one is already open, and the signal follows the hook: one of
// each, or none. The toast with the server's message appears in both cases.
void TstAppNetWire::unauthorizedOpensLoginOnce()
{
    QFETCH(bool, loginOpen);
    // Must follow init(), which clears it; the hook from options() reads it when the 401 comes in.
    m_loginOpen = loginOpen;
    AppNet net(options());
    net.addTokenToHead(u"stale"_s);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QSignalSpy opened(&net, &AppNet::loginPageRequested);
    // A route that needs a signed-in listener: the stale token gets 401.
    QVERIFY(m_server->addFault({{u"method"_s, u"GET"_s}, {u"path"_s, u"/api/podcast-management/account/get-mine-info"_s},
                              {u"mode"_s, u"status"_s}, {u"status"_s, 401},
                              {u"body"_s, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"Unauthorized"_s},
                                                                               {u"message"_s, u"登录已过期，请重新登录"_s}}}}}}));
    auto r = collect(net.get(u"/api/podcast-management/account/get-mine-info"_s));
    QTRY_VERIFY(r->done());
    QCOMPARE(r->value->error().statusCode, 401);
    QCOMPARE(m_loginPushes, loginOpen ? 0 : 1);
    QCOMPARE(opened.size(), loginOpen ? 0 : 1);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"登录已过期，请重新登录"_s);
}

void TstAppNetWire::unauthorizedGoesThroughTheFacade_data()
{
    QTest::addColumn<bool>("loginOpen");
    QTest::addRow("no login page") << false;
    QTest::addRow("login page registered") << true;
}

void TstAppNetWire::unauthorizedGoesThroughTheFacade()
{
    // The app's own hooks: the page registry and the navigation facade (no
    // navigator is attached here, so the push ends in its log line).
    QFETCH(bool, loginOpen);
    // Held in an optional so that the page exists in one row only, yet lives until the end of the
    // test and is still there when the 401 arrives.
    std::optional<StateEx> loginPage;
    if (loginOpen)
        loginPage.emplace(u"LoginPage"_s);
    AppNetOptions o = options();
    // Without these two hooks AppNet uses its built-in ones, which are what this test is about.
    o.isLoginPageOpen = nullptr;
    o.openLoginPage = nullptr;
    AppNet net(o);
    LogCapture log;
    QSignalSpy opened(&net, &AppNet::loginPageRequested);
    auto r = collect(net.get(u"/api/podcast-management/account/get-mine-info"_s));
    QTRY_VERIFY(r->done());
    QCOMPARE(r->value->error().statusCode, 401);
    QCOMPARE(opened.size(), loginOpen ? 0 : 1);
    // The push may be logged some time after the request is done, so this line is waited for,
    // while the other row checks at once that it is missing.
    if (!loginOpen)
        QTRY_VERIFY(log.contains(NavigateUtils::kNoContext));
    else
        QVERIFY(!log.containsPart(NavigateUtils::kNoContext));
}

namespace {
// Keeps each reply it makes from being deleted, and a handle on it: the reply
// of an ended request stays as long as it does when Qt still has a signal of
// it queued.
class ReplyKeepingManager : public QNetworkAccessManager
{
public:
    // Runs while m_keeper still exists. The filter holds back just the deferred kind of deletion,
    // so a direct delete works; a pointer that is already null is skipped by the check and
    // harmless to delete.
    ~ReplyKeepingManager() override
    {
        for (const QPointer<QNetworkReply> &reply : std::as_const(replies)) {
            if (reply)
                reply->removeEventFilter(&m_keeper);
            delete reply.data();
        }
    }
    // Guarded pointers turn null when a reply is destroyed, which lets the test tell a kept reply
    // from a dangling one.
    QList<QPointer<QNetworkReply>> replies;

protected:
    // Qt calls this for every request sent through the manager, so the filter is in place before
    // the caller gets the reply and can schedule its deletion.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        reply->installEventFilter(&m_keeper);
        replies.append(reply);
        return reply;
    }

private:
    struct Keeper : QObject
    {
        // Returning true swallows the event, so deleteLater() on a reply has no effect; other
        // events pass through as usual.
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::DeferredDelete; }
    } m_keeper;
};
} // namespace

void TstAppNetWire::endedRequestIgnoresItsReply_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addRow("answered") << false;
    QTest::addRow("connection refused") << true;
}

// A reply is deleted later than its request ends, and can still deliver a
// signal queued before it finished: its progress when a proxy drops the
// connection did, and the ended request started a timer in freed memory (a
// crash in the tunnel's tests). Nothing of an ended request listens to its
// reply any more.
void TstAppNetWire::endedRequestIgnoresItsReply()
{
    QFETCH(bool, refused);
    // Declared before the transport that holds a pointer to it, so it is destroyed after it.
    ReplyKeepingManager manager;
    PlainTransport transport(&manager);
    TransportRequest request;
    request.method = "GET";
    request.url = m_server->url(u"/api/podcast-management/flutter-setting/get"_s);
    // Keeps the host and path but aims at a port where nothing listens, so the request ends
    // without an answer.
    if (refused)
        request.url.setPort(closedLoopbackPort());
    // Time enough for the stand-in's answer on a busy machine; a refused
    // connection ends at once.
    request.connectTimeout = 10000ms;
    request.receiveTimeout = 10000ms;
    const TransportReply answer = waitTask(transport.fetch(request));
    QCOMPARE(answer.ok(), !refused);
    QCOMPARE(manager.replies.size(), 1);
    QNetworkReply *reply = manager.replies.first();
    // Still not null after the request has ended: the filter kept the reply alive, so the signals
    // below are emitted on a valid object.
    QVERIFY(reply);
    QVERIFY(reply->isFinished());

    // The late signals, then time for any timer they could have started.
    Q_EMIT reply->requestSent();
    Q_EMIT reply->metaDataChanged();
    Q_EMIT reply->downloadProgress(1, 1);
    Q_EMIT reply->uploadProgress(1, 1);
    Q_EMIT reply->redirected(m_server->url(u"/elsewhere"_s));
    QTest::qWait(300);

    // With no receiver named, disconnect() returns true if it removed at least one connection, so
    // false proves that none was left. These checks must come after the emits, because a
    // successful disconnect would remove the very slots the emits are meant to reach.
    QVERIFY(!QObject::disconnect(reply, &QNetworkReply::requestSent, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(reply, &QNetworkReply::metaDataChanged, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(reply, &QNetworkReply::uploadProgress, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(reply, &QNetworkReply::redirected, nullptr, nullptr));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TstAppNetWire)
#include "tst_app_net_wire.moc"
