// Episodes: E01-E06.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Http.h"
#include "routes/CatalogueSupport.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

// Must stay above kFavourites, which reads it during its own initialisation: constants of one
// source file are initialised in the order they are written.
const QString kNoEpisode = QStringLiteral("单集不存在");

// E01: newest first, optionally of one programme and matching a filter on
// name or description (literally: LIKE wildcards in the filter are escaped).
void episodeList(const httplib::Request &req, httplib::Response &res)
{
    const QString viewer = optionalUser(req);
    const Paging page = paging(req);
    const QString filter = filterText(req);
    const std::optional<QString> podcast = queryValue(req, QStringLiteral("PodcastId"));

    // The always true condition lets each optional filter be added with AND, whether or not
    // another came before it.
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    // A blank PodcastId counts as absent and lists the episodes of all programmes.
    if (podcast && !podcast->trimmed().isEmpty()) {
        where += QStringLiteral(" AND podcast_id = ?");
        values << normalisedUuid(podcast->trimmed());
    }
    // The brackets keep the OR apart from the podcast condition; without them a match in the
    // description would bring in other programmes. The filter is bound twice, once for each
    // placeholder.
    if (!filter.isEmpty()) {
        where += QStringLiteral(" AND (name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')");
        values << likeContains(filter) << likeContains(filter);
    }
    // Uses the same condition and values as the page query, so the total covers all matches. The
    // two paging values go into a separate list because this query has no placeholders for them.
    const qint64 total = count(QStringLiteral("SELECT COUNT(*) FROM episodes") + where, values);
    QVariantList pageValues = values;
    pageValues << page.max << page.skip;
    QJsonArray items;
    // The id settles the order of episodes with equal dates, so that none is repeated or lost
    // between pages.
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM episodes") + where
                           + QStringLiteral(" ORDER BY publish_date DESC, id LIMIT ? OFFSET ?"),
                       pageValues);
    while (q.next())
        items.append(shapes::audio(q.value(0).toString(), {viewer, {}}));
    // Also called when the filter is empty, so any check for that belongs in recordSearch.
    recordSearch(viewer, filter);
    sendPage(res, items, total);
}

// One description shared by the list, the check and the toggle, so all three work on the same
// table and column.
const FavouriteKind kFavourites{"episode_favorites", "episode_id", "episodes", kNoEpisode};

// Gives shapes::audio the id and user signature that sendFavouritePage is handed.
QJsonObject favouriteShape(const QString &id, const QString &user)
{
    return shapes::audio(id, {user, {}});
}

// E02: the user's favourites, latest favourite first.
void favouriteEpisodes(const httplib::Request &req, httplib::Response &res)
{
    sendFavouritePage(kFavourites, req, res, &favouriteShape);
}

// E03, E04: one episode.
void oneEpisode(const httplib::Request &req, httplib::Response &res)
{
    const QString id = pathId(req, 1, kNoEpisode);
    // An id without an episode gives an empty object, which is turned into a 404 below.
    const QJsonObject episode = shapes::audio(id, {optionalUser(req), {}});
    if (episode.isEmpty())
        throwNotFound(kNoEpisode);
    sendJson(res, episode);
}

// E05: anonymous listeners have no favourites.
void isFavourite(const httplib::Request &req, httplib::Response &res)
{
    sendIsFavourite(kFavourites, req, res);
}

// E06: toggles and answers the new state.
void toggleFavourite(const httplib::Request &req, httplib::Response &res)
{
    sendToggledFavourite(kFavourites, req, res);
}

void installEpisodeRoutes(RouteContext &context)
{
    // Literal paths before {id} paths.
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/flutter")), &episodeList);
    // Placed after the {id} path, "favorite" would be taken as an episode id and answered by
    // oneEpisode.
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/flutter/favorite")), &favouriteEpisodes);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/flutter/{id}")), &oneEpisode);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/{id}/is-favorited")), &isFavourite);
    addRoute(context, Method::Post, apiPath(QStringLiteral("episode/{id}/fav-unfav")), &toggleFavourite);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/{id}")), &oneEpisode);
}

const bool episodeRegistered = registerRoutes("episodes", 60, &installEpisodeRoutes);

} // namespace

} // namespace standin
