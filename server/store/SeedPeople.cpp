/*
 * Fills the database with accounts, subscriptions, favourites, play history, comment threads with
 * their notifications, settings and an app version. Rows are linked by slug: seedId turns the same
 * text into the same id wherever it is used, so a misspelt slug points at another id. Times are
 * seconds counted back from one shared base time, so a smaller number means a later moment.
 * seedActivity reads episode durations from the database, so the episodes must be stored before it
 * runs, and it finishes by seeding the comments.
 */
#include "store/Seed.h"

#include "auth/Crypto.h"
#include "core/Clock.h"
#include "store/Db.h"

#include <QDateTime>

namespace standin {

namespace {

// Slugs are read as Latin-1, so they must stay within that range; Chinese text goes through u8
// instead.
QString id(const char *slugText)
{
    return seedId(QString::fromLatin1(slugText));
}

// Turns an age into a stored time: 0 is the base time itself and kDay is one day earlier. A
// negative age would land after the base time.
QString at(qint64 secondsBeforeBase)
{
    // Parsed on the first call and reused, since nearly every row written here needs it.
    static const QDateTime base = parseIsoTime(QString::fromLatin1(kSeedBaseTime));
    return isoTime(base.addSecs(-secondsBeforeBase));
}

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;

// The number sets both the display id and the creation time, so it must differ between users.
// canSignIn decides whether a password is hashed, and together with support it picks the role.
void addUser(const char *slugText, const char *name, const char *nickname, const char *email, bool canSignIn,
             int avatar, bool support, int number)
{
    // A user who can't sign in keeps this default-constructed value, so the demo password is never
    // attached to a host or to the support account.
    PasswordHash hash;
    if (canSignIn)
        hash = hashPassword(QString::fromLatin1(kDemoPassword));
    // Number 1 gives "HY100001" and a creation time 179 days before the base; number 10 gives
    // "HY100010" and 170 days, so higher display ids belong to newer accounts. Avatar 7 is padded
    // to "avatar-07". The role tests support first: 2 for support, then 0 for a user who can sign
    // in and 1 for one who can't. A missing email is bound as a null string, not as empty text.
    exec(QStringLiteral("INSERT INTO users (id, name, nickname, display_id, email, password_hash, password_salt, "
                        "password_iterations, gender, age_range, avatar_file, identity_user_id, role_type, is_support, "
                        "last_active_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)"),
         {id(slugText), QString::fromLatin1(name), u8(nickname), QStringLiteral("HY%1").arg(100000 + number),
          email ? QVariant(QString::fromLatin1(email)) : QVariant(QMetaType(QMetaType::QString)),
          textOrNull(hash.hash), textOrNull(hash.salt), hash.iterations,
          QStringLiteral("avatar-%1").arg(avatar, 2, 10, QLatin1Char('0')),
          seedId(QStringLiteral("identity/") + QString::fromLatin1(slugText)), support ? 2 : (canSignIn ? 0 : 1),
          support ? 1 : 0, at(kDay), at(180 * kDay - number * kDay)});
}

// The callers here use three shapes: entity type 1 carries an episode and its podcast, 2 only a
// podcast, and 3 neither. Ids that don't apply are passed as {} and go through textOrNull. A reply
// is an ordinary comment whose repliedId names its parent.
void addComment(const char *slugText, int entityType, const QString &episodeId, const QString &podcastId,
                const QString &repliedId, const QString &mentionId, const char *commenter, const char *text,
                qint64 secondsBeforeBase, int appCommentType = 0, int podcastCommentType = 0)
{
    // liked_count is drawn from the hash of the slug and lies between 0 and 39, which varies the
    // numbers without listing them. No separate rows stand behind those likes.
    exec(QStringLiteral("INSERT INTO comments (id, entity_type, episode_id, podcast_id, replied_comment_id, "
                        "mention_user_id, commenter_id, text, app_comment_type, podcast_comment_type, platform_type, "
                        "app_version, liked_count, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '1.0.0', ?, ?)"),
         {id(slugText), entityType, textOrNull(episodeId), textOrNull(podcastId), textOrNull(repliedId),
          textOrNull(mentionId), id(commenter), u8(text), appCommentType, podcastCommentType,
          int(qHash(QString::fromLatin1(slugText)) % 40), at(secondsBeforeBase)});
}

// kind is 1 for a reply in a thread and 2 for an answer from support, as the callers use it.
// commentId names the reply that caused the notification, not the comment being answered.
void addNotification(const QString &slugText, const char *receiver, int kind, const QString &commentId, bool read,
                     qint64 secondsBeforeBase)
{
    // Subtracting 60 puts read_at one minute after created_at, because the offset counts
    // backwards. A read notification should therefore be at least 60 seconds old, or its read time
    // would pass the base time. An unread one gets a null read_at.
    exec(QStringLiteral("INSERT INTO notifications (id, receiver_id, kind, related_comment_id, is_read, read_at, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {seedId(slugText), id(receiver), kind, commentId, read ? 1 : 0,
          read ? QVariant(at(secondsBeforeBase - 60)) : QVariant(QMetaType(QMetaType::QString)), at(secondsBeforeBase)});
}

// A negative position means played to the end. Owner and episode together make the row's id, so an
// owner can have one entry per episode here; a second call with the same pair would produce the
// same id.
void addHistory(const QString &ownerKind, const QString &ownerId, const QString &episodeSlug, const QString &albumSlug,
                int position, qint64 secondsBeforeBase)
{
    const QString episodeId = seedId(episodeSlug);
    // count() is used here to fetch a single number, the stored duration, not to count rows. This
    // is why the episode has to be in the database first.
    const qint64 total = count(QStringLiteral("SELECT duration_s FROM episodes WHERE id = ?"), {episodeId});
    const int current = position < 0 ? int(total) : position;
    // An entry counts as finished from one second before the end. With a total of 80, position -1
    // becomes 80 and is finished, 79 is finished too, and 78 is not. An empty album slug stores a
    // null album, for an episode played outside one.
    exec(QStringLiteral("INSERT INTO play_history (id, owner_kind, owner_id, episode_id, album_id, current_duration, "
                        "total_duration, finished, last_played_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {seedId(QStringLiteral("history/") + ownerId + u'/' + episodeSlug), ownerKind, ownerId, episodeId,
          albumSlug.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(seedId(albumSlug)), current, total,
          current >= total - 1 ? 1 : 0, at(secondsBeforeBase)});
}

// viewedBeforeBase is the age of the last visit to the programme, with 0 meaning the base time.
// Subscriptions all start 90 days back.
void addSubscription(const char *user, int programme, qint64 viewedBeforeBase, bool active = true)
{
    const QString podcastSlug = QStringLiteral("podcast/%1").arg(programme);
    // An ended subscription keeps its row: the flag is set and the end is dated 5 days back. An
    // active one has a null end date.
    exec(QStringLiteral("INSERT INTO subscriptions (id, user_id, podcast_id, subscribed_at, unsubscribed, unsubscribed_at, "
                        "last_viewed_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {seedId(QStringLiteral("subscription/") + QString::fromLatin1(user) + u'/' + podcastSlug), id(user),
          seedId(podcastSlug), at(90 * kDay), active ? 0 : 1,
          active ? QVariant(QMetaType(QMetaType::QString)) : QVariant(at(5 * kDay)), at(viewedBeforeBase)});
}

// The row is just the pair of user and episode with a time; unlike most rows here it has no id
// derived from a slug.
void addFavouriteEpisode(const char *user, const char *episode, qint64 secondsBeforeBase)
{
    exec(QStringLiteral("INSERT INTO episode_favorites (user_id, episode_id, created_at) VALUES (?, ?, ?)"),
         {id(user), id(episode), at(secondsBeforeBase)});
}

void addFavouriteAlbum(const char *user, const char *album, qint64 secondsBeforeBase)
{
    exec(QStringLiteral("INSERT INTO album_favorites (user_id, album_id, created_at) VALUES (?, ?, ?)"),
         {id(user), id(album), at(secondsBeforeBase)});
}

// Longer comment threads for the player page's paging: episode/1/40 has 23
// comments (the newest, comment/e40-1, with 3 replies), episode/1/41 has 12,
// episode/1/42 has 25 with threads of 9, 2 and 1 replies; the video episode
// episode/3/5 has 12 (the newest, comment/v35-1, with 3 replies).
void addNumberedComments(const char *episodeSlug, const QString &stem, int count, const char *podcastSlug = "podcast/1")
{
    // Indexed by n % 4, so comment 1 is by user/newbie, 2 by user/host-1, 3 by user/demo and 4 by
    // user/listener. Reordering the names changes which comments user/demo owns.
    const char *const commenters[] = {"user/listener", "user/newbie", "user/host-1", "user/demo"};
    for (int n = 1; n <= count; ++n) {
        // The named byte arrays own the characters that addComment reads through plain pointers,
        // so they must live until the call returns.
        const QByteArray slug = (stem + QString::number(n)).toLatin1();
        const QByteArray text = QStringLiteral("第%1条留言：这一期讲得真好。").arg(n).toUtf8();
        // Each step goes an hour further back: comment 1 is 5 days and 1 hour old, comment 23 is 5
        // days and 23 hours old. The numbering therefore runs from newest to oldest.
        addComment(slug.constData(), 1, id(episodeSlug), id(podcastSlug), {}, {}, commenters[n % 4], text.constData(),
                   5 * kDay + n * kHour);
    }
}

void seedPlayerPageComments()
{
    addNumberedComments("episode/1/40", QStringLiteral("comment/e40-"), 23);
    const QString first = id("comment/e40-1");
    const char *const replies[] = {"说得对，我也这么觉得。", "同意楼上。", "期待下一期。"};
    // Replies run the other way from the comments: subtracting the hours makes reply 1 the oldest
    // and reply 3 the newest, and all of them later than the comment they answer.
    for (int n = 1; n <= 3; ++n) {
        const QByteArray slug = QStringLiteral("comment/e40-1/reply-%1").arg(n).toLatin1();
        addComment(slug.constData(), 1, id("episode/1/40"), id("podcast/1"), first, id("user/listener"), "user/newbie",
                   replies[n - 1], 5 * kDay - n * kHour);
    }
    addNumberedComments("episode/1/41", QStringLiteral("comment/e41-"), 12);

    // episode/1/42: 25 comments; e42-1 has 9 replies, e42-2 two, e42-3 one.
    // comment/e42-3, -7, -11 … and every third reply are user/demo's own.
    addNumberedComments("episode/1/42", QStringLiteral("comment/e42-"), 25);
    // Each pair is a comment's number and how many replies it gets; the number must be within the
    // 25 comments just added.
    const struct
    {
        int comment;
        int replies;
    } threads[] = {{1, 9}, {2, 2}, {3, 1}};
    for (const auto &thread : threads) {
        const QString parent = seedId(QStringLiteral("comment/e42-%1").arg(thread.comment));
        for (int n = 1; n <= thread.replies; ++n) {
            const QByteArray slug = QStringLiteral("comment/e42-%1/reply-%2").arg(thread.comment).arg(n).toLatin1();
            const QByteArray text = QStringLiteral("第%1条回复。").arg(n).toUtf8();
            // In the thread of 9, replies 3, 6 and 9 are by user/demo; the shorter threads never
            // reach a third. Reply 1 is 3 days and 23 hours old and reply 9 is 3 days and 15 hours
            // old, later than the parents from over 5 days back.
            addComment(slug.constData(), 1, id("episode/1/42"), id("podcast/1"), parent, id("user/listener"),
                       n % 3 == 0 ? "user/demo" : "user/newbie", text.constData(), 4 * kDay - n * kHour);
        }
    }

    // The podcast slug has to be given here, because the default is "podcast/1" and this episode
    // belongs to another programme.
    addNumberedComments("episode/3/5", QStringLiteral("comment/v35-"), 12, "podcast/3");
    const QString video = id("comment/v35-1");
    const char *const videoReplies[] = {"画面很清楚。", "看完又去听了音频版。", "求更多视频！"};
    for (int n = 1; n <= 3; ++n) {
        const QByteArray slug = QStringLiteral("comment/v35-1/reply-%1").arg(n).toLatin1();
        addComment(slug.constData(), 1, id("episode/3/5"), id("podcast/3"), video, id("user/listener"), "user/newbie",
                   videoReplies[n - 1], 5 * kDay - n * kHour);
    }
}

// Writes one busy thread with notifications, some single comments, two comments on programmes and
// two feedback threads, then hands over to the player page's threads.
void seedComments()
{
    const QString episode = id("episode/1/45");
    const QString hot = id("comment/hot");
    addComment("comment/hot", 1, episode, id("podcast/1"), {}, {}, "user/demo", "这首诗太美了，每天早上都要听一遍。", 3 * kDay);
    struct Reply
    {
        const char *commenter;
        const char *text;
        // When set, the reply stores user/demo as the mentioned user; the "@" in the text alone
        // doesn't set that column.
        bool mentionsDemo;
    };
    const Reply replies[] = {
        {"user/listener", "同感！主播的声音很温柔。", false},
        {"user/host-1", "谢谢收听，明天继续。", false},
        {"user/listener", "@禾友小明 你最喜欢哪一首？", true},
        {"user/host-1", "下周会讲宋词，敬请期待。", false},
        {"user/newbie", "刚发现这个节目，太棒了。", false},
        {"user/listener", "已经推荐给朋友了。", false},
        {"user/host-1", "感谢大家的支持。", false},
        {"user/demo", "我最喜欢《静夜思》。", false},
    };
    int n = 0;
    for (const Reply &reply : replies) {
        ++n;
        const QString replySlug = QStringLiteral("comment/hot/reply-%1").arg(n);
        const QByteArray replySlugUtf8 = replySlug.toUtf8();
        // Replies get newer as n grows: the first comes an hour after the opening comment and the
        // eighth 8 hours after it.
        addComment(replySlugUtf8.constData(), 1, episode, id("podcast/1"), hot, reply.mentionsDemo ? id("user/demo") : QString(),
                   reply.commenter, reply.text, 3 * kDay - n * kHour);
        // Users aren't notified of their own replies, so reply 8, by user/demo, is skipped. Of the
        // seven notifications, 1 to 4 are read and 5 to 7 unread. Each carries the same time as
        // its reply.
        if (QString::fromLatin1(reply.commenter) != QStringLiteral("user/demo"))
            addNotification(QStringLiteral("notification/hot/%1").arg(n), "user/demo", 1, seedId(replySlug), n <= 4,
                            3 * kDay - n * kHour);
    }
    addComment("comment/e1-2", 1, episode, id("podcast/1"), {}, {}, "user/listener", "每天的早餐时间就靠它了。", 2 * kDay);
    addComment("comment/e1-3", 1, episode, id("podcast/1"), {}, {}, "user/host-1", "欢迎大家留言想听的诗。", 2 * kDay - kHour);
    addComment("comment/e1-4", 1, episode, id("podcast/1"), {}, {}, "user/newbie", "朗读的节奏很舒服。", kDay);
    addComment("comment/e1-5", 1, episode, id("podcast/1"), {}, {}, "user/listener", "能不能出一期李白专题？", 12 * kHour);
    addComment("comment/e2-1", 1, id("episode/2/1"), id("podcast/2"), {}, {}, "user/demo", "张骞的故事听得入迷。", 20 * kDay);
    addComment("comment/e2-2", 1, id("episode/2/1"), id("podcast/2"), {}, {}, "user/listener", "历史原来这么有趣。", 19 * kDay);

    // Comments on a programme have no episode. The last argument is podcast_comment_type, 1 here
    // and 2 for the next one; the 0 before it leaves app_comment_type unset.
    addComment("comment/podcast-feedback", 2, {}, id("podcast/1"), {}, {}, "user/demo", "希望每期能附上诗词原文。",
               6 * kDay, 0, 1);
    addComment("comment/podcast-witness", 2, {}, id("podcast/2"), {}, {}, "user/listener", "听了一年，历史成绩提高了。",
               8 * kDay, 0, 2);

    // Feedback on the app names neither episode nor podcast. Only the opening comment passes an
    // app_comment_type, 1 here and 3 for the second thread; the replies keep the default 0.
    addComment("comment/feedback-1", 3, {}, {}, {}, {}, "user/demo", "播放时偶尔会卡顿一下。", 4 * kDay, 1);
    addComment("comment/feedback-1/reply-1", 3, {}, {}, id("comment/feedback-1"), {}, "user/support",
               "感谢反馈，我们已经记录这个问题，会尽快修复。", 4 * kDay - 2 * kHour);
    addComment("comment/feedback-1/reply-2", 3, {}, {}, id("comment/feedback-1"), {}, "user/demo", "好的，谢谢！",
               4 * kDay - 3 * kHour);
    addComment("comment/feedback-2", 3, {}, {}, {}, {}, "user/demo", "希望增加夜间模式。", 2 * kDay, 3);
    addComment("comment/feedback-2/reply-1", 3, {}, {}, id("comment/feedback-2"), {}, "user/support",
               "好建议！夜间模式已经在计划中。", 2 * kDay - kHour);
    // Points at the answer from user/support and repeats its time, so the two offsets have to be
    // changed together. One answer is read and the next is not, which gives both states.
    addNotification(QStringLiteral("notification/feedback-1"), "user/demo", 2, id("comment/feedback-1/reply-1"), true,
                    4 * kDay - 2 * kHour);
    addNotification(QStringLiteral("notification/feedback-2"), "user/demo", 2, id("comment/feedback-2/reply-1"), false,
                    2 * kDay - kHour);
    seedPlayerPageComments();
}

} // namespace

// Creates the accounts whose slugs the other seeding code names as hosts, commenters and owners.
// Hosts have no email and no password, which also gives them role 1.
void seedUsers()
{
    const char *const hosts[] = {"林老师", "陈晓", "王博士", "小禾", "周游", "李师傅"};
    // The hosts take numbers 10 to 15, leaving 1 to 5 for the accounts below, so no display id is
    // used twice.
    for (int i = 0; i < 6; ++i) {
        const QByteArray slugText = QStringLiteral("user/host-%1").arg(i + 1).toLatin1();
        const QByteArray name = QStringLiteral("host%1").arg(i + 1).toLatin1();
        addUser(slugText.constData(), name.constData(), hosts[i], nullptr, false, i + 1, false, 10 + i);
    }
    addUser("user/demo", "demo", "禾友小明", "demo@heyin.local", true, 7, false, 1);
    addUser("user/listener", "listener", "听友小红", "listener@heyin.local", true, 8, false, 2);
    addUser("user/newbie", "newbie", "新朋友", "newbie@heyin.local", true, 3, false, 3);
    // Has an email but can't sign in; the support flag still gives it role 2.
    addUser("user/support", "heyin-support", "禾音客服", "support@heyin.local", false, 1, true, 4);
    addUser("user/history", "history", "常听客", "history@heyin.local", true, 6, false, 5);
}

void seedActivity()
{
    addSubscription("user/demo", 1, 10 * kDay);
    addSubscription("user/demo", 2, 30 * kDay);
    addSubscription("user/demo", 3, 0);
    addSubscription("user/demo", 5, 7 * kDay);
    // The one ended subscription, kept so that the inactive state is present in the data.
    addSubscription("user/demo", 6, 20 * kDay, false);
    addSubscription("user/listener", 1, 4 * kDay);
    addSubscription("user/listener", 4, 0);

    addFavouriteEpisode("user/demo", "episode/1/45", kDay);
    addFavouriteEpisode("user/demo", "episode/1/44", 2 * kDay);
    addFavouriteEpisode("user/demo", "episode/2/3", 3 * kDay);
    addFavouriteEpisode("user/demo", "episode/3/1", 4 * kDay);
    addFavouriteEpisode("user/listener", "episode/1/45", kDay);
    addFavouriteAlbum("user/demo", "album/1/1", kDay);
    addFavouriteAlbum("user/demo", "album/2/1", 2 * kDay);

    const QString demo = id("user/demo");
    const QString user = QStringLiteral("user");
    addHistory(user, demo, QStringLiteral("episode/1/45"), QStringLiteral("album/1/2"), 20, kHour);
    // Position -1 makes this the finished entry among the ones user/demo has.
    addHistory(user, demo, QStringLiteral("episode/1/44"), QStringLiteral("album/1/2"), -1, 2 * kHour);
    addHistory(user, demo, QStringLiteral("episode/2/1"), QStringLiteral("album/2/1"), 10, kDay);
    addHistory(user, demo, QStringLiteral("episode/3/5"), {}, 3, 2 * kDay);
    addHistory(user, demo, QStringLiteral("episode/1/1"), QStringLiteral("album/1/1"), 15, 3 * kDay);
    // History can belong to a device instead of a user; the owner id is then the device's id and
    // owner_kind says which it is.
    const QString device = id("device/seeded");
    exec(QStringLiteral("INSERT INTO devices (id, created_at) VALUES (?, ?)"), {device, at(30 * kDay)});
    addHistory(QStringLiteral("device"), device, QStringLiteral("episode/2/2"), QStringLiteral("album/2/1"), 12, 5 * kHour);
    addHistory(QStringLiteral("device"), device, QStringLiteral("episode/4/1"), {}, 25, kDay);

    // Twelve entries of mixed kinds for one listener and for one device (more
    // than the ten a history list asks for), each with a video at a saved second.
    const struct
    {
        const char *episode;
        // Null when the episode was played outside an album.
        const char *album;
        // Seconds into the episode: 0 is the very start, and -1 stands for the full duration.
        int position;
    } listenerHistory[] = {
        {"episode/1/10", "album/1/1", 12}, {"episode/2/5", "album/2/1", 5}, {"episode/1/11", "album/1/1", -1},
        {"episode/2/6", nullptr, 0},       {"episode/1/12", nullptr, 20},   {"episode/3/7", nullptr, 0},
        {"episode/2/9", "album/2/2", 8},   {"episode/1/13", "album/1/1", 30}, {"episode/2/8", nullptr, 0},
        {"episode/1/14", nullptr, 15},     {"episode/4/1", "album/4/1", 10}, {"episode/1/15", nullptr, 5},
    },
      deviceHistory[] = {
        {"episode/3/1", "album/3/1", 10}, {"episode/4/5", nullptr, 6},      {"episode/3/2", nullptr, 20},
        {"episode/4/6", nullptr, 0},      {"episode/3/3", "album/3/1", -1}, {"episode/4/7", nullptr, 0},
        {"episode/3/4", nullptr, 15},     {"episode/4/2", "album/4/1", 12}, {"episode/3/8", nullptr, 9},
        {"episode/4/3", nullptr, 7},      {"episode/3/9", nullptr, 11},     {"episode/4/4", nullptr, 3},
    };
    const QString listener = id("user/history");
    const QString historyDevice = id("device/history");
    exec(QStringLiteral("INSERT INTO devices (id, created_at) VALUES (?, ?)"), {historyDevice, at(30 * kDay)});
    // One index walks both tables, so each needs at least 12 rows. Row 0 was played an hour before
    // the base time and row 11 twelve hours before, which makes the table order newest first.
    for (int i = 0; i < 12; ++i) {
        const auto &mine = listenerHistory[i];
        addHistory(user, listener, QString::fromLatin1(mine.episode),
                   mine.album ? QString::fromLatin1(mine.album) : QString(), mine.position, (i + 1) * kHour);
        const auto &theirs = deviceHistory[i];
        addHistory(QStringLiteral("device"), historyDevice, QString::fromLatin1(theirs.episode),
                   theirs.album ? QString::fromLatin1(theirs.album) : QString(), theirs.position, (i + 1) * kHour);
    }

    seedComments();
}

void seedSettings()
{
    // Values are paths without a host name.
    const struct
    {
        const char *key;
        const char *value;
    } settings[] = {
        {"userAgreementUrl", "/web/agreement.html"}, {"privacyPolicyUrl", "/web/privacy.html"},
        {"aboutUsUrl", "/web/about.html"},           {"faqUrl", "/web/faq.html"},
        {"shareAppQrCodeUrl", "/media/image/share-qr.png"}, {"shareAppUrl", "/webapp/"},
        {"webAppUrl", "/webapp"},
    };
    for (const auto &setting : settings) {
        exec(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
             {QString::fromLatin1(setting.key), QString::fromLatin1(setting.value)});
    }
    // The number comes from the build's version macro, so the stored row agrees with the built
    // version.
    const QString version = QStringLiteral(HEYIN_APP_VERSION);
    // The version code is the version without its dots, so "1.2.3" gives 123. remove() edits in
    // place, hence the copy. If anything but digits is left, toLongLong() returns 0.
    exec(QStringLiteral("INSERT INTO app_versions (id, platform_type, version_number, version_code, force_update, "
                        "release_notes, release_date) VALUES (?, 0, ?, ?, 0, ?, ?)"),
         {id("app-version/0"), version, QString(version).remove(u'.').toLongLong(), u8("当前已是最新版本"), at(30 * kDay)});
}

} // namespace standin
