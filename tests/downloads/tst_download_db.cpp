/*
 * Runs the real DatabaseHelper singleton against a database file in a temporary home folder and
 * checks both what it returns and what it leaves on disk. A test either lets the helper create the
 * file or prepares one through a raw SQLite connection, then calls the helper, and in several
 * cases closes it and reads the file raw. The helper is closed before and after each test, since
 * it is shared and reopens by itself on its next call. The last two tests need no database: they
 * check LocalAudioBean's JSON conversion, which raises the same AppError as a bad row.
 */
#include "base/AppError.h"
#include "bean/LocalAudioBean.h"
#include "db/DatabaseHelper.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A second connection on the same file, as a tool like sqlite3 would see it.
class RawDb
{
public:
    // The connection name is fixed, so two of these must not be alive at once; the tests keep each
    // in its own scope. A failed open ends the whole test program, because nothing after it would
    // mean anything.
    explicit RawDb(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            qFatal("raw open failed");
    }
    ~RawDb()
    {
        m_db.close();
        // Qt wants no live handle on a connection when it is removed, so the member is replaced by
        // an empty one first. Without this, removeDatabase() warns that the connection is still in
        // use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"raw"_s);
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QVariantList column(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        QVariantList out;
        while (q.next())
            out << q.value(0);
        return out;
    }
    QStringList columnNames()
    {
        QStringList names;
        // cid is the column's position in the table, so comparing the result with kColumns checks
        // the order as well as the names.
        for (const QVariant &v : column(u"SELECT name FROM pragma_table_info('local_audio') ORDER BY cid"_s))
            names << v.toString();
        return names;
    }

private:
    QSqlDatabase m_db;
};

// The same arguments give an equal bean each time, so tests compare a row read back with a new
// call. Fields not set here, such as videoUrl and logo, have to come back as absent.
LocalAudioBean record(const QString &episodeId, qint64 isDownloaded = 0)
{
    LocalAudioBean b;
    b.name = u"第一集 "_s + episodeId;
    b.episodeId = episodeId;
    b.pathUrl = u"http://127.0.0.1:8765/media/audio/"_s + episodeId + u".mp3"_s;
    b.filePath = u"/data/documents/audio/"_s + episodeId + u".mp3"_s;
    b.albumId = u"album-1"_s;
    b.duration = 42;
    b.totalSize = 5'000'000'000LL; // above 32 bits
    b.isDownloaded = isDownloaded;
    return b;
}

// The column order of a newly created table: the id, then 15 text columns, then 5 integer columns.
// freshCreation() relies on these positions when it checks the types.
const QStringList kColumns{u"id"_s, u"name"_s, u"logoFullUrl"_s, u"description"_s, u"logo"_s,
                           u"episodeId"_s, u"albumName"_s, u"publishDate"_s, u"podcastId"_s,
                           u"textWebUrl"_s, u"videoUrl"_s, u"pathUrl"_s, u"filePath"_s,
                           u"podcastName"_s, u"albumId"_s, u"playedCountStr"_s, u"duration"_s,
                           u"isDownloaded"_s, u"progress"_s, u"downloadedSize"_s, u"totalSize"_s};

int fileMode(const QString &path)
{
    struct stat st {};
    // Returns -1 when the file can't be read, which equals no real mode, so a comparison with 0600
    // fails. The mask drops the file type bits and keeps the permissions.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

class TstDownloadDb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so every row of
    // badRowsRaise() starts with no database file.
    void init()
    {
        m_dirs = std::make_unique<TempAppDirs>();
        // Test mode puts the standard folders under $HOME/.qttest, whatever
        // XDG says: point HOME into the temp folder too.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_dirs->root().toLocal8Bit());
        // Drops a connection that may still point at an earlier folder; the next call opens the
        // file below the new HOME.
        DatabaseHelper::instance().close();
    }
    void cleanup()
    {
        // The file is closed while its folder still exists; only then does HOME go back and the
        // folder go away.
        DatabaseHelper::instance().close();
        qputenv("HOME", m_oldHome);
        m_dirs.reset();
    }

    void freshCreation()
    {
        auto &db = DatabaseHelper::instance();
        // The first call on a closed helper opens the database, and here there is no file yet, so
        // it also has to create the table.
        QVERIFY(db.fetchIncompleteTasks().isEmpty());
        const QString path = db.databasePath();
        QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/local_audio.db"_s);
        // Makes sure the test writes to its temporary folder and not to the user's own data.
        QVERIFY(path.startsWith(m_dirs->root()));
        for (int i = 0; i < 5; ++i)
            db.insertAudio(record(u"e"_s + QString::number(i)));
        db.close();
        RawDb raw(path);
        QCOMPARE(raw.column(u"PRAGMA user_version"_s).value(0).toInt(), 2);
        QCOMPARE(raw.columnNames(), kColumns);
        const QStringList types = [&] {
            QStringList t;
            for (const QVariant &v : raw.column(u"SELECT type FROM pragma_table_info('local_audio') ORDER BY cid"_s))
                t << v.toString();
            return t;
        }();
        QCOMPARE(types.first(), u"INTEGER"_s);
        // Index 0 is the id, 1 to 15 are text and 16 to 20 are integers, which makes 21 columns in
        // all.
        QCOMPARE(types.mid(1, 15), QStringList(15, u"TEXT"_s));
        QCOMPARE(types.mid(16), QStringList(5, u"INTEGER"_s));
        QCOMPARE(fileMode(path), 0600);
    }

    // Builds a version 1 file by hand, with 20 columns and no albumName, and expects the helper to
    // bring it to version 2 while keeping its row.
    void upgradeFromVersionOne()
    {
        // Asking for the path does not create the table; otherwise the CREATE TABLE below would
        // fail.
        const QString path = DatabaseHelper::instance().databasePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The inner scope closes this connection before the helper opens the same file.
            RawDb raw(path);
            raw.exec(u"CREATE TABLE local_audio (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                     "logoFullUrl TEXT, description TEXT, logo TEXT, episodeId TEXT, publishDate TEXT, "
                     "podcastId TEXT, textWebUrl TEXT, videoUrl TEXT, pathUrl TEXT, filePath TEXT, "
                     "podcastName TEXT, albumId TEXT, playedCountStr TEXT, duration INTEGER, "
                     "isDownloaded INTEGER, progress INTEGER, downloadedSize INTEGER, totalSize INTEGER)"_s);
            // Columns left out here are NULL, which is how the checks below get an absent
            // albumName and a duration of 0.
            raw.exec(u"INSERT INTO local_audio (name, episodeId, isDownloaded, progress, totalSize) "
                     "VALUES ('旧的一集', 'old-1', 1, 100, 1234)"_s);
            raw.exec(u"PRAGMA user_version = 1"_s);
        }
        auto &db = DatabaseHelper::instance();
        const auto row = db.queryAudioByEpisodeId(u"old-1"_s);
        QVERIFY(row);
        QCOMPARE(row->name, u"旧的一集"_s);
        QCOMPARE(row->albumName, std::nullopt);
        QCOMPARE(row->totalSize, 1234);
        QCOMPARE(row->duration, 0); // NULL integer column
        QCOMPARE(db.fetchDownloadedEpisodeIds(), QStringList{u"old-1"_s});

        LocalAudioBean updated = *row;
        updated.albumName = u"专辑"_s;
        // The result is the number of rows changed. Writing albumName also proves that the added
        // column can be used.
        QCOMPARE(db.updateAudio(updated), 1);
        db.close();
        RawDb raw(path);
        QCOMPARE(raw.column(u"PRAGMA user_version"_s).value(0).toInt(), 2);
        // The 20 old columns plus albumName. Only the number is checked, so the new column's
        // position is left open.
        QCOMPARE(raw.columnNames().size(), 21);
        QCOMPARE(raw.column(u"SELECT albumName FROM local_audio"_s), QVariantList{u"专辑"_s});
    }

