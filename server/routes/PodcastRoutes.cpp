// Programmes: P01-P06, and the category tab's C01-C02.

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
#include <QUuid>
#include <httplib.h>

namespace standin {

namespace {

const QString kNoPodcast = QStringLiteral("节目不存在");

// Expects the id in the first column and reads the query to its end, so it can be used only once
// per result. The order of the rows is kept.
QJsonArray podcasts(QSqlQuery &q)
{
    QJsonArray items;
    while (q.next())
        items.append(shapes::podcast(q.value(0).toString()));
    return items;
}

// A row alone proves nothing, as unsubscribing keeps it; the flag has to be 0 as well.
bool isSubscribed(const QString &user, const QString &podcastId)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM subscriptions WHERE user_id = ? AND podcast_id = ? "
                                "AND unsubscribed = 0"),
                 {user, podcastId})
           > 0;
}

// P01: the top programmes by rank; all of them unless the caller pages.
void tops(const httplib::Request &req, httplib::Response &res)
{
    const Paging page = paging(req, 1000);
    // Programmes of equal rank are ordered by id, so that successive pages neither repeat nor skip
    // one.
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM podcasts ORDER BY rank, id LIMIT ? OFFSET ?"), {page.max, page.skip});
    sendPage(res, podcasts(q), count(QStringLiteral("SELECT COUNT(*) FROM podcasts")));
}

// P02: programmes matching a filter on name, summary or description.
void search(const httplib::Request &req, httplib::Response &res)
{
    const QString viewer = optionalUser(req);
    const Paging page = paging(req);
    const QString filter = filterText(req);
    QString where;
    QVariantList values;
    // With an empty filter there is no condition and all programmes are listed. The doubled
    // backslash reaches the database as a single one, the escape character that lets a typed % or
    // _ be matched literally.
    if (!filter.isEmpty()) {
        where = QStringLiteral(" WHERE name LIKE ? ESCAPE '\\' OR one_word LIKE ? ESCAPE '\\' "
                               "OR description LIKE ? ESCAPE '\\'");
        // Once for each of the three columns, in the order of the question marks.
        values << likeContains(filter) << likeContains(filter) << likeContains(filter);
    }
    const qint64 total = count(QStringLiteral("SELECT COUNT(*) FROM podcasts") + where, values);
    QVariantList pageValues = values;
    pageValues << page.max << page.skip;
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM podcasts") + where + QStringLiteral(" ORDER BY rank, id LIMIT ? OFFSET ?"),
                       pageValues);
    const QJsonArray items = podcasts(q);
    // Also reached with an empty filter or without a signed-in user, so recordSearch has to cope
    // with both being empty.
    recordSearch(viewer, filter);
    sendPage(res, items, total);
}

// C02: programmes of a category or of its sub-categories.
void byCategory(const httplib::Request &req, httplib::Response &res)
{
    const QString category = normalisedUuid(requireQuery(req, QStringLiteral("CategoryId")).trimmed());
    const Paging page = paging(req);
    // Goes down one level only: a programme in a child of the category is found, one in a
    // grandchild is not. The category is bound twice, once for each part of the condition.
    const QString where = QStringLiteral(" WHERE category_id = ? OR category_id IN "
                                         "(SELECT id FROM categories WHERE parent_id = ?)");
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM podcasts") + where + QStringLiteral(" ORDER BY rank, id LIMIT ? OFFSET ?"),
                       {category, category, page.max, page.skip});
    sendPage(res, podcasts(q), count(QStringLiteral("SELECT COUNT(*) FROM podcasts") + where, {category, category}));
}

// C01: the programme categories, flat.
void categories(const httplib::Request &, httplib::Response &res)
{
    QJsonArray items;
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM categories WHERE is_top = 1 ORDER BY rank, id"));
    while (q.next())
        items.append(shapes::category(q.value(0).toString()));
    // There is no paging here, so the number of items is also the total.
    sendPage(res, items, items.size());
}

