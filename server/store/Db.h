#pragma once

// The store: one SQLite file, one Qt Sql connection per thread (a Qt Sql
// connection may only be used by the thread that opened it, and the HTTP
// server answers on a pool of threads).

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace standin {

// Set once at start-up, before any connection is opened.
void setDatabasePath(const QString &path);
QString databasePath();

// This thread's connection (opened on first use with WAL, a busy timeout and
// foreign keys on).
QSqlDatabase db();
// Closes this thread's connection (the next db() opens a new one).
void closeThreadConnection();

// Runs one statement with positional `?` values; throws std::runtime_error
// (logged, answered as a 500 without internals) when it fails.
QSqlQuery exec(const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when no row.
QVariant scalar(const QString &sql, const QVariantList &values = {});
qint64 count(const QString &sql, const QVariantList &values = {});

// BEGIN IMMEDIATE ... COMMIT; rolls back unless commit() ran. Use it for
// every read-then-write.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    bool m_done = false;
};

// A new row's id: a random UUID in lower case without braces.
QString newRowId();

// NULL for an empty text, so optional members store as NULL.
QVariant textOrNull(const QString &text);

} // namespace standin
