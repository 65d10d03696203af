// The seeded store: counts and edge cases the client's tests rely on, read
// straight from the SQLite file.

#include "support/StandinServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Starts a StandinServer, opens the SQLite file behind it on a second, read-only connection and
// checks the seeded rows with plain SQL. initTestCase makes the connection once, and the later
// slots read through it in m_db. Most numbers sit in the counts_data table, whose queries run
// through scalar(); the slots below it cover what one number cannot express. As the connection
// cannot write, the slots leave no rows behind for each other and do not depend on their order.
class TstServerSeed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void counts_data();
    void counts();
    void idsAreStable();
    void durationsComeFromManifest();
    void passwordsAreHashed();
    void storeSettings();

private:
    // Returns the first column of the first row, or -1 when the query fails or yields no row. The
    // lower bounds in counts_data are all 1 or more, so a broken query fails its row and cannot
    // pass as a count.
    qint64 scalar(const QString &sql);
    StandinServer m_server;
    QSqlDatabase m_db;
};

void TstServerSeed::initTestCase()
{
    // The server has to run before the connection is set up, because the database path is asked of
    // it. On failure its output becomes the test message.
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"seed"_s);
    m_db.setDatabaseName(m_server.databasePath());
    // Connect options are read when the connection opens, so this must come before open().
    m_db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
    QVERIFY(m_db.open());
}

void TstServerSeed::cleanupTestCase()
{
    m_db.close();
    // Qt warns about a connection still in use if a QSqlDatabase handle outlives removeDatabase(),
    // so the member is replaced by an empty handle first.
    m_db = {};
    QSqlDatabase::removeDatabase(u"seed"_s);
}

