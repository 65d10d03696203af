/*
 * Turns a location such as "/episode/42?t=90" into the page to show and the argument that page
 * receives. The location is cut into path segments and a raw query, the segments are compared with
 * the patterns of a route table, and the builder of the route that fits makes the argument from
 * the path parameters, the query and the caller's extra object. A lookup by page name skips the
 * builder. The table lives in one file-level variable that initialize() fills, and lookups made
 * before that throw. A location that fits no route gives the error page.
 */
#include "nav/AppRouter.h"

#include "base/LogUtils.h"
#include "bean/AudioBean.h"

#include <QFile>
#include <QJSValue>
#include <stdexcept>

using namespace Qt::StringLiterals;

const QString AppRouter::kNoExitsPage = u"NoExitsPage"_s;
const QString AppRouter::kNoExitsQml = u"screen/NoExitsPage.qml"_s;
const QString AppRouter::kPlaceholderQml = u"screen/PlaceholderPage.qml"_s;

namespace {

std::optional<QList<RouteDef>> g_routes;

// Compares the exact metatype, so a pointer to an AudioBean or a map with the same fields does not
// count.
bool isAudioBean(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<AudioBean>();
}

// Covers both JS ways of passing nothing: undefined arrives as an invalid variant, null as a valid
// variant that holds a null.
bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A JS object handed over from QML may still be wrapped.
QVariant unwrapJs(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

// autoplay on the deep-link episode route: only an explicit "false" turns it off.
bool autoplayUnlessFalse(const RouteState &s)
{
    // A missing parameter becomes an empty string, which differs from "false" and so counts as on.
    // "autoplay=0" counts as on too, since the comparison is exact.
    return s.queryValue(u"autoplay"_s).value_or(QString()) != u"false"_s;
}

// autoplay on the player routes: only an explicit "true" turns it on.
bool autoplayOnlyIfTrue(const RouteState &s)
{
    return s.queryValue(u"autoplay"_s).value_or(QString()) == u"true"_s;
}

QVariant none(const RouteState &)
{
    return {};
}

// The map is wrapped in a valid variant even when it is empty, so these pages can tell it from the
// invalid argument of a K::None page.
QVariant extra(const RouteState &s)
{
    return AppRouter::stateExtra(s);
}

// Map keys are case-sensitive, and this one is spelled differently from the path parameter:
// "/podcast/7" gives {CategoryId: "7"}.
QVariant podcastById(const RouteState &s)
{
    return QVariantMap{{u"CategoryId"_s, s.pathParameters.value(u"podcastId"_s)}};
}

// "/episode/42?t=90" gives {EpisodeId: "42", autoplay: true, timestamp: 90}. The id is already
// percent-decoded by matchPath().
QVariant episodeById(const RouteState &s)
{
    const QString id = s.pathParameters.value(u"episodeId"_s);
    const bool autoplay = autoplayUnlessFalse(s);
    const qint64 timestamp = AppRouter::timestampOf(s);
    logPrint(u"=== Episode Deeplink Route ==="_s);
    logPrint(u"Episode ID: "_s + id);
    logPrint(u"Autoplay: "_s + (autoplay ? u"true"_s : u"false"_s));
    logPrint(u"Timestamp: "_s + QString::number(timestamp));
    return QVariantMap{{u"EpisodeId"_s, id}, {u"autoplay"_s, autoplay}, {u"timestamp"_s, timestamp}};
}

QVariant albumById(const RouteState &s)
{
    return QVariantMap{{u"albumId"_s, s.pathParameters.value(u"albumId"_s)}};
}

QVariant searchResult(const RouteState &s)
{
    return QVariantMap{{u"Filter"_s, s.queryValue(u"q"_s).value_or(QString())}};
}

// Shares AudioPlayingPage with the episode route but passes no EpisodeId, and ignores the caller's
// extra.
QVariant playAudio(const RouteState &s)
{
    return QVariantMap{{u"autoplay"_s, autoplayOnlyIfTrue(s)}, {u"timestamp"_s, AppRouter::timestampOf(s)}};
}

// The caller's object goes under one of two keys by its type: an AudioBean under "episode", other
// non-null values under "data".
QVariant playVideo(const RouteState &s)
{
    QVariantMap map{{u"autoplay"_s, autoplayOnlyIfTrue(s)}, {u"timestamp"_s, AppRouter::timestampOf(s)}};
    const QVariant given = unwrapJs(s.extra);
    if (isAudioBean(given))
        map.insert(u"episode"_s, given);
    else if (!isAbsent(given))
        map.insert(u"data"_s, given);
    // An id in the query is added next to the object rather than replacing it; without the
    // parameter the key is left out.
    if (const auto id = s.queryValue(u"episodeId"_s))
        map.insert(u"episodeId"_s, *id);
    return map;
}

// Reads s.extra without unwrapping it, because matchOne() has already done so. A wrong type costs
// a log line, while an absent record passes silently; both give an invalid argument.
QVariant articleRecord(const RouteState &s)
{
    if (isAudioBean(s.extra))
        return s.extra;
    if (!isAbsent(s.extra))
        logPrint(u"AppRouter: "_s + s.location + u" takes an episode record, not "_s
                 + QString::fromLatin1(s.extra.typeName()) + u"; the page opens without one"_s);
    return {};
}

// Table order matters in two places: match() takes the first fitting route within each of its two
// groups, and matchPage() takes the first entry with the page name. matchOne() runs the builder
// and does not look at kind, so the two must be kept in agreement by hand. The table has 46
// entries, the number kRouteCount states.
QList<RouteDef> buildRoutes()
{
    using K = RouteArgumentKind;
    auto def = [](const char16_t *path, const char16_t *page, const char16_t *file, K kind,
                  QVariant (*builder)(const RouteState &)) {
        return RouteDef{QString::fromUtf16(path), QString::fromUtf16(page), QString::fromUtf16(file), kind, builder};
    };
    return {
        def(u"/", u"HomeParentPage", u"screen/home/HomeParentPage.qml", K::None, none),
        def(u"/podcast/feedback", u"PodcastFeedbackPage", u"screen/program/PodcastFeedbackPage.qml", K::Extra, extra),
        def(u"/podcast/:podcastId", u"ProgramDetailsPage", u"screen/program/ProgramDetailsPage.qml", K::Built, podcastById),
        def(u"/episode/:episodeId", u"AudioPlayingPage", u"screen/play/AudioPlayingPage.qml", K::Built, episodeById),
        def(u"/album/:albumId", u"RecColDetailsPage", u"screen/program/RecColDetailsPage.qml", K::Built, albumById),
        def(u"/search/result", u"SearchResultPage", u"screen/search/SearchResultPage.qml", K::Built, searchResult),
        def(u"/play/audio", u"AudioPlayingPage", u"screen/play/AudioPlayingPage.qml", K::Built, playAudio),
        def(u"/play/video", u"VideoPlayingPage", u"screen/play/VideoPlayingPage.qml", K::Built, playVideo),
        def(u"/episode/article_viewer", u"ArticleViewerPage", u"screen/episode/ArticleViewerPage.qml", K::Record, articleRecord),
        def(u"/login/main", u"LoginPage", u"screen/login/LoginPage.qml", K::None, none),
        def(u"/login/register", u"RegisterPage", u"screen/login/RegisterPage.qml", K::None, none),
        def(u"/login/findPwd", u"FindPwdPage", u"screen/login/FindPwdPage.qml", K::Extra, extra),
        def(u"/login/editPwd", u"EditPwdPage", u"screen/login/EditPwdPage.qml", K::None, none),
        def(u"/login/favoriteTags", u"FavoriteTagsPage", u"screen/login/FavoriteTagsPage.qml", K::None, none),
        def(u"/login/finderFirst", u"FinderFirstPage", u"screen/login/FinderFirstPage.qml", K::None, none),
        def(u"/login/recSubProgram", u"RecSubProgramPage", u"screen/login/RecSubProgramPage.qml", K::None, none),
        def(u"/home/me", u"HomeMePage", u"screen/home/HomeMePage.qml", K::None, none),
        def(u"/home/updateToday", u"UpdateTodayPage", u"screen/home/UpdateTodayPage.qml", K::None, none),
        def(u"/mine/subscription", u"MySubscriptionPage", u"screen/mine/MySubscriptionPage.qml", K::None, none),
        def(u"/mine/msg", u"MyMsgPage", u"screen/mine/MyMsgPage.qml", K::None, none),
        def(u"/mine/collect", u"MyCollectPage", u"screen/mine/MyCollectPage.qml", K::None, none),
        def(u"/mine/recently", u"RecentlyPlayPage", u"screen/mine/RecentlyPlayPage.qml", K::None, none),
        def(u"/mine/downloadManager", u"DownloadManagerPage", u"screen/mine/DownloadManagerPage.qml", K::None, none),
        def(u"/mine/setting", u"SettingPage", u"screen/mine/SettingPage.qml", K::None, none),
        def(u"/mine/service", u"MyServicePage", u"screen/mine/MyServicePage.qml", K::None, none),
        def(u"/mine/shareApp", u"ShareAppPage", u"screen/mine/ShareAppPage.qml", K::None, none),
        def(u"/mine/question", u"QuestionPage", u"screen/mine/QuestionPage.qml", K::None, none),
        def(u"/mine/feedback", u"MyFeedbackPage", u"screen/mine/MyFeedbackPage.qml", K::None, none),
        def(u"/mine/feedbackHistory", u"FeedbackHistoryPage", u"screen/mine/FeedbackHistoryPage.qml", K::None, none),
        def(u"/mine/editProfile", u"EditProfilePage", u"screen/mine/EditProfilePage.qml", K::None, none),
        def(u"/mine/editEmail", u"EditEmailPage", u"screen/mine/EditEmailPage.qml", K::None, none),
        def(u"/mine/feedChat", u"FeedChatPage", u"screen/mine/FeedChatPage.qml", K::Extra, extra),
        def(u"/mine/account-deletion", u"AccountDeletionPage", u"screen/mine/AccountDeletionPage.qml", K::None, none),
        def(u"/program/details", u"ProgramDetailsPage", u"screen/program/ProgramDetailsPage.qml", K::Extra, extra),
        def(u"/program/collectionRec", u"CollectionRecPage", u"screen/program/CollectionRecPage.qml", K::Extra, extra),
        def(u"/program/handouts", u"HandoutsPage", u"screen/program/HandoutsPage.qml", K::None, none),
        def(u"/collect/recDetails", u"RecColDetailsPage", u"screen/program/RecColDetailsPage.qml", K::Extra, extra),
        def(u"/program/zipCollection", u"ZipCollectionContentPage", u"screen/program/ZipCollectionContentPage.qml", K::Extra, extra),
        def(u"/search/main", u"SearchMainPage", u"screen/search/SearchMainPage.qml", K::None, none),
        def(u"/search/type", u"SearchTypePage", u"screen/search/SearchTypePage.qml", K::None, none),
        def(u"/search/programCollection", u"SearchProgramCollectionPage", u"screen/search/SearchProgramCollectionPage.qml", K::Extra, extra),
        def(u"/web", u"WebPage", u"screen/episode/WebPage.qml", K::Extra, extra),
        def(u"/scan/qr", u"QRScannerPage", u"screen/scan/QRScannerPage.qml", K::None, none),
        def(u"/scan/improve_network_stability", u"ImproveNetworkStabilityPage", u"screen/scan/ImproveNetworkStabilityPage.qml", K::None, none),
        def(u"/images/preview", u"ImagePreviewPage", u"screen/episode/ImagePreviewPage.qml", K::Extra, extra),
        def(u"/demo/deeplink", u"DeepLinkDemoPage", u"screen/support/DeepLinkDemoPage.qml", K::None, none),
    };
}

// Skipping empty parts turns "/" and "" into an empty list, which is how the home route matches,
// and lets "/mine/msg/" match "/mine/msg".
QStringList segmentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Matches the path part of a location against a pattern; fills the parameters.
bool matchPath(const QString &pattern, const QStringList &segments, QMap<QString, QString> &parameters)
{
    const QStringList parts = segmentsOf(pattern);
    // The counts must be equal, so a pattern does not match a mere prefix: "/podcast/7/x" does not
    // fit "/podcast/:podcastId".
    if (parts.size() != segments.size())
        return false;
    // Collected aside so that the caller's map stays untouched when a later segment fails to
    // match.
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].startsWith(u':')) {
            // Decoding happens after the split, so an encoded slash stays inside its parameter:
            // "/album/a%2Fb" gives albumId "a/b".
            found.insert(parts[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
        } else if (parts[i] != segments[i]) {
            return false;
        }
    }
    parameters = found;
    return true;
}

// qmlFile keeps the page's own file even when the placeholder is shown; just qmlUrl switches. The
// argument is left for the caller to fill.
RouteMatch pageMatch(const QString &location, const RouteDef &def)
{
    RouteMatch m;
    m.location = location;
    m.pageName = def.pageName;
    m.qmlFile = def.qmlFile;
    m.routed = true;
    m.placeholder = !AppRouter::hasQmlFile(def.qmlFile);
    m.qmlUrl = AppRouter::qmlUrl(m.placeholder ? AppRouter::kPlaceholderQml : def.qmlFile);
    return m;
}

RouteMatch noExits(const QString &location)
{
    RouteMatch m;
    m.location = location;
    m.pageName = AppRouter::kNoExitsPage;
    m.qmlFile = AppRouter::kNoExitsQml;
    m.qmlUrl = AppRouter::qmlUrl(AppRouter::kNoExitsQml);
    return m;
}

} // namespace

