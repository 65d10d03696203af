#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

// How a route hands its argument to the page.
enum class RouteArgumentKind {
    None,   // a constant page: no argument
    Extra,  // the caller's map, or a new empty map
    Built,  // a map built from path and query parameters
    Record, // the caller's episode record, or nothing
};

// What a route builder sees of one navigation.
struct RouteState
{
    QString location;                   // as navigated, query included
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> query;       // form-decoded; a repeated name keeps its last value
    QVariant extra;                     // the argument object the navigation carried

    std::optional<QString> queryValue(const QString &name) const;
};

struct RouteDef
{
    QString path;     // pattern, ":name" segments are parameters
    QString pageName;
    QString qmlFile;  // relative to qml/
    RouteArgumentKind kind = RouteArgumentKind::None;
    std::function<QVariant(const RouteState &)> builder;
};

// The page a location resolves to.
struct RouteMatch
{
    QString location;
    QString pageName;
    QString qmlFile;
    QUrl qmlUrl;             // the page's own file, or the placeholder while it has none
    bool placeholder = false;
    bool routed = false;     // false: no route matched, the error page shows
    QVariant argument;       // invalid when the page takes none
};

// The route table: built once, read by the navigator.
class AppRouter
{
public:
    static constexpr int kRouteCount = 46;

    // Builds the table; a second call throws std::logic_error.
    static void initialize();
    static bool isInitialized();

    // Throws std::logic_error before initialize().
    static const QList<RouteDef> &routes();

    // The page for a location; no route gives NoExitsPage.
    static RouteMatch match(const QString &location, const QVariant &extra = {});
    // The location against the one route whose pattern is routePath; any
    // other location gives NoExitsPage.
    static RouteMatch matchRoute(const QString &routePath, const QString &location, const QVariant &extra = {});
    // The page by its name with the argument as given (direct pushes).
    static RouteMatch matchPage(const QString &pageName, const QVariant &argument);
    // A QML file relative to qml/ (or a full qrc:/ or file:/ address).
    static QUrl qmlUrl(const QString &qmlFile);
    static bool hasQmlFile(const QString &qmlFile);

    // The caller's argument as a text-keyed map: a new empty map when there is
    // none, and also (with a log line) when it is not a map.
    static QVariantMap stateExtra(const RouteState &state);

    // "a=1&b=x+y" → {a: "1", b: "x y"}: "+" is a space, then percent-decoding.
    static QMap<QString, QString> parseQuery(const QString &query);
    // A query value as an integer; missing or not a number gives 0.
    static qint64 timestampOf(const RouteState &state);

    static const QString kNoExitsPage;
    static const QString kNoExitsQml;
    static const QString kPlaceholderQml;
};
