/*
 * Turns database rows into the JSON objects the API answers with, looking each one up by its id.
 * Builders nest one another: a notification holds its comment, a comment its author and sometimes
 * a podcast, while album entries and play history hold an episode, which in turn holds its
 * podcast. An object builder returns an empty object when its row is missing, and some callers
 * test for that to leave a member out or send null. Stored file names first become server paths
 * and then public addresses, with an empty path meaning "no file" and ending as JSON null. The
 * code only reads the database and keeps no state between calls, so each nested object costs
 * further queries.
 */
#include "shapes/Shapes.h"

#include "control/TestControl.h"
#include "core/Origin.h"
#include "store/Db.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace standin::shapes {

namespace {

// Keeps SQL NULL apart from an empty string: NULL becomes JSON null, "" stays "". An invalid
// variant, which is how a lookup without a matching row shows itself in uploadPath, also becomes
// null.
QJsonValue textValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QJsonValue::Null;
    return value.toString();
}

// The path helpers in this file report a missing file as an empty string; this is where that turns
// into JSON null rather than an address with no file behind it.
QJsonValue urlValue(const QString &path)
{
    if (path.isEmpty())
        return QJsonValue::Null;
    return publicUrl(path);
}

// The query must already stand on a row. SQL NULL reads as 0, and so does a column name the query
// does not return, so a misspelt name gives a plausible zero instead of an error.
qint64 integer(const QSqlQuery &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toLongLong();
}

// SQL NULL comes back as an empty string, which lets callers cover both cases with one isEmpty()
// test. Where the client has to see null, nullableText is used instead.
QString text(const QSqlQuery &q, const char *column)
{
    return q.value(QString::fromLatin1(column)).toString();
}

QJsonValue nullableText(const QSqlQuery &q, const char *column)
{
    return textValue(q.value(QString::fromLatin1(column)));
}

// An uploaded picture wins over the named image file. When the resource id is set but its row is
// gone, uploadPath answers empty and the image file is tried next; with neither, the result is
// empty and the avatar address becomes null.
QString avatarPath(const QString &resourceId, const QString &avatarFile)
{
    if (!resourceId.isEmpty()) {
        const QString path = uploadPath(resourceId);
        if (!path.isEmpty())
            return path;
    }
    return avatarFile.isEmpty() ? QString() : imagePath(avatarFile);
}

} // namespace

// Shortens large counts to one decimal with a Chinese unit: 9999 stays "9999", 12345 gives "1.2万"
// and 250000000 gives "2.5亿". The larger unit must be tested first, or 250000000 would come out as
// "25000.0万". Dividing as double keeps the decimal that integer division would drop.
QString playedCountStr(qint64 count)
{
    if (count >= 100000000)
        return QString::number(double(count) / 100000000.0, 'f', 1) + QStringLiteral("亿");
    if (count >= 10000)
        return QString::number(double(count) / 10000.0, 'f', 1) + QStringLiteral("万");
    return QString::number(count);
}

// The name is stored without its ending, which is added here: "cover1" gives
// "/media/image/cover1.png". An empty name yields an empty path, not an address that is just the
// folder and ".png".
QString imagePath(const QString &name)
{
    if (name.isEmpty())
        return {};
    return QStringLiteral("/media/image/") + name + QStringLiteral(".png");
}

// The first folder of the stored media_file decides the kind of address. Audio and video are
// addressed by episode id, so the stored file name does not show; web pages and images keep their
// stored path.
QString episodeMediaPath(const QString &episodeId, const QString &mediaFile)
{
    if (mediaFile.startsWith(QStringLiteral("audio/"))) {
        // Each file under its own ending, unless test control has every
        // episode offered as MP3 (the server then labels them audio/mpeg).
        const QString ending = control::audioAsMpeg() ? QStringLiteral("mp3") : QFileInfo(mediaFile).suffix();
        // For episode "e1" stored as "audio/talk.m4a" this gives "/media/audio/e1.m4a", or
        // "/media/audio/e1.mp3" while the test switch is on. The ending is whatever follows the
        // last dot.
        return QStringLiteral("/media/audio/") + episodeId + u'.' + ending;
    }
    // The ending is fixed here, whatever the stored file is called.
    if (mediaFile.startsWith(QStringLiteral("video/")))
        return QStringLiteral("/media/video/") + episodeId + QStringLiteral(".mp4");
    if (mediaFile.startsWith(QStringLiteral("web/")))
        return u'/' + mediaFile;
    // The stored path already starts with "image/", so "image/a.png" becomes "/media/image/a.png".
    if (mediaFile.startsWith(QStringLiteral("image/")))
        return QStringLiteral("/media/") + mediaFile;
    // An empty media_file or an unknown folder ends here, and the episode is then sent with null
    // for both url and fullUrl.
    return {};
}

