/*
 * Sends REST calls as coroutines. The public calls all end in request(), which builds each attempt
 * from the current base URL and headers, runs the connectivity check, awaits the installed
 * transport and decodes a good answer. A failure passes through handleRequestError(), which may
 * open the login page and raise a toast, and reaches the caller as a failed NetResult. Request
 * numbers, handed out in starting order, tie a failure to the toasts already shown. Once endAll()
 * has set m_ended, request() gives a cancelled result wherever it resumes, without login page or
 * toast.
 */
#include "net/AppNet.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "net/NetHooks.h"
#include "net/NetLog.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTimer>

using namespace Qt::StringLiterals;

// Info and above are on by default; debug output needs a logging rule.
Q_LOGGING_CATEGORY(lcNet, "heyin.net", QtInfoMsg)

namespace {
// The answer of every request once the client has ended (the app quits).
NetResult endedResult()
{
    NetError error;
    error.kind = NetErrorKind::Cancelled;
    error.message = u"Operation canceled"_s;
    NetResponse failure;
    failure.message = error.message;
    return NetResult::failed(std::move(failure), std::move(error));
}

const QString kNoNetworkMessage = u"网络不可用，请检查连接"_s;
const QString kRequestFailedMessage = u"网络请求失败"_s;
const QString kUploadPath = u"/api/podcast-management/resource/create-app-resource"_s;
} // namespace

namespace {
// A base URL as it may appear in a log line or an error: never its user
// information (a password may be in it).
QString loggable(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return u"<not a URL>"_s;
    return parsed.toString(QUrl::RemoveUserInfo);
}
} // namespace

bool AppNet::isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // Only literal addresses are recognised. Another host name gives a null address and counts as
    // not loopback, since nothing is looked up.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

AppNet &AppNet::instance()
{
    static AppNet *net = new AppNet(); // lives to the end of the process, never destroyed
    return *net;
}

AppNet::AppNet(AppNetOptions options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // The gaps are filled before createHeaders() runs below, because it calls preference and
    // currentLocale, and calling an empty std::function throws.
    if (!m_options.connectivity)
        m_options.connectivity = systemConnectivity();
    if (!m_options.preference)
        m_options.preference = [](const QString &key) { return NetHooks::storedPreference(key); };
    if (!m_options.currentLocale)
        m_options.currentLocale = [] { return NetHooks::recordedAppLocale(); };
    if (!m_options.isLoginPageOpen)
        m_options.isLoginPageOpen = [] { return NetHooks::isLoginPageOpen(); };
    if (!m_options.openLoginPage)
        m_options.openLoginPage = [] { NetHooks::openLoginPage(); };
    m_baseUrl = m_options.baseUrl;
    m_plain = std::make_shared<PlainTransport>();
    // Both pointers share one PlainTransport at first. m_plain stays when setTransport() installs
    // another, so there is a transport to go back to.
    m_transport = m_plain;
    createHeaders();
}

AppNet::~AppNet() = default;

// Language and script fall back separately: preference, then locale, then "zh" and "CN". A key
// "zh" without a code under a locale with script "TW" gives "zh_TW"; with nothing set the result
// is "zh_CN". "en" is returned without a script, even when a code is stored.
QString AppNet::languageHeader(const QString &intlKey, const QString &intlCode, const AppLocale &locale)
{
    QString language = intlKey;
    if (language.isEmpty())
        language = locale.language;
    if (language.isEmpty())
        language = u"zh"_s;
    if (language == u"en"_s)
        return language;
    QString script = intlCode;
    if (script.isEmpty())
        script = locale.script;
    if (script.isEmpty())
        script = u"CN"_s;
    return language + u'_' + script;
}

void AppNet::createHeaders()
{
    // Read once (and once more by start-up, see readStoredPreferences()):
    // later changes of the preferences or the locale do not reach the
    // headers, except the token through addTokenToHead().
    m_headers.clear();
    const QString token = m_options.preference(u"token"_s);
    // Without a stored token there is no Authorization header at all, unlike after
    // addTokenToHead() with an empty token, which keeps an empty one.
    if (!token.isEmpty())
        m_headers.emplace_back(QByteArray("Authorization"), "Bearer " + token.toUtf8());
    m_headers.emplace_back(QByteArray("Accept-Language"), "zh-Hans");
    const QString language = languageHeader(m_options.preference(u"intlKey"_s),
                                            m_options.preference(u"intlCode"_s), m_options.currentLocale());
    m_headers.emplace_back(QByteArray("Language"), language.toUtf8());
}