// Keeps "not given" apart from "given empty": "?t" yields an empty value, while a query without t
// yields nothing.
std::optional<QString> RouteState::queryValue(const QString &name) const
{
    const auto it = query.constFind(name);
    if (it == query.constEnd())
        return std::nullopt;
    return *it;
}

void AppRouter::initialize()
{
    // A second build would replace the list under references that routes() has handed out.
    if (g_routes)
        throw std::logic_error("Field 'router' has already been initialized.");
    g_routes = buildRoutes();
}

bool AppRouter::isInitialized()
{
    return g_routes.has_value();
}

const QList<RouteDef> &AppRouter::routes()
{
    if (!g_routes)
        throw std::logic_error("Field 'router' has not been initialized.");
    return *g_routes;
}

namespace {

struct LocationParts
{
    QStringList segments; // still percent-encoded
    QString query;
};

// The fragment has to be cut first, otherwise a "?" inside it could be taken as the start of the
// query. "/search/result?q=a#b?c" gives the segments search and result and the query "q=a".
LocationParts partsOf(const QString &location)
{
    QString rest = location;
    // A fragment is no part of a route.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest.truncate(hash);
    QString query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    return {segmentsOf(rest), query};
}

// The builder runs after the path has matched, so a route that does not fit leaves no side effects
// such as the log lines of episodeById().
std::optional<RouteMatch> matchOne(const RouteDef &def, const QString &location, const LocationParts &parts,
                                   const QVariant &extra)
{
    RouteState state;
    if (!matchPath(def.path, parts.segments, state.pathParameters))
        return std::nullopt;
    state.location = location;
    state.query = AppRouter::parseQuery(parts.query);
    // Unwrapped here so that builders can test the type of extra directly.
    state.extra = unwrapJs(extra);
    RouteMatch m = pageMatch(location, def);
    m.argument = def.builder(state);
    return m;
}

} // namespace

