/*
 * Builds test programmes by copying rows already in the test server's store with INSERT ...
 * SELECT, replacing the ids, names and whatever must differ between copies. The programme row goes
 * in first, then its episodes and albums, which carry its id. Each id comes from seedId over the
 * slug plus a suffix, so a later lookup needs just the slug and a number, and two programmes need
 * different slugs.
 */
#pragma once

#include "support/StandinServer.h"

#include <QDate>
#include <QString>

// Programmes of exact sizes, made in a test server's store: `episodes`
// episodes (the third an article, the fourth a video, the rest audio; the
// newest is episode `episodes`, first in the server's order) and `albums`
// albums. Returns the programme id.
inline QString makeProgramme(StandinServer &server, const QString &slug, int episodes, int albums = 0)
{
    const QString programmeId = StandinServer::seedId(slug);
    // The bound values follow the order of the question marks: new id, new name, then the id of
    // the row copied.
    server.execSql(QStringLiteral(
                       "INSERT INTO podcasts (id, podcaster_id, category_id, name, one_word, description, logo_file, "
                       "comments_enabled, rank, played_count, subscription_base) SELECT ?, podcaster_id, category_id, ?, "
                       "one_word, description, logo_file, comments_enabled, 900, played_count, subscription_base "
                       "FROM podcasts WHERE id = ?"),
                   {programmeId, QStringLiteral("测试节目%1集").arg(episodes), StandinServer::seedId(QStringLiteral("podcast/1"))});
    for (int n = 1; n <= episodes; ++n) {
        // Episode n copies the seeded episode of the same number, and a SELECT that finds no row
        // inserts nothing, so `episodes` must not exceed what is seeded there.
        QString model = StandinServer::seedId(QStringLiteral("episode/1/%1").arg(n));
        if (n == 3)
            model = StandinServer::seedId(QStringLiteral("episode/2/6")); // article
        else if (n == 4)
            model = StandinServer::seedId(QStringLiteral("episode/2/5")); // video
        // One day later per episode keeps the dates distinct and rising: n = 1 gives
        // 2024-01-02T08:00:00, n = 25 gives 2024-01-26T08:00:00.
        const QString published = QDate(2024, 1, 1).addDays(n).toString(Qt::ISODate) + QStringLiteral("T08:00:00");
        server.execSql(QStringLiteral(
                           "INSERT INTO episodes (id, podcast_id, name, description, episode_type, media_file, duration_s, "
                           "size_bytes, logo_file, publish_date, daily, played_count, liked_count, shared_count, "
                           "download_count) SELECT ?, ?, ?, description, episode_type, media_file, duration_s, size_bytes, "
                           "logo_file, ?, 0, played_count, liked_count, shared_count, download_count FROM episodes WHERE id = ?"),
                       {StandinServer::seedId(slug + QStringLiteral("/episode/%1").arg(n)), programmeId,
                        QStringLiteral("第%1集 测试单集").arg(n), published, model});
    }
    for (int a = 1; a <= albums; ++a) {
        // Every album copies the same seeded one, with its own rank from 901 up; no entries are
        // added to it.
        server.execSql(QStringLiteral(
                           "INSERT INTO albums (id, podcast_id, category_id, name, description, logo_file, material_file, "
                           "attachments_style, finished, is_private, rank, played_count) SELECT ?, ?, category_id, ?, "
                           "description, logo_file, NULL, 'list', 0, 0, ?, played_count FROM albums WHERE id = ?"),
                       {StandinServer::seedId(slug + QStringLiteral("/album/%1").arg(a)), programmeId,
                        QStringLiteral("测试合集%1").arg(a), 900 + a, StandinServer::seedId(QStringLiteral("album/1/1"))});
    }
    return programmeId;
}

// The episode id of episode n of a programme made by makeProgramme.
inline QString shapedEpisodeId(const QString &slug, int n)
{
    // Must match the suffix makeProgramme uses for its episode ids.
    return StandinServer::seedId(slug + QStringLiteral("/episode/%1").arg(n));
}
