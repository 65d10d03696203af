/*
 * Keeps two SQLite files in the data directory: a seeded template and the working store copied
 * from it. openStore checks both files by schema version and rebuilds or recopies what does not
 * match, then points the per-thread database helpers at the working store. Seeding goes through
 * those same helpers, so seedInto redirects them for a while and puts them back. resetFromTemplate
 * refills the live tables over an open connection and needs the template path that openStore
 * recorded.
 */
#include "store/Store.h"

#include "store/Db.h"
#include "store/Schema.h"
#include "store/Seed.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace standin {

namespace {

QString g_templatePath;

// Gives -1 for a file that is missing, cannot be opened or holds no settings rows, so callers need
// just one comparison with kSchemaVersion.
int versionOf(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    int version = -1;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("standin-probe"));
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
                version = query.value(0).toInt();
            // A store whose seed did not finish has no settings rows.
            if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM settings")) || !query.next()
                || query.value(0).toInt() == 0)
                version = -1;
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("standin-probe"));
    return version;
}

void removeStoreFiles(const QString &path)
{
    // The empty suffix is the database itself. A leftover -wal or -journal could be replayed into
    // a new file of the same name.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

bool seedInto(const QString &path)
{
    // Built under another name, so a failed seed leaves the file at path untouched.
    const QString building = path + QStringLiteral(".building");
    removeStoreFiles(building);
    // The seed runs through the per-thread helpers, so point them at the new
    // file for the time of the seed.
    const QString previous = databasePath();
    closeThreadConnection();
    setDatabasePath(building);
    bool ok = true;
    try {
        createSchema();
        Transaction transaction;
        seedStore();
        transaction.commit();
        // A plain rollback journal, so the template is one file to copy.
        exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "heyin-server: seeding failed: %s\n", e.what());
        ok = false;
    }
    closeThreadConnection();
    setDatabasePath(previous);
    if (!ok)
        return false;
    // QFile::rename does not overwrite, so the old file goes first.
    removeStoreFiles(path);
    if (!QFile::rename(building, path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

bool buildTemplate(const QString &path)
{
    return seedInto(path);
}

bool openStore(const QString &dataDir, bool reset)
{
    g_templatePath = dataDir + QStringLiteral("/standin-template.db");
    const QString storePath = dataDir + QStringLiteral("/standin.db");
    if (reset || versionOf(g_templatePath) != kSchemaVersion) {
        if (!seedInto(g_templatePath))
            return false;
        removeStoreFiles(storePath);
    }
    // Also true right after a template rebuild: the store was just removed, so its version reads
    // -1 and the copy follows.
    if (versionOf(storePath) != kSchemaVersion) {
        removeStoreFiles(storePath);
        if (!QFile::copy(g_templatePath, storePath)) {
            std::fprintf(stderr, "heyin-server: cannot copy the template store\n");
            return false;
        }
        QFile::setPermissions(storePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    setDatabasePath(storePath);
    db(); // opens the main thread's connection and switches the file to WAL
    return true;
}

void resetFromTemplate()
{
    // ATTACH and the foreign-key switch must run outside a transaction.
    exec(QStringLiteral("ATTACH DATABASE ? AS tmpl"), {g_templatePath});
    try {
        Transaction transaction;
        exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
        const char *const *tables = schemaTables();
        int n = 0;
        while (tables[n])
            ++n;
        // Deletes run backwards and inserts forwards: with n = 3, tables 2, 1, 0 are emptied, then
        // 0, 1, 2 filled.
        for (int i = n - 1; i >= 0; --i)
            exec(QStringLiteral("DELETE FROM main.%1").arg(QString::fromLatin1(tables[i])));
        for (int i = 0; i < n; ++i) {
            const QString table = QString::fromLatin1(tables[i]);
            // SELECT * matches columns by position, so both files need the same table layout.
            exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM tmpl.%1").arg(table));
        }
        transaction.commit();
    } catch (...) {
        // A tmpl left attached would make the next ATTACH under that name fail.
        exec(QStringLiteral("DETACH DATABASE tmpl"));
        throw;
    }
    exec(QStringLiteral("DETACH DATABASE tmpl"));
}

} // namespace standin
