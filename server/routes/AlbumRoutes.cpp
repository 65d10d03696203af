// Albums: L01-L06.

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

// Shared by oneAlbum and the favourite routes, so an unknown album gets the same message from
// each.
const QString kNoAlbum = QStringLiteral("专辑不存在");

// L01: an album's contents in album order; an unknown album has none.
void albumEpisodes(const httplib::Request &req, httplib::Response &res)
{
    const QString album = normalisedUuid(requireQuery(req, QStringLiteral("albumId")).trimmed());
    // Empty for an anonymous listener. It is handed on to the shape, so an episode can be
    // presented for the person asking.
    const QString viewer = optionalUser(req);
    const Paging page = paging(req);
    QJsonArray items;
    // The id breaks ties between rows with equal sort, which keeps pages from overlapping or
    // skipping rows. With max 20 and skip 40, the rows 41 to 60 of the album are returned.
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM album_episodes WHERE album_id = ? ORDER BY sort, id LIMIT ? OFFSET ?"),
                       {album, page.max, page.skip});
    while (q.next())
        items.append(shapes::albumEpisode(q.value(0).toString(), viewer));
    sendPage(res, items, count(QStringLiteral("SELECT COUNT(*) FROM album_episodes WHERE album_id = ?"), {album}));
}

// L06: albums of one programme or matching a filter.
void albumList(const httplib::Request &req, httplib::Response &res)
{
    const QString viewer = optionalUser(req);
    const Paging page = paging(req);
    const QString filter = filterText(req);
    const std::optional<QString> podcast = queryValue(req, QStringLiteral("PodcastId"));

    // The always-true condition lets each filter below append its own " AND ..." without knowing
    // whether it is the first.
    QString where = QStringLiteral(" WHERE 1 = 1");
    // Values must be added in the order in which their placeholders appear in the text. With a
    // programme and a filter there are three: the programme id, then the filter pattern twice.
    QVariantList values;
    if (podcast && !podcast->trimmed().isEmpty()) {
        where += QStringLiteral(" AND podcast_id = ?");
        values << normalisedUuid(podcast->trimmed());
    }
    // The doubled backslash is one backslash in SQL, declared there as the LIKE escape character.
    // The pattern is bound twice because name and description each have a placeholder.
    if (!filter.isEmpty()) {
        where += QStringLiteral(" AND (name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')");
        values << likeContains(filter) << likeContains(filter);
    }
    // Counted with the filter values alone, since this statement has no LIMIT or OFFSET. The
    // paging values go into a separate copy, after the filter values.
    const qint64 total = count(QStringLiteral("SELECT COUNT(*) FROM albums") + where, values);
    QVariantList pageValues = values;
    pageValues << page.max << page.skip;
    QJsonArray items;
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM albums") + where
                           + QStringLiteral(" ORDER BY rank, id LIMIT ? OFFSET ?"),
                       pageValues);
    while (q.next())
        items.append(shapes::album(q.value(0).toString()));
    // Does nothing for an anonymous viewer or an empty filter, so it can be called without a test
    // here.
    recordSearch(viewer, filter);
    sendPage(res, items, total);
}

// Field order is favourites table, id column, album table, message. kNoAlbum has to stay defined
// above, as constants in one file are initialised from top to bottom and the message is taken from
// it.
const FavouriteKind kAlbumFavourites{"album_favorites", "album_id", "albums", kNoAlbum};

// Fits shapes::album to the signature sendFavouritePage expects. The user is left unnamed because
// an album looks the same for everyone.
QJsonObject albumFavouriteShape(const QString &id, const QString &)
{
    return shapes::album(id);
}

// L05: the user's favourite albums, latest favourite first.
void favouriteAlbums(const httplib::Request &req, httplib::Response &res)
{
    sendFavouritePage(kAlbumFavourites, req, res, &albumFavouriteShape);
}

// L02
void oneAlbum(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject album = shapes::album(pathId(req, 1, kNoAlbum));
    // An empty object is how an unknown album shows here, so no separate lookup of the row is
    // needed.
    if (album.isEmpty())
        throwNotFound(kNoAlbum);
    sendJson(res, album);
}

// L03: anonymous listeners have no favourites.
void isAlbumFavourite(const httplib::Request &req, httplib::Response &res)
{
    sendIsFavourite(kAlbumFavourites, req, res);
}

// L04: toggles and answers the new state.
void toggleAlbumFavourite(const httplib::Request &req, httplib::Response &res)
{
    sendToggledFavourite(kAlbumFavourites, req, res);
}

void installAlbumRoutes(RouteContext &context)
{
    // Literal paths before {id} paths.
    addRoute(context, Method::Get, apiPath(QStringLiteral("album-episode/flutter")), &albumEpisodes);
    addRoute(context, Method::Get, apiPath(QStringLiteral("album/flutter")), &albumList);
    // Has to stay ahead of the {id} route below, which would otherwise take "favorite" for an
    // album id.
    addRoute(context, Method::Get, apiPath(QStringLiteral("album/flutter/favorite")), &favouriteAlbums);
    addRoute(context, Method::Get, apiPath(QStringLiteral("album/flutter/{id}")), &oneAlbum);
    addRoute(context, Method::Get, apiPath(QStringLiteral("album/{id}/is-favorited")), &isAlbumFavourite);
    addRoute(context, Method::Post, apiPath(QStringLiteral("album/{id}/fav-unfav")), &toggleAlbumFavourite);
}

// Read by nobody; its initialiser registers the album routes at program start, so it must stay.
const bool albumRegistered = registerRoutes("albums", 61, &installAlbumRoutes);

} // namespace

} // namespace standin
