// Play history Y01-Y07 and play records R01.
//
// Identity: a valid token is the user; otherwise a well-formed device id (query
// or body "deviceId", or the "X-Device-Id" header of the device deletions) is
// the device. A device id is never looked up as a user id, so knowing a user's
// id gives no access to that user's history.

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

// Used where an id is malformed as well as where it is unknown, so both look the same to the
// client.
const QString kNoEpisode = QStringLiteral("单集不存在");
const QString kNoDevice = QStringLiteral("缺少设备标识");

// Y01: latest play first; optionally only episodes of one kind.
void historyList(const httplib::Request &req, httplib::Response &res)
{
    const Identity who = deviceOrUser(req, queryValue(req, QStringLiteral("deviceId")).value_or(QString()));
    const Paging page = paging(req);
    const std::optional<qint64> type = queryInt(req, QStringLiteral("EpisodeType"));
    // A missing EpisodeType means all kinds. The check comes before the identity check, so a wrong
    // value is an error even for a caller without an identity.
    if (type && (*type < 0 || *type > 5))
        throwValidation(QStringLiteral("EpisodeType 无效"));
    // A listener without an identity has no history yet, so the list is empty instead of an error.
    if (who.kind == Identity::None) {
        sendPage(res, {}, 0);
        return;
    }
    // The same text serves the page and the count, so the total always follows the same filter as
    // the rows. The join is needed for episode_type and leaves out entries whose episode no longer
    // exists.
    QString where = QStringLiteral(" FROM play_history h JOIN episodes e ON e.id = h.episode_id "
                                   "WHERE h.owner_kind = ? AND h.owner_id = ?");
    QVariantList values{who.ownerKind(), who.id};
    if (type) {
        where += QStringLiteral(" AND e.episode_type = ?");
        values << *type;
    }
    // A separate copy, because the count has no LIMIT and OFFSET and must not be given their two
    // values. The order of the values has to follow the order of the question marks.
    QVariantList pageValues = values;
    pageValues << page.max << page.skip;
    QJsonArray items;
    // The rowid decides between entries with the same time, so pages do not overlap.
    QSqlQuery q = exec(QStringLiteral("SELECT h.id") + where
                           + QStringLiteral(" ORDER BY h.last_played_at DESC, h.rowid DESC LIMIT ? OFFSET ?"),
                       pageValues);
    while (q.next())
        items.append(shapes::playHistory(q.value(0).toString()));
    sendPage(res, items, count(QStringLiteral("SELECT COUNT(*)") + where, values));
}

// Y02: one entry per owner and episode, updated in place.
void savePosition(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject body = jsonBody(req);
    const Identity who = deviceOrUser(req, memberText(body, QStringLiteral("deviceId")).value_or(QString()));
    const QString episode = normalisedUuid(memberText(body, QStringLiteral("episodeId")).value_or(QString()).trimmed());
    const std::optional<qint64> position = memberInt(body, QStringLiteral("currentDuration"));
    const QString albumText = memberText(body, QStringLiteral("albumId")).value_or(QString()).trimmed();
    // Checked before the identity, so a missing or negative position is reported to everyone. The
    // episode and album are only checked once there is an owner to save for.
    if (!position || *position < 0)
        throwValidation(QStringLiteral("currentDuration 必须是非负整数"));
    // A listener without any identity yet must not get an error toast at every pause.
    if (who.kind == Identity::None) {
        sendJson(res, QJsonObject());
        return;
    }
    if (episode.isEmpty())
        throwNotFound(kNoEpisode);
    // An invalid result means that there is no such episode. The duration is taken from the
    // episode and not from the client.
    const QVariant duration = scalar(QStringLiteral("SELECT duration_s FROM episodes WHERE id = ?"), {episode});
    if (!duration.isValid())
        throwNotFound(kNoEpisode);
    QString album;
    // The album is optional, but one that is given has to exist; a malformed id is answered like
    // an unknown one.
    if (!albumText.isEmpty()) {
        album = normalisedUuid(albumText);
        if (album.isEmpty() || count(QStringLiteral("SELECT COUNT(*) FROM albums WHERE id = ?"), {album}) == 0)
            throwNotFound(QStringLiteral("专辑不存在"));
    }
    const qint64 total = duration.toLongLong();
    // The last second counts as the end, since players often stop just short of it: of 1800
    // seconds, 1799 is finished and 1798 is not. An episode of unknown length, stored as 0, is
    // never finished.
    const bool finished = total > 0 && *position >= total - 1;
    Transaction transaction;
    // The conflict clause needs a unique key on owner kind, owner and episode. For an existing
    // entry the new row id is dropped and the old one stays. Saving without an album binds NULL,
    // so COALESCE keeps the album of an earlier save, whereas position, length, finished and time
    // are always replaced. Going back in a finished episode therefore makes it unfinished again.
    exec(QStringLiteral("INSERT INTO play_history (id, owner_kind, owner_id, episode_id, album_id, current_duration, "
                        "total_duration, finished, last_played_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT(owner_kind, owner_id, episode_id) DO UPDATE SET "
                        "current_duration = excluded.current_duration, total_duration = excluded.total_duration, "
                        "finished = excluded.finished, last_played_at = excluded.last_played_at, "
                        "album_id = COALESCE(excluded.album_id, album_id)"),
         {newRowId(), who.ownerKind(), who.id, episode, textOrNull(album), *position, total, finished ? 1 : 0, nowIso()});
    // Read back, because after an update the entry carries its original id and not the one
    // generated above. Within the transaction no other write can come between the two statements.
    const QString id = scalar(QStringLiteral("SELECT id FROM play_history WHERE owner_kind = ? AND owner_id = ? "
                                             "AND episode_id = ?"),
                              {who.ownerKind(), who.id, episode})
                           .toString();
    transaction.commit();
    sendJson(res, shapes::playHistory(id));
}