    // Version 3 is above the 2 that the helper writes. It has to read such a file, log the version
    // and leave the number alone, so that the file is not marked as older than it is.
    void newerVersionOpensAsItIs()
    {
        const QString path = DatabaseHelper::instance().databasePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            RawDb raw(path);
            raw.exec(kCreate());
            raw.exec(u"PRAGMA user_version = 3"_s);
        }
        // Capturing has to start before the helper's first call, because the version is reported
        // while the file opens.
        LogCapture log;
        QVERIFY(DatabaseHelper::instance().fetchCompletedTasks().isEmpty());
        QVERIFY(log.containsPart(u"local_audio.db has version 3"_s));
        DatabaseHelper::instance().close();
        RawDb raw(path);
        QCOMPARE(raw.column(u"PRAGMA user_version"_s).value(0).toInt(), 3);
    }

    void operations()
    {
        auto &db = DatabaseHelper::instance();
        LogCapture log;
        const qint64 firstId = db.insertAudio(record(u"A"_s));
        QVERIFY(log.contains(u"=== Inserting to DB: episodeId=A, videoUrl=null, filePath=/data/documents/audio/A.mp3 ==="_s));
        // A second row with the same episode id is allowed: the insert adds a row and does not
        // replace the first.
        LocalAudioBean second = record(u"A"_s);
        second.name = u"second"_s;
        const qint64 secondId = db.insertAudio(second);
        QVERIFY(secondId > firstId);
        db.insertAudio(record(u"B"_s, 1));
        db.insertAudio(record(u"C"_s, 1));

        // Closed and reopened: everything is read back from the file.
        db.close();

        const auto a = db.queryAudioByEpisodeId(u"A"_s);
        QVERIFY(a);
        // Of the two rows for A, the lookup gives the one inserted first; the other is named
        // "second".
        QCOMPARE(*a, record(u"A"_s));
        // Status and speed have no column, so a row read back carries their start values.
        QVERIFY(a->status == DownloadStatus::waiting);
        QCOMPARE(a->speed, u"0 KB/s"_s);
        QCOMPARE(db.queryAudioByEpisodeId(u"nope"_s), std::nullopt);

        const auto incomplete = db.fetchIncompleteTasks();
        QCOMPARE(incomplete.size(), 2);
        // Rows come back in the order they were inserted, here and in the finished list below.
        QCOMPARE(incomplete.at(0).name, record(u"A"_s).name);
        QCOMPARE(incomplete.at(1).name, u"second"_s);
        QCOMPARE(db.fetchDownloadedEpisodeIds(), (QStringList{u"B"_s, u"C"_s}));
        const auto completed = db.fetchCompletedTasks();
        QCOMPARE(completed.size(), 2);
        QCOMPARE(completed.at(1), record(u"C"_s, 1));

        LocalAudioBean changed = record(u"A"_s);
        changed.progress = 55;
        // Above 2,147,483,647, so a 32-bit conversion on the way in or out would show.
        changed.downloadedSize = 3'000'000'000LL;
        // Clearing the field has to write NULL over the stored path; skipping absent fields would
        // leave the old one in place.
        changed.filePath.reset();
        QCOMPARE(db.updateAudio(changed), 2); // both rows of A
        QCOMPARE(db.queryAudioByEpisodeId(u"A"_s)->downloadedSize, 3'000'000'000LL);
        QCOMPARE(db.queryAudioByEpisodeId(u"A"_s)->filePath, std::nullopt);
        QCOMPARE(db.updateAudio(record(u"unknown"_s)), 0);
        LocalAudioBean noId = record(u"x"_s);
        // A bean without an episode id matches no row, and the update reports 0 without raising.
        noId.episodeId.reset();
        QCOMPARE(db.updateAudio(noId), 0);

        // An id with quotes is a value, never SQL.
        QCOMPARE(db.deleteAudioByEpisodeId(u"A' OR '1'='1"_s), 0);
        QCOMPARE(db.deleteAudioByEpisodeId(u"A"_s), 2);
        QCOMPARE(db.deleteAudioByEpisodeId(u"A"_s), 0);
        QCOMPARE(db.fetchIncompleteTasks().size(), 0);
        QCOMPARE(db.fetchCompletedTasks().size(), 2);
        QCOMPARE(fileMode(db.databasePath()), 0600);
    }

    // Each row gives a statement that spoils the table and the name of the read that has to raise
    // because of it.
    void badRowsRaise_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("call");
        // SQLite keeps text in an INTEGER column when it can't be turned into a number. 'long'
        // therefore stays text, while '12' would have been stored as the number 12.
        QTest::addRow("text in an integer column")
            << u"INSERT INTO local_audio (episodeId, isDownloaded, duration) VALUES ('A', 0, 'long')"_s
            << u"incomplete"_s;
        QTest::addRow("blob in a text column")
            << u"INSERT INTO local_audio (episodeId, isDownloaded, name) VALUES ('A', 0, x'0102')"_s
            << u"incomplete"_s;
        // A TEXT column would turn 12 into '12', so this case needs a table without column types.
        // The word "loose" selects that table in the test body.
        QTest::addRow("number in a text column of a loosely typed table")
            << u"INSERT INTO loose (episodeId, isDownloaded, name) VALUES ('A', 1, 12)"_s
            << u"completed"_s;
        QTest::addRow("downloaded row without episode id")
            << u"INSERT INTO local_audio (isDownloaded) VALUES (1)"_s << u"ids"_s;
        // The file still says version 2, so the helper takes the table as present and the query
        // itself fails.
        QTest::addRow("missing table")
            << u"DROP TABLE local_audio"_s << u"query"_s;
    }
    void badRowsRaise()
    {
        QFETCH(QString, sql);
        QFETCH(QString, call);
        auto &db = DatabaseHelper::instance();
        const QString path = db.databasePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            RawDb raw(path);
            if (sql.contains(u"loose"_s)) {
                // Declared without types, as a file written by other code could be.
                raw.exec(u"CREATE TABLE local_audio (id INTEGER PRIMARY KEY, name, episodeId, isDownloaded)"_s);
                raw.exec(u"PRAGMA user_version = 2"_s);
                // The statement names the placeholder table; the real table name goes in only
                // after the branch has been chosen.
                sql.replace(u"loose"_s, u"local_audio"_s);
            } else {
                raw.exec(kCreate());
                raw.exec(u"PRAGMA user_version = 2"_s);
            }
            raw.exec(sql);
        }
        // The flag tells a raised AppError from a call that returned normally; another kind of
        // exception would leave the test and fail it.
        bool raised = false;
        try {
            if (call == u"incomplete"_s)
                db.fetchIncompleteTasks();
            else if (call == u"completed"_s)
                db.fetchCompletedTasks();
            else if (call == u"ids"_s)
                db.fetchDownloadedEpisodeIds();
            else
                db.queryAudioByEpisodeId(u"A"_s);
        } catch (const AppError &e) {
            raised = true;
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(raised);
    }

    // The rows that must not raise leave name and duration absent or null, because beanJson()
    // expects their defaults. A new accepted row has to do the same.
    void beanJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("raises");
        QTest::addRow("empty") << u"{}"_s << false;
        QTest::addRow("nulls") << u"{\"name\":null,\"duration\":null}"_s << false;
        QTest::addRow("whole double") << u"{\"totalSize\":3.0}"_s << false;
        QTest::addRow("number under a text key") << u"{\"name\":12}"_s << true;
        QTest::addRow("text under an integer key") << u"{\"progress\":\"12\"}"_s << true;
        QTest::addRow("fraction under an integer key") << u"{\"progress\":1.5}"_s << true;
        QTest::addRow("bool under a text key") << u"{\"episodeId\":true}"_s << true;
        // A double past the 64-bit range is not an integer (converting it would be undefined).
        QTest::addRow("2^63 under an integer key") << u"{\"totalSize\":9223372036854775808.0}"_s << true;
        QTest::addRow("9.3e18 under an integer key") << u"{\"duration\":9.3e18}"_s << true;
        QTest::addRow("-1e300 under an integer key") << u"{\"progress\":-1e300}"_s << true;
        // -2^63 is the lowest 64-bit integer and a double holds it exactly. 2^63 is one above the
        // highest, 9,223,372,036,854,775,807, so the range is not symmetric.
        QTest::addRow("-2^63 is still an integer") << u"{\"totalSize\":-9223372036854775808.0}"_s << false;
    }
    void beanJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, raises);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8(), &error).object();
        // A typing error in a row's JSON would parse to an empty object and pass as accepted, so
        // the parse is checked first.
        QCOMPARE(error.error, QJsonParseError::NoError);
        bool raised = false;
        try {
            const LocalAudioBean b = LocalAudioBean::fromJson(object);
            QCOMPARE(b.name, std::nullopt);
            QCOMPARE(b.duration, 0);
            QVERIFY(b.status == DownloadStatus::waiting);
            QCOMPARE(b.speed, u"0 KB/s"_s);
        } catch (const AppError &) {
            raised = true;
        }
        QCOMPARE(raised, raises);
    }

    void beanRoundTrip()
    {
        LocalAudioBean b = record(u"E1"_s, 1);
        b.description = u""_s; // empty is kept apart from absent
        // Status and speed get values other than their defaults, to show that neither gets into
        // the JSON.
        b.status = DownloadStatus::downloading;
        b.speed = u"12 KB/s"_s;
        const QJsonObject json = b.toJson();
        // The 21 columns without the id, which the database assigns.
        QCOMPARE(json.size(), 20);
        QVERIFY(!json.contains(u"id"_s));
        QVERIFY(!json.contains(u"status"_s));
        QVERIFY(!json.contains(u"speed"_s));
        // An absent field is written as an explicit null. A missing key would give an undefined
        // value, for which isNull() is false.
        QVERIFY(json.value(u"logo"_s).isNull());
        QCOMPARE(json.value(u"description"_s).toString(), u""_s);
        QCOMPARE(json.value(u"totalSize"_s).toInteger(), 5'000'000'000LL);
        QCOMPARE(LocalAudioBean::storedKeys().size(), 20);
        const LocalAudioBean back = LocalAudioBean::fromJson(json);
        QCOMPARE(back.description, std::optional<QString>(u""_s));
        QCOMPARE(back.logo, std::nullopt);
        QVERIFY(back.status == DownloadStatus::waiting);
        // The JSON carried neither field, so both go back to their defaults before the whole beans
        // are compared.
        b.status = DownloadStatus::waiting;
        b.speed = u"0 KB/s"_s;
        QCOMPARE(back, b);
        QCOMPARE(DownloadStatusNs::toString(DownloadStatus::paused), u"DownloadStatus.paused"_s);
    }

private:
    // The current table, for tests that need a file the helper did not create. It has to keep the
    // same columns as kColumns.
    static QString kCreate()
    {
        return u"CREATE TABLE local_audio (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
               "logoFullUrl TEXT, description TEXT, logo TEXT, episodeId TEXT, albumName TEXT, "
               "publishDate TEXT, podcastId TEXT, textWebUrl TEXT, videoUrl TEXT, pathUrl TEXT, "
               "filePath TEXT, podcastName TEXT, albumId TEXT, playedCountStr TEXT, duration INTEGER, "
               "isDownloaded INTEGER, progress INTEGER, downloadedSize INTEGER, totalSize INTEGER)"_s;
    }
    // Owns the temporary folder of the running test; init() makes it and cleanup() removes it.
    std::unique_ptr<TempAppDirs> m_dirs;
    QByteArray m_oldHome;
};

QTEST_GUILESS_MAIN(TstDownloadDb)
#include "tst_download_db.moc"