void AppNet::addTokenToHead(const QString &token)
{
    // Not a null array: QNetworkRequest drops a header whose value is null,
    // and the header must stay present with an empty value.
    const QByteArray value = token.isEmpty() ? QByteArray("", 0) : "Bearer " + token.toUtf8();
    // Replaced in place, so there is one Authorization header and the sending order holds. When
    // none exists yet it goes to the front, where createHeaders() would have put it.
    for (auto &header : m_headers) {
        if (header.first == "Authorization") {
            header.second = value;
            return;
        }
    }
    m_headers.emplaceFront(QByteArray("Authorization"), value);
}

void AppNet::readStoredPreferences()
{
    // Rebuilds the whole list, so a token set earlier through addTokenToHead() is replaced by
    // whatever the preferences hold.
    createHeaders();
}

void AppNet::setBaseUrl(const QString &url)
{
    if (url.isEmpty()) {
        m_baseUrl = QUrl();
        return;
    }
    // The check throws before the assignment, so a refused address leaves the current base URL in
    // place.
    m_baseUrl = checkedBaseUrl(url);
}

QUrl AppNet::checkedBaseUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // Strict parsing does not repair the text. Text without a scheme, such as "example.com",
    // parses as a mere path and is refused here for its missing host.
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s)) {
        LogUtils::network(u"refused base URL without an http(s) host: "_s + loggable(url));
        throw AppError(u"Invalid argument: base URL needs an http(s) scheme and a host: "_s + loggable(url));
    }
    // Credentials in the address would travel with every request and end up
    // in logs; the bearer token is the only credential.
    if (!parsed.userInfo().isEmpty() || url.section(u'/', 2, 2).contains(u'@')) {
        LogUtils::network(u"refused base URL with user information: "_s + loggable(url));
        throw AppError(u"Invalid argument: base URL must not carry user information: "_s + loggable(url));
    }
    if (scheme == u"http"_s && !isLoopbackHost(parsed.host())) {
        LogUtils::network(u"refused plain-http base URL outside loopback: "_s + loggable(url));
        throw AppError(u"Invalid argument: plain http is only allowed to a loopback host: "_s + loggable(url));
    }
    return parsed;
}

// Repeats the conditions of checkedBaseUrl() one by one, so a change to either must be made in
// both. The empty text is refused here, although setBaseUrl() takes it as a reset.
bool AppNet::acceptsBaseUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return false;
    if (!parsed.userInfo().isEmpty() || url.section(u'/', 2, 2).contains(u'@'))
        return false;
    return scheme == u"https"_s || isLoopbackHost(parsed.host());
}

bool AppNet::applyStoredBaseUrl(const QString &url)
{
    if (url.isEmpty())
        return false;
    if (m_runBaseUrl) {
        LogUtils::network(u"stored base URL not used: this run is pointed at "_s
                          + m_baseUrl.toString(QUrl::RemoveUserInfo));
        return false;
    }
    // The exception stops here, so a bad stored value cannot break start-up and the current base
    // URL goes on being used.
    try {
        setBaseUrl(url);
        return true;
    } catch (const AppError &e) {
        LogUtils::error(e.message());
        return false;
    }
}

void AppNet::setRunBaseUrl(const QString &url)
{
    if (url.isEmpty()) {
        m_runBaseUrl = false;
        return;
    }
    // The flag is set only after the address was accepted. If setBaseUrl() throws, both the base
    // URL and an earlier pin stay as they were.
    setBaseUrl(url);
    m_runBaseUrl = true;
}

void AppNet::setTransport(std::shared_ptr<Transport> transport)
{
    // A null transport brings the plain one back, so m_transport is never null.
    m_transport = transport ? std::move(transport) : m_plain;
}