// routePath is compared as text with the table's patterns, so it must be spelled as there, ":name"
// included. The ordering that match() applies plays no part: "/podcast/:podcastId" with
// "/podcast/feedback" gives the programme page with CategoryId "feedback".
RouteMatch AppRouter::matchRoute(const QString &routePath, const QString &location, const QVariant &extra)
{
    for (const RouteDef &def : routes()) {
        if (def.path != routePath)
            continue;
        if (std::optional<RouteMatch> m = matchOne(def, location, partsOf(location), extra))
            return *m;
        // The pattern was found but the location does not fit it, and no other route may answer in
        // its place.
        break;
    }
    return noExits(location);
}

RouteMatch AppRouter::match(const QString &location, const QVariant &extra)
{
    const LocationParts parts = partsOf(location);

    // A route without parameters wins over one with: "/episode/article_viewer"
    // would otherwise open the player as episode "article_viewer".
    const QList<RouteDef> &table = routes();
    // Holds pointers into the table, not copies; within each of the two groups the table order is
    // kept.
    QList<const RouteDef *> ordered;
    for (const RouteDef &def : table)
        if (!def.path.contains(u':'))
            ordered << &def;
    for (const RouteDef &def : table)
        if (def.path.contains(u':'))
            ordered << &def;

    for (const RouteDef *def : std::as_const(ordered)) {
        if (std::optional<RouteMatch> m = matchOne(*def, location, parts, extra))
            return *m;
    }
    return noExits(location);
}

