// Home routes (flutter-home/...).

#include "Json.h"
#include "RouteRegistry.h"
#include "core/Http.h"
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

void installHomeRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, apiPath(QStringLiteral("flutter-home/get-latest-version")), &latestVersion);
}

const bool registered = registerRoutes("home", 50, &installHomeRoutes);

} // namespace

} // namespace standin
