// Test-control routes T01-T08 (only with --test-control).

#include "Json.h"
#include "RouteRegistry.h"
#include "ServerOptions.h"
#include "control/MediaOverride.h"
#include "control/TestControl.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "core/Origin.h"
#include "store/Db.h"
#include "store/Seed.h"
#include "store/Store.h"

#include <QDir>
#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

// Test state is held in several places, so each has its own call here. New state that a test can
// change needs to be covered by one of these calls, or it carries over into the next test.
void resetAll(const httplib::Request &, httplib::Response &res)
{
    resetFromTemplate();
    control::clearAll();
    control::clearMediaOverrides();
    // The same empty value that clock() passes when the body has no "now", so a reset also ends a
    // fixed time.
    setFixedNow({});
    QDir uploads(uploadDir());
    // removeRecursively deletes the directory itself along with its contents, so code that stores
    // an upload after a reset cannot count on it being there.
    if (uploads.exists())
        uploads.removeRecursively();
    sendJson(res, QJsonObject{{QStringLiteral("reset"), true}});
}

void requests(const httplib::Request &req, httplib::Response &res)
{
    // Without "since" the value is 0. Paging parameters are not read: the whole result goes out as
    // one page and its size is the total.
    const qint64 since = queryInt(req, QStringLiteral("since")).value_or(0);
    const QJsonArray items = control::requestsSince(since);
    sendPage(res, items, items.size());
}

void outbox(const httplib::Request &req, httplib::Response &res)
{
    const QString email = requireQuery(req, QStringLiteral("email")).trimmed();
    QJsonArray items;
    // lower() on both sides makes the address match whatever its case. When two rows share a
    // created_at, rowid DESC puts the later insert first, so the first item is the latest code.
    QSqlQuery q = exec(QStringLiteral("SELECT email, purpose, code, created_at FROM outbox WHERE lower(email) = lower(?) "
                                      "ORDER BY created_at DESC, rowid DESC"),
                       {email});
    while (q.next()) {
        items.append(QJsonObject{{QStringLiteral("email"), q.value(0).toString()},
                                 {QStringLiteral("purpose"), q.value(1).toString()},
                                 {QStringLiteral("code"), q.value(2).toString()},
                                 {QStringLiteral("createdAt"), q.value(3).toString()}});
    }
    sendPage(res, items, items.size());
}

// Replaces all stored versions of one platform by at most one row, which latestVersion then
// answers. An empty body only deletes, and since platformType is then absent, it does so for
// platform 0.
void version(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject body = jsonBody(req, true);
    const int platform = int(memberInt(body, QStringLiteral("platformType")).value_or(0));
    // The delete and the insert share one transaction, so the old rows go and the new one arrives
    // together at commit.
    Transaction transaction;
    exec(QStringLiteral("DELETE FROM app_versions WHERE platform_type = ?"), {platform});
    // The test is on the whole body, not on the version fields: {"platformType": 2} is not empty,
    // so it stores a row for platform 2 with version code 0, no forced update and the current time
    // as release date.
    if (!body.isEmpty()) {
        exec(QStringLiteral("INSERT INTO app_versions (id, platform_type, version_number, version_code, force_update, "
                            "release_notes, release_date) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {memberText(body, QStringLiteral("id")).value_or(seedId(QStringLiteral("app-version/test"))), platform,
              textOrNull(memberText(body, QStringLiteral("versionNumber")).value_or(QString())),
              memberInt(body, QStringLiteral("versionCode")).value_or(0),
              memberBool(body, QStringLiteral("forceUpdate")).value_or(false) ? 1 : 0,
              textOrNull(memberText(body, QStringLiteral("releaseNotes")).value_or(QString())),
              textOrNull(memberText(body, QStringLiteral("releaseDate")).value_or(nowIso()))});
    }
    transaction.commit();
    sendJson(res, QJsonObject{{QStringLiteral("ok"), true}});
}

void clock(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject body = jsonBody(req, true);
    const auto value = memberText(body, QStringLiteral("now"));
    // No "now" in the body means back to the running clock, not an error.
    if (!value) {
        setFixedNow({});
    } else {
        // The time is checked before setFixedNow is called, so a malformed one is refused and the
        // clock stays as it was.
        const QDateTime when = parseIsoTime(*value);
        if (!when.isValid())
            throwValidation(QStringLiteral("时间格式不正确"));
        setFixedNow(when);
    }
    // Read after the change, so the answer shows the time now in force in both cases.
    sendJson(res, QJsonObject{{QStringLiteral("now"), nowIso()}});
}

void installControlRoutes(RouteContext &context)
{
    // The installer is registered in every run; this test is what keeps the control paths out of a
    // server started without the option.
    if (!context.options.testControl)
        return;
    addRoute(context, Method::Post, QStringLiteral("/_standin/reset"), &resetAll);
    addRoute(context, Method::Get, QStringLiteral("/_standin/requests"), &requests);
    addRoute(context, Method::Post, QStringLiteral("/_standin/faults"), [](const httplib::Request &req, httplib::Response &res) {
        control::addFault(jsonBody(req));
        sendJson(res, QJsonObject{{QStringLiteral("ok"), true}});
    });
    addRoute(context, Method::Post, QStringLiteral("/_standin/canned"), [](const httplib::Request &req, httplib::Response &res) {
        control::addCanned(jsonBody(req));
        sendJson(res, QJsonObject{{QStringLiteral("ok"), true}});
    });
    addRoute(context, Method::Get, QStringLiteral("/_standin/outbox"), &outbox);
    addRoute(context, Method::Post, QStringLiteral("/_standin/throttle"), [](const httplib::Request &req, httplib::Response &res) {
        // A missing "bytesPerSecond" sets 0. The answer reads the value back from the control
        // state instead of echoing the request.
        control::setThrottle(memberInt(jsonBody(req, true), QStringLiteral("bytesPerSecond")).value_or(0));
        sendJson(res, QJsonObject{{QStringLiteral("bytesPerSecond"), control::throttle()}});
    });
    // {"asMpeg": true}: every audio episode offered as "<id>.mp3" and served
    // as "audio/mpeg" whatever its format; false (or a reset): each under its
    // own ending and type.
    addRoute(context, Method::Post, QStringLiteral("/_standin/audio-labels"), [](const httplib::Request &req, httplib::Response &res) {
        control::setAudioAsMpeg(memberBool(jsonBody(req, true), QStringLiteral("asMpeg")).value_or(false));
        sendJson(res, QJsonObject{{QStringLiteral("asMpeg"), control::audioAsMpeg()}});
    });
    addRoute(context, Method::Post, QStringLiteral("/_standin/version"), &version);
    addRoute(context, Method::Post, QStringLiteral("/_standin/media"), [](const httplib::Request &req, httplib::Response &res) {
        sendJson(res, control::replaceMedia(jsonBody(req)));
    });
    addRoute(context, Method::Post, QStringLiteral("/_standin/clock"), &clock);
}

// Initialising this constant is what registers the installer. Nothing in this file reads it, but
// removing it would take the routes away.
const bool controlRegistered = registerRoutes("control", 0, &installControlRoutes);

} // namespace

} // namespace standin
