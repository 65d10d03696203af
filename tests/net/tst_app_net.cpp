#include "NetTestSupport.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "net/NetResponse.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Retry pause used by these tests in place of the 3 s of the app.
constexpr auto kRetry = 400ms;

AppNetOptions optionsFor(const QUrl &base, std::shared_ptr<FakeConnectivity> connectivity)
{
    AppNetOptions o;
    o.baseUrl = base;
    o.retryDelay = kRetry;
    o.connectTimeout = 5s;
    o.receiveTimeout = 5s;
    o.connectivity = std::move(connectivity);
    o.preference = [](const QString &) { return QString(); };
    o.currentLocale = [] { return AppLocale{}; };
    o.isLoginPageOpen = [] { return false; };
    o.openLoginPage = [] {};
    return o;
}
} // namespace

class TstAppNet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void languageHeader_data();
    void languageHeader();
    void defaultHeaders();
    void headersFromThePreferencesStore();
    void baseUrlRules_data();
    void baseUrlRules();
    void storedBaseUrlAtStartUp_data();
    void storedBaseUrlAtStartUp();
    void decodesBodies_data();
    void decodesBodies();
    void netResponseJson();

    void notFoundIsOneToastNoRetry();
    void oneBurstIsOneToast_data();
    void oneBurstIsOneToast();
    void replacedWireStaysUntilItsAnswer();
    void refusedTwiceGivesFailureAfterTwoPauses();
    void refusedThenAcceptedGivesAnswer();
    void noNetworkRejectsEveryAttempt();
    void loopbackHosts_data();
    void loopbackHosts();
    void noNetworkStillReachesLoopback_data();
    void noNetworkStillReachesLoopback();
    void unreadableUploadThrowsAfterLogLine();

private:
    std::unique_ptr<StandinServer> m_server;
};

void TstAppNet::initTestCase()
{
    setupGlobalDebugPrint();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
}

void TstAppNet::languageHeader_data()
{
    QTest::addColumn<QString>("intlKey");
    QTest::addColumn<QString>("intlCode");
    QTest::addColumn<QString>("localeLanguage");
    QTest::addColumn<QString>("localeScript");
    QTest::addColumn<QString>("expected");
    QTest::addRow("nothing stored, no locale") << "" << "" << "" << "" << "zh_CN";
    QTest::addRow("nothing stored, Chinese locale") << "" << "" << "zh" << "" << "zh_CN";
    QTest::addRow("nothing stored, English locale") << "" << "" << "en" << "" << "en";
    QTest::addRow("locale with script") << "" << "" << "zh" << "Hant" << "zh_Hant";
    QTest::addRow("intlKey en wins over intlCode") << "en" << "Hans" << "zh" << "" << "en";
    QTest::addRow("intlKey and intlCode") << "zh" << "Hans" << "en" << "" << "zh_Hans";
    QTest::addRow("intlKey without code") << "ja" << "" << "" << "" << "ja_CN";
}

void TstAppNet::languageHeader()
{
    QFETCH(QString, intlKey);
    QFETCH(QString, intlCode);
    QFETCH(QString, localeLanguage);
    QFETCH(QString, localeScript);
    QFETCH(QString, expected);
    QCOMPARE(AppNet::languageHeader(intlKey, intlCode, AppLocale{localeLanguage, localeScript, {}}), expected);
}

void TstAppNet::defaultHeaders()
{
    // No token: no Authorization; a stored token: "Bearer <token>" first.
    auto connectivity = std::make_shared<FakeConnectivity>();
    AppNet anonymous(optionsFor(m_server->baseUrl(), connectivity));
    const HeaderList plain{{"Accept-Language", "zh-Hans"}, {"Language", "zh_CN"}};
    QCOMPARE(anonymous.headers(), plain);
    anonymous.addTokenToHead(QString());
    QCOMPARE(anonymous.headers().constFirst(), (std::pair<QByteArray, QByteArray>{"Authorization", ""}));
    anonymous.addTokenToHead(u"t2"_s);
    QCOMPARE(anonymous.headers().size(), 3);
    QCOMPARE(anonymous.headers().constFirst().second, QByteArray("Bearer t2"));

    AppNetOptions o = optionsFor(m_server->baseUrl(), connectivity);
    o.preference = [](const QString &key) {
        return key == u"token"_s ? u"tok"_s : key == u"intlKey"_s ? u"en"_s : QString();
    };
    AppNet signedIn(o);
    const HeaderList expected{{"Authorization", "Bearer tok"}, {"Accept-Language", "zh-Hans"}, {"Language", "en"}};
    QCOMPARE(signedIn.headers(), expected);
}