// Takes the id of the resource row but answers with the stored file name, which is a different
// UUID. An unknown id gives an empty path, which avatarPath uses to fall back.
QString uploadPath(const QString &resourceId)
{
    const QVariant stored = scalar(QStringLiteral("SELECT stored_name FROM resources WHERE id = ?"), {resourceId});
    if (!stored.isValid())
        return {};
    return QStringLiteral("/media/upload/") + stored.toString();
}

// The short form of a user that podcasts and comments embed. A nickname, when set, takes the place
// of the name; an unknown user gives an empty object.
QJsonObject author(const QString &userId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT id, name, nickname, avatar_resource_id, avatar_file FROM users WHERE id = ?"),
                       {userId});
    if (!q.next())
        return {};
    const QString nickname = text(q, "nickname");
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("name"), nickname.isEmpty() ? text(q, "name") : nickname},
        {QStringLiteral("avatarFullUrl"), urlValue(avatarPath(text(q, "avatar_resource_id"), text(q, "avatar_file")))},
    };
}

// The full form of a user, including the email address. Unlike author, it sends the stored name
// and does not put the nickname in its place, so the two can show different names for one user.
QJsonObject userInfo(const QString &userId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM users WHERE id = ?"), {userId});
    if (!q.next())
        return {};
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("name"), text(q, "name")},
        {QStringLiteral("displayId"), nullableText(q, "display_id")},
        {QStringLiteral("email"), nullableText(q, "email")},
        {QStringLiteral("identityUserId"), nullableText(q, "identity_user_id")},
        {QStringLiteral("avatarFullUrl"), urlValue(avatarPath(text(q, "avatar_resource_id"), text(q, "avatar_file")))},
        {QStringLiteral("gender"), integer(q, "gender")},
        {QStringLiteral("ageRange"), integer(q, "age_range")},
        {QStringLiteral("roleType"), integer(q, "role_type")},
        {QStringLiteral("verified"), true},
        {QStringLiteral("blocked"), false},
        {QStringLiteral("creationTime"), text(q, "created_at")},
    };
}

QJsonObject podcast(const QString &podcastId)
{
    // The subquery counts subscriptions that have not been cancelled; it is added to the stored
    // subscription_base below, so a base of 1200 with 3 active subscribers is shown as 1203.
    QSqlQuery q = exec(QStringLiteral("SELECT p.*, (SELECT COUNT(*) FROM subscriptions s WHERE s.podcast_id = p.id "
                                      "AND s.unsubscribed = 0) AS active_subs FROM podcasts p WHERE p.id = ?"),
                       {podcastId});
    if (!q.next())
        return {};
    QJsonArray tags;
    // The first id is that of the link row, the second that of the tag itself. The inner join
    // drops links whose tag no longer exists, and the tag id settles equal ranks.
    QSqlQuery t = exec(QStringLiteral("SELECT pt.id, pt.tag_id, t.name FROM podcast_tags pt JOIN tags t ON t.id = pt.tag_id "
                                      "WHERE pt.podcast_id = ? ORDER BY t.rank, t.id"),
                       {podcastId});
    while (t.next()) {
        tags.append(QJsonObject{{QStringLiteral("id"), t.value(0).toString()},
                                {QStringLiteral("tagId"), t.value(1).toString()},
                                {QStringLiteral("podcastId"), podcastId},
                                {QStringLiteral("tagName"), t.value(2).toString()}});
    }
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("podcasterId"), text(q, "podcaster_id")},
        {QStringLiteral("name"), text(q, "name")},
        {QStringLiteral("oneWord"), nullableText(q, "one_word")},
        {QStringLiteral("description"), nullableText(q, "description")},
        {QStringLiteral("logoFullUrl"), urlValue(imagePath(text(q, "logo_file")))},
        {QStringLiteral("commentsEnabled"), integer(q, "comments_enabled") != 0},
        {QStringLiteral("subscriptionCount"), integer(q, "subscription_base") + integer(q, "active_subs")},
        {QStringLiteral("playedCountStr"), playedCountStr(integer(q, "played_count"))},
        {QStringLiteral("podcastTags"), tags},
        {QStringLiteral("podcaster"), author(text(q, "podcaster_id"))},
    };
}