// P03: a subscriber's visit marks the programme as viewed.
void details(const httplib::Request &req, httplib::Response &res)
{
    const QString id = pathId(req, 1, kNoPodcast);
    const QJsonObject podcast = shapes::podcast(id);
    // An empty object stands for an unknown programme. The check comes before the update, so a
    // wrong id changes nothing.
    if (podcast.isEmpty())
        throwNotFound(kNoPodcast);
    const QString viewer = optionalUser(req);
    if (!viewer.isEmpty()) {
        // Touches only a running subscription. For a viewer who never subscribed, or who has
        // unsubscribed, it matches no row and the details are sent all the same.
        exec(QStringLiteral("UPDATE subscriptions SET last_viewed_at = ? WHERE user_id = ? AND podcast_id = ? "
                            "AND unsubscribed = 0"),
             {nowIso(), viewer, id});
    }
    sendJson(res, podcast);
}

// P04: anonymous listeners have no subscriptions.
void subscribedState(const httplib::Request &req, httplib::Response &res)
{
    const QString id = pathId(req, 1, kNoPodcast);
    // An unknown programme is an error and not simply false, even for an anonymous listener.
    requireRow("podcasts", id, kNoPodcast);
    const QString user = optionalUser(req);
    sendBool(res, !user.isEmpty() && isSubscribed(user, id));
}

// P05: true, also when already subscribed. The row is kept across
// unsubscribing, so a renewed subscription reuses it.
void subscribe(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QString id = pathId(req, 1, kNoPodcast);
    requireRow("podcasts", id, kNoPodcast);
    const QString now = nowIso();
    Transaction transaction;
    // Relies on a unique key on user and programme. On a conflict the plain column names mean the
    // row as it was before, so both CASE tests still see the old flag although the same statement
    // sets it to 0. Subscribing on Monday and again on Wednesday keeps Monday; after unsubscribing
    // on Tuesday, Wednesday becomes the new start. The generated id is used only for a new row.
    exec(QStringLiteral("INSERT INTO subscriptions (id, user_id, podcast_id, subscribed_at, unsubscribed, last_viewed_at) "
                        "VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT(user_id, podcast_id) DO UPDATE SET "
                        "subscribed_at = CASE WHEN unsubscribed = 1 THEN excluded.subscribed_at ELSE subscribed_at END, "
                        "last_viewed_at = CASE WHEN unsubscribed = 1 THEN excluded.last_viewed_at ELSE last_viewed_at END, "
                        "unsubscribed = 0, unsubscribed_at = NULL"),
         {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), user, id, now, now});
    transaction.commit();
    sendBool(res, true);
}

// P06: true when a subscription ended, false when there was none.
void unsubscribe(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QString id = pathId(req, 1, kNoPodcast);
    requireRow("podcasts", id, kNoPodcast);
    Transaction transaction;
    // Read before the update, since afterwards the answer would always be false. The transaction
    // keeps the check and the change together.
    const bool ended = isSubscribed(user, id);
    if (ended) {
        // Skipped when no subscription is running, so a repeated request keeps the time at which
        // it first ended.
        exec(QStringLiteral("UPDATE subscriptions SET unsubscribed = 1, unsubscribed_at = ? WHERE user_id = ? "
                            "AND podcast_id = ?"),
             {nowIso(), user, id});
    }
    transaction.commit();
    sendBool(res, ended);
}

void installPodcastRoutes(RouteContext &context)
{
    // Literal paths before {id} paths.
    addRoute(context, Method::Get, apiPath(QStringLiteral("category/flutter/podcast-categories")), &categories);
    addRoute(context, Method::Get, apiPath(QStringLiteral("podcast/flutter")), &search);
    // This route and the next have to precede the {id} route, which would otherwise take "tops"
    // for the id of a programme.
    addRoute(context, Method::Get, apiPath(QStringLiteral("podcast/flutter/tops")), &tops);
    addRoute(context, Method::Get, apiPath(QStringLiteral("podcast/flutter/by-category-id")), &byCategory);
    addRoute(context, Method::Get, apiPath(QStringLiteral("podcast/flutter/{id}")), &details);
    addRoute(context, Method::Get, apiPath(QStringLiteral("podcast/{id}/is-subscribed")), &subscribedState);
    addRoute(context, Method::Post, apiPath(QStringLiteral("podcast/{id}/subscribe")), &subscribe);
    addRoute(context, Method::Post, apiPath(QStringLiteral("podcast/{id}/unsubscribe")), &unsubscribe);
}

// Initialised at program start, which hands the installer to the registry without a call from
// elsewhere in this code.
const bool podcastRegistered = registerRoutes("podcasts", 62, &installPodcastRoutes);

} // namespace

} // namespace standin
