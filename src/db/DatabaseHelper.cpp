/*
 * Keeps download records and resume validators in one SQLite file, through a single named
 * connection. The query methods get that connection from database(), whose first call runs open():
 * it makes the file, brings the table up to kVersion, adds the resume table and only then sets
 * m_open. Prepared queries run through exec(), which turns a driver error into an AppError. Full
 * rows become name-to-value maps for LocalAudioBean::fromJson(), while inserts and updates take
 * their columns from LocalAudioBean::storedKeys(), so the table and that list have to agree.
 */
#include "db/DatabaseHelper.h"

#include "base/AppError.h"
#include "base/AppPaths.h"
#include "base/LogUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// A name of its own keeps this connection apart from Qt's unnamed default one; open(), database()
// and close() all look it up by this name.
const QString kConnection = u"local_audio"_s;
const QString kFileName = u"local_audio.db"_s;

// New files get this full form, with the albumName column that upgrade() adds to older ones. A
// further column needs a place here, a step in upgrade() and a higher kVersion. episodeId has no
// UNIQUE constraint, so several rows may share one.
const QString kCreateTable = u"CREATE TABLE local_audio ("
                             "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "name TEXT, "
                             "logoFullUrl TEXT, "
                             "description TEXT, "
                             "logo TEXT, "
                             "episodeId TEXT, "
                             "albumName TEXT, "
                             "publishDate TEXT, "
                             "podcastId TEXT, "
                             "textWebUrl TEXT, "
                             "videoUrl TEXT, "
                             "pathUrl TEXT, "
                             "filePath TEXT, "
                             "podcastName TEXT, "
                             "albumId TEXT, "
                             "playedCountStr TEXT, "
                             "duration INTEGER, "
                             "isDownloaded INTEGER, "
                             "progress INTEGER, "
                             "downloadedSize INTEGER, "
                             "totalSize INTEGER)"_s;

// What a partial download was fetched against: the first answer's validator
// (its ETag, else its Last-Modified) and its total length. Kept beside the
// download table, so the documented table and its version stay as they are.
const QString kCreateResumeTable = u"CREATE TABLE IF NOT EXISTS download_resume ("
                                   "episodeId TEXT PRIMARY KEY, "
                                   "validator TEXT NOT NULL, "
                                   "totalSize INTEGER NOT NULL)"_s;

// Callers rely on this not returning: they go on as if the step had worked. The message is the
// step, a colon and the driver's text.
[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw AppError(what + u": "_s + error.text());
}

// For prepared queries with their values bound; what names the calling method in the error.
void exec(QSqlQuery &query, const QString &what)
{
    if (!query.exec())
        fail(what, query.lastError());
}

// For SQL without bound values; the statement itself names the step in the error.
void execStatement(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        fail(sql, query.lastError());
}

// The statements and the new user_version in one transaction: a failure
// leaves the old version, so the next start tries again instead of finding a
// versioned file without its table or columns.
void migrate(QSqlDatabase &db, const QStringList &statements, int version)
{
    if (!db.transaction())
        fail(u"BEGIN"_s, db.lastError());
    try {
        for (const QString &statement : statements)
            execStatement(db, statement);
        execStatement(db, u"PRAGMA user_version = "_s + QString::number(version));
    } catch (...) {
        // Ends the transaction before the error leaves; the bare throw passes the original
        // exception on.
        db.rollback();
        throw;
    }
    if (!db.commit())
        fail(u"COMMIT"_s, db.lastError());
}

// The query must stand on a row, after next() returned true. Values are keyed by column name, so
// column order does not matter.
QVariantMap rowOf(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QVariantMap row;
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), query.value(i));
    return row;
}

// For log text only: an absent value prints as the word null.
QString orNull(const std::optional<QString> &text)
{
    return text ? *text : u"null"_s;
}