// Shared by episodes and albums: the owner's kind is matched along with its id, so equal ids in
// the two tables would not mix their attachments. An owner without any gets an empty array.
QJsonArray attachments(const QString &ownerKind, const QString &ownerId)
{
    QJsonArray list;
    QSqlQuery q = exec(QStringLiteral("SELECT id, name, description, file, resource_type FROM attachments "
                                      "WHERE owner_kind = ? AND owner_id = ? ORDER BY sort, id"),
                       {ownerKind, ownerId});
    while (q.next()) {
        // The file is stored as a server path; url carries it unchanged and fullUrl carries the
        // public address made from it.
        const QString file = text(q, "file");
        list.append(QJsonObject{
            {QStringLiteral("id"), text(q, "id")},
            {QStringLiteral("name"), nullableText(q, "name")},
            {QStringLiteral("description"), nullableText(q, "description")},
            {QStringLiteral("url"), file},
            {QStringLiteral("fullUrl"), urlValue(file)},
            {QStringLiteral("externalUrl"), QJsonValue::Null},
            {QStringLiteral("resourceType"), integer(q, "resource_type")},
            {QStringLiteral("useExternalUrl"), false},
        });
    }
    return list;
}

// Builds an episode with its podcast, tags and attachments. The context adds members without
// affecting which episode is found: an album id brings albumId and albumName, a viewer id brings
// currentDuration, and an empty id leaves its members out.
QJsonObject audio(const QString &episodeId, const AudioContext &context)
{
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM episodes WHERE id = ?"), {episodeId});
    if (!q.next())
        return {};
    // Worked out once, because it feeds both url (the bare path) and fullUrl (the public address).
    const QString path = episodeMediaPath(episodeId, text(q, "media_file"));
    QJsonArray tags;
    QSqlQuery t = exec(QStringLiteral("SELECT et.id, et.tag_id, t.name FROM episode_tags et JOIN tags t ON t.id = et.tag_id "
                                      "WHERE et.episode_id = ? ORDER BY t.rank, t.id"),
                       {episodeId});
    while (t.next()) {
        tags.append(QJsonObject{{QStringLiteral("id"), t.value(0).toString()},
                                {QStringLiteral("tagId"), t.value(1).toString()},
                                {QStringLiteral("episodeId"), episodeId},
                                {QStringLiteral("tagName"), t.value(2).toString()}});
    }
    QJsonObject json{
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("podcastId"), text(q, "podcast_id")},
        {QStringLiteral("name"), text(q, "name")},
        {QStringLiteral("description"), nullableText(q, "description")},
        {QStringLiteral("logoFullUrl"), urlValue(imagePath(text(q, "logo_file")))},
        {QStringLiteral("playedCountStr"), playedCountStr(integer(q, "played_count"))},
        {QStringLiteral("url"), path.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(path)},
        {QStringLiteral("fullUrl"), urlValue(path)},
        {QStringLiteral("publishDate"), text(q, "publish_date")},
        {QStringLiteral("externalUrl"), QJsonValue::Null},
        {QStringLiteral("duration"), integer(q, "duration_s")},
        {QStringLiteral("size"), integer(q, "size_bytes")},
        {QStringLiteral("episodeType"), integer(q, "episode_type")},
        {QStringLiteral("likedCount"), integer(q, "liked_count")},
        {QStringLiteral("sharedCount"), integer(q, "shared_count")},
        {QStringLiteral("downloadCount"), integer(q, "download_count")},
        {QStringLiteral("attachments"), attachments(QStringLiteral("episode"), episodeId)},
        {QStringLiteral("podcast"), podcast(text(q, "podcast_id"))},
        {QStringLiteral("episodeTags"), tags},
    };
    // The album's id is echoed as given. If that album has no row, the name lookup finds nothing
    // and textValue makes albumName null while albumId stays.
    if (!context.albumId.isEmpty()) {
        json.insert(QStringLiteral("albumId"), context.albumId);
        json.insert(QStringLiteral("albumName"),
                    textValue(scalar(QStringLiteral("SELECT name FROM albums WHERE id = ?"), {context.albumId})));
    }
    // Despite the helper's name this reads a stored value, the viewer's position in the episode,
    // and not a number of rows. Only history owned by a 'user' matches, so the id passed in has to
    // be a user id.
    if (!context.viewerId.isEmpty()) {
        json.insert(QStringLiteral("currentDuration"),
                    count(QStringLiteral("SELECT current_duration FROM play_history WHERE owner_kind = 'user' "
                                         "AND owner_id = ? AND episode_id = ?"),
                          {context.viewerId, episodeId}));
    }
    return json;
}

