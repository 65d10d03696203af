// N01–N05: the signed-in user's notifications (replies and support messages).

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

// These values are stored in the kind column and bound into the queries below, so changing one
// would hide the rows already written with it.
constexpr int kReplies = 1;
constexpr int kSupport = 2;

// Shared by both lists, which differ only in kind. The total counts every match, not just the
// page, so a client can tell whether more follow.
void sendNotificationPage(const httplib::Request &req, httplib::Response &res, int kind)
{
    const QString userId = requireUser(req);
    const Paging page = paging(req);
    const qint64 total = count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE receiver_id = ? AND kind = ?"),
                               {userId, kind});
    // The id settles the order of notifications created at the same time. Without it, such rows
    // could swap places between two requests and show up twice or not at all while paging. With
    // max 10 and skip 20 the page holds rows 21 to 30.
    QSqlQuery q = exec(QStringLiteral("SELECT id FROM notifications WHERE receiver_id = ? AND kind = ? "
                                      "ORDER BY created_at DESC, id LIMIT ? OFFSET ?"),
                       {userId, kind, page.max, page.skip});
    QJsonArray items;
    while (q.next())
        items.append(shapes::notification(q.value(0).toString()));
    sendPage(res, items, total);
}

// The notification of the path, which must be the user's: another user's is
// answered like an unknown one, so ids cannot be probed.
QString ownNotification(const httplib::Request &req, const QString &userId)
{
    const QString id = pathId(req, 1, QStringLiteral("消息不存在"));
    // The owner is part of the condition, so the callers may afterwards change the row by its id
    // alone. They have to call this first.
    if (count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE id = ? AND receiver_id = ?"), {id, userId}) == 0)
        throwNotFound(QStringLiteral("消息不存在"));
    return id;
}

void readNotification(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QString id = ownNotification(req, userId);
    // COALESCE keeps the time of the first reading: marking a notification again succeeds but
    // leaves read_at as it was.
    exec(QStringLiteral("UPDATE notifications SET is_read = 1, read_at = COALESCE(read_at, ?) WHERE id = ?"),
         {nowIso(), id});
    sendBool(res, true);
}

// Deleting the same notification twice gives "not found" the second time, because the ownership
// check no longer finds the row.
void deleteNotification(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QString id = ownNotification(req, userId);
    exec(QStringLiteral("DELETE FROM notifications WHERE id = ?"), {id});
    sendBool(res, true);
}

// Covers both kinds, read or not. With nothing to delete the answer is still true.
void deleteAllNotifications(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    exec(QStringLiteral("DELETE FROM notifications WHERE receiver_id = ?"), {userId});
    sendBool(res, true);
}

void installNotificationRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, apiPath(QStringLiteral("notifications/flutter/mine-episode-comment-related")),
             [](const httplib::Request &req, httplib::Response &res) { sendNotificationPage(req, res, kReplies); });
    addRoute(context, Method::Get,
             apiPath(QStringLiteral("notifications/flutter/mine-customer-support-comment-related")),
             [](const httplib::Request &req, httplib::Response &res) { sendNotificationPage(req, res, kSupport); });
    addRoute(context, Method::Post, apiPath(QStringLiteral("notifications/{id}/read")), &readNotification);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("notifications")), &deleteAllNotifications);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("notifications/{id}")), &deleteNotification);
}

// Evaluated at program start, which is how the installer above gets to the registry.
const bool notificationRegistered = registerRoutes("notifications", 60, &installNotificationRoutes);

} // namespace

} // namespace standin
