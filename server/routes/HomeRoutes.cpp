// Home routes (flutter-home/...): banners, categories with albums, hot tags,
// tag episodes, today's episodes, the two counters, the latest version and
// the interest tags.

#include "Json.h"
#include "RouteRegistry.h"
#include "auth/Auth.h"
#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Http.h"
#include "shapes/Shapes.h"
#include "store/Db.h"
#include "store/Seed.h"

#include <QSqlQuery>
#include <httplib.h>

namespace standin {

namespace {

constexpr int kAlbumsPerCategory = 6;
// Serves both as the SQL limit and as the page size without paging, so a tag's totalCount is at
// most 200.
constexpr int kTagEpisodeCap = 200;

// Collects the first column of each row in query order, so a statement passed here must select the
// id first. The values are bound to the placeholders in their order.
QStringList ids(const QString &sql, const QVariantList &values = {})
{
    QStringList list;
    QSqlQuery q = exec(sql, values);
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// An id from the query; an absent or blank one is 400, a malformed one matches
// nothing (an empty page, like an unknown id).
QString categoryParam(const httplib::Request &req, const QString &name)
{
    return normalisedUuid(requireQuery(req, name).trimmed());
}

// A page from a full list of ids: items built by `build`, totalCount the list's size.
template<typename Build>
void sendIdPage(httplib::Response &res, const QStringList &all, const Paging &page, Build build)
{
    QJsonArray items;
    // With 10 ids, skip 8 and max 5 this gives indexes 8 and 9, and totalCount stays 10. A skip
    // past the end gives an empty page. The cast comes before the addition, so the sum is made in
    // the wider type.
    for (qsizetype i = page.skip; i < all.size() && i < qsizetype(page.skip) + page.max; ++i)
        items.append(build(all.at(i)));
    sendPage(res, items, all.size());
}

// Without paging parameters a short list answers whole.
Paging wholeUnlessPaged(const httplib::Request &req, int cap)
{
    Paging page = paging(req);
    // Only the page size is replaced; skip keeps the value that paging() gave it.
    if (!page.given)
        page.max = cap;
    return page;
}

// The featured block is no stored category: its albums are the most played.
QString featuredCategoryId()
{
    return seedId(QStringLiteral("category/featured"));
}
// Shared by the home block and the full list, so the albums shown on the home page are the first
// ones of the list behind it. The id settles equal play counts.
const QString kFeaturedOrder = QStringLiteral(" ORDER BY played_count DESC, id");

// Keeps the order of the ids. A category without albums gets an empty array, so the "albums" key
// is present in every block.
QJsonObject homeCategory(const QJsonObject &category, const QStringList &albumIds)
{
    QJsonArray albums;
    for (const QString &id : albumIds)
        albums.append(shapes::album(id));
    return {{QStringLiteral("category"), category}, {QStringLiteral("albums"), albums}};
}

// H01
void homeBanners(const httplib::Request &req, httplib::Response &res)
{
    const QStringList all = ids(QStringLiteral("SELECT id FROM banners WHERE scope = 'home' ORDER BY rank, id"));
    sendIdPage(res, all, wholeUnlessPaged(req, 1000), &shapes::banner);
}

// H02
void topCategoryBanners(const httplib::Request &req, httplib::Response &res)
{
    const QString category = categoryParam(req, QStringLiteral("CategoryId"));
    // The scope column holds either the word 'home' or the id of a category, so one table serves
    // both banner routes.
    const QStringList all = ids(QStringLiteral("SELECT id FROM banners WHERE scope = ? ORDER BY rank, id"), {category});
    sendIdPage(res, all, wholeUnlessPaged(req, 1000), &shapes::banner);
}

// H03
void topCategories(const httplib::Request &req, httplib::Response &res)
{
    const QStringList all = ids(QStringLiteral("SELECT id FROM categories WHERE is_top = 1 ORDER BY rank, id"));
    sendIdPage(res, all, wholeUnlessPaged(req, 1000), &shapes::category);
}

// H04: the featured block (most played albums), then every top category
// with albums of its sub-categories.
void homeCategoryAlbums(const httplib::Request &req, httplib::Response &res)
{
    QJsonArray blocks;
    // Written out by hand because there is no row to build it from. For the same reason
    // topCategories, which reads the table, does not list it.
    const QJsonObject featured{
        {QStringLiteral("id"), featuredCategoryId()},
        {QStringLiteral("name"), QStringLiteral("精选推荐")},
        {QStringLiteral("rank"), 0},
        {QStringLiteral("categoryType"), 1},
        {QStringLiteral("hidden"), false},
        {QStringLiteral("home"), true},
        {QStringLiteral("top"), false},
        {QStringLiteral("parentId"), QJsonValue::Null},
    };
    blocks.append(homeCategory(featured, ids(QStringLiteral("SELECT id FROM albums") + kFeaturedOrder
                                                 + QStringLiteral(" LIMIT ?"),
                                             {kAlbumsPerCategory})));
    // The join goes through the parent, so an album filed directly under the top category is not
    // shown here, although albumsByCategory does list it. A top category without albums still gets
    // its block.
    for (const QString &top : ids(QStringLiteral("SELECT id FROM categories WHERE is_top = 1 ORDER BY rank, id"))) {
        blocks.append(homeCategory(
            shapes::category(top),
            ids(QStringLiteral("SELECT a.id FROM albums a JOIN categories c ON c.id = a.category_id "
                               "WHERE c.parent_id = ? ORDER BY a.rank, a.id LIMIT ?"),
                {top, kAlbumsPerCategory})));
    }
    // Paging counts blocks, not albums, and the featured one is included: with 5 top categories
    // totalCount is 6, and a skip of 1 leaves the featured block out.
    const Paging page = wholeUnlessPaged(req, 1000);
    QJsonArray items;
    for (qsizetype i = page.skip; i < blocks.size() && i < qsizetype(page.skip) + page.max; ++i)
        items.append(blocks.at(i));
    sendPage(res, items, blocks.size());
}

// H05
void topCategoryAlbums(const httplib::Request &req, httplib::Response &res)
{
    const QString top = categoryParam(req, QStringLiteral("CategoryId"));
    const QStringList subs = ids(QStringLiteral("SELECT id FROM categories WHERE parent_id = ? ORDER BY rank, id"), {top});
    // The page runs over the sub-categories; each of them brings up to kAlbumsPerCategory albums
    // whatever the page size. A CategoryId without sub-categories gives an empty page.
    sendIdPage(res, subs, wholeUnlessPaged(req, 1000), [](const QString &sub) {
        return homeCategory(shapes::category(sub),
                            ids(QStringLiteral("SELECT id FROM albums WHERE category_id = ? ORDER BY rank, id LIMIT ?"),
                                {sub, kAlbumsPerCategory}));
    });
}

// H06: the albums of a sub-category, or of all sub-categories of a top one;
// the featured block's id lists all albums, most played first ("查看更多" of
// the home's featured section).
void albumsByCategory(const httplib::Request &req, httplib::Response &res)
{
    const QString category = categoryParam(req, QStringLiteral("CategoryId"));
    const Paging page = paging(req);
    // The featured id has no row in categories, so the general query below would find nothing for
    // it. This branch has to come first.
    if (category == featuredCategoryId()) {
        QJsonArray items;
        for (const QString &id : ids(QStringLiteral("SELECT id FROM albums") + kFeaturedOrder
                                         + QStringLiteral(" LIMIT ? OFFSET ?"),
                                     {page.max, page.skip}))
            items.append(shapes::album(id));
        sendPage(res, items, count(QStringLiteral("SELECT COUNT(*) FROM albums")));
        return;
    }
    // One condition serves both levels: a sub-category's id matches the first half, a top
    // category's id matches its children in the second. The id is therefore bound twice, here and
    // in the count.
    const QString where = QStringLiteral("(a.category_id = ? OR a.category_id IN (SELECT id FROM categories WHERE parent_id = ?))");
    const QStringList page_ids = ids(QStringLiteral("SELECT a.id FROM albums a WHERE ") + where
                                         + QStringLiteral(" ORDER BY a.rank, a.id LIMIT ? OFFSET ?"),
                                     {category, category, page.max, page.skip});
    QJsonArray items;
    for (const QString &id : page_ids)
        items.append(shapes::album(id));
    // Counted with the same condition but without the limit, so the client learns the full number
    // of albums and not the size of this page.
    sendPage(res, items, count(QStringLiteral("SELECT COUNT(*) FROM albums a WHERE ") + where, {category, category}));
}

// H07: hot tags by rank.
void hotTags(const httplib::Request &req, httplib::Response &res)
{
    // Uses the page size from paging() even when the request names none, unlike the lists that go
    // through wholeUnlessPaged.
    const Paging page = paging(req);
    QJsonArray items;
    for (const QString &id : ids(QStringLiteral("SELECT id FROM tags WHERE is_hot = 1 ORDER BY rank, id LIMIT ? OFFSET ?"),
                                 {page.max, page.skip}))
        items.append(shapes::hotTag(id));
    sendPage(res, items, count(QStringLiteral("SELECT COUNT(*) FROM tags WHERE is_hot = 1")));
}

// H08: the episodes carrying a tag, newest first; without paging all of them
// up to a cap.
void tagEpisodes(const httplib::Request &req, httplib::Response &res)
{
    const QString tag = categoryParam(req, QStringLiteral("TagId"));
    // The cap applies before paging, so with 250 tagged episodes only the newest 200 can be
    // reached, on whatever page.
    const QStringList all = ids(QStringLiteral("SELECT e.id FROM episodes e JOIN episode_tags et ON et.episode_id = e.id "
                                               "WHERE et.tag_id = ? ORDER BY e.publish_date DESC, e.id LIMIT ?"),
                                {tag, kTagEpisodeCap});
    sendIdPage(res, all, wholeUnlessPaged(req, kTagEpisodeCap), [](const QString &id) { return shapes::audio(id); });
}

// H09: the daily set, dated today (server clock) from 06:00 in 30-minute
// steps, newest first.
void todayEpisodes(const httplib::Request &req, httplib::Response &res)
{
    const Paging page = paging(req);
    const QStringList all = ids(QStringLiteral("SELECT id FROM episodes WHERE daily > 0 ORDER BY daily, id"));
    // The date comes from the server clock, so the whole set moves on to the new day by itself
    // while the stored dates stay unchanged.
    const QDateTime first(now().date(), QTime(6, 0));
    QJsonArray items;
    for (qsizetype i = page.skip; i < all.size() && i < qsizetype(page.skip) + page.max; ++i) {
        QJsonObject episode = shapes::audio(all.at(i));
        // Replaces the date in the shape. With 3 episodes, index 0 gets 07:00, index 1 gets 06:30
        // and index 2 gets 06:00. The step is counted from the full list, not the page, so an
        // episode has the same time on whichever page it appears.
        episode.insert(QStringLiteral("publishDate"), isoTime(first.addSecs(30 * 60 * (all.size() - 1 - i))));
        items.append(episode);
    }
    sendPage(res, items, all.size());
}

// H10: unread notifications of the user; anonymous 0 (never 401).
void unreadCount(const httplib::Request &req, httplib::Response &res)
{
    const QString user = optionalUser(req);
    // An empty user means an anonymous caller, who is answered without a query.
    const qint64 unread = user.isEmpty()
                              ? 0
                              : count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE receiver_id = ? AND is_read = 0"),
                                      {user});
    sendJson(res, QJsonObject{{QStringLiteral("count"), unread}});
}

// H11: episodes of active subscriptions published after the programme was
// last viewed; anonymous 0.
void subscriptionNewCount(const httplib::Request &req, httplib::Response &res)
{
    const QString user = optionalUser(req);
    const qint64 fresh =
        user.isEmpty()
            ? 0
            : count(QStringLiteral("SELECT COUNT(*) FROM subscriptions s JOIN episodes e ON e.podcast_id = s.podcast_id "
                                   "WHERE s.user_id = ? AND s.unsubscribed = 0 "
                                   "AND e.publish_date > COALESCE(s.last_viewed_at, s.subscribed_at)"),
                    {user});
    sendJson(res, QJsonObject{{QStringLiteral("count"), fresh}});
}

// H12: the configured version of the platform; {} when none is configured.
void latestVersion(const httplib::Request &req, httplib::Response &res)
{
    // A missing platformType means 0, the same default as in the version control route, so a
    // version stored without a platform is found by a request without one.
    const qint64 platform = queryInt(req, QStringLiteral("platformType")).value_or(0);
    // If a platform has several rows, the highest version_code wins. The column numbers used below
    // follow the order of this SELECT.
    QSqlQuery q = exec(QStringLiteral("SELECT id, version_number, version_code, force_update, release_notes, platform_type, "
                                      "release_date FROM app_versions WHERE platform_type = ? ORDER BY version_code DESC LIMIT 1"),
                       {platform});
    if (!q.next()) {
        sendJson(res, QJsonObject());
        return;
    }
    // Keeps a NULL column as JSON null, where toString() alone would turn it into an empty text.
    // It reads the row that q stands on, so it may only be called after next() has succeeded.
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

// H13: the user's interests; unknown tag ids are skipped.
void createUserTags(const httplib::Request &req, httplib::Response &res)
{
    // Comes before the body is read, so a caller who is not signed in is refused whatever was
    // sent.
    const QString user = requireUser(req);
    const QJsonObject body = jsonBody(req);
    const auto tagIds = memberArray(body, QStringLiteral("tagIds"));
    if (!tagIds)
        throwValidation(QStringLiteral("tagIds 必须是数组"));
    QStringList wanted;
    // The whole array is checked before anything is written: one entry that is not text refuses
    // the request and stores none of the others. Text that is not a valid id is dropped without an
    // error.
    for (const QJsonValue &value : *tagIds) {
        if (!value.isString())
            throwValidation(QStringLiteral("tagIds 必须是文本数组"));
        const QString id = normalisedUuid(value.toString());
        if (!id.isEmpty())
            wanted << id;
    }
    Transaction transaction;
    for (const QString &id : wanted) {
        // Selecting from tags makes an unknown id yield no row, so nothing is inserted for it. OR
        // IGNORE passes over a row that would break a uniqueness rule. Earlier interests are not
        // removed: the call only adds, and an empty array changes nothing.
        exec(QStringLiteral("INSERT OR IGNORE INTO user_tags (user_id, tag_id, created_at) "
                            "SELECT ?, id, ? FROM tags WHERE id = ?"),
             {user, nowIso(), id});
    }
    transaction.commit();
    sendBool(res, true);
}

void installHomeRoutes(RouteContext &context)
{
    // The path arrives as a plain char pointer, which QStringLiteral cannot take, hence
    // fromLatin1. The names must therefore stay within Latin-1.
    const auto home = [](const char *path) { return apiPath(QStringLiteral("flutter-home/") + QString::fromLatin1(path)); };
    addRoute(context, Method::Get, home("get-home-banners"), &homeBanners);
    addRoute(context, Method::Get, home("get-top-category-banners"), &topCategoryBanners);
    addRoute(context, Method::Get, home("get-top-categories"), &topCategories);
    addRoute(context, Method::Get, home("get-home-category-albums"), &homeCategoryAlbums);
    addRoute(context, Method::Get, home("get-top-category-albums"), &topCategoryAlbums);
    addRoute(context, Method::Get, home("get-albums-by-category-id"), &albumsByCategory);
    addRoute(context, Method::Get, home("get-hot-tags"), &hotTags);
    addRoute(context, Method::Get, home("get-home-tag-episodes"), &tagEpisodes);
    addRoute(context, Method::Get, home("get-today-episodes"), &todayEpisodes);
    addRoute(context, Method::Get, home("get-comment-new-notifications-count"), &unreadCount);
    addRoute(context, Method::Get, home("get-subscription-new-episodes-count"), &subscriptionNewCount);
    addRoute(context, Method::Get, home("get-latest-version"), &latestVersion);
    addRoute(context, Method::Post, home("create-podcast-user-tags"), &createUserTags);
}

// As with the other route groups, the initialisation of this constant does the registering, so it
// must stay although its value is not read here.
const bool homeRegistered = registerRoutes("home", 50, &installHomeRoutes);

} // namespace

} // namespace standin