QJsonObject album(const QString &albumId)
{
    // Counts the entries in album_episodes without looking at the episodes table, so an entry
    // whose episode is gone is still included.
    QSqlQuery q = exec(QStringLiteral("SELECT a.*, (SELECT COUNT(*) FROM album_episodes ae WHERE ae.album_id = a.id) "
                                      "AS episode_count FROM albums a WHERE a.id = ?"),
                       {albumId});
    if (!q.next())
        return {};
    QJsonArray tags;
    QSqlQuery t = exec(QStringLiteral("SELECT t.name FROM album_tags at JOIN tags t ON t.id = at.tag_id "
                                      "WHERE at.album_id = ? ORDER BY t.rank, t.id"),
                       {albumId});
    // Album tags are sent as plain names, unlike the tag objects of podcasts and episodes.
    while (t.next())
        tags.append(t.value(0).toString());
    QJsonObject json{
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("name"), text(q, "name")},
        {QStringLiteral("description"), nullableText(q, "description")},
        {QStringLiteral("logoFullUrl"), urlValue(imagePath(text(q, "logo_file")))},
        {QStringLiteral("playedCountStr"), playedCountStr(integer(q, "played_count"))},
        {QStringLiteral("episodeCount"), integer(q, "episode_count")},
        {QStringLiteral("podcast"), podcast(text(q, "podcast_id"))},
        {QStringLiteral("albumTags"), tags},
        {QStringLiteral("finished"), integer(q, "finished") != 0},
        {QStringLiteral("private"), integer(q, "is_private") != 0},
    };
    // The style decides the shape of the answer. "material-only" sends a fullUrl and no
    // attachments member; any other style sends attachments and no fullUrl.
    const QString style = text(q, "attachments_style");
    if (style == QStringLiteral("material-only")) {
        json.insert(QStringLiteral("fullUrl"), urlValue(text(q, "material_file")));
    } else {
        const QJsonArray list = attachments(QStringLiteral("album"), albumId);
        // With "single-object" the member is the first attachment itself, not an array holding it.
        // The emptiness test guards first(), which must not be called on an empty array; such an
        // album sends the empty array instead.
        if (style == QStringLiteral("single-object") && !list.isEmpty())
            json.insert(QStringLiteral("attachments"), list.first());
        else
            json.insert(QStringLiteral("attachments"), list);
    }
    return json;
}

// Expects the id of the entry that places an episode in an album, not the id of the episode.
QJsonObject albumEpisode(const QString &albumEpisodeId, const QString &viewerId)
{
    // Both names come through the album, so podcastName is that of the album's podcast. The joins
    // are inner ones: if the album or its podcast is missing, the entry as a whole is answered as
    // an empty object.
    QSqlQuery q = exec(QStringLiteral("SELECT ae.id, ae.album_id, ae.episode_id, ae.sort, a.name AS album_name, "
                                      "p.name AS podcast_name FROM album_episodes ae JOIN albums a ON a.id = ae.album_id "
                                      "JOIN podcasts p ON p.id = a.podcast_id WHERE ae.id = ?"),
                       {albumEpisodeId});
    if (!q.next())
        return {};
    const QString albumId = text(q, "album_id");
    QJsonObject json{
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("albumId"), albumId},
        {QStringLiteral("episodeId"), nullableText(q, "episode_id")},
        {QStringLiteral("podcastName"), text(q, "podcast_name")},
        {QStringLiteral("albumName"), text(q, "album_name")},
        {QStringLiteral("sort"), integer(q, "sort")},
    };
    // An entry whose episode is gone carries no "episode" member at all.
    const QJsonObject episode = audio(text(q, "episode_id"), {viewerId, albumId});
    // audio answers an empty object when the episode row is missing. The episodeId set above is
    // sent either way.
    if (!episode.isEmpty())
        json.insert(QStringLiteral("episode"), episode);
    return json;
}

