// One programme, "podcast/formats", whose album "album/formats" holds an
// episode of 80 s in each audio format podcasts are published in
// ("episode/formats/<mp3|m4a|vorbis|opus|flac|wav>") and a 7-s Ogg Vorbis
// under ".oga" ("episode/formats/short"). Their files are encoded by the
// build (media/formats.cmake).

#include "store/Seed.h"

#include "core/Clock.h"
#include "media/Manifest.h"
#include "store/Db.h"

#include <QDateTime>
#include <cmath>

namespace standin {

namespace {

struct FormatEpisode
{
    // Ends both the episode slug and the album entry slug, so it must be unique in the table and
    // Latin-1.
    const char *key;
    // Serves twice: as the key looked up in the media manifest and as the media_file stored with
    // the episode.
    const char *file;
    const char *title;
};

// The order matters: an entry's place, counted from 1, becomes its sort in the album, its played
// count and its minute of publication. Inserting a row in the middle shifts all of these for the
// rows after it.
const FormatEpisode kFormatEpisodes[] = {
    {"mp3", "audio/format-mp3.mp3", "MP3 单集"},
    {"m4a", "audio/format-m4a.m4a", "M4A（AAC）单集"},
    {"vorbis", "audio/format-vorbis.ogg", "Ogg Vorbis 单集"},
    {"opus", "audio/format-opus.opus", "Opus 单集"},
    {"flac", "audio/format-flac.flac", "FLAC 单集"},
    {"wav", "audio/format-wav.wav", "WAV 单集"},
    {"short", "audio/format-short.oga", "七秒的 Ogg 单集"},
};

} // namespace

void seedFormatsCatalogue()
{
    // Ids come from slugs, so the album and the episodes can name this programme without reading
    // its row back.
    const QString podcastId = seedId(QStringLiteral("podcast/formats"));
    const QString albumId = seedId(QStringLiteral("album/formats"));
    // The album is filed under a subcategory, while the programme itself is filed under the parent
    // "category/keji".
    const QString category = seedId(QStringLiteral("category/keji/3"));
    exec(QStringLiteral("INSERT INTO podcasts (id, podcaster_id, category_id, name, one_word, description, logo_file, "
                        "comments_enabled, rank, played_count, subscription_base) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
         {podcastId, seedId(QStringLiteral("user/host-3")), seedId(QStringLiteral("category/keji")), u8("声音的格式"),
          u8("同一段声音，七种文件"), u8("《声音的格式》：同一段声音，用播客常见的各种格式发布。"),
          QStringLiteral("cover-03"), 200, 300, 5});
    exec(QStringLiteral("INSERT INTO albums (id, podcast_id, category_id, name, description, logo_file, material_file, "
                        "attachments_style, finished, is_private, rank, played_count) VALUES (?, ?, ?, ?, ?, ?, NULL, "
                        "'list', 1, 0, ?, ?)"),
         {albumId, podcastId, category, u8("声音的格式：合集"), u8("每种格式一集。"), QStringLiteral("cover-03"), 200, 300});
    static const QDateTime base = parseIsoTime(QString::fromLatin1(kSeedBaseTime));
    int n = 0;
    for (const FormatEpisode &format : kFormatEpisodes) {
        ++n;
        const QString slug = QStringLiteral("episode/formats/") + QString::fromLatin1(format.key);
        const QString media = QString::fromLatin1(format.file);
        // Size and duration come from the manifest, so they follow the built file and aren't
        // repeated in the table.
        const MediaFileInfo info = mediaManifest().value(media);
        // The duration is rounded to whole seconds for duration_s, so 79.6 is stored as 80.
        // Publication starts 400 days before the base time and moves on by a minute per row: "mp3"
        // gets +1 minute and "short" +7, which makes later rows newer.
        exec(QStringLiteral("INSERT INTO episodes (id, podcast_id, name, description, episode_type, media_file, "
                            "duration_s, size_bytes, logo_file, publish_date, daily, played_count, liked_count, "
                            "shared_count, download_count) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, ?, 0, 0, 0)"),
             {seedId(slug), podcastId, u8(format.title), u8("同一段声音的一种文件格式。"), media,
              qint64(std::lround(info.duration)), info.bytes, QStringLiteral("cover-03"),
              isoTime(base.addDays(-400).addSecs(60 * n)), n});
        // The entry repeats the episode's slug through seedId to reach the same id, and n keeps
        // the album in table order.
        exec(QStringLiteral("INSERT INTO album_episodes (id, album_id, episode_id, sort) VALUES (?, ?, ?, ?)"),
             {seedId(QStringLiteral("album-episode/formats/") + QString::fromLatin1(format.key)), albumId, seedId(slug), n});
    }
}

} // namespace standin