qint64 TstServerSeed::scalar(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void TstServerSeed::counts_data()
{
    // Both bounds are inclusive. Equal bounds demand an exact count; a wider pair leaves room for
    // the seed to vary.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");

    QTest::addRow("top categories") << u"SELECT COUNT(*) FROM categories WHERE is_top = 1"_s << 8LL << 8LL;
    // LEFT JOIN with COUNT(s.id) gives 0 for a top category without children, where an inner join
    // would drop it and hide it from MIN. Together with the next row this holds each top category
    // to two or three sub-categories.
    QTest::addRow("fewest sub-categories") << u"SELECT MIN(n) FROM (SELECT COUNT(s.id) n FROM categories t LEFT JOIN "
                                              "categories s ON s.parent_id = t.id WHERE t.is_top = 1 GROUP BY t.id)"_s
                                           << 2LL << 3LL;
    QTest::addRow("most sub-categories") << u"SELECT MAX(n) FROM (SELECT COUNT(s.id) n FROM categories t LEFT JOIN "
                                            "categories s ON s.parent_id = t.id WHERE t.is_top = 1 GROUP BY t.id)"_s
                                         << 2LL << 3LL;
    QTest::addRow("programmes") << u"SELECT COUNT(*) FROM podcasts"_s << 35LL << 35LL;
    QTest::addRow("comments disabled") << u"SELECT COUNT(*) FROM podcasts WHERE comments_enabled = 0"_s << 1LL << 1LL;
    // MAX over the groups pins only the largest programme; the smaller ones may have any size up
    // to 45.
    QTest::addRow("programme of 45") << u"SELECT MAX(n) FROM (SELECT COUNT(*) n FROM episodes GROUP BY podcast_id)"_s
                                     << 45LL << 45LL;
    QTest::addRow("albums") << u"SELECT COUNT(*) FROM albums"_s << 79LL << 79LL;
    QTest::addRow("sub-category of 12") << u"SELECT MAX(n) FROM (SELECT COUNT(*) n FROM albums WHERE category_id IN "
                                           "(SELECT id FROM categories WHERE parent_id IS NOT NULL) GROUP BY category_id)"_s
                                        << 12LL << 12LL;
    // The same grouping as the row above without the parent filter. Since no sub-category holds
    // more than 12 albums, the category with 25 cannot be a sub-category.
    QTest::addRow("collection category of 25") << u"SELECT MAX(n) FROM (SELECT COUNT(*) n FROM albums GROUP BY category_id)"_s
                                               << 25LL << 25LL;
    QTest::addRow("album entries without an episode") << u"SELECT COUNT(*) FROM album_episodes WHERE episode_id IS NULL"_s
                                                      << 2LL << 2LL;
    QTest::addRow("album of 35") << u"SELECT MAX(n) FROM (SELECT COUNT(*) n FROM album_episodes GROUP BY album_id)"_s
                                 << 35LL << 35LL;
    QTest::addRow("material-only album") << u"SELECT COUNT(*) FROM albums WHERE attachments_style = 'material-only' "
                                            "AND material_file IS NOT NULL"_s
                                         << 1LL << 1LL;
    // EXISTS counts the album once however many attachments it owns; a join would count it once
    // for each.
    QTest::addRow("single-object album") << u"SELECT COUNT(*) FROM albums a WHERE attachments_style = 'single-object' "
                                            "AND EXISTS (SELECT 1 FROM attachments t WHERE t.owner_id = a.id)"_s
                                         << 1LL << 1LL;
    QTest::addRow("episodes") << u"SELECT COUNT(*) FROM episodes"_s << 402LL << 422LL;
    // SQLite's LIKE ignores case for ASCII letters, so "ABC" matches too, and an episode matching
    // in both name and description counts once.
    QTest::addRow("episodes matching abc") << u"SELECT COUNT(*) FROM episodes WHERE name LIKE '%abc%' OR description LIKE '%abc%'"_s
                                           << 25LL << 25LL;
    QTest::addRow("episodes matching xyz") << u"SELECT COUNT(*) FROM episodes WHERE name LIKE '%xyz%' OR description LIKE '%xyz%'"_s
                                           << 20LL << 20LL;
    QTest::addRow("programmes matching abc")
        << u"SELECT COUNT(*) FROM podcasts WHERE name LIKE '%abc%' OR one_word LIKE '%abc%' OR description LIKE '%abc%'"_s
        << 10LL << 10LL;
    QTest::addRow("tag of 35") << u"SELECT MAX(n) FROM (SELECT COUNT(*) n FROM episode_tags GROUP BY tag_id)"_s << 35LL << 35LL;
    QTest::addRow("episode kinds") << u"SELECT COUNT(DISTINCT episode_type) FROM episodes"_s << 6LL << 6LL;
    QTest::addRow("video with attachment")
        << u"SELECT COUNT(*) FROM episodes e WHERE episode_type = 2 AND EXISTS (SELECT 1 FROM attachments a WHERE "
           "a.owner_id = e.id AND a.resource_type = 2)"_s
        << 1LL << 10LL;
    // DISTINCT over a filter of two types reaches 2 only when both occur. The home banner row
    // below uses the same device with five kinds.
    QTest::addRow("handouts and documents")
        << u"SELECT COUNT(DISTINCT resource_type) FROM attachments WHERE owner_kind = 'episode' AND resource_type IN (3, 5)"_s
        << 2LL << 2LL;
    QTest::addRow("daily episodes") << u"SELECT COUNT(*) FROM episodes WHERE daily > 0"_s << 12LL << 12LL;
    QTest::addRow("hot tags") << u"SELECT COUNT(*) FROM tags WHERE is_hot = 1"_s << 30LL << 30LL;
    QTest::addRow("every hot tag on episodes")
        << u"SELECT COUNT(*) FROM tags t WHERE t.is_hot = 1 AND EXISTS (SELECT 1 FROM episode_tags e WHERE e.tag_id = t.id)"_s
        << 30LL << 30LL;
    QTest::addRow("home banner kinds")
        << u"SELECT COUNT(DISTINCT content_type) FROM banners WHERE scope = 'home' AND content_type IN (1, 2, 5, 8, 9)"_s
        << 5LL << 5LL;
    QTest::addRow("category banner of kind 3") << u"SELECT COUNT(*) FROM banners WHERE scope != 'home' AND content_type = 3"_s
                                               << 1LL << 1LL;
    // The largest group of replies under one comment. idsAreStable finds 8 replies under
    // "comment/hot", so the comment with 9 is a different one.
    QTest::addRow("comment with 9 replies")
        << u"SELECT MAX(n) FROM (SELECT COUNT(*) n FROM comments WHERE replied_comment_id IS NOT NULL AND entity_type = 1 "
           "GROUP BY replied_comment_id)"_s
        << 9LL << 9LL;
    QTest::addRow("feedback threads with support replies")
        << u"SELECT COUNT(DISTINCT c.replied_comment_id) FROM comments c JOIN users u ON u.id = c.commenter_id WHERE "
           "c.entity_type = 3 AND u.is_support = 1"_s
        << 2LL << 2LL;
    QTest::addRow("unread reply notifications") << u"SELECT COUNT(*) FROM notifications WHERE kind = 1 AND is_read = 0"_s
                                                << 1LL << 20LL;
    QTest::addRow("support notifications") << u"SELECT COUNT(*) FROM notifications WHERE kind = 2"_s << 2LL << 2LL;
    QTest::addRow("subscriptions") << u"SELECT COUNT(*) FROM subscriptions WHERE unsubscribed = 0"_s << 3LL << 20LL;
    QTest::addRow("favourite episodes") << u"SELECT COUNT(*) FROM episode_favorites"_s << 2LL << 20LL;
    QTest::addRow("favourite albums") << u"SELECT COUNT(*) FROM album_favorites"_s << 1LL << 20LL;
    QTest::addRow("user history") << u"SELECT COUNT(*) FROM play_history WHERE owner_kind = 'user'"_s << 3LL << 20LL;
    QTest::addRow("device history") << u"SELECT COUNT(*) FROM play_history WHERE owner_kind = 'device'"_s << 1LL << 20LL;
    // Twelve rows with twelve distinct episodes means that no episode repeats within the history.
    // Grouping by kind as well as id keeps a user and a device with equal ids apart.
    QTest::addRow("twelve-entry histories")
        << u"SELECT COUNT(*) FROM (SELECT owner_id FROM play_history GROUP BY owner_kind, owner_id HAVING COUNT(*) = 12 "
           "AND COUNT(DISTINCT episode_id) = 12)"_s
        << 2LL << 2LL;
    QTest::addRow("settings") << u"SELECT COUNT(*) FROM settings"_s << 7LL << 7LL;
    QTest::addRow("app version") << u"SELECT COUNT(*) FROM app_versions"_s << 1LL << 1LL;
    QTest::addRow("schema version") << u"PRAGMA user_version"_s << 2LL << 2LL;
}

void TstServerSeed::counts()
{
    QFETCH(QString, sql);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    const qint64 value = scalar(sql);
    // The message prints the value found; -1 there points to the query, not to the seed.
    QVERIFY2(value >= low && value <= high, qPrintable(QString::number(value)));
}

void TstServerSeed::idsAreStable()
{
    QSqlQuery q(m_db);
    q.prepare(u"SELECT name FROM podcasts WHERE id = ?"_s);
    // The id is computed from the slug and not looked up, so a change in how either side derives
    // ids leaves no matching row and next() fails.
    q.addBindValue(StandinServer::seedId(u"podcast/1"_s));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), u"晨读诗词"_s);
    q.prepare(u"SELECT COUNT(*) FROM album_episodes WHERE album_id = ?"_s);
    q.addBindValue(StandinServer::seedId(u"album/1/1"_s));
    QVERIFY(q.exec() && q.next());
    // Equal to the "album of 35" maximum in counts_data, so no album is longer than this one.
    QCOMPARE(q.value(0).toInt(), 35);
    q.prepare(u"SELECT COUNT(*) FROM comments WHERE replied_comment_id = ?"_s);
    q.addBindValue(StandinServer::seedId(u"comment/hot"_s));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 8);
}

