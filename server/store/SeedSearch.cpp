// The catalogue rows that searches and collection lists need: ten programmes
// whose names hold "ABC", 25 episodes matching "abc" and 20 matching "xyz", a
// tag with 35 episodes, a collection category with 25 albums and an album
// whose contents list two entries without an episode.

#include "store/Seed.h"

#include "core/Clock.h"
#include "media/Manifest.h"
#include "store/Db.h"

#include <QDateTime>
#include <cmath>

namespace standin {

namespace {

// The position gives the programme its number: the first is "podcast/abc/1", which receives the
// abc episodes, and the second is "podcast/abc/2", which receives the xyz ones. New names belong
// at the end.
const char *const kAbcProgrammes[] = {
    "ABC英语角", "ABC儿歌", "ABC自然拼读", "ABC科学馆", "ABC故事会",
    "ABC新闻听力", "ABC绘本屋", "ABC数学营", "ABC音乐课", "ABC地理通",
};
constexpr int kAbcProgrammeCount = int(sizeof(kAbcProgrammes) / sizeof(kAbcProgrammes[0]));

QString slugOf(const char *pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

// Cycles through twelve covers: 1 gives "cover-01", 12 gives "cover-12" and 13 starts again at
// "cover-01". n must be at least 1, as 0 would give "cover-00".
QString cover(int n)
{
    return QStringLiteral("cover-%1").arg((n - 1) % 12 + 1, 2, 10, QLatin1Char('0'));
}

void addProgrammes()
{
    const QString category = seedId(QStringLiteral("category/ertong"));
    for (int p = 1; p <= kAbcProgrammeCount; ++p) {
        const QString name = u8(kAbcProgrammes[p - 1]);
        // The six hosts are shared out in turn, so programme 7 goes back to "user/host-1". Rank,
        // played count and subscription base all grow with p, which gives each programme distinct
        // values.
        exec(QStringLiteral("INSERT INTO podcasts (id, podcaster_id, category_id, name, one_word, description, logo_file, "
                            "comments_enabled, rank, played_count, subscription_base) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
             {seedId(slugOf("podcast/abc/%1", p)), seedId(slugOf("user/host-%1", (p - 1) % 6 + 1)), category, name,
              u8("陪孩子一起学"), QStringLiteral("《%1》：陪孩子一起学，每周更新。").arg(name), cover(p + 3), 100 + p,
              qint64(p) * 613, p * 11});
    }
}

// age is in whole days before the base time. n picks the audio file, the cover and the counters,
// so the same arguments give the same row on each run.
void addEpisode(const QString &slugText, const QString &podcastSlug, const QString &name, const QString &description,
                int age, int n)
{
    static const QDateTime base = parseIsoTime(QString::fromLatin1(kSeedBaseTime));
    // Spreads the episodes over six recordings: n = 1 uses voice-2, n = 5 voice-6 and n = 6
    // voice-1.
    const QString media = QStringLiteral("audio/voice-%1.mp3").arg(n % 6 + 1);
    const MediaFileInfo info = mediaManifest().value(media);
    // The extra ten minutes per n shift the time of day. For abc episode 1 that is 25 days and 10
    // minutes back, for episode 25 one day and 250 minutes, so the higher number is still the
    // newer one.
    exec(QStringLiteral("INSERT INTO episodes (id, podcast_id, name, description, episode_type, media_file, duration_s, "
                        "size_bytes, logo_file, publish_date, daily, played_count, liked_count, shared_count, download_count) "
                        "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
         {seedId(slugText), seedId(podcastSlug), name, description, media, qint64(std::lround(info.duration)), info.bytes,
          cover(n), isoTime(base.addDays(-age).addSecs(-600 * n)), (n * 97) % 5000, n % 40, n % 9, n % 15});
}

// The id is built from the episode alone, so this allows one tag per episode; a second tag would
// need the tag in the slug as well.
void addTagged(const QString &episodeSlug, const QString &tagId)
{
    exec(QStringLiteral("INSERT INTO episode_tags (id, episode_id, tag_id) VALUES (?, ?, ?)"),
         {seedId(QString(QStringLiteral("episode-tag/") + episodeSlug)), seedId(episodeSlug), tagId});
}

// "episode/abc/<1..25>" in "ABC英语角" and "episode/xyz/<1..20>" in "ABC儿歌";
// "tag/english" (not hot) carries all 25 abc episodes and the first 10 xyz ones.
void addEpisodes()
{
    const QString tagId = seedId(QStringLiteral("tag/english"));
    exec(QStringLiteral("INSERT INTO tags (id, name, description, rank, is_hot) VALUES (?, ?, ?, 100, 0)"),
         {tagId, u8("英语启蒙"), u8("陪孩子开口说英语")});
    // The age falls from 25 days to 1 as n rises, so the last lesson is the newest.
    for (int n = 1; n <= 25; ++n) {
        const QString slugText = slugOf("episode/abc/%1", n);
        addEpisode(slugText, QStringLiteral("podcast/abc/1"), QStringLiteral("ABC英语 第%1课").arg(n),
                   QStringLiteral("跟着禾音学口语，第%1课。").arg(n), 26 - n, n);
        addTagged(slugText, tagId);
    }
    for (int n = 1; n <= 20; ++n) {
        const QString slugText = slugOf("episode/xyz/%1", n);
        addEpisode(slugText, QStringLiteral("podcast/abc/2"), QStringLiteral("XYZ字母歌 第%1首").arg(n),
                   QStringLiteral("唱着儿歌认字母，第%1首。").arg(n), 21 - n, n);
        // Leaves xyz episodes 11 to 20 untagged, which brings the tag to 25 + 10 = 35.
        if (n <= 10)
            addTagged(slugText, tagId);
    }
}

// categoryId is a QVariant so that an album can go without a category: an invalid one is bound as
// NULL. rank also sets the cover and the played count.
void addAlbum(const QString &slugText, const QString &podcastSlug, const QVariant &categoryId, const QString &name,
              const QString &description, int rank)
{
    exec(QStringLiteral("INSERT INTO albums (id, podcast_id, category_id, name, description, logo_file, material_file, "
                        "attachments_style, finished, is_private, rank, played_count) VALUES (?, ?, ?, ?, ?, ?, NULL, 'list', 0, 0, ?, ?)"),
         {seedId(slugText), seedId(podcastSlug), categoryId, name, description, cover(rank), 1000 + rank, qint64(rank) * 37});
}

// The entry has its own slug because its id can't come from the episode, which may be null.
void addEntry(const QString &albumSlug, const QString &entrySlug, const QVariant &episodeId, int sort)
{
    exec(QStringLiteral("INSERT INTO album_episodes (id, album_id, episode_id, sort) VALUES (?, ?, ?, ?)"),
         {seedId(entrySlug), seedId(albumSlug), episodeId, sort});
}

// "category/abc-collections" (no parent, not top) holds "album/abc-category/<1..25>";
// "album/abc/<1..3>" match "abc" and "album/xyz/<1..2>" match "xyz". The
// contents of "album/abc/1" are 10 entries, "album-episode/abc/1/4" and
// "album-episode/abc/1/7" without an episode (withdrawn).
void addAlbums()
{
    const QString category = seedId(QStringLiteral("category/abc-collections"));
    exec(QStringLiteral("INSERT INTO categories (id, parent_id, name, rank, is_top, category_type) VALUES (?, NULL, ?, 100, 0, 1)"),
         {category, u8("少儿英语合集")});
    for (int n = 1; n <= 25; ++n) {
        const QString albumSlug = slugOf("album/abc-category/%1", n);
        addAlbum(albumSlug, QStringLiteral("podcast/abc/1"), category, QStringLiteral("少儿英语 第%1辑").arg(n),
                 QStringLiteral("精选少儿英语节目，第%1辑。").arg(n), n);
        // The three episodes follow on from the album's number and wrap after 25: album 1 gets 3,
        // 4 and 5, while album 23 gets 25, 1 and 2. Neighbouring albums share two episodes.
        for (int e = 1; e <= 3; ++e)
            addEntry(albumSlug, QStringLiteral("album-episode/abc-category/%1/%2").arg(n).arg(e),
                     seedId(slugOf("episode/abc/%1", (n + e) % 25 + 1)), e);
    }
    // The offsets 30 here and 40 below keep these ranks clear of the 1 to 25 used above, so no two
    // albums tie.
    for (int n = 1; n <= 3; ++n)
        addAlbum(slugOf("album/abc/%1", n), QStringLiteral("podcast/abc/1"), QVariant(), QStringLiteral("ABC英语精选 第%1季").arg(n),
                 QStringLiteral("ABC英语角的精选合集，第%1季。").arg(n), 30 + n);
    for (int n = 1; n <= 2; ++n)
        addAlbum(slugOf("album/xyz/%1", n), QStringLiteral("podcast/abc/2"), QVariant(), QStringLiteral("XYZ儿歌精选 第%1季").arg(n),
                 QStringLiteral("字母儿歌合集，第%1季。").arg(n), 40 + n);
    for (int sort = 1; sort <= 10; ++sort) {
        // Entries 4 and 7 keep their sort and their id but have a null episode, so the list has 10
        // entries and 8 episodes.
        const bool withdrawn = sort == 4 || sort == 7;
        addEntry(QStringLiteral("album/abc/1"), slugOf("album-episode/abc/1/%1", sort),
                 withdrawn ? QVariant() : QVariant(seedId(slugOf("episode/abc/%1", sort))), sort);
    }
}

} // namespace

// Programmes come first, then the episodes that belong to them, then the albums that list those
// episodes, so a row is written before others refer to it. The hosts and "category/ertong" are
// only named by slug here and must be seeded elsewhere.
void seedSearchCatalogue()
{
    addProgrammes();
    addEpisodes();
    addAlbums();
}

} // namespace standin
