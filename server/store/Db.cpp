/*
 * Gives each thread its own SQLite connection, opened when the thread first needs one, and runs
 * statements with values bound in order, turning a failure into an exception. A thread-local
 * object holds only the connection's name; the connection itself sits in Qt's registry. The path
 * must be set before a thread's first statement, since a later change reaches only connections
 * opened after it.
 */
#include "store/Db.h"

#include <QSqlError>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace standin {

namespace {
QString g_path;
std::atomic<int> g_connectionCounter{0};

struct ThreadConnection
{
    QString name;
    void close()
    {
        if (name.isEmpty())
            return;
        {
            // The inner block destroys this handle before removeDatabase() runs; with a copy still
            // alive, Qt warns that the connection is in use and its queries stop working.
            QSqlDatabase database = QSqlDatabase::database(name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
    }
    ~ThreadConnection() { close(); }
};

thread_local ThreadConnection t_connection;

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    std::fprintf(stderr, "heyin-server: sql error in %s: %s\n", qPrintable(what), qPrintable(error.text()));
    throw std::runtime_error("database error");
}
} // namespace

void setDatabasePath(const QString &path)
{
    g_path = path;
}

QString databasePath()
{
    return g_path;
}

QSqlDatabase db()
{
    if (t_connection.name.isEmpty()) {
        // Qt connection names are global to the process, so the atomic counter keeps two threads
        // from opening under one name.
        const QString name = QStringLiteral("standin-%1").arg(++g_connectionCounter);
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(g_path);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!database.open())
            fail(QStringLiteral("open"), database.lastError());
        t_connection.name = name;
        QSqlQuery pragma(database);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        pragma.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        return database;
    }
    return QSqlDatabase::database(t_connection.name, false);
}

void closeThreadConnection()
{
    t_connection.close();
}

QSqlQuery exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(sql, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(sql, query.lastError());
    return query;
}

QVariant scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

qint64 count(const QString &sql, const QVariantList &values)
{
    return scalar(sql, values).toLongLong();
}

Transaction::Transaction()
{
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    // A failed COMMIT throws before m_done is set, so it ends here too. ROLLBACK skips exec(),
    // whose exception would end the process if it left a destructor.
    if (!m_done) {
        QSqlQuery query(db());
        query.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    exec(QStringLiteral("COMMIT"));
    m_done = true;
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QString newRowId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace standin
