// S01 web addresses, S02 device ids.

#include "Json.h"
#include "RouteRegistry.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "core/Origin.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <QUuid>
#include <httplib.h>

namespace standin {

namespace {

// Answers the whole settings table as one flat object, with each key as a member name and its
// value as text.
void settingGet(const httplib::Request &, httplib::Response &res)
{
    QJsonObject json;
    QSqlQuery q = exec(QStringLiteral("SELECT key, value FROM settings ORDER BY key"));
    while (q.next()) {
        const QString value = q.value(1).toString();
        json.insert(q.value(0).toString(), value.startsWith(u'/') ? publicUrl(value) : value);
    }
    sendJson(res, json);
}

void createDevice(const httplib::Request &req, httplib::Response &res)
{
    jsonBody(req); // must be an object; its members are not used
    // A new id is made on each call, so a client that posts twice gets two device rows. The id and
    // time stored are the same ones sent back.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QString created = nowIso();
    exec(QStringLiteral("INSERT INTO devices (id, created_at) VALUES (?, ?)"), {id, created});
    sendJson(res, QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("creationTime"), created}});
}

void installSettingRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, apiPath(QStringLiteral("flutter-setting/get")), &settingGet);
    addRoute(context, Method::Post, apiPath(QStringLiteral("device")), &createDevice);
}

const bool settingRegistered = registerRoutes("settings", 40, &installSettingRoutes);

} // namespace

} // namespace standin