// Y03: the latest entry of an episode of the album, for the identity.
void latestOfAlbum(const httplib::Request &req, httplib::Response &res)
{
    const QString album = normalisedUuid(requireQuery(req, QStringLiteral("albumId")).trimmed());
    const Identity who = deviceOrUser(req, queryValue(req, QStringLiteral("deviceId")).value_or(QString()));
    if (who.kind == Identity::None) {
        sendJson(res, QJsonObject());
        return;
    }
    // An entry belongs to the album if it was saved with it or if its episode is in it, so an
    // episode played from elsewhere counts too. The album is therefore bound twice. Only the entry
    // played last is taken.
    const QVariant id = scalar(QStringLiteral("SELECT h.id FROM play_history h WHERE h.owner_kind = ? AND h.owner_id = ? "
                                              "AND (h.album_id = ? OR h.episode_id IN (SELECT episode_id FROM album_episodes "
                                              "WHERE album_id = ?)) ORDER BY h.last_played_at DESC, h.rowid DESC LIMIT 1"),
                               {who.ownerKind(), who.id, album, album});
    // No entry is not an error: the client gets an empty object, as it does without an identity.
    sendJson(res, id.isValid() ? shapes::playHistory(id.toString()) : QJsonObject());
}

// The device of the device deletions, from "X-Device-Id".
Identity requireDevice(const httplib::Request &req)
{
    const QString header = standin::header(req, "X-Device-Id").trimmed();
    // A missing header and one that yields no identity give the same message, so the callers
    // always get an identity they can delete for.
    if (header.isEmpty())
        throwValidation(kNoDevice);
    const Identity who = deviceOrUser(req, header);
    if (who.kind == Identity::None)
        throwValidation(kNoDevice);
    return who;
}

// Deletes one entry if it belongs to the identity. An unknown entry and someone else's both return
// false, which the routes pass on as their answer instead of an error. Check and deletion share a
// transaction, and the owner check is what allows the deletion by id alone.
bool deleteEntry(const Identity &who, const QString &entryId)
{
    Transaction transaction;
    const bool owned = count(QStringLiteral("SELECT COUNT(*) FROM play_history WHERE id = ? AND owner_kind = ? "
                                            "AND owner_id = ?"),
                             {entryId, who.ownerKind(), who.id})
                       > 0;
    if (owned)
        exec(QStringLiteral("DELETE FROM play_history WHERE id = ?"), {entryId});
    transaction.commit();
    return owned;
}

