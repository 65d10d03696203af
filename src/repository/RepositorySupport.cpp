/*
 * Builds request paths, sends requests through AppNet and turns answers into values and log text
 * for the repositories. RepoPath::join checks and encodes an identifier, a RepoRequest factory
 * wraps the path, and Repo::send carries it out. fetchResult in the header runs the loader
 * functions around send and calls notJsonFailure when a converter raised NotJsonAnswer. A refused
 * identifier is only marked in the path; it is send that stops it.
 */
#include "repository/RepositorySupport.h"

#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "net/AppNet.h"
#include "utils/AppUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

std::optional<QString> RepoPath::segment(const QString &id)
{
    // A dot segment cannot be escaped: URL handling decodes %2E back to "."
    // and dot segments are removed on the way to the route.
    if (id.isEmpty() || id == u"."_s || id == u".."_s)
        return std::nullopt;
    // "a/b?c" becomes "a%2Fb%3Fc". The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

RepoPath RepoPath::join(const QString &stem, const QString &id)
{
    return join(stem, id, QString());
}

RepoPath RepoPath::join(const QString &stem, const QString &id, const QString &suffix)
{
    RepoPath path;
    const std::optional<QString> encoded = segment(id);
    if (!encoded) {
        // The path keeps the bare stem and the id for the log line. The stem alone may be a route
        // of its own, so isValid() must be checked before text() is sent.
        path.m_valid = false;
        path.m_refusedId = id;
        path.m_path = stem;
        return path;
    }
    QString base = stem;
    // Drops every trailing slash, so ("/n//", "7", "read") gives "/n/7/read". An empty suffix adds
    // nothing, not even a slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    QString tail = suffix;
    if (!tail.isEmpty() && !tail.startsWith(u'/'))
        tail.prepend(u'/');
    path.m_path = base + u'/' + *encoded + tail;
    return path;
}

RepoRequest RepoRequest::get(RepoPath path, QueryParams params, RequestOptions options)
{
    RepoRequest r;
    r.method = Method::Get;
    r.path = std::move(path);
    r.params = std::move(params);
    r.options = std::move(options);
    return r;
}

// A post has neither query nor options: send() forwards only its path and body, so setting those
// fields on the request would have no effect.
RepoRequest RepoRequest::post(RepoPath path, RequestBody body)
{
    RepoRequest r;
    r.method = Method::Post;
    r.path = std::move(path);
    r.body = std::move(body);
    return r;
}

RepoRequest RepoRequest::deleteRequest(RepoPath path, RequestOptions options)
{
    RepoRequest r;
    r.method = Method::Delete;
    r.path = std::move(path);
    r.options = std::move(options);
    return r;
}

namespace Repo {

void showLoader(const std::optional<LoaderSpec> &loader)
{
    if (loader)
        GlobalLoader::instance().show(loader->seconds, loader->message);
}

void hideLoader(const std::optional<LoaderSpec> &loader)
{
    // Only a loader this call showed; a hide while another call's loader is
    // up removes that one, which is how the one shared loader behaves.
    if (loader)
        GlobalLoader::instance().hide();
}

// Both arguments are taken by value because the coroutine still needs them after it suspends, when
// a caller's temporaries are gone.
QCoro::Task<NetResult> send(RepoCall call, RepoRequest request)
{
    // Checked before anything reaches AppNet. The refusal returns as an ordinary failed result, so
    // callers need no separate branch for it.
    if (!request.path.isValid()) {
        const QString message = u"refused identifier \""_s + request.path.refusedId() + u"\" for "_s
                                + request.path.text();
        LogUtils::error(call.repository + u"  ->  "_s + call.method + u':' + message);
        NetError error;
        error.message = message;
        co_return NetResult::failed(NetResponse{false, message}, error);
    }
    AppNet &net = AppNet::instance();
    // The calls are awaited inside the try, so an exception that surfaces on resuming is still
    // caught here. Exceptions other than TransportException pass on to the caller.
    try {
        switch (request.method) {
        case RepoRequest::Method::Get:
            co_return co_await net.get(request.path.text(), std::move(request.params), std::move(request.options));
        case RepoRequest::Method::Post:
            co_return co_await net.post(request.path.text(), std::move(request.body));
        case RepoRequest::Method::Delete:
            co_return co_await net.deleteRequest(request.path.text(), std::move(request.options));
        }
    } catch (const TransportException &e) {
        AppUtils::instance().printErrByRepository(call.repository, call.method, e.error());
        co_return NetResult::failed(NetResponse{false, e.error().message}, e.error());
    }
    // Each Method has a returning case above; a new one needs its own, as the compiler may assume
    // this point is not reached.
    Q_UNREACHABLE();
    co_return NetResult();
}

void requireJson(const NetResult &answer)
{
    if (answer.isText())
        throw NotJsonAnswer();
}

NetResponse notJsonFailure(const RepoCall &call, const NetResult &answer)
{
    const QString message = u"网络异常，稍后再试"_s;
    LogUtils::error(call.repository + u"  ->  "_s + call.method + u": the answer is not JSON"_s);
    AppNet::instance().raiseFailureToast(answer.requestNumber(), message);
    // Carries the same text as the toast, so a page that shows the failure's message agrees with
    // it.
    return NetResponse{false, message};
}

bool boolean(const NetResult &answer)
{
    const QJsonValue value = answer.json();
    // The text "true" and the number 1 both give false.
    return value.isBool() && value.toBool();
}

QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return u"Map"_s;
    case QJsonValue::Array:
        return u"List"_s;
    case QJsonValue::String:
        return u"String"_s;
    case QJsonValue::Bool:
        return u"bool"_s;
    case QJsonValue::Double:
        return u"num"_s;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return u"Null"_s;
}

QString jsonText(const QJsonValue &value)
{
    // QJsonDocument holds only an object or an array at its root, so the other kinds are written
    // out one by one below.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // Gives six significant digits: 1234567 is logged as 1.23457e+06, so the text is no exact copy
    // of the number.
    if (value.isDouble())
        return QString::number(value.toDouble());
    return u"null"_s;
}

} // namespace Repo
