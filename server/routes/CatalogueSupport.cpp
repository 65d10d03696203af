/*
 * Carries the work that catalogue routes have in common: reading the filter, recording searches,
 * checking that a row exists, and listing, testing and toggling favourites. The favourite
 * functions are written once and get their table and column names from a FavouriteKind, which is
 * put into the SQL text while ids and users are bound as values. A toggle resolves the user, then
 * the id, then the row, and only then opens its transaction.
 */
#include "routes/CatalogueSupport.h"

#include "Json.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "store/Db.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QUuid>
#include <httplib.h>

namespace standin {

QString filterText(const httplib::Request &req)
{
    return queryValue(req, QStringLiteral("Filter")).value_or(QString()).trimmed();
}

void recordSearch(const QString &userId, const QString &filter)
{
    if (userId.isEmpty() || filter.isEmpty())
        return;
    // Two filters that agree in their first 100 characters share one history entry.
    const QString keyword = filter.left(100);
    const QString now = nowIso();
    Transaction transaction;
    // Relies on a unique key over owner_id and keyword. A first search inserts a row with count 1;
    // repeating it raises the count to 2 and moves updated_at, while the id and created_at of the
    // first row stay.
    exec(QStringLiteral("INSERT INTO search_history (id, owner_id, keyword, search_count, created_at, updated_at) "
                        "VALUES (?, ?, ?, 1, ?, ?) ON CONFLICT(owner_id, keyword) DO UPDATE SET "
                        "search_count = search_count + 1, updated_at = excluded.updated_at"),
         {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), userId, keyword, now, now});
    transaction.commit();
}

void requireRow(const char *table, const QString &id, const QString &message)
{
    if (count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(QLatin1StringView(table)), {id}) == 0)
        throwNotFound(message);
}

namespace {

bool isFavouriteRow(const FavouriteKind &kind, const QString &user, const QString &id)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ? AND %2 = ?")
                     .arg(QLatin1StringView(kind.favourites), QLatin1StringView(kind.column)),
                 {user, id})
           > 0;
}

} // namespace

void sendFavouritePage(const FavouriteKind &kind, const httplib::Request &req, httplib::Response &res,
                       QJsonObject (*shape)(const QString &id, const QString &user))
{
    const QString user = requireUser(req);
    const Paging page = paging(req);
    const QLatin1StringView table(kind.favourites);
    QJsonArray items;
    // Favourites made at the same recorded time are ordered by rowid, so the later one still comes
    // first and pages stay stable.
    QSqlQuery q = exec(QStringLiteral("SELECT %1 FROM %2 WHERE user_id = ? "
                                      "ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?")
                           .arg(QLatin1StringView(kind.column), table),
                       {user, page.max, page.skip});
    while (q.next())
        items.append(shape(q.value(0).toString(), user));
    sendPage(res, items, count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(table), {user}));
}

void sendIsFavourite(const FavouriteKind &kind, const httplib::Request &req, httplib::Response &res)
{
    const QString id = pathId(req, 1, kind.missing);
    // Checked before the user is looked at, so an unknown id is a 404 for anonymous listeners too,
    // not a plain false.
    requireRow(kind.rows, id, kind.missing);
    const QString user = optionalUser(req);
    sendBool(res, !user.isEmpty() && isFavouriteRow(kind, user, id));
}

void sendToggledFavourite(const FavouriteKind &kind, const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QString id = pathId(req, 1, kind.missing);
    requireRow(kind.rows, id, kind.missing);
    const QLatin1StringView table(kind.favourites);
    const QLatin1StringView column(kind.column);
    Transaction transaction;
    // Read inside the transaction, because the choice between DELETE and INSERT and the answer at
    // the end depend on it.
    const bool was = isFavouriteRow(kind, user, id);
    if (was) {
        exec(QStringLiteral("DELETE FROM %1 WHERE user_id = ? AND %2 = ?").arg(table, column), {user, id});
    } else {
        exec(QStringLiteral("INSERT INTO %1 (user_id, %2, created_at) VALUES (?, ?, ?)").arg(table, column),
             {user, id, nowIso()});
    }
    transaction.commit();
    sendBool(res, !was);
}

} // namespace standin