void TstServerSeed::durationsComeFromManifest()
{
    // The committed media's manifest and the one of the media the build encodes.
    QHash<QString, QPair<qint64, qint64>> manifest;
    // Both manifests go into one hash keyed by path. If a path were in both, the generated one
    // would win, as it is read second.
    for (const QString &path : {QStringLiteral(HEYIN_TEST_SOURCE_DIR "/../server/media/manifest.json"),
                                QStringLiteral(HEYIN_SEED_GENERATED_MEDIA_DIR "/manifest.json")}) {
        QFile manifestFile(path);
        QVERIFY2(manifestFile.open(QIODevice::ReadOnly), qPrintable(path));
        for (const QJsonValue &value : QJsonDocument::fromJson(manifestFile.readAll()).object().value(u"files"_s).toArray()) {
            const QJsonObject o = value.toObject();
            // JSON numbers arrive as doubles. The duration is rounded to whole seconds to match
            // duration_s, so 61.5 becomes 62.
            manifest.insert(o.value(u"path"_s).toString(),
                            {qint64(o.value(u"bytes"_s).toDouble()), qRound64(o.value(u"duration"_s).toDouble())});
        }
    }
    QSqlQuery q(m_db);
    QVERIFY(q.exec(u"SELECT media_file, duration_s, size_bytes FROM episodes WHERE episode_type IN (0, 1, 2)"_s));
    int checked = 0;
    while (q.next()) {
        // A media file absent from both manifests yields -1 for size and duration, which fails the
        // comparison and does not skip the episode.
        const auto expected = manifest.value(q.value(0).toString(), {-1, -1});
        QCOMPARE(q.value(2).toLongLong(), expected.first);
        QCOMPARE(q.value(1).toLongLong(), expected.second);
        ++checked;
    }
    // Without this an empty or short result would pass, because the loop would have compared
    // little or nothing.
    QVERIFY(checked > 300);
}

