#include "routes/CatalogueSupport.h"

#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "store/Db.h"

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
    const QString keyword = filter.left(100);
    const QString now = nowIso();
    Transaction transaction;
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

} // namespace standin