// The table holds file paths of the user's downloads: owner-only, like the
// preferences file.
void restrictToOwner(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

QString DatabaseHelper::databasePath() const
{
    return AppPaths::dataDir() + u'/' + kFileName;
}

QSqlDatabase DatabaseHelper::database()
{
    // A failed open() leaves m_open false, so the next call goes through all its steps again.
    if (!m_open)
        open();
    // The false stops Qt from opening the connection by itself; that is left to open().
    return QSqlDatabase::database(kConnection, false);
}

// What happens to the table depends on the version found: 0 creates it and sets 2, 1 gains
// albumName and becomes 2, 2 is left alone, and 3 is logged and used unchanged.
void DatabaseHelper::open()
{
    const QString path = databasePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AppError(u"cannot create the folder of "_s + path);
    if (!QFileInfo::exists(path)) {
        // Create the file ourselves so it is owner-only before SQLite writes
        // to it; SQLite gives its journal the database file's mode.
        QFile file(path);
        // WriteOnly truncates, so this must stay behind the exists check or it would wipe the
        // downloads table. SQLite takes the zero-byte file as a new database with user_version 0,
        // which leads to createTable() below.
        if (!file.open(QIODevice::WriteOnly))
            throw AppError(u"cannot create "_s + path + u": "_s + file.errorString());
        file.close();
    }
    // Runs for existing files as well, so one with a wider mode is narrowed at each open.
    restrictToOwner(path);

    // The connection is already registered when an earlier open() failed after this point; it is
    // then reused rather than added a second time.
    QSqlDatabase db = QSqlDatabase::contains(kConnection)
        ? QSqlDatabase::database(kConnection, false)
        : QSqlDatabase::addDatabase(u"QSQLITE"_s, kConnection);
    // Set at each open, before db.open(), so the path follows the data folder of the moment.
    db.setDatabaseName(path);
    if (!db.open())
        fail(u"cannot open "_s + path, db.lastError());

    QSqlQuery versionQuery(db);
    if (!versionQuery.exec(u"PRAGMA user_version"_s) || !versionQuery.next())
        fail(u"PRAGMA user_version"_s, versionQuery.lastError());
    const int version = versionQuery.value(0).toInt();
    // Releases the read statement, so that none is active when the migration begins.
    versionQuery.finish();

    if (version == 0)
        createTable(db);
    else if (version < kVersion)
        upgrade(db, version);
    else if (version > kVersion)
        logPrint(u"local_audio.db has version "_s + QString::number(version) + u", newer than "_s
                 + QString::number(kVersion) + u"; opened as it is"_s);
    // Outside the version steps, so a file already at version 2 gets this table too; IF NOT EXISTS
    // makes repeats do nothing.
    execStatement(db, kCreateResumeTable);
    m_open = true;
}

void DatabaseHelper::createTable(QSqlDatabase &db)
{
    migrate(db, {kCreateTable}, kVersion);
}

// Steps add up: every step compares from with its own version, so an old file collects all it
// lacks and moves to kVersion in one transaction.
void DatabaseHelper::upgrade(QSqlDatabase &db, int from)
{
    QStringList statements;
    if (from < 2)
        statements << u"ALTER TABLE local_audio ADD COLUMN albumName TEXT"_s;
    migrate(db, statements, kVersion);
}

void DatabaseHelper::close()
{
    if (QSqlDatabase::contains(kConnection)) {
        {
            // The inner block destroys this handle before removeDatabase(), which warns about a
            // connection still in use if a QSqlDatabase copy is alive.
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    m_open = false;
}

std::optional<LocalAudioBean> DatabaseHelper::queryAudioByEpisodeId(const QString &episodeId)
{
    QSqlQuery query(database());
    query.prepare(u"SELECT * FROM local_audio WHERE episodeId = ?"_s);
    query.addBindValue(episodeId);
    exec(query, u"queryAudioByEpisodeId"_s);
    // No row is a normal answer. With several rows for the episode, the first one SQLite returns
    // is used.
    if (!query.next())
        return std::nullopt;
    return LocalAudioBean::fromJson(rowOf(query));
}

QStringList DatabaseHelper::fetchDownloadedEpisodeIds()
{
    QSqlQuery query(database());
    query.prepare(u"SELECT episodeId FROM local_audio WHERE isDownloaded = ?"_s);
    query.addBindValue(1);
    exec(query, u"fetchDownloadedEpisodeIds"_s);
    QStringList ids;
    while (query.next()) {
        const QVariant value = query.value(0);
        // One bad row fails the whole call; no partial list is returned.
        if (value.isNull() || value.metaType().id() != QMetaType::QString)
            throw AppError(u"fetchDownloadedEpisodeIds: a downloaded row has no episode id"_s);
        ids << value.toString();
    }
    return ids;
}

// Matches the flag exactly: 0 lists unfinished downloads and 1 finished ones. A row whose
// isDownloaded is NULL is in neither list, since SQL equality does not hold for NULL.
QList<LocalAudioBean> DatabaseHelper::fetchByDownloaded(int isDownloaded)
{
    QSqlQuery query(database());
    query.prepare(u"SELECT * FROM local_audio WHERE isDownloaded = ?"_s);
    query.addBindValue(isDownloaded);
    exec(query, u"fetch local_audio rows"_s);
    QList<LocalAudioBean> rows;
    while (query.next())
        rows << LocalAudioBean::fromJson(rowOf(query));
    return rows;
}

QList<LocalAudioBean> DatabaseHelper::fetchIncompleteTasks()
{
    return fetchByDownloaded(0);
}

QList<LocalAudioBean> DatabaseHelper::fetchCompletedTasks()
{
    return fetchByDownloaded(1);
}

qint64 DatabaseHelper::insertAudio(const LocalAudioBean &record)
{
    QSqlDatabase db = database();
    logPrint(u"=== Inserting to DB: episodeId="_s + orNull(record.episodeId) + u", videoUrl="_s
             + orNull(record.videoUrl) + u", filePath="_s + orNull(record.filePath) + u" ==="_s);
    // This one list gives the column names, the number of marks and the bind order, so they stay
    // in step. Two keys a and b would give (a, b) VALUES (?, ?).
    const QStringList &keys = LocalAudioBean::storedKeys();
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks << u"?"_s;
    QSqlQuery query(db);
    // Key names go into the SQL as they are, so they must be plain column names; the values are
    // bound.
    query.prepare(u"INSERT INTO local_audio ("_s + keys.join(u", "_s) + u") VALUES ("_s
                  + marks.join(u", "_s) + u')');
    for (const QString &key : keys)
        query.addBindValue(record.storedValue(key));
    exec(query, u"insertAudio"_s);
    return query.lastInsertId().toLongLong();
}

// Writes every stored key, not just changed ones, so pass a complete record. The row is found by
// the record's own episodeId; a result of 0 means no row matched.
int DatabaseHelper::updateAudio(const LocalAudioBean &record)
{
    const QStringList &keys = LocalAudioBean::storedKeys();
    QStringList sets;
    for (const QString &key : keys)
        sets << key + u" = ?"_s;
    QSqlQuery query(database());
    query.prepare(u"UPDATE local_audio SET "_s + sets.join(u", "_s) + u" WHERE episodeId = ?"_s);
    for (const QString &key : keys)
        query.addBindValue(record.storedValue(key));
    // Bound last, because the WHERE mark follows all the SET marks: with 3 keys this is the fourth
    // value.
    query.addBindValue(record.storedValue(u"episodeId"_s));
    exec(query, u"updateAudio"_s);
    return query.numRowsAffected();
}

int DatabaseHelper::deleteAudioByEpisodeId(const QString &episodeId)
{
    QSqlQuery query(database());
    query.prepare(u"DELETE FROM local_audio WHERE episodeId = ?"_s);
    query.addBindValue(episodeId);
    exec(query, u"deleteAudioByEpisodeId"_s);
    // Counts local_audio rows only; the resume row removed next is not included.
    const int deleted = query.numRowsAffected();
    deleteResumeValidator(episodeId);
    return deleted;
}

// episodeId is the primary key, so REPLACE swaps out an earlier validator and leaves one row per
// episode.
void DatabaseHelper::saveResumeValidator(const QString &episodeId, const ResumeValidator &value)
{
    QSqlQuery query(database());
    query.prepare(u"INSERT OR REPLACE INTO download_resume (episodeId, validator, totalSize) VALUES (?, ?, ?)"_s);
    query.addBindValue(episodeId);
    // Qt binds a null QString as SQL NULL, which the NOT NULL column refuses.
    query.addBindValue(value.validator.isNull() ? QString(u""_s) : value.validator); // never NULL
    query.addBindValue(value.totalSize);
    exec(query, u"saveResumeValidator"_s);
}

// Returns nullopt when nothing was saved for the episode, which differs from a saved entry whose
// totalSize is 0.
std::optional<DatabaseHelper::ResumeValidator> DatabaseHelper::resumeValidator(const QString &episodeId)
{
    QSqlQuery query(database());
    query.prepare(u"SELECT validator, totalSize FROM download_resume WHERE episodeId = ?"_s);
    query.addBindValue(episodeId);
    exec(query, u"resumeValidator"_s);
    if (!query.next())
        return std::nullopt;
    return ResumeValidator{query.value(0).toString(), query.value(1).toLongLong()};
}

// Having no row for the episode is not an error; the statement then deletes nothing.
void DatabaseHelper::deleteResumeValidator(const QString &episodeId)
{
    QSqlQuery query(database());
    query.prepare(u"DELETE FROM download_resume WHERE episodeId = ?"_s);
    query.addBindValue(episodeId);
    exec(query, u"deleteResumeValidator"_s);
}