// Some pages appear under two paths, and the first entry wins: "AudioPlayingPage" resolves through
// "/episode/:episodeId". The location is then that bare pattern, with no id filled in, and the
// argument must already have the form the page expects.
RouteMatch AppRouter::matchPage(const QString &pageName, const QVariant &argument)
{
    for (const RouteDef &def : routes()) {
        if (def.pageName != pageName)
            continue;
        RouteMatch m = pageMatch(def.path, def);
        m.argument = unwrapJs(argument);
        return m;
    }
    return noExits(pageName);
}

QUrl AppRouter::qmlUrl(const QString &qmlFile)
{
    // A full address (qrc:/…, file:/…) is taken as it is.
    if (qmlFile.contains(u":/"_s))
        return QUrl(qmlFile);
    return QUrl(u"qrc:/qt/qml/Heyin/qml/"_s + qmlFile);
}

bool AppRouter::hasQmlFile(const QString &qmlFile)
{
    // QFile addresses resources with ":/" and QUrl with "qrc:/", so this prefix must change
    // together with the one in qmlUrl().
    return QFile::exists(u":/qt/qml/Heyin/qml/"_s + qmlFile);
}

QVariantMap AppRouter::stateExtra(const RouteState &state)
{
    // Unwrapped again because this method is public and may get a state that did not come from
    // matchOne().
    const QVariant value = unwrapJs(state.extra);
    if (isAbsent(value))
        return {};
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() == QMetaType::fromType<QVariantHash>()) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    logPrint(u"AppRouter: the argument of "_s + state.location + u" is not a map ("_s
             + QString::fromLatin1(value.typeName()) + u"); the page gets an empty map"_s);
    return {};
}

QMap<QString, QString> AppRouter::parseQuery(const QString &query)
{
    auto decode = [](QString part) {
        // "+" is replaced before decoding, so an encoded plus survives: "1%2B1" becomes "1+1" and
        // not "1 1".
        part.replace(u'+', u' ');
        return QUrl::fromPercentEncoding(part.toUtf8());
    };
    QMap<QString, QString> result;
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        // The first "=" splits the pair, so "q=a=b" gives q the value "a=b". A name without "="
        // gets a null string and still counts as present.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq == 0)
            continue; // no name
        if (eq < 0)
            result.insert(decode(pair), QString());
        else
            result.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
    }
    return result;
}

qint64 AppRouter::timestampOf(const RouteState &state)
{
    bool ok = false;
    // Text that does not convert, such as an empty value, "1.5" or a number beyond 64 bits, ends
    // as 0. Negative numbers pass through unchanged.
    const qint64 value = state.queryValue(u"t"_s).value_or(u"0"_s).toLongLong(&ok);
    return ok ? value : 0;
}
