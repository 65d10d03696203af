// Q01–Q02: the signed-in user's search history.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/Http.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

void historyPage(const httplib::Request &req, httplib::Response &res)
{
    const Paging page = paging(req);
    // The search page asks whether or not anyone is signed in: anonymous
    // listeners get an empty page, never a 401.
    const QString userId = optionalUser(req);
    if (userId.isEmpty()) {
        sendPage(res, {}, 0);
        return;
    }
    // Counts all of the user's entries, not just those on the requested page, and must keep the
    // same WHERE clause as the query below or the total and the pages disagree.
    const qint64 total = count(QStringLiteral("SELECT COUNT(*) FROM search_history WHERE owner_id = ?"), {userId});
    // The id settles ties between entries with the same updated_at, so their order does not shift
    // from one page to the next. The bound values follow the placeholders: the page size goes to
    // LIMIT, the skip to OFFSET.
    QSqlQuery q = exec(QStringLiteral("SELECT id, keyword, search_count, created_at, updated_at FROM search_history "
                                      "WHERE owner_id = ? ORDER BY updated_at DESC, id LIMIT ? OFFSET ?"),
                       {userId, page.max, page.skip});
    QJsonArray items;
    while (q.next()) {
        items.append(QJsonObject{
            {QStringLiteral("id"), q.value(0).toString()},
            {QStringLiteral("keyword"), q.value(1).toString()},
            {QStringLiteral("searchCount"), q.value(2).toLongLong()},
            {QStringLiteral("creationTime"), q.value(3).toString()},
            {QStringLiteral("lastModificationTime"), q.value(4).toString()},
        });
    }
    sendPage(res, items, total);
}

void deleteSearchEntry(const httplib::Request &req, httplib::Response &res)
{
    // Unlike the listing above, deleting needs a signed-in user, and the id found here limits the
    // DELETE to that user's rows.
    const QString userId = requireUser(req);
    const QString id = pathId(req, 1, QStringLiteral("搜索记录不存在"));
    // Someone else's entry is answered false, like an unknown one.
    QSqlQuery q = exec(QStringLiteral("DELETE FROM search_history WHERE id = ? AND owner_id = ?"), {id, userId});
    // One row removed answers true, none answers false, so repeating the same delete answers false
    // the second time.
    sendBool(res, q.numRowsAffected() > 0);
}

void installSearchHistoryRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, apiPath(QStringLiteral("search-history/mine")), &historyPage);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("search-history/{id}")), &deleteSearchEntry);
}

const bool searchHistoryRegistered = registerRoutes("search-history", 61, &installSearchHistoryRoutes);

} // namespace

} // namespace standin
