#pragma once

// Shared by the episode, album and programme routes.

#include <QString>

namespace httplib {
struct Request;
}

namespace standin {

// The "Filter" query parameter, trimmed; empty when absent or blank.
QString filterText(const httplib::Request &req);

// A signed-in user's search: adds the keyword (at most 100 characters) to the
// user's search history, or counts it again. Anonymous searches and blank
// filters leave no trace.
void recordSearch(const QString &userId, const QString &filter);

// 404 with `message` unless the row exists (`table` is one of our own table
// names, never input).
void requireRow(const char *table, const QString &id, const QString &message);

} // namespace standin
