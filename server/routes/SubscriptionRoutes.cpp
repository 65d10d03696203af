// U01: the signed-in user's active subscriptions.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/Http.h"
#include "shapes/Shapes.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

QJsonValue textOrJsonNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

void mySubscriptions(const httplib::Request &req, httplib::Response &res)
{
    // The home frame asks on every start, signed in or not: a listener who has
    // never signed in has no subscriptions, which is not an expired session.
    // Only a token that is present and no longer valid gets the 401.
    const AuthState state = authState(req);
    if (state.kind == AuthState::Absent || state.kind == AuthState::Empty) {
        sendPage(res, QJsonArray{}, 0);
        return;
    }
    const QString userId = requireUser(req);
    const Paging page = paging(req);
    const qint64 total =
        count(QStringLiteral("SELECT COUNT(*) FROM subscriptions WHERE user_id = ? AND unsubscribed = 0"), {userId});
    // The badge counts the programme's episodes published since the listener
    // last looked at it (since subscribing when never looked). Programmes with
    // the latest episode come first.
    QSqlQuery q = exec(
        QStringLiteral(
            "SELECT s.id, s.podcast_id, s.subscribed_at, s.last_viewed_at, "
            "  (SELECT COUNT(*) FROM episodes e WHERE e.podcast_id = s.podcast_id "
            "     AND e.publish_date > COALESCE(s.last_viewed_at, s.subscribed_at)) AS recent, "
            "  (SELECT MAX(e.publish_date) FROM episodes e WHERE e.podcast_id = s.podcast_id) AS latest "
            "FROM subscriptions s WHERE s.user_id = ? AND s.unsubscribed = 0 "
            "ORDER BY latest IS NULL, latest DESC, s.subscribed_at DESC, s.id LIMIT ? OFFSET ?"),
        {userId, page.max, page.skip});
    QJsonArray items;
    while (q.next()) {
        items.append(QJsonObject{
            {QStringLiteral("id"), q.value(0).toString()},
            {QStringLiteral("podcastId"), q.value(1).toString()},
            {QStringLiteral("podcast"), shapes::podcast(q.value(1).toString())},
            {QStringLiteral("unSubscribed"), false},
            {QStringLiteral("episodeRecentUpdatedCount"), q.value(4).toLongLong()},
            {QStringLiteral("subscribedTime"), q.value(2).toString()},
            {QStringLiteral("podcastLastViewedTime"), textOrJsonNull(q.value(3))},
        });
    }
    sendPage(res, items, total);
}

void installSubscriptionRoutes(RouteContext &context)
{
    addRoute(context, Method::Get, QStringLiteral("/api/subscription/flutter/mine"), &mySubscriptions);
}

const bool subscriptionRegistered = registerRoutes("subscriptions", 62, &installSubscriptionRoutes);

} // namespace

} // namespace standin
