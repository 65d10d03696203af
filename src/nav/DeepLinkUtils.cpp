/*
 * Builds web links to pages of the app and turns links back into navigation. Generated links carry
 * the route in the fragment, after a base address taken from the preferences store or a built-in
 * constant. An incoming link is cut into decoded segments and query values, reduced to a kind with
 * its id or keyword, and then pushed on the Navigator through the route pattern of that kind. Ids
 * and keywords travel between the methods decoded and are encoded where a link or location is
 * built.
 */
#include "nav/DeepLinkUtils.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"

#include <QJSEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

struct RoutePart
{
    QStringList segments;
    QMap<QString, QString> query;
};

// The route part of a link: the fragment (its text after "?" being its query)
// when there is one, else the path and the link's own query.
std::optional<RoutePart> routePartOf(const QString &link, QString *error)
{
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid()) {
        *error = url.errorString();
        return std::nullopt;
    }
    QString route;
    QString query;
    // Kept encoded so that the splits below see real separators; a "%2F" or "%3F" inside an id
    // must not end its segment.
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    // A non-empty fragment wins, and the link's own path and query are then ignored. The fragment
    // "/episode/42?t=90" gives the segments episode and 42 and the query {t: "90"}.
    if (!fragment.isEmpty()) {
        const qsizetype mark = fragment.indexOf(u'?');
        route = mark < 0 ? fragment : fragment.left(mark);
        query = mark < 0 ? QString() : fragment.mid(mark + 1);
        if (route.startsWith(u'/'))
            route.remove(0, 1);
    } else {
        route = url.path(QUrl::FullyEncoded);
        query = url.query(QUrl::FullyEncoded);
    }
    RoutePart part;
    for (const QString &segment : route.split(u'/', Qt::SkipEmptyParts))
        part.segments << QUrl::fromPercentEncoding(segment.toUtf8());
    part.query = AppRouter::parseQuery(query);
    return part;
}

