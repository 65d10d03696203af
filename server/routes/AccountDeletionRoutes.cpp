// D01-D04: account deletion requests. The stand-in never deletes an account
// by itself; the test-control clock moves "now" to check the day count.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "auth/Crypto.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "store/Db.h"

#include <QSqlQuery>
#include <QUuid>
#include <httplib.h>

namespace standin {

namespace {

constexpr int kGraceDays = 90;
// This is pasted into SQL text, so it must stay a constant and never take in request data.
// deletionJson names the same two states for canCancel; a new open state has to be added in both
// places.
const QString kOpenStatuses = QStringLiteral("('pending', 'processing')");

// Guards both requesting and cancelling a deletion. A missing password, a missing user row, an
// account without a password hash and a wrong password all give the same 400, so the answer does
// not tell them apart.
void requirePassword(const QString &userId, const QJsonObject &body)
{
    const QString password = memberText(body, QStringLiteral("passwordConfirmation")).value_or(QString());
    QSqlQuery q = exec(QStringLiteral("SELECT password_hash, password_salt, password_iterations FROM users WHERE id = ?"),
                       {userId});
    // The order of these tests matters: q.next() has to step onto the row before any value is
    // read, and the costly hash check comes last.
    if (password.isEmpty() || !q.next() || q.value(0).toString().isEmpty()
        || !verifyPassword(password, q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()))
        throwError(400, QStringLiteral("PasswordVerificationFailed"), QStringLiteral("密码验证失败"));
}

// Whole days from `current` to the scheduled date, never below 0. "Now" is
// taken at the stored precision (seconds).
qint64 remainingDays(const QDateTime &scheduled, const QDateTime &current)
{
    // The division drops part days: 7776000 s is 90 days, but one second less gives 89. A date
    // already passed gives 0.
    return qMax<qint64>(0, current.secsTo(scheduled) / 86400);
}

// Keeps a column that was never filled apart from an empty text: the first becomes JSON null, the
// second "".
QJsonValue textOrJsonNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// `asOf` is "now" unless given: a fresh request is counted from the moment it
// was stored, so its answer shows the full 90 days even when the clock passed
// a second while the request was written.
QJsonObject deletionJson(const QString &id, QDateTime asOf = {})
{
    if (!asOf.isValid())
        asOf = parseIsoTime(nowIso());
    QSqlQuery q = exec(QStringLiteral("SELECT id, user_id, status, reason, requested_at, scheduled_at, cancelled_at, "
                                      "cancellation_reason FROM account_deletions WHERE id = ?"),
                       {id});
    // An unknown id gives an empty object rather than an error; the handlers here pass ids they
    // have just stored or looked up.
    if (!q.next())
        return {};
    const QString status = q.value(2).toString();
    const bool open = status == QStringLiteral("pending") || status == QStringLiteral("processing");
    return {
        {QStringLiteral("id"), q.value(0).toString()},
        {QStringLiteral("userId"), q.value(1).toString()},
        {QStringLiteral("status"), status},
        {QStringLiteral("statusDescription"), QJsonValue::Null},
        {QStringLiteral("deletionReason"), textOrJsonNull(q.value(3))},
        {QStringLiteral("requestedAt"), q.value(4).toString()},
        {QStringLiteral("scheduledDeletionAt"), q.value(5).toString()},
        {QStringLiteral("remainingDays"), remainingDays(parseIsoTime(q.value(5).toString()), asOf)},
        {QStringLiteral("canCancel"), open},
        {QStringLiteral("cancelledAt"), textOrJsonNull(q.value(6))},
        {QStringLiteral("cancellationReason"), textOrJsonNull(q.value(7))},
    };
}

// Gives the id of the user's newest pending or processing request, or an empty text when there is
// none. Requesting needs it to be empty, cancelling needs it to be filled, and the status route
// answers either way.
QString openRequestOf(const QString &userId)
{
    return scalar(QStringLiteral("SELECT id FROM account_deletions WHERE user_id = ? AND status IN ") + kOpenStatuses
                      + QStringLiteral(" ORDER BY requested_at DESC LIMIT 1"),
                  {userId})
        .toString();
}

// D01
void requestDeletion(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QJsonObject body = jsonBody(req);
    // Either flag short of true ends the request here, before the password is looked at and before
    // anything is stored.
    if (memberBool(body, QStringLiteral("confirmDeletion")) != true
        || memberBool(body, QStringLiteral("acceptTerms")) != true)
        throwValidation(QStringLiteral("请确认删除操作并同意相关条款"));
    requirePassword(userId, body);
    const QString reason = memberText(body, QStringLiteral("deletionReason")).value_or(QString());
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // Taken from the stored text form, so the time written to the row and the one used for
    // counting the days are equal to the second.
    const QDateTime requested = parseIsoTime(nowIso());
    {
        // The look for an open request and the insert belong to one transaction, so the check
        // covers the row it guards. A conflict throws before the insert.
        Transaction transaction;
        if (!openRequestOf(userId).isEmpty())
            throwConflict(QStringLiteral("已有待处理的删除请求"));
        exec(QStringLiteral("INSERT INTO account_deletions (id, user_id, status, reason, requested_at, scheduled_at) "
                            "VALUES (?, ?, 'pending', ?, ?, ?)"),
             {id, userId, textOrNull(reason), isoTime(requested), isoTime(requested.addDays(kGraceDays))});
        transaction.commit();
    }
    // Passing the stored moment makes the difference exactly 90 times 86400 s, hence 90 days.
    // Without it, a clock one second further on would show 89.
    sendJson(res, deletionJson(id, requested));
}

// D02: an empty body when nothing is pending, so the page shows its form.
void deletionStatus(const httplib::Request &req, httplib::Response &res)
{
    // A cancelled request is no longer open, so after a cancellation this gives the same empty
    // body as for a user who never asked.
    const QString id = openRequestOf(requireUser(req));
    if (id.isEmpty())
        sendEmpty(res);
    else
        sendJson(res, deletionJson(id));
}

// D03
void cancelDeletion(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    const QJsonObject body = jsonBody(req);
    requirePassword(userId, body);
    const QString reason = memberText(body, QStringLiteral("cancellationReason")).value_or(QString());
    // Declared outside the block because the answer below still needs it after the transaction has
    // ended.
    QString id;
    {
        Transaction transaction;
        // Looked up inside the transaction, so the request that is found and the one that is
        // updated are the same row. The client sends no id; the user alone determines which
        // request is cancelled.
        id = openRequestOf(userId);
        if (id.isEmpty())
            throwValidation(QStringLiteral("没有可取消的删除请求"));
        // The row is kept and only leaves the open states, which lets the user file a new request
        // later.
        exec(QStringLiteral("UPDATE account_deletions SET status = 'cancelled', cancelled_at = ?, "
                            "cancellation_reason = ? WHERE id = ?"),
             {nowIso(), textOrNull(reason), id});
        transaction.commit();
    }
    // Read back after the commit, so the answer shows the new state: canCancel is false and
    // cancelledAt is filled, while remainingDays still counts to the old scheduled date.
    sendJson(res, deletionJson(id));
}

// D04: counts from the user's own rows.
void deletionPreview(const httplib::Request &req, httplib::Response &res)
{
    const QString userId = requireUser(req);
    // The row is fetched before the counts but read only after them, so this query object has to
    // stay alive and on its row until userData is filled.
    QSqlQuery user = exec(QStringLiteral("SELECT name, email, created_at, last_active_at FROM users WHERE id = ?"), {userId});
    user.next();
    // One kind of data in the preview. The loop below treats all kinds alike, so a new one needs
    // only another entry in the table. Its SQL must return a single count and use ? for nothing
    // but the user id.
    struct Kind
    {
        const char *type;
        const char *label;
        const char *sql;
        const char *warning; // %1: the count
        bool sensitive;
    };
    static const Kind kinds[] = {
        {"subscriptions", "订阅", "SELECT COUNT(*) FROM subscriptions WHERE user_id = ? AND unsubscribed = 0",
         "您的 %1 个订阅将被移除", false},
        {"favorites", "收藏",
         "SELECT (SELECT COUNT(*) FROM episode_favorites WHERE user_id = ?) + "
         "(SELECT COUNT(*) FROM album_favorites WHERE user_id = ?)",
         "您的 %1 个收藏将被移除", false},
        {"playHistory", "播放记录", "SELECT COUNT(*) FROM play_history WHERE owner_kind = 'user' AND owner_id = ?",
         "您的 %1 条播放记录将被删除", false},
        {"comments", "评论与反馈", "SELECT COUNT(*) FROM comments WHERE commenter_id = ?", "您的 %1 条评论与反馈将被删除",
         true},
        {"searchHistory", "搜索记录", "SELECT COUNT(*) FROM search_history WHERE owner_id = ?",
         "您的 %1 条搜索记录将被删除", false},
        {"uploads", "上传的文件", "SELECT COUNT(*) FROM resources WHERE owner_id = ?", "您上传的 %1 个文件将被删除", true},
    };
    QJsonArray summaries;
    QJsonArray warnings;
    QJsonArray irrecoverable;
    for (const Kind &kind : kinds) {
        const QString sql = QString::fromUtf8(kind.sql);
        QVariantList values;
        // Binds the user id once for each question mark: the favorites query has two, for episodes
        // and albums, and the others have one.
        for (qsizetype i = 0; i < sql.count(u'?'); ++i)
            values.append(userId);
        const qint64 n = count(sql, values);
        summaries.append(QJsonObject{
            {QStringLiteral("dataType"), QString::fromUtf8(kind.type)},
            {QStringLiteral("displayName"), QString::fromUtf8(kind.label)},
            {QStringLiteral("count"), n},
            {QStringLiteral("description"), QString(QString::fromUtf8(kind.label) + QStringLiteral("数据"))},
            {QStringLiteral("containsSensitiveData"), kind.sensitive},
            {QStringLiteral("deletionImpact"), QStringLiteral("永久删除")},
        });
        // Only kinds that have rows give a warning; 3 subscriptions put 3 in place of %1.
        if (n > 0)
            warnings.append(QString::fromUtf8(kind.warning).arg(n));
        // Listed even when the count is 0, so this array names what kinds a deletion covers, not
        // what the user has.
        irrecoverable.append(QString::fromUtf8(kind.type));
    }
    // A user with no recorded activity is shown with the registration date instead, so this field
    // is not null for them.
    const QJsonValue lastActive = user.value(3).isNull() ? QJsonValue(user.value(2).toString())
                                                         : QJsonValue(user.value(3).toString());
    QJsonObject userData;
    userData.insert(QStringLiteral("userId"), userId);
    userData.insert(QStringLiteral("username"), user.value(0).toString());
    userData.insert(QStringLiteral("email"), textOrJsonNull(user.value(1)));
    userData.insert(QStringLiteral("registrationDate"), user.value(2).toString());
    userData.insert(QStringLiteral("lastActiveDate"), lastActive);
    userData.insert(QStringLiteral("accountStatus"), QStringLiteral("active"));
    QJsonObject preview;
    preview.insert(QStringLiteral("userData"), userData);
    preview.insert(QStringLiteral("dataSummaries"), summaries);
    preview.insert(QStringLiteral("estimatedDataSize"), QStringLiteral("1.2 MB"));
    preview.insert(QStringLiteral("deletionWarnings"), warnings);
    preview.insert(QStringLiteral("irrecoverableDataTypes"), irrecoverable);
    sendJson(res, preview);
}

// Reading the status and the preview uses GET; the two routes that change a request use POST. The
// lambda takes its names as Latin-1, so they should stay plain ASCII.
void installAccountDeletionRoutes(RouteContext &context)
{
    const auto path = [](const char *p) { return apiPath(QStringLiteral("account-deletion/") + QLatin1StringView(p)); };
    addRoute(context, Method::Post, path("request"), &requestDeletion);
    addRoute(context, Method::Get, path("status"), &deletionStatus);
    addRoute(context, Method::Post, path("cancel"), &cancelDeletion);
    addRoute(context, Method::Get, path("preview"), &deletionPreview);
}

// Initialising this constant calls registerRoutes during static initialisation, before main, so
// main needs no mention of these routes. Nothing else refers to it: if this code were linked from
// a static library, the linker could leave it out and the routes would be missing without an
// error.
const bool accountDeletionRegistered = registerRoutes("account-deletion", 21, &installAccountDeletionRoutes);

} // namespace

} // namespace standin