void TstAppNet::headersFromThePreferencesStore()
{
    TempAppDirs dirs;
    UserData &store = UserData::getInstance();
    store.setStringValue(PrefKeys::token, u"stored-token"_s);
    store.setStringValue(PrefKeys::intlKey, u"zh"_s);
    store.setStringValue(PrefKeys::intlCode, u"Hant"_s);
    AppNetOptions o = optionsFor(m_server->baseUrl(), std::make_shared<FakeConnectivity>());
    o.preference = nullptr; // the real store
    AppNet net(o);
    const HeaderList expected{{"Authorization", "Bearer stored-token"}, {"Accept-Language", "zh-Hans"},
                              {"Language", "zh_Hant"}};
    QCOMPARE(net.headers(), expected);
    // Read once: a later change of the store does not reach the headers.
    store.setStringValue(PrefKeys::token, QString());
    QCOMPARE(net.headers(), expected);
    store.removerPreferencesAllKey();
    store.unloadForTesting();
}

void TstAppNet::baseUrlRules_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("empty") << "" << true;
    QTest::addRow("no host") << "abc" << false;
    QTest::addRow("scheme only") << "https://" << false;
    QTest::addRow("https") << "https://api.example.com" << true;
    QTest::addRow("https with path") << "https://api.example.com/base/" << true;
    QTest::addRow("http loopback v4") << "http://127.0.0.1:8765" << true;
    QTest::addRow("http loopback other") << "http://127.0.0.2:80" << true;
    QTest::addRow("http localhost") << "http://localhost:9000" << true;
    QTest::addRow("http loopback v6") << "http://[::1]:9000" << true;
    QTest::addRow("http outside") << "http://api.example.com" << false;
    QTest::addRow("http private range") << "http://192.168.1.2" << false;
    QTest::addRow("ftp") << "ftp://api.example.com" << false;
    QTest::addRow("user info, loopback") << "http://user:s3cret@127.0.0.1" << false;
    QTest::addRow("user info, https") << "https://user:s3cret@api.example.com" << false;
    QTest::addRow("user info, bad port") << "http://user:s3cret@127.0.0.1:99999" << false;
}

void TstAppNet::baseUrlRules()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    AppNet net(optionsFor(m_server->baseUrl(), std::make_shared<FakeConnectivity>()));
    LogCapture log;
    bool threw = false;
    try {
        net.setBaseUrl(url);
    } catch (const AppError &) {
        threw = true;
    }
    QCOMPARE(!threw, accepted);
    if (accepted)
        QCOMPARE(net.baseUrl().toString(), url);
    else
        QCOMPARE(net.baseUrl(), m_server->baseUrl()); // unchanged
    QCOMPARE(log.containsPart(u"NETWORK: refused"_s), !accepted && !url.isEmpty());
    QVERIFY(!log.containsPart(u"s3cret"_s)); // user information is never logged
}

void TstAppNet::storedBaseUrlAtStartUp_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    const QString builtIn = u"http://127.0.0.1:8765"_s;
    QTest::addRow("nothing stored") << QString() << builtIn;
    QTest::addRow("https") << u"https://api.example.com"_s << u"https://api.example.com"_s;
    QTest::addRow("plain http outside loopback") << u"http://api.example.com"_s << builtIn;
    QTest::addRow("no host") << u"abc"_s << builtIn;
    QTest::addRow("user info") << u"https://user:s3cret@api.example.com"_s << builtIn;
}

void TstAppNet::storedBaseUrlAtStartUp()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    AppNetOptions o = optionsFor(AppNet::defaultBaseUrl(), std::make_shared<FakeConnectivity>());
    AppNet net(o);
    LogCapture log;
    QCOMPARE(net.applyStoredBaseUrl(stored), expected != u"http://127.0.0.1:8765"_s);
    QCOMPARE(net.baseUrl().toString(), expected);
    QCOMPARE(log.containsPart(u"ERROR: Invalid argument"_s), !stored.isEmpty() && expected != stored);
    QVERIFY(!log.containsPart(u"s3cret"_s));
}