QUrl AppNet::urlFor(const QString &path, const QueryParams &params) const
{
    QString text = path;
    // A path that is already a full http(s) URL is used as it stands and ignores the base URL.
    if (!path.startsWith(u"http://"_s) && !path.startsWith(u"https://"_s)) {
        QString base = m_baseUrl.toString(QUrl::FullyEncoded);
        while (base.endsWith(u'/'))
            base.chop(1);
        text = base + (path.startsWith(u'/') ? path : u'/' + path);
    }
    QUrl url(text, QUrl::TolerantMode);
    // The text is already percent-encoded, so it is set without a further repair pass. It replaces
    // a query contained in the path; with no parameters that query stays.
    if (!params.isEmpty())
        url.setQuery(QString::fromLatin1(params.encoded()), QUrl::StrictMode);
    return url;
}

QCoro::Task<NetResult> AppNet::get(QString path, QueryParams params, RequestOptions options)
{
    return request("GET", std::move(path), std::move(params), {}, std::move(options));
}

QCoro::Task<NetResult> AppNet::post(QString path, RequestBody data)
{
    return request("POST", std::move(path), {}, std::move(data), {});
}

QCoro::Task<NetResult> AppNet::deleteRequest(QString path, RequestOptions options)
{
    return request("DELETE", std::move(path), {}, {}, std::move(options));
}

QCoro::Task<NetResult> AppNet::postFile(QString filePath)
{
    return uploadFile(std::move(filePath), "*/*");
}

QCoro::Task<NetResult> AppNet::uploadFile(QString filePath, QByteArray mediaType)
{
    MultipartForm form;
    {
        // The whole file is read into memory and closed before anything is sent. The form then
        // owns the bytes, so a retry does not need the file again. The AppError thrown here
        // reaches the caller when it awaits the task.
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            const QString error = filePath + u": "_s + file.errorString();
            LogUtils::error(u"文件上传失败: "_s + error);
            throw AppError(error);
        }
        form.addFile(u"file"_s, QFileInfo(filePath).fileName(), mediaType, file.readAll());
    }
    co_return co_await post(kUploadPath, RequestBody(std::move(form)));
}

bool AppNet::isConnectedNow() const
{
    // Goes by the base URL's host and leaves m_hasNetwork alone, which belongs to the latest
    // attempt.
    return m_options.connectivity->isConnected() || isLoopbackHost(m_baseUrl.host());
}

bool AppNet::interceptorAllows(const QUrl &url)
{
    m_hasNetwork = false;
    m_hasNetwork = m_options.connectivity->isConnected();
    if (m_hasNetwork)
        return true;
    // A machine without a default route reports "disconnected", yet a server on
    // this machine is still reachable: the check only guards the outside world.
    if (isLoopbackHost(url.host()))
        return true;
    NetHooks::showFailure(NetError::offline(kNoNetworkMessage));
    return false;
}

// The timer and endAll() share one handle. Whichever comes first takes it and leaves null behind,
// so the coroutine is resumed exactly once; a second resume would be undefined behaviour. m_pauses
// holds weak pointers only, so the timer's callback owns the handle, and entries of finished
// pauses are swept out when the next pause begins.
void AppNet::RetryPause::await_suspend(std::coroutine_handle<> waiter)
{
    auto handle = std::make_shared<std::coroutine_handle<>>(waiter);
    std::erase_if(net.m_pauses, [](const auto &p) { return p.expired(); });
    net.m_pauses.push_back(handle);
    // With the client as context object, the callback is dropped if the client is destroyed first.
    QTimer::singleShot(delay, &net, [handle] {
        if (const std::coroutine_handle<> h = std::exchange(*handle, {}))
            h.resume();
    });
}

void AppNet::endAll()
{
    // Set before anything is resumed, because the woken coroutines test it to decide that they
    // must finish instead of sending again.
    m_ended = true;
    // The list is moved out first: a resumed coroutine runs inside this loop and may lead to code
    // that touches m_pauses.
    for (const auto &pause : std::exchange(m_pauses, {})) {
        if (const auto handle = pause.lock()) {
            if (const std::coroutine_handle<> h = std::exchange(*handle, {}))
                h.resume();
        }
    }
    PlainTransport::abortAllInFlight();
}

