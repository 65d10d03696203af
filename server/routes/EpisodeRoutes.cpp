// Episodes: E01-E06.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "routes/CatalogueSupport.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

const QString kNoEpisode = QStringLiteral("单集不存在");

// E01: newest first, optionally of one programme and matching a filter on
// name or description (literally: LIKE wildcards in the filter are escaped).
void episodeList(const httplib::Request &req, httplib::Response &res)
{
    const QString viewer = optionalUser(req);
    const Paging page = paging(req);
    const QString filter = filterText(req);
    const std::optional<QString> podcast = queryValue(req, QStringLiteral("PodcastId"));

    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (podcast && !podcast->trimmed().isEmpty()) {
        where += QStringLiteral(" AND podcast_id = ?");
        values << normalisedUuid(podcast->trimmed());
    }
    if (!filter.isEmpty()) {
        where += QStringLiteral(" AND (name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')");
        values << likeContains(filter) << likeContains(filter);
    }
    const qint64 total = count(QStringLiteral("SELECT COUNT(*) FROM episodes") + where, values);
    QVariantList pageValues = values;
    pageValues << page.max << page.skip;
    QJsonArray items;
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM episodes") + where
                           + QStringLiteral(" ORDER BY publish_date DESC, id LIMIT ? OFFSET ?"),
                       pageValues);
    while (q.next())
        items.append(shapes::audio(q.value(0).toString(), {viewer, {}}));
    recordSearch(viewer, filter);
    sendPage(res, items, total);
}

// E02: the user's favourites, latest favourite first.
void favouriteEpisodes(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const Paging page = paging(req);
    QJsonArray items;
    QSqlQuery q = exec(QStringLiteral("SELECT episode_id FROM episode_favorites WHERE user_id = ? "
                                      "ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?"),
                       {user, page.max, page.skip});
    while (q.next())
        items.append(shapes::audio(q.value(0).toString(), {user, {}}));
    sendPage(res, items,
             count(QStringLiteral("SELECT COUNT(*) FROM episode_favorites WHERE user_id = ?"), {user}));
}

// E03, E04: one episode.
void oneEpisode(const httplib::Request &req, httplib::Response &res)
{
    const QString id = pathId(req, 1, kNoEpisode);
    const QJsonObject episode = shapes::audio(id, {optionalUser(req), {}});
    if (episode.isEmpty())
        throwNotFound(kNoEpisode);
    sendJson(res, episode);
}

// E05: anonymous listeners have no favourites.
void isFavourite(const httplib::Request &req, httplib::Response &res)
{
    const QString id = pathId(req, 1, kNoEpisode);
    requireRow("episodes", id, kNoEpisode);
    const QString user = optionalUser(req);
    sendBool(res, !user.isEmpty()
                      && count(QStringLiteral("SELECT COUNT(*) FROM episode_favorites WHERE user_id = ? AND episode_id = ?"),
                               {user, id}) > 0);
}

// E06: toggles and answers the new state.
void toggleFavourite(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QString id = pathId(req, 1, kNoEpisode);
    requireRow("episodes", id, kNoEpisode);
    Transaction transaction;
    const bool was = count(QStringLiteral("SELECT COUNT(*) FROM episode_favorites WHERE user_id = ? AND episode_id = ?"),
                           {user, id}) > 0;
    if (was) {
        exec(QStringLiteral("DELETE FROM episode_favorites WHERE user_id = ? AND episode_id = ?"), {user, id});
    } else {
        exec(QStringLiteral("INSERT INTO episode_favorites (user_id, episode_id, created_at) VALUES (?, ?, ?)"),
             {user, id, nowIso()});
    }
    transaction.commit();
    sendBool(res, !was);
}

void installEpisodeRoutes(RouteContext &context)
{
    // Literal paths before {id} paths.
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/flutter")), &episodeList);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/flutter/favorite")), &favouriteEpisodes);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/flutter/{id}")), &oneEpisode);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/{id}/is-favorited")), &isFavourite);
    addRoute(context, Method::Post, apiPath(QStringLiteral("episode/{id}/fav-unfav")), &toggleFavourite);
    addRoute(context, Method::Get, apiPath(QStringLiteral("episode/{id}")), &oneEpisode);
}

const bool registered = registerRoutes("episodes", 60, &installEpisodeRoutes);

} // namespace

} // namespace standin