void TstAppNet::decodesBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<bool>("text");
    QTest::addColumn<QJsonValue>("value");
    const QByteArray json = "application/json; charset=utf-8";
    QTest::addRow("empty") << QByteArray() << json << true << false << QJsonValue();
    QTest::addRow("blank") << QByteArray(" \n") << json << true << false << QJsonValue();
    QTest::addRow("null") << QByteArray("null") << json << true << false << QJsonValue();
    QTest::addRow("true") << QByteArray("true") << json << false << false << QJsonValue(true);
    QTest::addRow("false") << QByteArray("false") << json << false << false << QJsonValue(false);
    QTest::addRow("number") << QByteArray("12") << json << false << false << QJsonValue(12);
    QTest::addRow("json string") << QByteArray("\"abc\"") << json << false << false << QJsonValue(u"abc"_s);
    QTest::addRow("object") << QByteArray(R"({"a":1})") << json << false << false
                            << QJsonValue(QJsonObject{{u"a"_s, 1}});
    QTest::addRow("array") << QByteArray("[1,2]") << json << false << false << QJsonValue(QJsonArray{1, 2});
    QTest::addRow("two values") << QByteArray("1,2") << json << false << true << QJsonValue(u"1,2"_s);
    QTest::addRow("garbage") << QByteArray("<html>x</html>") << json << false << true
                             << QJsonValue(u"<html>x</html>"_s);
    QTest::addRow("text type keeps true as text") << QByteArray("true") << QByteArray("text/plain") << false
                                                  << true << QJsonValue(u"true"_s);
    QTest::addRow("no type, JSON") << QByteArray("true") << QByteArray() << false << false << QJsonValue(true);
}

void TstAppNet::decodesBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, absent);
    QFETCH(bool, text);
    QFETCH(QJsonValue, value);
    const NetResult r = decodeSuccessBody(body, contentType);
    QVERIFY(r.ok());
    QCOMPARE(r.isAbsent(), absent);
    QCOMPARE(r.isText(), text);
    if (!absent)
        QCOMPARE(r.json(), value);
    else
        QVERIFY(r.json().isUndefined());
}

void TstAppNet::netResponseJson()
{
    NetResponse r;
    r.message = u"网络请求失败"_s;
    const QJsonObject expected{{u"status"_s, false}, {u"message"_s, u"网络请求失败"_s},
                               {u"error_code"_s, QJsonValue::Null}, {u"data"_s, QJsonValue::Null}};
    QCOMPARE(r.toJson(), expected);
    QCOMPARE(r.toJson().keys().size(), 4);
}

void TstAppNet::notFoundIsOneToastNoRetry()
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    AppNet net(optionsFor(m_server->baseUrl(), connectivity));
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QSignalSpy login(&net, &AppNet::loginPageRequested);

    auto result = collect(net.get(u"/api/podcast-management/no-such-route"_s));
    QTRY_VERIFY(result->done());
    QVERIFY(!result->error);
    const NetResult &r = *result->value;
    QVERIFY(!r.ok());
    QCOMPARE(r.error().kind, NetErrorKind::BadResponse);
    QCOMPARE(r.error().statusCode, 404);
    QCOMPARE(r.failure().status, false);
    QCOMPARE(r.failure().message.value_or(QString()), u"404 Not Found: 接口不存在"_s);
    QCOMPARE(counting.started, 1);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"接口不存在"_s);
    QCOMPARE(login.size(), 0);
    QVERIFY(net.hasNetwork());
}

// A request keeps the wire it went out on until its answer comes back, even
// when another wire takes over for the requests after it.
void TstAppNet::oneBurstIsOneToast_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addRow("refused") << u"refused"_s;
    QTest::addRow("5xx") << u"5xx"_s;
    QTest::addRow("not JSON") << u"not JSON"_s;
}

