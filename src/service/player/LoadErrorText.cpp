/*
 * Asks a failed address again to enrich a player's error text: a HEAD request first, a ranged GET
 * if HEAD is refused, then a suffix or prefix chosen from the outcome.
 */
#include "service/player/LoadErrorText.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

using namespace Qt::StringLiterals;

bool isHttpSource(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

QCoro::Task<QString> loadErrorWithStatus(QNetworkAccessManager *probe, QString text, QUrl url)
{
    QPointer<QNetworkAccessManager> guard(probe);
    QNetworkRequest request(url);
    request.setTransferTimeout(5000);
    QNetworkReply *reply = co_await probe->head(request);
    // Without a response the attribute is an invalid variant and toInt() gives 0, so 0 means that
    // no HTTP answer came.
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QNetworkReply::NetworkError failure = reply->error();
    reply->deleteLater();
    if (!guard)
        co_return text;
    if (status == 405 || status == 501) {
        // A server that refuses HEAD still answers a one-byte GET.
        request.setRawHeader("Range", "bytes=0-0");
        reply = co_await probe->get(request);
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        failure = reply->error();
        reply->deleteLater();
    }
    // Tested before the network error, because Qt also reports an error for statuses such as 404:
    // "Not Found" becomes "Not Found (HTTP 404)".
    if (status > 0)
        co_return text + u" (HTTP %1)"_s.arg(status);
    if (failure != QNetworkReply::NoError)
        co_return u"NetworkError: "_s + text;
    co_return text;
}
