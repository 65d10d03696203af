/*
 * Fills the store with fixed categories, tags, podcasts, episodes, albums and banners, computed
 * from small tables, loop numbers and the media manifest, with nothing random. Rows find each
 * other through slugs: a step rebuilds the id of a row it needs from that row's slug, so the steps
 * hand no ids to one another. Foreign keys are on, so parents must be inserted before their
 * children, and that sets the order of the steps. Modulo arithmetic spreads tags, covers and
 * counts, so changing a table's length moves those values.
 */
#include "store/Seed.h"

#include "core/Clock.h"
#include "media/Manifest.h"
#include "store/Db.h"

#include <QDateTime>
#include <QUuid>
#include <cmath>

namespace standin {

namespace {

// Unused sub-category slots are nullptr and end a loop early; a full row has no terminator, so
// loops must also stop at the end of the array.
struct TopCategory
{
    const char *key;
    const char *name;
    const char *subs[3];
};

const TopCategory kCategories[] = {
    {"renwen", "人文", {"哲学思考", "社会观察", "人物访谈"}},
    {"lishi", "历史", {"中国古代史", "世界史", nullptr}},
    {"keji", "科技", {"科学普及", "互联网", "未来科技"}},
    {"wenxue", "文学", {"诗词", "小说", nullptr}},
    {"yinyue", "音乐", {"古典音乐", "民乐", nullptr}},
    {"shenghuo", "生活", {"美食", "旅行", "健康"}},
    {"ertong", "儿童", {"睡前故事", "儿童科普", nullptr}},
    {"shangye", "商业", {"职场", "理财", nullptr}},
};

struct Programme
{
    const char *name;
    const char *oneWord;
    int category; // index into kCategories
};

// Position is identity here: the first entry becomes podcast/1, and its host, cover, tags and
// episode types follow from that number. Reordering would put other programmes behind existing
// slugs, so new entries belong at the end.
const Programme kProgrammes[] = {
    {"晨读诗词", "每天一首好诗，唤醒清晨", 3},
    {"历史的回声", "倾听历史深处的声音", 1},
    {"科学每一天", "身边的科学，一天一个问题", 2},
    {"小禾讲故事", "陪孩子入睡的温柔故事", 6},
    {"城市漫步", "用耳朵认识一座城市", 5},
    {"厨房里的中国", "一道菜里的地方与人情", 5},
    {"古典音乐入门", "从巴赫到德彪西", 4},
    {"心理学小课", "读懂自己，理解他人", 0},
    {"哲学散步", "在日常里思考大问题", 0},
    {"人物志", "与有趣的人聊聊天", 0},
    {"丝路故事", "沿着丝绸之路向西走", 1},
    {"宋朝那些事", "走进风雅的宋代", 1},
    {"互联网观察", "看懂技术背后的逻辑", 2},
    {"未来实验室", "畅想明天的世界", 2},
    {"小说夜读", "一起读完一本好书", 3},
    {"民乐之声", "琵琶、古筝与二胡", 4},
    {"旅行手记", "在路上遇见的风景", 5},
    {"健康生活", "吃好睡好，身心轻松", 5},
    {"儿童百科", "十万个为什么", 6},
    {"恐龙时代", "孩子们最爱的史前世界", 6},
    {"职场充电站", "工作中的小技巧", 7},
    {"理财入门", "管好你的钱袋子", 7},
    {"读书会", "好书推荐与分享", 3},
    {"音乐故事", "名曲背后的故事", 4},
};
constexpr int kProgrammeCount = int(sizeof(kProgrammes) / sizeof(kProgrammes[0]));

const char *const kTags[] = {
    "诗词", "唐诗", "宋词", "历史", "丝绸之路", "科普", "天文", "物理", "睡前故事", "童话",
    "城市", "旅行", "美食", "家常菜", "古典音乐", "钢琴", "心理学", "情绪", "哲学", "人物",
    "互联网", "人工智能", "小说", "读书", "民乐", "健康", "职场", "理财", "恐龙", "亲子",
};
constexpr int kTagCount = int(sizeof(kTags) / sizeof(kTags[0]));

const char *const kSubtitles[] = {
    "开篇的话", "从一个问题说起", "慢慢走近", "细节里的故事", "换一个角度", "听众来信",
    "一次意外的发现", "老地方新故事", "答疑时间", "回顾与展望", "特别节目", "深夜长谈",
    "周末加餐", "走出去看看",
};
constexpr int kSubtitleCount = int(sizeof(kSubtitles) / sizeof(kSubtitles[0]));

QString slug(const char *pattern, int a)
{
    return QString::fromLatin1(pattern).arg(a);
}

QString slug(const char *pattern, int a, int b)
{
    return QString::fromLatin1(pattern).arg(a).arg(b);
}

const QDateTime &baseTime()
{
    static const QDateTime base = parseIsoTime(QString::fromLatin1(kSeedBaseTime));
    return base;
}

// Gives 45 + 23 * 14 = 367 episodes over the 24 programmes. There are fourteen subtitles, so a
// short programme uses each once, while programme 1 starts over at episode 15.
int episodeCountOf(int programme)
{
    return programme == 1 ? 45 : 14;
}

// Kinds other than audio sit on fixed positions of programmes 2 to 4.
int episodeTypeOf(int programme, int n)
{
    if (programme >= 2 && programme <= 4) {
        if (n == 5)
            return 2; // video
        if (n == 6)
            return 3; // article
        if (n == 7)
            return 5; // image
    }
    if (programme == 2 && n == 8)
        return 4; // other
    if (programme == 2 && n == 9)
        return 0; // unknown: played like audio
    return 1;
}

// Type 0 takes the default branch and gets an audio file. Articles and pictures occur only in
// programmes 2 to 4, so programme - 1 numbers them 1 to 3. Audio cycles through six voices:
// programme 1, episode 1 gives (1 + 1) % 6 + 1, voice-3.
QString mediaFileOf(int programme, int n, int type)
{
    switch (type) {
    case 2:
        return QStringLiteral("video/clip-1.mp4");
    case 3:
        return slug("web/article-%1.html", programme - 1);
    case 4:
        return QStringLiteral("web/other.html");
    case 5:
        return QStringLiteral("image/picture-%1.png").arg(programme - 1, 2, 10, QLatin1Char('0'));
    default:
        return slug("audio/voice-%1.mp3", (programme + n) % 6 + 1);
    }
}

void seedCategories()
{
    int topRank = 0;
    for (const TopCategory &top : kCategories) {
        const QString topId = seedId(QStringLiteral("category/") + QString::fromLatin1(top.key));
        // The parent goes in before its sub-categories because parent_id is a checked foreign key.
        // Ranks start at 1, and a sub-category's rank is also the number in its slug.
        exec(QStringLiteral("INSERT INTO categories (id, parent_id, name, rank, is_top, category_type) VALUES (?, NULL, ?, ?, 1, 1)"),
             {topId, u8(top.name), ++topRank});
        int subRank = 0;
        for (const char *sub : top.subs) {
            if (!sub)
                break;
            ++subRank;
            exec(QStringLiteral("INSERT INTO categories (id, parent_id, name, rank, is_top, category_type) VALUES (?, ?, ?, ?, 0, 1)"),
                 {seedId(QStringLiteral("category/%1/%2").arg(QString::fromLatin1(top.key)).arg(subRank)), topId,
                  u8(sub), subRank});
        }
    }
}

// Recomputes the ids seedCategories() inserted, in the same order, without a query. Both must
// number the sub-categories alike, or an album would name a missing category and its insert would
// fail. The present table yields 19 ids.
QStringList subCategoryIds()
{
    QStringList ids;
    for (const TopCategory &top : kCategories) {
        int n = 0;
        for (const char *sub : top.subs) {
            if (!sub)
                break;
            ids << seedId(QStringLiteral("category/%1/%2").arg(QString::fromLatin1(top.key)).arg(++n));
        }
    }
    return ids;
}

void seedTags()
{
    for (int i = 0; i < kTagCount; ++i) {
        exec(QStringLiteral("INSERT INTO tags (id, name, description, rank, is_hot) VALUES (?, ?, ?, ?, 1)"),
             {seedId(slug("tag/%1", i + 1)), u8(kTags[i]),
              QStringLiteral("关于“%1”的精选内容").arg(u8(kTags[i])), i + 1});
    }
}

void addAttachment(const QString &slugText, const QString &ownerKind, const QString &ownerId, const QString &name,
                   const QString &file, int resourceType, int sort)
{
    exec(QStringLiteral("INSERT INTO attachments (id, owner_kind, owner_id, name, description, file, resource_type, sort) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {seedId(slugText), ownerKind, ownerId, name, QString(QStringLiteral("配套资料：") + name), file, resourceType, sort});
}

void seedProgrammes()
{
    for (int p = 1; p <= kProgrammeCount; ++p) {
        const Programme &programme = kProgrammes[p - 1];
        const QString podcastId = seedId(slug("podcast/%1", p));
        const QString categoryId =
            seedId(QStringLiteral("category/") + QString::fromLatin1(kCategories[programme.category].key));
        const QString name = u8(programme.name);
        // Programmes hang on top categories, albums on sub-categories. Hosts repeat every six and
        // covers every twelve, so programme 13 gets host-1 and cover-01. The first three have over
        // 120000 plays and the rest stay below 90800, so those three lead by play count. Programme
        // 8 alone has comments turned off.
        exec(QStringLiteral("INSERT INTO podcasts (id, podcaster_id, category_id, name, one_word, description, logo_file, "
                            "comments_enabled, rank, played_count, subscription_base) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {podcastId, seedId(slug("user/host-%1", (p - 1) % 6 + 1)), categoryId, name, u8(programme.oneWord),
              QStringLiteral("《%1》：%2。每周更新，欢迎订阅收听。").arg(name, u8(programme.oneWord)),
              QStringLiteral("cover-%1").arg((p - 1) % 12 + 1, 2, 10, QLatin1Char('0')),
              p == 8 ? 0 : 1, p, qint64(p) * 7919 % 90000 + (p <= 3 ? 120000 : 800), (p * 37) % 500});
        for (int t = 0; t < 2; ++t) {
            const int tag = (p * 2 + t * 7) % kTagCount + 1;
            exec(QStringLiteral("INSERT OR IGNORE INTO podcast_tags (id, podcast_id, tag_id) VALUES (?, ?, ?)"),
                 {seedId(slug("podcast-tag/%1/%2", p, tag)), podcastId, seedId(slug("tag/%1", tag))});
        }
    }
}

void seedEpisodes()
{
    const auto &manifest = mediaManifest();
    int dailyRank = 0;
    for (int p = 1; p <= kProgrammeCount; ++p) {
        const QString podcastId = seedId(slug("podcast/%1", p));
        const QString programmeName = u8(kProgrammes[p - 1].name);
        const int total = episodeCountOf(p);
        for (int n = 1; n <= total; ++n) {
            const QString episodeId = seedId(slug("episode/%1/%2", p, n));
            const int type = episodeTypeOf(p, n);
            const QString media = mediaFileOf(p, n, type);
            const MediaFileInfo info = manifest.value(media);
            // Episodes of one programme lie three days apart, and each programme is moved back by
            // its number in hours. That is at most 24 hours, less than the gap, so no two of these
            // episodes share a publish time. Episode 45 of programme 1 falls one hour before the
            // base time.
            const QDateTime published = baseTime().addDays(-3 * (total - n)).addSecs(-3600 * p);
            // The newest episode of the first twelve programmes makes the daily set.
            const bool daily = n == total && p <= 12;
            // The daily column holds the place in the daily set, 1 to 12 in programme order, and 0
            // outside it. The description picks its topic with the same (p * 3 + n) % kTagCount as
            // the first tag below, so text and tag agree.
            exec(QStringLiteral("INSERT INTO episodes (id, podcast_id, name, description, episode_type, media_file, "
                                "duration_s, size_bytes, logo_file, publish_date, daily, played_count, liked_count, "
                                "shared_count, download_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {episodeId, podcastId,
                  QStringLiteral("第%1集 %2").arg(n).arg(u8(kSubtitles[(n - 1) % kSubtitleCount])),
                  QStringLiteral("《%1》第%2集，和你聊聊%3。").arg(programmeName).arg(n).arg(u8(kTags[(p * 3 + n) % kTagCount])),
                  type, media, qint64(std::lround(info.duration)), info.bytes,
                  QStringLiteral("cover-%1").arg((p - 1) % 12 + 1, 2, 10, QLatin1Char('0')), isoTime(published),
                  daily ? ++dailyRank : 0, (p * 131 + n * 17) % 20000, (p + n * 3) % 200, (p * n) % 50, (p + n) % 80});
            const int firstTag = (p * 3 + n) % kTagCount + 1;
            exec(QStringLiteral("INSERT INTO episode_tags (id, episode_id, tag_id) VALUES (?, ?, ?)"),
                 {seedId(QString(slug("episode-tag/%1/%2", p, n) + QStringLiteral("/a"))), episodeId, seedId(slug("tag/%1", firstTag))});
            if (n % 3 == 0) {
                // Can equal the first tag, and UNIQUE(episode_id, tag_id) would then make the
                // insert throw. Programme 9, episode 3: (27 + 3) % 30 + 1 = 1 and (9 + 21) % 30 +
                // 1 = 1, so it keeps a single tag.
                const int secondTag = (p + n * 7) % kTagCount + 1;
                if (secondTag != firstTag)
                    exec(QStringLiteral("INSERT INTO episode_tags (id, episode_id, tag_id) VALUES (?, ?, ?)"),
                         {seedId(slug("episode-tag/%1/%2", p, n) + QStringLiteral("/b")), episodeId,
                          seedId(slug("tag/%1", secondTag))});
            }
            if (type == 2)
                addAttachment(slug("attachment/episode/%1/%2", p, n) + QStringLiteral("/video"), QStringLiteral("episode"),
                              episodeId, QStringLiteral("视频"), QStringLiteral("/media/video/") + episodeId + QStringLiteral(".mp4"), 2, 0);
            if ((p == 1 && n <= 3) || (p == 2 && n == 1)) {
                addAttachment(slug("attachment/episode/%1/%2", p, n) + QStringLiteral("/handout"), QStringLiteral("episode"),
                              episodeId, QStringLiteral("讲义"), slug("/web/handout-%1.html", p), 5, 0);
                addAttachment(slug("attachment/episode/%1/%2", p, n) + QStringLiteral("/pdf"), QStringLiteral("episode"),
                              episodeId, QStringLiteral("资料下载"), QStringLiteral("/web/doc/handout.pdf"), 3, 1);
            }
        }
    }
}

void seedAlbums()
{
    const QStringList subs = subCategoryIds();
    int index = 0;
    for (int p = 1; p <= kProgrammeCount; ++p) {
        const QString podcastId = seedId(slug("podcast/%1", p));
        const QString programmeName = u8(kProgrammes[p - 1].name);
        const int total = episodeCountOf(p);
        const int split = p == 1 ? 35 : 7;
        // The index runs on across programmes, 0 to 47. The 36 albums from index 12 on go twice
        // round the 18 sub-categories after the first: 12 and 30 both take subs.at(1).
        for (int a = 1; a <= 2; ++a, ++index) {
            const QString albumId = seedId(slug("album/%1/%2", p, a));
            // The first twelve albums share one sub-category (a list longer than a page).
            const QString categoryId = index < 12 ? subs.first() : subs.at(1 + (index - 12) % (subs.size() - 1));
            QString style = QStringLiteral("list");
            QString material;
            if (p == 3 && a == 2) {
                style = QStringLiteral("material-only");
                material = QStringLiteral("/web/handout-2.html");
            } else if (p == 4 && a == 2) {
                style = QStringLiteral("single-object");
            }
            exec(QStringLiteral("INSERT INTO albums (id, podcast_id, category_id, name, description, logo_file, material_file, "
                                "attachments_style, finished, is_private, rank, played_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                 {albumId, podcastId, categoryId,
                  QString(programmeName + (a == 1 ? QStringLiteral("：第一季") : QStringLiteral("：第二季"))),
                  QStringLiteral("《%1》精选合集，第%2季。").arg(programmeName).arg(a),
                  QStringLiteral("cover-%1").arg((p + a) % 12 + 1, 2, 10, QLatin1Char('0')), textOrNull(material), style,
                  a == 1 && p % 2 == 0 ? 1 : 0, index + 1, qint64(p) * 3571 % 50000 + a * 100});
            const int first = a == 1 ? 1 : split + 1;
            const int last = a == 1 ? split : total;
            for (int n = first; n <= last; ++n) {
                // The slug carries the episode's number within the programme, while sort restarts
                // at 1 in each album: album-episode/1/36 is the first entry of programme 1's
                // second album.
                exec(QStringLiteral("INSERT INTO album_episodes (id, album_id, episode_id, sort) VALUES (?, ?, ?, ?)"),
                     {seedId(slug("album-episode/%1/%2", p, n)), albumId, seedId(slug("episode/%1/%2", p, n)), n - first + 1});
            }
            for (int t = 0; t < 2; ++t) {
                const int tag = (p * 5 + a + t * 11) % kTagCount + 1;
                exec(QStringLiteral("INSERT OR IGNORE INTO album_tags (album_id, tag_id) VALUES (?, ?)"),
                     {albumId, seedId(slug("tag/%1", tag))});
            }
            // The single-object album has index 7, which the modulo test would pass over, so its
            // style is tested too. The material-only album has index 5 and gets no attachment,
            // just its material_file.
            if (style == QStringLiteral("single-object") || index % 3 == 0)
                addAttachment(slug("attachment/album/%1/%2", p, a), QStringLiteral("album"), albumId,
                              QStringLiteral("专辑讲义"), slug("/web/handout-%1.html", (p % 2) + 1), 5, 0);
        }
    }
}

void addBanner(const QString &slugText, const QString &scope, int contentType, const QString &contentId,
               const QString &title, const QString &link, int image, int rank)
{
    exec(QStringLiteral("INSERT INTO banners (id, scope, content_type, content_id, title, link, image_file, rank) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {seedId(slugText), scope, contentType, textOrNull(contentId), title, textOrNull(link),
          QStringLiteral("banner-%1").arg(image, 2, 10, QLatin1Char('0')), rank});
}

// Content types 1, 2, 3 and 5 go with the id of a podcast, an episode, a category and an album; 8
// and 9 carry a link and store a NULL content_id. That column has no foreign key, so a misspelt
// slug would be stored without an error.
void seedBanners()
{
    const QString home = QStringLiteral("home");
    addBanner(QStringLiteral("banner/home/1"), home, 1, seedId(QStringLiteral("podcast/1")), u8("晨读诗词"), {}, 1, 1);
    addBanner(QStringLiteral("banner/home/2"), home, 2, seedId(QStringLiteral("episode/2/1")), u8("历史的回声 第1集"), {}, 2, 2);
    addBanner(QStringLiteral("banner/home/3"), home, 5, seedId(QStringLiteral("album/1/1")), u8("晨读诗词：第一季"), {}, 3, 3);
    addBanner(QStringLiteral("banner/home/4"), home, 8, {}, u8("关于禾音"), QStringLiteral("/web/about.html"), 4, 4);
    addBanner(QStringLiteral("banner/home/5"), home, 9, {}, u8("外部链接"), QStringLiteral("https://example.com/"), 5, 5);
    int rank = 0;
    for (const TopCategory &top : kCategories) {
        ++rank;
        const QString key = QString::fromLatin1(top.key);
        const QString scope = seedId(QStringLiteral("category/") + key);
        int programme = 1;
        for (int p = 1; p <= kProgrammeCount; ++p) {
            // Compares addresses, which works because top is a reference into kCategories; a loop
            // over copies would never match. The first programme found wins, for renwen number 8.
            // Each category has one at present, so the starting value of 1 is not needed as a
            // fallback.
            if (&kCategories[kProgrammes[p - 1].category] == &top) {
                programme = p;
                break;
            }
        }
        addBanner(QStringLiteral("banner/") + key + QStringLiteral("/1"), scope, 1, seedId(slug("podcast/%1", programme)),
                  u8(kProgrammes[programme - 1].name), {}, (rank % 6) + 1, 1);
        if (key == QStringLiteral("keji"))
            addBanner(QStringLiteral("banner/keji/2"), scope, 3, seedId(QStringLiteral("category/keji/1")), u8("科学普及"),
                      {}, 6, 2);
    }
}

} // namespace

QString seedId(const QString &slugText)
{
    // A version 5 UUID is a hash of namespace and name, so a slug gives the same id on every run.
    // Changing this value changes all seeded ids at once.
    static const QUuid ns(QStringLiteral("{6f1c1e52-6d3a-4b6a-9c77-0a1f5e3b7c11}"));
    return QUuid::createUuidV5(ns, slugText).toString(QUuid::WithoutBraces).toLower();
}

void seedCatalogue()
{
    // Programmes need categories and tags, episodes need programmes, and album entries need
    // episodes; out of order, a foreign key makes the insert throw.
    seedCategories();
    seedTags();
    seedProgrammes();
    seedEpisodes();
    seedAlbums();
    seedBanners();
    seedSearchCatalogue();
    seedFormatsCatalogue();
}

// Opens no transaction, so each insert commits alone unless the caller holds a Transaction. On a
// store that is already seeded, the fixed ids collide with existing primary keys and an insert
// throws.
void seedStore()
{
    // Users first (programmes name their hosts), their activity last.
    seedUsers();
    seedCatalogue();
    seedActivity();
    seedSettings();
}

} // namespace standin