// A page asks for several things at once; the server being away is one
// failure to the listener, whatever the number of requests that saw it. The
// listener's next tap is a new failure with its own toast.
void TstAppNet::oneBurstIsOneToast()
{
    QFETCH(QString, fault);
    const QString path = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
    const bool refused = fault == u"refused"_s;
    QVERIFY(m_server->reset());
    if (fault == u"5xx"_s)
        QVERIFY(m_server->failNext(QString(), path, 503, 4));
    if (fault == u"not JSON"_s)
        QVERIFY(m_server->garbageNext(QString(), path, 4));
    AppNet net(optionsFor(refused ? QUrl(u"http://127.0.0.1:%1"_s.arg(closedLoopbackPort())) : m_server->baseUrl(),
                          std::make_shared<FakeConnectivity>()));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // What a repository does with an answer that is not JSON.
    const auto settle = [&net](const NetResult &answer) {
        if (answer.isText())
            net.raiseFailureToast(answer.requestNumber(), u"网络异常，稍后再试"_s);
        return answer.ok() && !answer.isText();
    };

    std::vector<std::shared_ptr<Collected<NetResult>>> burst;
    for (int i = 0; i < 3; ++i)
        burst.push_back(collect(net.get(path)));
    for (const auto &result : burst)
        QTRY_VERIFY_WITH_TIMEOUT(result->done(), 10000);
    for (const auto &result : burst)
        QVERIFY(!settle(*result->value));
    QCOMPARE(toasts.size(), 1);

    auto later = collect(net.get(path));
    QTRY_VERIFY_WITH_TIMEOUT(later->done(), 10000);
    QVERIFY(!settle(*later->value));
    QCOMPARE(toasts.size(), 2);
    QVERIFY(!toasts.at(0).at(0).toString().isEmpty());
    QCOMPARE(toasts.at(1).at(0).toString(), toasts.at(0).at(0).toString());
    QVERIFY(m_server->reset());
}

void TstAppNet::replacedWireStaysUntilItsAnswer()
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    AppNet net(optionsFor(m_server->baseUrl(), connectivity));
    auto first = std::make_shared<CountingTransport>(net.plainTransport());
    const std::weak_ptr<CountingTransport> firstAlive = first;
    net.setTransport(first);
    auto result = collect(net.get(u"/api/podcast-management/flutter-home/get-hot-tags"_s));
    QCOMPARE(first->started, 1);
    first.reset();
    net.setTransport({});
    QVERIFY(!firstAlive.expired());
    QTRY_VERIFY(result->done());
    QVERIFY(!result->error);
    QVERIFY(result->value->ok());
    QVERIFY(firstAlive.expired());
}

void TstAppNet::refusedTwiceGivesFailureAfterTwoPauses()
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    AppNet net(optionsFor(QUrl(u"http://127.0.0.1:%1"_s.arg(closedLoopbackPort())), connectivity));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QElapsedTimer clock;
    clock.start();
    auto result = collect(net.post(u"/api/podcast-management/device"_s, QJsonObject{}));
    QTRY_VERIFY_WITH_TIMEOUT(result->done(), 10000);
    const qint64 elapsed = clock.elapsed();
    const NetResult &r = *result->value;
    QVERIFY(!r.ok());
    QCOMPARE(r.error().kind, NetErrorKind::Connection);
    QVERIFY(!r.failure().message.value_or(QString()).isEmpty());
    // Both attempts are followed by the pause.
    QVERIFY2(elapsed >= 2 * kRetry.count() * 95 / 100, qPrintable(QString::number(elapsed)));
    QCOMPARE(connectivity->queries, 2);
    QCOMPARE(toasts.size(), 1);
    // The network is there (the check said so twice); the server is not.
    QCOMPARE(toasts.at(0).at(0).toString(), u"无法连接服务器，请稍后重试"_s);
}

void TstAppNet::refusedThenAcceptedGivesAnswer()
{
    const quint16 port = closedLoopbackPort();
    AppNetOptions o = optionsFor(QUrl(u"http://127.0.0.1:%1"_s.arg(port)), std::make_shared<FakeConnectivity>());
    o.retryDelay = 3s; // room for the server to come up between the attempts
    AppNet net(o);
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);

    QElapsedTimer clock;
    clock.start();
    auto result = collect(net.get(u"/api/podcast-management/flutter-setting/get"_s));
    QTRY_COMPARE(counting.finished, 1); // the first attempt was refused
    StandinServer late({u"--port"_s, QString::number(port)});
    QVERIFY2(late.start(), qPrintable(late.output()));
    QTRY_VERIFY_WITH_TIMEOUT(result->done(), 10000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= 2850);
    QCOMPARE(counting.started, 2);
    // The second attempt reached the server: its answer, and no toast.
    QVERIFY(result->value->ok());
    QVERIFY(result->value->json().toObject().contains(u"userAgreementUrl"_s));
    QCOMPARE(toasts.size(), 0);
}