// An id as exactly one path segment: "/", "%", "?", "#" and the rest cannot
// change the route it lands on.
QString segment(const QString &id)
{
    // "a/b" becomes "a%2Fb". An empty id leaves no segment at all, because AppRouter skips empty
    // parts, and a pattern with an id then does not match.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// An already encoded path with its query parameters, values form-encoded.
QString withQuery(const QString &encodedPath, const QList<QPair<QString, QString>> &query)
{
    QStringList pairs;
    for (const auto &[name, value] : query)
        pairs << DeepLinkUtils::formEncode(name) + u'=' + DeepLinkUtils::formEncode(value);
    return pairs.isEmpty() ? encodedPath : encodedPath + u'?' + pairs.join(u'&');
}

qint64 integerOr0(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// Opens the location on the route with this path only: a link of one kind
// never reaches another kind's page ("/podcast/feedback" is a programme with
// the id "feedback", not the feedback page).
void pushDirect(const QString &routePath, const QString &location)
{
    Navigator *navigator = NavigateUtils::instance().navigator();
    // navigateToDeepLink() turns this exception into false; direct callers of the navigateTo
    // methods get the exception itself.
    if (!navigator)
        throw AppError(NavigateUtils::kNoContext);
    navigator->pushRoute(routePath, location);
}

} // namespace

DeepLinkUtils &DeepLinkUtils::instance()
{
    static DeepLinkUtils utils;
    return utils;
}

DeepLinkUtils *DeepLinkUtils::create(QQmlEngine *, QJSEngine *)
{
    // The object lives in static storage, so the QML engine must not take ownership and delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString DeepLinkUtils::builtInWebAppUrl()
{
    const QString configured = UserData::instance().getStringValue(PrefKeys::builtInWebAppUrl);
    return configured.isEmpty() ? QString::fromUtf16(kBuiltInWebAppUrl) : configured;
}

// The stored webAppUrl comes first, then the stored builtInWebAppUrl, then the constant; an empty
// value counts as not set. The generators append "/#", so the base is expected without a trailing
// slash.
QString DeepLinkUtils::currentBaseUrl()
{
    const QString stored = UserData::instance().getStringValue(PrefKeys::webAppUrl);
    return stored.isEmpty() ? builtInWebAppUrl() : stored;
}

QString DeepLinkUtils::formEncode(const QString &text)
{
    // Spaces are exempt from the encoding and then become "+", while a literal "+" is already
    // "%2B" by that point: "a b+c" gives "a+b%2Bc", which AppRouter::parseQuery() reverses.
    QByteArray encoded = QUrl::toPercentEncoding(text, " ");
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

// Takes the path unencoded. An encoded one would have its "%" escaped again, "a%20b" becoming
// "a%2520b", which is why episode locations go to withQuery() directly.
QString DeepLinkUtils::uriText(const QString &path, const QList<QPair<QString, QString>> &query)
{
    // Path characters that need no escaping besides the unreserved ones.
    return withQuery(QString::fromLatin1(QUrl::toPercentEncoding(path, "/!$&'()*+,;=:@")), query);
}

QString DeepLinkUtils::generateAlbumLink(const QString &id)
{
    return currentBaseUrl() + u"/#/album/"_s + segment(id);
}

QString DeepLinkUtils::generatePodcastLink(const QString &id)
{
    return currentBaseUrl() + u"/#/podcast/"_s + segment(id);
}

QString DeepLinkUtils::generateTodayUpdateLink()
{
    return currentBaseUrl() + u"/#/home/updateToday"_s;
}

// A negative timestamp leaves t out, while 0 is written as "t=0". Id 42 with autoplay and 90 gives
// the route "/episode/42?autoplay=true&t=90".
QString DeepLinkUtils::generateEpisodeLink(const QString &id, bool autoplay, qint64 timestamp)
{
    QList<QPair<QString, QString>> query;
    if (autoplay)
        query.append({u"autoplay"_s, u"true"_s});
    if (timestamp >= 0)
        query.append({u"t"_s, QString::number(timestamp)});
    return currentBaseUrl() + u"/#"_s + withQuery(u"/episode/"_s + segment(id), query);
}

QString DeepLinkUtils::generateVideoLink(const QString &id)
{
    return currentBaseUrl() + u"/#"_s + uriText(u"/play/video"_s, {{u"episodeId"_s, id}});
}

QString DeepLinkUtils::generateSearchLink(const QString &keyword)
{
    return currentBaseUrl() + u"/#"_s + uriText(u"/search/result"_s, {{u"q"_s, keyword}});
}

// Segments after the second are ignored, so "podcast/5/x" still gives id 5. The result is empty
// for an unreadable link, for fewer than two segments and for other kinds.
std::optional<QVariantMap> DeepLinkUtils::parseDeepLink(const QString &link)
{
    QString error;
    const std::optional<RoutePart> part = routePartOf(link, &error);
    if (!part) {
        logPrint(u"深度链接解析失败: "_s + error);
        return std::nullopt;
    }
    const QStringList &s = part->segments;
    if (s.size() < 2)
        return std::nullopt;
    const QString &kind = s[0];
    const QString &second = s[1];
    // The route is built again from the decoded parts, each encoded on its own.
    if (kind == u"podcast" || kind == u"album")
        return QVariantMap{{u"type"_s, kind}, {u"id"_s, second}, {u"route"_s, QString(u'/' + kind + u'/' + segment(second))}};
    if (kind == u"episode") {
        // The route holds the bare path; autoplay and timestamp travel as keys of their own.
        return QVariantMap{{u"type"_s, kind},
                           {u"id"_s, second},
                           {u"route"_s, QString(u"/episode/"_s + segment(second))},
                           {u"autoplay"_s, bool(part->query.value(u"autoplay"_s) == u"true")},
                           {u"timestamp"_s, integerOr0(part->query.value(u"t"_s))}};
    }
    if (kind == u"search" && second == u"result") {
        const QString keyword = part->query.value(u"q"_s);
        return QVariantMap{{u"type"_s, kind}, {u"keyword"_s, keyword}, {u"route"_s, QString(u"/search/result?q="_s + formEncode(keyword))}};
    }
    return std::nullopt;
}

// An empty result becomes an invalid variant, which QML sees as undefined.
QVariant DeepLinkUtils::parseDeepLinkValue(const QString &link)
{
    const std::optional<QVariantMap> parsed = parseDeepLink(link);
    return parsed ? QVariant(*parsed) : QVariant();
}

// Looks at the first segment alone: "podcast" without an id passes here, although parseDeepLink()
// gives nothing for it.
bool DeepLinkUtils::isValidDeepLink(const QString &link)
{
    QString error;
    const std::optional<RoutePart> part = routePartOf(link, &error);
    if (!part || part->segments.isEmpty())
        return false;
    static const QStringList kinds{u"podcast"_s, u"episode"_s, u"album"_s, u"search"_s};
    return kinds.contains(part->segments.constFirst());
}

// True means that the push raised no exception. The id is handed on decoded, since the navigateTo
// methods encode it themselves.
bool DeepLinkUtils::navigateToDeepLink(const QString &link)
{
    try {
        const std::optional<QVariantMap> parsed = parseDeepLink(link);
        if (!parsed)
            return false;
        const QString type = parsed->value(u"type"_s).toString();
        if (type == u"podcast")
            navigateToPodcast(parsed->value(u"id"_s).toString());
        else if (type == u"episode")
            navigateToEpisode(parsed->value(u"id"_s).toString(), parsed->value(u"autoplay"_s).toBool(),
                              parsed->value(u"timestamp"_s).toLongLong());
        else if (type == u"album")
            navigateToAlbum(parsed->value(u"id"_s).toString());
        else if (type == u"search")
            navigateToSearchResult(parsed->value(u"keyword"_s).toString());
        else
            return false;
        return true;
    } catch (...) {
        logPrint(u"深度链接导航失败: "_s + describeException(std::current_exception()));
        return false;
    }
}

// The first argument of pushDirect() must be the pattern exactly as the route table spells it.
void DeepLinkUtils::navigateToPodcast(const QString &id)
{
    pushDirect(u"/podcast/:podcastId"_s, u"/podcast/"_s + segment(id));
}

void DeepLinkUtils::navigateToEpisode(const QString &id, bool autoplay, qint64 timestamp)
{
    QList<QPair<QString, QString>> query;
    if (autoplay)
        query.append({u"autoplay"_s, u"true"_s});
    query.append({u"t"_s, QString::number(timestamp)});
    pushDirect(u"/episode/:episodeId"_s, withQuery(u"/episode/"_s + segment(id), query));
}

void DeepLinkUtils::navigateToAlbum(const QString &id)
{
    pushDirect(u"/album/:albumId"_s, u"/album/"_s + segment(id));
}

// The keyword is encoded as one query value, so "a&b" travels as "q=a%26b" and does not start a
// second parameter.
void DeepLinkUtils::navigateToSearchResult(const QString &keyword)
{
    pushDirect(u"/search/result"_s, uriText(u"/search/result"_s, {{u"q"_s, keyword}}));
}