QJsonObject comment(const QString &commentId)
{
    // replyCount covers direct replies, not replies to those replies. MIN over is_read is 0 as
    // soon as one notification about the comment is unread, and NULL when there is none at all;
    // isRead below depends on that difference.
    QSqlQuery q = exec(QStringLiteral("SELECT c.*, (SELECT COUNT(*) FROM comments r WHERE r.replied_comment_id = c.id) "
                                      "AS reply_count, (SELECT MIN(n.is_read) FROM notifications n "
                                      "WHERE n.related_comment_id = c.id) AS notified_read FROM comments c WHERE c.id = ?"),
                       {commentId});
    if (!q.next())
        return {};
    QJsonArray files;
    // Files come in upload order, with the id settling equal times. A link whose resource row is
    // gone is dropped by the join.
    QSqlQuery r = exec(QStringLiteral("SELECT r.id, r.original_name FROM comment_resources cr JOIN resources r "
                                      "ON r.id = cr.resource_id WHERE cr.comment_id = ? ORDER BY r.created_at, r.id"),
                       {commentId});
    while (r.next()) {
        const QString path = uploadPath(r.value(0).toString());
        files.append(QJsonObject{
            {QStringLiteral("id"), r.value(0).toString()},
            {QStringLiteral("name"), textValue(r.value(1))},
            {QStringLiteral("description"), QJsonValue::Null},
            {QStringLiteral("url"), path},
            {QStringLiteral("fullUrl"), urlValue(path)},
            {QStringLiteral("externalUrl"), QJsonValue::Null},
            {QStringLiteral("resourceType"), 1},
            {QStringLiteral("useExternalUrl"), false},
        });
    }
    // NULL reads as an empty string here, so a comment that mentions no one gets null for
    // mentionUser instead of a user lookup with an empty id.
    const QString mention = text(q, "mention_user_id");
    const QString podcastId = text(q, "podcast_id");
    // The podcast object is nested only when this is 2 and a podcast id is set, and is null
    // otherwise. The podcastId member is sent regardless of the type.
    const qint64 entityType = integer(q, "entity_type");
    // Kept as a variant because integer() would turn NULL into 0. A comment without notifications
    // counts as read; with two notifications marked 1 and 0 the minimum is 0 and isRead is false.
    const QVariant notifiedRead = q.value(QStringLiteral("notified_read"));
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("text"), text(q, "text")},
        {QStringLiteral("episodeId"), nullableText(q, "episode_id")},
        {QStringLiteral("podcastId"), nullableText(q, "podcast_id")},
        {QStringLiteral("repliedCommentId"), nullableText(q, "replied_comment_id")},
        {QStringLiteral("commenterId"), text(q, "commenter_id")},
        {QStringLiteral("creationTime"), text(q, "created_at")},
        {QStringLiteral("appVersion"), nullableText(q, "app_version")},
        {QStringLiteral("entityType"), entityType},
        {QStringLiteral("platformType"), integer(q, "platform_type")},
        {QStringLiteral("replyCount"), integer(q, "reply_count")},
        {QStringLiteral("appCommentType"), integer(q, "app_comment_type")},
        {QStringLiteral("podcastCommentType"), integer(q, "podcast_comment_type")},
        {QStringLiteral("likedCount"), integer(q, "liked_count")},
        {QStringLiteral("commenter"), author(text(q, "commenter_id"))},
        {QStringLiteral("mentionUser"), mention.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(author(mention))},
        {QStringLiteral("podcast"), entityType == 2 && !podcastId.isEmpty() ? QJsonValue(podcast(podcastId))
                                                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("attachments"), files},
        {QStringLiteral("isRead"), notifiedRead.isNull() ? true : notifiedRead.toLongLong() != 0},
        {QStringLiteral("isPrivate"), integer(q, "is_private") != 0},
        {QStringLiteral("topped"), integer(q, "topped") != 0},
        {QStringLiteral("approved"), true},
    };
}