void TstServerSeed::passwordsAreHashed()
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(u"SELECT name, password_hash, password_salt, password_iterations, is_support FROM users"_s));
    QSet<QString> salts;
    int demo = 0;
    while (q.next()) {
        // Tested before the null check below; otherwise a support account would be skipped as a
        // host and its missing hash never verified.
        if (q.value(4).toInt() == 1) {
            QVERIFY(q.value(1).isNull()); // the support account cannot sign in
            continue;
        }
        if (q.value(1).isNull())
            continue; // hosts
        ++demo;
        QVERIFY(!q.value(1).toString().contains(StandinServer::demoPassword()));
        QCOMPARE(q.value(1).toString().size(), 64);
        QVERIFY(q.value(3).toInt() >= 100000);
        salts.insert(q.value(2).toString());
    }
    QVERIFY(demo >= 2);
    // A set drops duplicates, so two accounts sharing a salt would leave it smaller than demo.
    QCOMPARE(salts.size(), demo);
}

void TstServerSeed::storeSettings()
{
    // Masks out everything but the group and other read bits, both of which must be off. The
    // owner's bits are not looked at.
    QCOMPARE(QFileInfo(m_server.databasePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    QSqlQuery q(m_db);
    // SQLite records WAL mode in the database file itself, so this read-only connection reports
    // the mode the file was given elsewhere.
    QVERIFY(q.exec(u"PRAGMA journal_mode"_s) && q.next());
    QCOMPARE(q.value(0).toString(), u"wal"_s);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it for
// the test to link.
QTEST_MAIN(TstServerSeed)
#include "tst_server_seed.moc"
