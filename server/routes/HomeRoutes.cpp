// Home routes (flutter-home/...).

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

// H12: the configured version of the platform; {} when none is configured.
void latestVersion(const httplib::Request &req, httplib::Response &res)
{
    const qint64 platform = queryInt(req, QStringLiteral("platformType")).value_or(0);
    QSqlQuery q = exec(QStringLiteral("SELECT id, version_number, version_code, force_update, release_notes, platform_type, "
                                      "release_date FROM app_versions WHERE platform_type = ? ORDER BY version_code DESC LIMIT 1"),
                       {platform});
    if (!q.next()) {
        sendJson(res, QJsonObject());
        return;
    }
    const auto text = [&q](int column) {
        return q.value(column).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(q.value(column).toString());
    };
    sendJson(res, QJsonObject{
                      {QStringLiteral("id"), text(0)},
                      {QStringLiteral("versionNumber"), text(1)},
                      {QStringLiteral("versionCode"), q.value(2).toLongLong()},
                      {QStringLiteral("forceUpdate"), q.value(3).toInt() != 0},
                      {QStringLiteral("releaseNotes"), text(4)},
                      {QStringLiteral("platformType"), q.value(5).toLongLong()},
                      {QStringLiteral("releaseDate"), text(6)},
                  });
}

// H07: hot tags by rank.
void hotTags(const httplib::Request &req, httplib::Response &res)
{
    const Paging page = paging(req);
    QJsonArray items;
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM tags WHERE is_hot = 1 ORDER BY rank, id LIMIT ? OFFSET ?"),
                       {page.max, page.skip});
    while (q.next())
        items.append(shapes::hotTag(q.value(0).toString()));
    sendPage(res, items, count(QStringLiteral("SELECT COUNT(*) FROM tags WHERE is_hot = 1")));
}

// H13: the user's interests; unknown tag ids are skipped.
void createUserTags(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QJsonObject body = jsonBody(req);
    const auto tagIds = memberArray(body, QStringLiteral("tagIds"));
    if (!tagIds)
        throwValidation(QStringLiteral("tagIds 必须是数组"));
    QStringList ids;
    for (const QJsonValue &value : *tagIds) {
        if (!value.isString())
            throwValidation(QStringLiteral("tagIds 必须是文本数组"));
        const QString id = normalisedUuid(value.toString());
        if (!id.isEmpty())
            ids << id;
    }
    Transaction transaction;
    for (const QString &id : ids) {
        exec(QStringLiteral("INSERT OR IGNORE INTO user_tags (user_id, tag_id, created_at) "
                            "SELECT ?, id, ? FROM tags WHERE id = ?"),
             {user, nowIso(), id});
    }
    transaction.commit();
    sendBool(res, true);
}

void installHomeRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, apiPath(QStringLiteral("flutter-home/get-hot-tags")), &hotTags);
    addRoute(context, Method::Post, apiPath(QStringLiteral("flutter-home/create-podcast-user-tags")), &createUserTags);
    addRoute(context, Method::Get, apiPath(QStringLiteral("flutter-home/get-latest-version")), &latestVersion);
}

const bool registered = registerRoutes("home", 50, &installHomeRoutes);

} // namespace

} // namespace standin