void TstAppNet::noNetworkRejectsEveryAttempt()
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    connectivity->connected = false;
    // Off loopback: a server on this machine stays reachable without a network.
    AppNet net(optionsFor(QUrl(u"https://api.heyin.invalid"_s), connectivity));
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QElapsedTimer clock;
    clock.start();
    auto result = collect(net.get(u"/api/podcast-management/flutter-home/get-hot-tags"_s));
    QTRY_VERIFY_WITH_TIMEOUT(result->done(), 10000);
    QVERIFY(clock.elapsed() >= 2 * kRetry.count() * 95 / 100);
    QCOMPARE(counting.started, 0);
    QVERIFY(!net.hasNetwork());
    const NetResult &r = *result->value;
    QCOMPARE(r.failure().message.value_or(QString()), u"网络不可用，请检查连接"_s);
    // One toast per rejected attempt, then the final one.
    QCOMPARE(toasts.size(), 3);
    for (const auto &args : std::as_const(toasts))
        QCOMPARE(args.at(0).toString(), u"网络未连接，请检查 Wi-Fi 或移动数据"_s);
}

void TstAppNet::loopbackHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("loopback");
    QTest::addRow("127.0.0.1") << u"127.0.0.1"_s << true;
    QTest::addRow("elsewhere in 127/8") << u"127.45.6.7"_s << true;
    QTest::addRow("::1") << u"::1"_s << true;
    QTest::addRow("localhost") << u"localhost"_s << true;
    QTest::addRow("LocalHost") << u"LocalHost"_s << true;
    QTest::addRow("128.0.0.1") << u"128.0.0.1"_s << false;
    QTest::addRow("any address") << u"0.0.0.0"_s << false;
    QTest::addRow("private network") << u"192.168.1.2"_s << false;
    QTest::addRow("::2") << u"::2"_s << false;
    QTest::addRow("name ending in localhost") << u"evil-localhost"_s << false;
    QTest::addRow("localhost as a subdomain") << u"localhost.example.org"_s << false;
    QTest::addRow("empty") << QString() << false;
}

void TstAppNet::loopbackHosts()
{
    QFETCH(QString, host);
    QFETCH(bool, loopback);
    QCOMPARE(AppNet::isLoopbackHost(host), loopback);
}

void TstAppNet::noNetworkStillReachesLoopback_data()
{
    QTest::addColumn<QString>("host");
    QTest::addRow("127.0.0.1") << u"127.0.0.1"_s;
    QTest::addRow("localhost") << u"localhost"_s;
}

// With the system reporting no network (no default route, as in a container
// without one) the app's own loopback server is still asked.
void TstAppNet::noNetworkStillReachesLoopback()
{
    QFETCH(QString, host);
    auto connectivity = std::make_shared<FakeConnectivity>();
    connectivity->connected = false;
    QUrl base = m_server->baseUrl();
    base.setHost(host);
    AppNet net(optionsFor(base, connectivity));
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const qint64 since = m_server->lastSequence();

    auto result = collect(net.get(u"/api/podcast-management/flutter-setting/get"_s));
    QTRY_VERIFY_WITH_TIMEOUT(result->done(), 10000);
    QVERIFY(!result->error);
    QVERIFY2(result->value->ok(), qPrintable(result->value->failure().message.value_or(QString())));
    QVERIFY(result->value->json().toObject().contains(u"userAgreementUrl"_s));
    QCOMPARE(counting.started, 1);
    QCOMPARE(connectivity->queries, 1);
    QCOMPARE(toasts.size(), 0);
    QCOMPARE(m_server->requests(since).size(), 1);
}

void TstAppNet::unreadableUploadThrowsAfterLogLine()
{
    AppNet net(optionsFor(m_server->baseUrl(), std::make_shared<FakeConnectivity>()));
    CountingTransport counting(net.plainTransport());
    net.setTransport(std::shared_ptr<Transport>(&counting, [](Transport *) {}));
    LogCapture log;
    QTemporaryDir dir;
    auto result = collect(net.postFile(dir.filePath(u"missing.png"_s)));
    QTRY_VERIFY(result->done());
    QVERIFY(result->error);
    QVERIFY(log.containsPart(u"ERROR: 文件上传失败: "_s));
    QCOMPARE(counting.started, 0);
}

QTEST_MAIN(TstAppNet)
#include "tst_app_net.moc"