// The parameters are taken by value because the coroutine outlives the call. Its frame keeps
// method, path and body, so the second attempt can build the same request again.
QCoro::Task<NetResult> AppNet::request(QByteArray method, QString path, QueryParams params, RequestBody body,
                                       RequestOptions options)
{
    // Taken at the start, not at the answer: raiseFailureToast() relies on a lower number meaning
    // an earlier start.
    const quint64 number = m_nextRequest++;
    if (m_ended)
        co_return endedResult();
    // Counted until the coroutine ends, whichever co_return ends it.
    struct UnderWay
    {
        int &count;
        explicit UnderWay(int &c) : count(c) { ++count; }
        ~UnderWay() { --count; }
        UnderWay(const UnderWay &) = delete;
        UnderWay &operator=(const UnderWay &) = delete;
    } underWay(m_underWay);
    NetError last;
    // At most two attempts. Each builds a new TransportRequest, since fetch() consumes the
    // previous one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Options are read per attempt: a token or base-URL change applies to
        // every request sent after it.
        TransportRequest req;
        req.method = method;
        req.url = urlFor(path, params);
        req.headers = m_headers;
        for (const auto &header : std::as_const(options.headers))
            req.headers.append(header);
        // Without a body no Content-Type is sent.
        if (!body.isEmpty()) {
            req.headers.emplace_back(QByteArray("Content-Type"), body.contentType());
            req.body = body.bytes();
        }
        req.connectTimeout = m_options.connectTimeout;
        req.receiveTimeout = m_options.receiveTimeout;

        if (!interceptorAllows(req.url)) {
            last = NetError::offline(kNoNetworkMessage);
        } else {
            // The request keeps the wire it went out on until its answer: a
            // wire that setTransport() replaces meanwhile is not freed under it.
            const std::shared_ptr<Transport> wire = m_transport;
            const TransportReply reply = co_await wire->fetch(std::move(req));
            // Tested right after the wait, so even a good answer that arrives after endAll() is
            // dropped as cancelled and no signal goes out.
            if (m_ended)
                co_return endedResult();
            if (reply.ok()) {
                LogUtils::network(lcNet(), QString::fromLatin1(method) + u' ' + path + u" -> "_s
                                  + QString::number(reply.statusCode));
                // Raised before the body is decoded, so a 2xx answer counts as a sign of life
                // whatever its body turns out to hold.
                Q_EMIT serverAnswered();
                NetResult answer = decodeSuccessBody(reply.body, reply.contentType);
                answer.setRequestNumber(number);
                co_return answer;
            }
            // A reply that is not ok() must carry an error, as the retry, the login page and the
            // toast all go by it.
            last = *reply.error;
            LogUtils::network(lcNet(), QString::fromLatin1(method) + u' ' + path + u" failed: "_s + last.message);
        }
        // Only a request that surely never reached the server is sent again.
        if (last.kind != NetErrorKind::Connection)
            break;
        RetryPause pause{*this, m_options.retryDelay};
        co_await pause;
        if (m_ended)
            break;
    }
    // Leaves before handleRequestError(), so quitting opens no login page and raises no toast.
    if (m_ended)
        co_return endedResult();
    // Must come before the result is built, because last is moved into it below.
    handleRequestError(last, options.openLoginOn401, number);
    NetResponse failure;
    failure.message = last.message.isEmpty() ? kRequestFailedMessage : last.message;
    NetResult result = NetResult::failed(std::move(failure), std::move(last));
    result.setRequestNumber(number);
    co_return result;
}

void AppNet::handleRequestError(const NetError &error, bool openLoginOn401, quint64 request)
{
    // A 401 while the login page is open does not push another one. The toast below is raised
    // either way.
    if (openLoginOn401 && error.hasResponse && error.statusCode == 401 && !m_options.isLoginPageOpen()) {
        m_options.openLoginPage();
        Q_EMIT loginPageRequested();
    }
    raiseFailureToast(request, NetHooks::failureText(error));
}

void AppNet::raiseFailureToast(std::optional<quint64> request, const QString &text)
{
    if (text.isEmpty())
        return;
    // Numbers, not time: whether two failures are one burst must not depend
    // on how fast the answers came.
    if (request) {
        // Suppose requests 4, 5 and 6 are under way and the next number is 7. When 5 fails, its
        // text is stored with 7, so 4 and 6 stay silent for the same text. Request 7 is not below
        // 7, so it shows its toast and moves the mark on.
        const auto shown = m_toastedBefore.constFind(text);
        if (shown != m_toastedBefore.cend() && *request < *shown)
            return;
        m_toastedBefore.insert(text, m_nextRequest);
    }
    NetHooks::showToast(text);
}
