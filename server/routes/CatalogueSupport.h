#pragma once

// Shared by the episode, album and programme routes.

#include <QJsonObject>
#include <QString>

namespace httplib {
struct Request;
struct Response;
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

// A user's favourites of one kind of row (episodes, albums). The names are our
// own table and column names, never input.
struct FavouriteKind
{
    const char *favourites; // e.g. "album_favorites"
    const char *column;     // the favourite's id column, e.g. "album_id"
    const char *rows;       // the table the id must exist in, e.g. "albums"
    QString missing;        // 404 message for an unknown id
};

// The signed-in user's favourites, latest favourite first, one page, each
// shaped by `shape(id, user)`.
void sendFavouritePage(const FavouriteKind &kind, const httplib::Request &req, httplib::Response &res,
                       QJsonObject (*shape)(const QString &id, const QString &user));
// Whether the row at path segment 1 is a favourite; anonymous listeners have none.
void sendIsFavourite(const FavouriteKind &kind, const httplib::Request &req, httplib::Response &res);
// Toggles the favourite of the signed-in user and answers the new state.
void sendToggledFavourite(const FavouriteKind &kind, const httplib::Request &req, httplib::Response &res);

} // namespace standin