// Matches on owner kind as well as id, so a device and a user with the same id text stay apart.
// The identity must not be None; both callers see to that beforehand.
void deleteAll(const Identity &who)
{
    exec(QStringLiteral("DELETE FROM play_history WHERE owner_kind = ? AND owner_id = ?"), {who.ownerKind(), who.id});
}

// Y04
void deleteUserEntry(const httplib::Request &req, httplib::Response &res)
{
    const QString user = requireUser(req);
    const QString entry = pathId(req, 1);
    sendBool(res, deleteEntry({Identity::User, user}, entry));
}

// Y05
void deleteDeviceEntry(const httplib::Request &req, httplib::Response &res)
{
    const Identity who = requireDevice(req);
    sendBool(res, deleteEntry(who, pathId(req, 1)));
}

// Y06
void deleteUserHistory(const httplib::Request &req, httplib::Response &res)
{
    // requireUser runs while the argument is built, so without a signed-in user nothing is
    // deleted.
    deleteAll({Identity::User, requireUser(req)});
    sendBool(res, true);
}

// Y07
void deleteDeviceHistory(const httplib::Request &req, httplib::Response &res)
{
    deleteAll(requireDevice(req));
    sendBool(res, true);
}

// R01: a download (2) or share (3) of an episode; an unknown episode is only
// recorded.
void playRecord(const httplib::Request &req, httplib::Response &res)
{
    const QJsonObject body = jsonBody(req);
    const std::optional<qint64> type = memberInt(body, QStringLiteral("playType"));
    // Type 1 is accepted as well; it is stored like the others but raises no counter below.
    if (!type || *type < 1 || *type > 3)
        throwValidation(QStringLiteral("playType 必须是 1 到 3"));
    // An id that is missing or malformed ends up empty and is stored as NULL; the record is still
    // written.
    const QString episode = normalisedUuid(memberText(body, QStringLiteral("EpisodeId")).value_or(QString()).trimmed());
    // Kept as sent apart from trimming and a limit of 64 characters. It is not looked up, unlike
    // the album of a saved position.
    const QString album = memberText(body, QStringLiteral("albumId")).value_or(QString()).trimmed().left(64);
    const QString user = optionalUser(req);
    Transaction transaction;
    // Without a signed-in user both owner columns are NULL, so they are either both set or both
    // empty. The record and the counter below are committed together, so neither can be there
    // without the other.
    exec(QStringLiteral("INSERT INTO play_records (id, episode_id, album_id, play_type, owner_kind, owner_id, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {newRowId(), textOrNull(episode), textOrNull(album), *type, user.isEmpty() ? QVariant() : QVariant(QStringLiteral("user")),
          textOrNull(user), nowIso()});
    // The addition happens inside the statement, so parallel downloads are not lost. For an
    // unknown episode it matches no row and changes nothing.
    if (!episode.isEmpty() && *type == 2)
        exec(QStringLiteral("UPDATE episodes SET download_count = download_count + 1 WHERE id = ?"), {episode});
    if (!episode.isEmpty() && *type == 3)
        exec(QStringLiteral("UPDATE episodes SET shared_count = shared_count + 1 WHERE id = ?"), {episode});
    transaction.commit();
    sendJson(res, QJsonObject());
}

void installPlayHistoryRoutes(RouteContext &context)
{
    // Literal paths before {id} paths.
    addRoute(context, Method::Get, apiPath(QStringLiteral("play-history/flutter")), &historyList);
    addRoute(context, Method::Get, apiPath(QStringLiteral("play-history/album/latest")), &latestOfAlbum);
    addRoute(context, Method::Post, apiPath(QStringLiteral("play-history")), &savePosition);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("play-history")), &deleteUserHistory);
    // Has to come before the next route, where "all" would be taken for the id of an entry.
    addRoute(context, Method::Delete, apiPath(QStringLiteral("play-history/device/all")), &deleteDeviceHistory);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("play-history/device/{id}")), &deleteDeviceEntry);
    addRoute(context, Method::Delete, apiPath(QStringLiteral("play-history/{id}")), &deleteUserEntry);
    addRoute(context, Method::Post, apiPath(QStringLiteral("play-record")), &playRecord);
}

// Runs at program start and passes the installer on; the routes are added when the registry calls
// it.
const bool playHistoryRegistered = registerRoutes("play-history", 63, &installPlayHistoryRoutes);

} // namespace

} // namespace standin