// Nests the full comment, and with it the comment's author and files. relatedEntityType is not
// stored but derived from kind: kind 1 gives 1, any other kind gives 3. If the comment is gone,
// relatedComment is an empty object, not null.
QJsonObject notification(const QString &notificationId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM notifications WHERE id = ?"), {notificationId});
    if (!q.next())
        return {};
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("creationTime"), text(q, "created_at")},
        {QStringLiteral("receiverId"), text(q, "receiver_id")},
        {QStringLiteral("relatedCommentId"), text(q, "related_comment_id")},
        {QStringLiteral("isRead"), integer(q, "is_read") != 0},
        {QStringLiteral("notificationType"), integer(q, "kind")},
        {QStringLiteral("relatedEntityType"), integer(q, "kind") == 1 ? 1 : 3},
        {QStringLiteral("relatedComment"), comment(text(q, "related_comment_id"))},
    };
}

// hidden and home are the same for all categories and do not come from the row. A category without
// a parent has null as its parentId.
QJsonObject category(const QString &categoryId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM categories WHERE id = ?"), {categoryId});
    if (!q.next())
        return {};
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("name"), text(q, "name")},
        {QStringLiteral("rank"), integer(q, "rank")},
        {QStringLiteral("categoryType"), integer(q, "category_type")},
        {QStringLiteral("hidden"), false},
        {QStringLiteral("home"), true},
        {QStringLiteral("top"), integer(q, "is_top") != 0},
        {QStringLiteral("parentId"), nullableText(q, "parent_id")},
    };
}

// A NULL link reads as empty text, fails the slash test and is sent as null by nullableText. An
// image name goes through imagePath, so a banner without one gets null as well.
QJsonObject banner(const QString &bannerId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM banners WHERE id = ?"), {bannerId});
    if (!q.next())
        return {};
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("title"), nullableText(q, "title")},
        {QStringLiteral("contentType"), integer(q, "content_type")},
        {QStringLiteral("contentId"), nullableText(q, "content_id")},
        // Pages of this server are stored by path; outside links as they are.
        {QStringLiteral("link"), text(q, "link").startsWith(u'/') ? urlValue(text(q, "link")) : nullableText(q, "link")},
        {QStringLiteral("imageFullUrl"), urlValue(imagePath(text(q, "image_file")))},
    };
}

// Reads the tag's own row, so the id here matches the tagId given in podcast and episode tags, not
// the id of their link rows.
QJsonObject hotTag(const QString &tagId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT id, name, description FROM tags WHERE id = ?"), {tagId});
    if (!q.next())
        return {};
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("name"), text(q, "name")},
        {QStringLiteral("description"), nullableText(q, "description")},
    };
}

QJsonObject playHistory(const QString &historyId)
{
    QSqlQuery q = exec(QStringLiteral("SELECT * FROM play_history WHERE id = ?"), {historyId});
    if (!q.next())
        return {};
    const QString albumId = text(q, "album_id");
    // Left empty for history that does not belong to a user; audio then leaves currentDuration out
    // of the nested episode. The position in the outer object comes from this row and is present
    // in both cases.
    const QString viewer = text(q, "owner_kind") == QStringLiteral("user") ? text(q, "owner_id") : QString();
    // Empty both when no album was recorded and when the recorded album has no row, and either way
    // sent as null below. audio still receives the album id, so in the second case the episode
    // carries albumId with a null albumName.
    const QJsonObject albumJson = albumId.isEmpty() ? QJsonObject() : album(albumId);
    return {
        {QStringLiteral("id"), text(q, "id")},
        {QStringLiteral("episodeId"), text(q, "episode_id")},
        {QStringLiteral("albumId"), nullableText(q, "album_id")},
        {QStringLiteral("lastPlayedTime"), text(q, "last_played_at")},
        {QStringLiteral("currentDuration"), integer(q, "current_duration")},
        {QStringLiteral("totalDuration"), integer(q, "total_duration")},
        {QStringLiteral("finished"), integer(q, "finished") != 0},
        {QStringLiteral("episode"), audio(text(q, "episode_id"), {viewer, albumId})},
        {QStringLiteral("album"), albumJson.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(albumJson)},
        {QStringLiteral("ownerId"), text(q, "owner_id")},
        {QStringLiteral("platformType"), 0},
    };
}

} // namespace standin::shapes
