#pragma once

// Where the tests that walk the whole route table open each page: the
// seeded records in its arguments and parameters, so it shows its rows.
#include "support/StandinServer.h"

#include <QHash>
#include <QString>
#include <QVariant>

// The arguments a route's page is opened with: the seeded records, so the
// page shows its rows rather than its empty view. A route missing here is
// opened with none (and still checked).
inline QVariant seededRouteArgument(const QString &path)
{
    using M = QVariantMap;
    using namespace Qt::StringLiterals;
    const auto id = [](const char16_t *slug) { return StandinServer::seedId(QString::fromUtf16(slug)); };
    static const QHash<QString, QVariant> arguments{
        {u"/podcast/feedback"_s, M{{u"EpisodeId"_s, id(u"episode/1/1")}}},
        {u"/login/findPwd"_s, M{{u"displayId"_s, u"demo"_s}}},
        {u"/mine/feedChat"_s, M{{u"data"_s, id(u"comment/feedback-1")}}},
        {u"/program/details"_s, M{{u"CategoryId"_s, id(u"podcast/1")}}},
        {u"/program/collectionRec"_s, M{{u"podcastName"_s, u"少儿英语合集"_s}, {u"podcastId"_s, id(u"category/abc-collections")}}},
        {u"/collect/recDetails"_s, M{{u"albumId"_s, id(u"album/1/1")}}},
        {u"/program/zipCollection"_s, M{{u"zipTitle"_s, u"ABC英语精选 第1季"_s}, {u"albumId"_s, id(u"album/abc/1")}}},
        {u"/search/programCollection"_s, M{{u"isAlbumTab"_s, false}, {u"PodcastId"_s, id(u"podcast/1")}, {u"Filter"_s, u""_s}}},
        {u"/web"_s, M{{u"webTitle"_s, u"关于"_s}, {u"webUrl"_s, u"about:blank"_s}}},
        {u"/images/preview"_s, M{{u"text"_s, u"about:blank"_s}, {u"id"_s, u"h"_s}}},
    };
    return arguments.value(path);
}

// The location of a route's pattern with the seeded records in its parameters.
inline QString seededRouteLocation(const QString &path)
{
    using namespace Qt::StringLiterals;
    QString location = path;
    location.replace(u":podcastId"_s, StandinServer::seedId(u"podcast/1"_s));
    location.replace(u":episodeId"_s, StandinServer::seedId(u"episode/1/1"_s));
    location.replace(u":albumId"_s, StandinServer::seedId(u"album/1/1"_s));
    if (path == u"/search/result"_s)
        location += u"?q=英语"_s;
    if (path == u"/play/video"_s)
        location += u"?episodeId="_s + StandinServer::seedId(u"episode/2/5"_s);
    return location;
}
