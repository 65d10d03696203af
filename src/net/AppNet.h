#pragma once

#include "base/AppLocale.h"
#include "net/NetBody.h"
#include "net/NetConnectivity.h"
#include "net/NetResponse.h"
#include "net/NetTransport.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <coroutine>
#include <vector>
#include <functional>
#include <memory>
#include <optional>

// Construction-time settings of the client. The defaults are the app's; tests
// shorten the times and put doubles in for the connectivity and preferences.
struct AppNetOptions
{
    QUrl baseUrl = QUrl(QStringLiteral("http://127.0.0.1:8765"));
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{30000}; // 0: none
    std::chrono::milliseconds retryDelay{3000};
    std::shared_ptr<ConnectivityProvider> connectivity;  // null: the system's
    std::function<QString(const QString &key)> preference; // null: the preferences store
    std::function<AppLocale()> currentLocale;            // null: the catalogue's recorded locale
    std::function<bool()> isLoginPageOpen;               // null: the navigation facade's registry
    std::function<void()> openLoginPage;                 // null: push "/login/main"
};

// The one REST client. Every request goes through the connectivity check,
// the transport (plain, or the tunnel's adapter once installed), one retry
// after a connection error, and on failure the 401 redirect and the failure
// toast; the caller gets the decoded answer or a NetResponse, never an
// exception for a network failure.
//
// Transport seam: setTransport() swaps what carries the bytes. The tunnel
// adapter wraps plainTransport() (or its own PlainTransport over a
// QNetworkAccessManager with a SOCKS5 proxy) and must report failures in its
// TransportReply instead of throwing; AppNet keeps its retry and time-out
// rules on top of whatever transport is installed.
class AppNet : public QObject
{
    Q_OBJECT
public:
    static AppNet &instance();
    explicit AppNet(AppNetOptions options = {}, QObject *parent = nullptr);
    ~AppNet() override;

    static QUrl defaultBaseUrl() { return QUrl(QStringLiteral("http://127.0.0.1:8765")); }

    QCoro::Task<NetResult> get(QString path, QueryParams params = {}, RequestOptions options = {});
    QCoro::Task<NetResult> post(QString path, RequestBody data = {});
    QCoro::Task<NetResult> deleteRequest(QString path, RequestOptions options = {});
    // uploadFile(path, "*/*").
    QCoro::Task<NetResult> postFile(QString filePath);
    // One multipart part "file" with the file's bytes. A file that cannot be
    // read logs "ERROR: 文件上传失败: ..." and throws AppError; nothing is sent.
    QCoro::Task<NetResult> uploadFile(QString filePath, QByteArray mediaType);

    // "Authorization: Bearer <token>" on every later request; an empty token
    // keeps the header with an empty value.
    void addTokenToHead(const QString &token);
    // Throws AppError for a non-empty value that is not an http(s) URL with a
    // host, or plain http to a host other than loopback (the bearer token
    // must not travel in clear). The empty text is accepted.
    void setBaseUrl(const QString &url);
    // The same rule without a log line, for addresses that must not be logged
    // (a configuration code's): true when setBaseUrl would take a non-empty url.
    static bool acceptsBaseUrl(const QString &url);
    QUrl baseUrl() const { return m_baseUrl; }
    // The rule of setBaseUrl() without touching any client: the parsed
    // address of a non-empty url, or AppError (with the same log line).
    static QUrl checkedBaseUrl(const QString &url);
    // Start-up, once the preferences store is loaded: the default headers are
    // built again from it (the stored token and language). A client first used
    // before the store was loaded read an empty store at construction.
    void readStoredPreferences();
    // Start-up: a non-empty stored base URL replaces the current one; a
    // refused one is logged and the current one stays. True when applied.
    // Ignored (and logged) while a base URL for this run is set.
    bool applyStoredBaseUrl(const QString &url);
    // Points this run at a base URL without touching the preferences (the
    // command line's "--api-base-url"): the same rule as setBaseUrl(), and a
    // stored base URL no longer replaces it. The empty text ends the pin and
    // leaves the current base URL.
    void setRunBaseUrl(const QString &url);
    bool hasRunBaseUrl() const { return m_runBaseUrl; }

    // On quit: requests in flight and retry pauses end now (failed, without a
    // toast), and later requests fail at once, so no coroutine stays
    // suspended on the network after the event loop is gone.
    void endAll();
    bool ended() const { return m_ended; }

    // Requests started and not ended yet: out on the wire, or waiting out the
    // pause before they are sent again (which PlainTransport::inFlightCount()
    // does not see). At zero no request of this client answers or fails later.
    int requestsUnderWay() const { return m_underWay; }

    // The outcome of the connectivity check before the latest attempt. A
    // request to a loopback host (127.0.0.0/8, ::1, localhost) is sent even
    // when the check says there is no network.
    bool hasNetwork() const { return m_hasNetwork; }
    static bool isLoopbackHost(const QString &host);
    // Whether a request to the base URL would go out now (the check asked
    // afresh, the loopback rule included), without sending anything.
    bool isConnectedNow() const;

    // The failure toast of the request with the given number. One failure
    // of the server is seen by every request of the burst that was under way
    // (a page asks for several things at once): a request already started
    // when a toast with the same text went up raises none; a request started
    // after it (the listener's next tap, 重试) raises its own. A number-less
    // failure always shows its text.
    void raiseFailureToast(std::optional<quint64> request, const QString &text);

    // The default headers, in sending order.
    HeaderList headers() const { return m_headers; }

    void setTransport(std::shared_ptr<Transport> transport);
    Transport &transport() const { return *m_transport; }
    PlainTransport &plainTransport() const { return *m_plain; }

    // The "Language" header for the given preferences and app locale.
    static QString languageHeader(const QString &intlKey, const QString &intlCode, const AppLocale &locale);

Q_SIGNALS:
    // The client opened the login page after a 401.
    void loginPageRequested();
    // A request had a 2xx answer: the server is there (again). Work that
    // could not reach it may try once more.
    void serverAnswered();

private:
    QCoro::Task<NetResult> request(QByteArray method, QString path, QueryParams params, RequestBody body,
                                   RequestOptions options);
    // The pause before the retry; endAll() ends it early.
    struct RetryPause
    {
        AppNet &net;
        std::chrono::milliseconds delay;
        bool await_ready() const noexcept { return net.m_ended; }
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    bool interceptorAllows(const QUrl &url);
    void handleRequestError(const NetError &error, bool openLoginOn401, quint64 request);
    QUrl urlFor(const QString &path, const QueryParams &params) const;
    void createHeaders();

    AppNetOptions m_options;
    QUrl m_baseUrl;
    HeaderList m_headers;
    bool m_hasNetwork = false;
    bool m_runBaseUrl = false;
    bool m_ended = false;
    quint64 m_nextRequest = 0;
    int m_underWay = 0;
    // Per toast text: the number of the first request started after it was shown.
    QHash<QString, quint64> m_toastedBefore;
    std::vector<std::weak_ptr<std::coroutine_handle<>>> m_pauses;
    std::shared_ptr<PlainTransport> m_plain;
    std::shared_ptr<Transport> m_transport;
};
