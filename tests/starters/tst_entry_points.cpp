// Opening an episode by its kind and resuming play-history entries, through
// the app's own navigator, the audio service on the fake player and the
// stand-in server's albums.
#include "EntryPointFixture.h"
#include "base/GlobalLoader.h"
#include "bean/AlbumEpisodesBean.h"
#include "net/NetTransport.h"
#include "repository/AlbumRepository.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/SlowBuild.h"
#include "support/TaskWait.h"
#include "vm/common/EpisodeNavigationUtils.h"
#include "vm/common/PlayHistoryUtils.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// Used twice: to make the server answer this route in a prepared way, and to find out from its
// request log whether the album was asked for.
const QString kAlbumPath = u"/api/podcast-management/album-episode/flutter"_s;
const QString kAlbumId = u"5d6f0e1a-0000-4000-8000-000000000040"_s;
// Larger than the 30 episodes a resume puts in the queue, so that an episode can lie beyond them.
constexpr int kAlbumSize = 40;


} // namespace


// The server, the application and the seeded album serve all rows. The audio rig and the launcher
// are made anew in init(), and changes to the album's data are undone in cleanup().
class TstEntryPoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void episodeKinds_data();
    void episodeKinds();
    void historyResume_data();
    void historyResume();

private:
    RouteEntry *top() const { return NavigateUtils::instance().navigator()->current(); }
    // The album's n-th episode (0-based), as a record without album.
    AudioBean albumEpisode(int n) const;
    PlayHistoryBean entryFor(const AudioBean &episode, const QString &albumId, int seconds, bool finished) const;
    // Waits for the task while the rig's clock moves on.
    bool finish(const std::shared_ptr<TaskOutcome> &outcome);
    bool runUntil(const std::function<bool()> &condition);

    // Members are destroyed from the last to the first, so the rig, the application and the server
    // go before the two temporary directories.
    QTemporaryDir m_runtime;
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
    std::unique_ptr<MivoApp> m_app;
    std::unique_ptr<AudioServiceRig> m_rig;
    std::shared_ptr<FakeUrlLauncher> m_launcher;
    QList<AlbumEpisodesBean> m_album;
    // SQL statements with their values that put the store back; a row adds one before it edits,
    // and cleanup() runs them.
    QList<QPair<QString, QVariantList>> m_undo;
};

void TstEntryPoints::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    // The XDG rules want the runtime directory open to its owner only.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY(m_server.start());
    // Must follow start(), which settles the address, and come before the first request, the album
    // query below.
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());

    // An album of 40 episodes of the first programme, in publish order.
    QCOMPARE(m_server.execSql(u"INSERT INTO albums (id, podcast_id, name, rank) VALUES (?, ?, ?, 99)"_s,
                              {kAlbumId, StandinServer::seedId(u"podcast/1"_s), u"四十集专辑"_s}),
             qint64(1));
    // The sort value runs from 1 to 40 while m_album counts from 0, so m_album.at(7) is the seeded
    // episode 8.
    for (int n = 1; n <= kAlbumSize; ++n) {
        QCOMPARE(m_server.execSql(u"INSERT INTO album_episodes (id, album_id, episode_id, sort) VALUES (?, ?, ?, ?)"_s,
                                  {QUuid::createUuid().toString(QUuid::WithoutBraces), kAlbumId,
                                   StandinServer::seedId(u"episode/1/"_s + QString::number(n)), n}),
                 qint64(1));
    }
    const AlbumRepository repository;
    m_album = waitTask(repository.queryAllAudioListByAlbum(
        {{u"albumId"_s, kAlbumId}, {u"MaxResultCount"_s, kAlbumSize}, {u"SkipCount"_s, 0}}, false));
    QCOMPARE(m_album.size(), kAlbumSize);
    // Rows count on every album episode being playable. One of size 0 is left out of the queue
    // with a toast, which only the zeroSize row wants.
    for (const AlbumEpisodesBean &entry : std::as_const(m_album))
        QVERIFY(entry.episode && entry.episode->size > 0);

    m_app = std::make_unique<MivoApp>();
    QVERIFY(m_app->run());
    m_app->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    // The window can be shown before the first page is in place, and init() needs a navigator to
    // work on.
    QTRY_VERIFY(NavigateUtils::instance().navigator() && top());
}

void TstEntryPoints::init()
{
    // The last row's rig is still here when its init() failed (no cleanup()
    // then): it goes before the new one, whose service it would delete.
    m_rig.reset();
    m_rig = std::make_unique<AudioServiceRig>();
    m_rig->player->setAutoCompleteLoads(600000);
    // The application's code finds the audio service through AppUtils, so it has to point at this
    // row's rig before anything is opened.
    AppUtils::instance().audioService = m_rig->service;
    // A new launcher for each row, so its counts of questions and launches start from nothing.
    m_launcher = std::make_shared<FakeUrlLauncher>();
    UrlLauncherUtils::setLauncher(m_launcher);
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s);
    // Rows that expect no page to open check for a depth of 1, so each one has to start with the
    // home page alone.
    QTRY_COMPARE(NavigateUtils::instance().navigator()->depth(), 1);
    // The last row's page may still be asking (a video page's favourite state):
    // its answer, and a toast of its failure, belong to that row, not this one.
    QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, slowBuildMs(10000)));
}

// The undo list is emptied as it is taken, so a statement that fails is not run again after the
// next row.
void TstEntryPoints::cleanup()
{
    // Cleared before the rig goes, so that nothing reaches a deleted service through AppUtils.
    AppUtils::instance().audioService = nullptr;
    m_rig.reset();
    // The album lives in this server's store, so rows undo their own edits.
    for (const auto &[sql, values] : std::exchange(m_undo, {}))
        QVERIFY(m_server.execSql(sql, values) >= 0);
}

void TstEntryPoints::cleanupTestCase()
{
    m_app.reset();
    // The launcher is shared by the whole process, so the fake one must not stay in place after
    // the tests.
    UrlLauncherUtils::setLauncher(std::make_shared<DesktopUrlLauncher>());
}

// Needs n from 0 to 39; initTestCase() has checked that each of those entries has an episode to
// copy.
AudioBean TstEntryPoints::albumEpisode(int n) const
{
    AudioBean episode = *m_album.at(n).episode;
    episode.id = m_album.at(n).episodeId;
    // Leaves the history entry as the one place that can name an album, which the album rows
    // depend on.
    episode.albumId.reset();
    return episode;
}

// An empty albumId leaves the entry's album absent, not empty, and historyResume() then expects no
// album request. The position is given in seconds: 25 here becomes 25000 ms in the player.
PlayHistoryBean TstEntryPoints::entryFor(const AudioBean &episode, const QString &albumId, int seconds,
                                         bool finished) const
{
    PlayHistoryBean entry;
    entry.episodeId = episode.id;
    if (!albumId.isEmpty())
        entry.albumId = albumId;
    entry.currentDuration = seconds;
    entry.finished = finished;
    entry.episode = episode;
    return entry;
}

bool TstEntryPoints::finish(const std::shared_ptr<TaskOutcome> &outcome)
{
    return runUntil([&outcome] { return outcome->done; });
}

// Gives up after 20 seconds of real time. Each pass handles events for up to 5 ms and moves the
// rig's clock by 10 ms, so the service's time may run well ahead of real time.
bool TstEntryPoints::runUntil(const std::function<bool()> &condition)
{
    // Requests travel in real time, the service's timers on the rig's clock.
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_rig->clock.advance(10);
    }
    return condition();
}

void TstEntryPoints::episodeKinds_data()
{
    QTest::addColumn<AudioBean>("episode");
    QTest::addColumn<bool>("launcherAccepts");
    QTest::addColumn<QString>("route");      // empty: nothing pushed
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QStringList>("toasts");

    const auto video = AudioBean{.name = u"视频"_s, .fullUrl = u"http://h/v.mp4"_s, .id = u"v1"_s,
                                 .episodeType = EpisodeTypeEnum::video};
    // Has a url but an empty fullUrl. The web page is expected to get the empty text, so url is
    // not used as a second choice.
    const auto article = AudioBean{.name = u"长文"_s, .url = u"u"_s, .fullUrl = u""_s, .id = u"t1"_s,
                                   .episodeType = EpisodeTypeEnum::article};
    // The attachment has only a url, so the preview must fall back to "p.png" and not take the
    // episode's own url.
    const auto image = AudioBean{.url = u"http://h/cover"_s,
                                 .attachments = {AttachmentsBean{.url = u"p.png"_s, .resourceType = 5}},
                                 .id = u"i1"_s, .episodeType = EpisodeTypeEnum::image};
    // Both attachments are of the same type. The first is passed over for its upper-case ending,
    // so the preview shows b.webp.
    const auto upperCase = AudioBean{
        .url = u"http://h/cover"_s,
        .attachments = {AttachmentsBean{.url = u"x"_s, .fullUrl = u"http://h/A.JPG"_s, .resourceType = 1},
                        AttachmentsBean{.fullUrl = u"http://h/b.webp"_s, .resourceType = 1}},
        .id = u"i2"_s, .episodeType = EpisodeTypeEnum::image};
    // The article's copy keeps url "u" and the empty fullUrl; for this kind that counts as no
    // address, and a toast says so.
    auto other = article;
    other.episodeType = EpisodeTypeEnum::other;
    auto otherWeb = AudioBean{.fullUrl = u"https://example.com/page"_s, .id = u"o2"_s,
                              .episodeType = EpisodeTypeEnum::other};
    auto otherFile = AudioBean{.fullUrl = u"file:///etc/passwd"_s, .id = u"o3"_s,
                               .episodeType = EpisodeTypeEnum::other};

    // Audio rows take a seeded episode in initTestCase's album; marked by id "album:<n>".
    QTest::addRow("unknown kind plays") << AudioBean{.id = u"album:7"_s, .episodeType = EpisodeTypeEnum::unknown}
                                        << true << u"/play/audio"_s << QVariantMap{} << QStringList{};
    QTest::addRow("audio plays") << AudioBean{.id = u"album:8"_s, .episodeType = EpisodeTypeEnum::audio} << true
                                 << u"/play/audio"_s << QVariantMap{} << QStringList{};
    QTest::addRow("video") << video << true << u"/play/video"_s
                           << QVariantMap{{u"episode"_s, QVariant::fromValue(video)}} << QStringList{};
    QTest::addRow("article with empty fullUrl")
        << article << true << u"/web"_s << QVariantMap{{u"webTitle"_s, u"长文"_s}, {u"webUrl"_s, u""_s}}
        << QStringList{};
    QTest::addRow("article without name or address")
        << AudioBean{.id = u"t2"_s, .episodeType = EpisodeTypeEnum::article} << true << u"/web"_s
        << QVariantMap{{u"webTitle"_s, u"文章"_s}, {u"webUrl"_s, u""_s}} << QStringList{};
    QTest::addRow("image, handout attachment without fullUrl")
        << image << true << u"/images/preview"_s << QVariantMap{{u"text"_s, u"p.png"_s}, {u"id"_s, u"i1"_s}}
        << QStringList{};
    QTest::addRow("image, upper-case JPG does not qualify")
        << upperCase << true << u"/images/preview"_s
        << QVariantMap{{u"text"_s, u"http://h/b.webp"_s}, {u"id"_s, u"i2"_s}} << QStringList{};
    QTest::addRow("other without usable address")
        << other << true << QString() << QVariantMap{} << QStringList{u"没有可用的链接"_s};
    QTest::addRow("other, launcher refuses")
        << otherWeb << false << QString() << QVariantMap{} << QStringList{u"无法打开链接"_s};
    QTest::addRow("other, launcher opens") << otherWeb << true << QString() << QVariantMap{} << QStringList{};
    QTest::addRow("other, file address never handed on")
        << otherFile << true << QString() << QVariantMap{} << QStringList{u"无法打开链接"_s};
    // The id is checked before the kind. The next row would otherwise open the video page, yet it
    // expects the same toast and no page.
    QTest::addRow("no id") << AudioBean{.name = u"无编号"_s, .episodeType = EpisodeTypeEnum::audio} << true
                           << QString() << QVariantMap{} << QStringList{u"没有更多节目"_s};
    QTest::addRow("empty id") << AudioBean{.id = u""_s, .episodeType = EpisodeTypeEnum::video} << true
                              << QString() << QVariantMap{} << QStringList{u"没有更多节目"_s};
}

void TstEntryPoints::episodeKinds()
{
    QFETCH(AudioBean, episode);
    QFETCH(bool, launcherAccepts);
    QFETCH(QString, route);
    QFETCH(QVariantMap, arguments);
    QFETCH(QStringList, toasts);

    QString playedId;
    // "album:7" stands for the entry at index 7 of the seeded album. The copy brings its own kind,
    // so the row's kind is saved first and put back afterwards.
    if (episode.idValue().startsWith(u"album:"_s)) {
        const EpisodeTypeEnum::Value type = episode.episodeType;
        episode = albumEpisode(episode.idValue().mid(6).toInt());
        episode.episodeType = type;
        playedId = episode.idValue();
    }
    m_launcher->can = launcherAccepts;
    m_launcher->opens = launcherAccepts;
    ToastLog toastLog;
    LogCapture log;
    // What the tap opened, read as it opened: the web page hands its address
    // on and closes itself a moment later, which a slow turn of the event
    // loop can let happen before the page is looked at. The stack's other
    // moves are kept for a failure to name.
    Navigator *navigator = NavigateUtils::instance().navigator();
    // Holds copies of location and argument, since the entry itself may be gone by the time it is
    // compared.
    QList<std::pair<QString, QVariantMap>> opened; // location and argument
    QStringList moves;
    QList<QMetaObject::Connection> watching{
        connect(navigator, &Navigator::pushed, this,
                [&](RouteEntry *entry) {
                    opened.append({entry->location(), entry->argument().toMap()});
                    moves << u"push "_s + entry->location();
                }),
        connect(navigator, &Navigator::popped, this,
                [&](RouteEntry *entry) { moves << u"pop "_s + entry->location(); }),
        connect(navigator, &Navigator::replaced, this,
                [&](RouteEntry *entry) { moves << u"replace by "_s + entry->location(); })};
    // The slots write to local variables while the navigator lives on, so they must be
    // disconnected before the function ends. The guard also does this when a failed check returns
    // early, and it runs before those variables are destroyed.
    const auto stopWatching = qScopeGuard([&] {
        for (const QMetaObject::Connection &connection : std::as_const(watching))
            disconnect(connection);
    });
    EpisodeNavigationUtils::navigateToEpisode(episode);
    QCoreApplication::processEvents();

    QCOMPARE(toastLog.texts(), toasts);
    if (route.isEmpty()) {
        QCOMPARE(NavigateUtils::instance().navigator()->depth(), 1);
        QCOMPARE(moves, QStringList());
    } else {
        // Waits for the page, and on failure prints the moves the stack did make.
        QTRY_VERIFY2(!opened.isEmpty(), qPrintable(moves.join(u", "_s)));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst().first, route);
        const QVariantMap &given = opened.constFirst().second;
        // Only the keys a row lists are compared, so a page may be given further arguments.
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            QCOMPARE(given.value(it.key()), it.value());
    }
    if (!playedId.isEmpty()) {
        QVERIFY(runUntil([this] { return m_rig->player->calls().contains(u"play"_s); }));
        QVERIFY(m_rig->service->currentMediaItem());
        // A tapped episode replaces the queue by itself alone, without the rest of its album: one
        // source, started at index 0.
        QCOMPARE(episodeIds(m_rig->service->queue()), QStringList{playedId});
        QCOMPARE(episodeIdOf(*m_rig->service->currentMediaItem()), playedId);
        QCOMPARE(m_rig->player->calls().filter(u"setSources"_s), QStringList{u"setSources(1,@0)"_s});
    }
    if (playedId.isEmpty()) {
        // Only the video page stops the audio service, through its own stop.
        const bool isVideo = episode.episodeType == EpisodeTypeEnum::video && !route.isEmpty();
        QCOMPARE(log.contains(u"Audio playback stopped successfully"_s), isVideo);
        QCOMPARE(m_rig->player->calls().filter(u"setSources"_s), QStringList{});
    }
    if (episode.episodeType == EpisodeTypeEnum::other && episode.fullUrl && episode.fullUrl->startsWith(u"http"_s)) {
        // A launch is recorded exactly when the launcher accepts the address.
        QCOMPARE(m_launcher->launches.isEmpty(), !launcherAccepts);
    }
    if (episode.fullUrl && episode.fullUrl->startsWith(u"file:"_s))
        QCOMPARE(m_launcher->asks, 0);
}

void TstEntryPoints::historyResume_data()
{
    // Filled in historyResume from the seeded album: each row names positions
    // in it.
    QTest::addColumn<QString>("kind");
    QTest::addRow("finished entry loads at 0 s") << u"finished"_s;
    QTest::addRow("unfinished entry loads at its second") << u"unfinished"_s;
    QTest::addRow("album named by the entry only") << u"album"_s;
    QTest::addRow("size-0 album episode before the resumed one") << u"zeroSize"_s;
    QTest::addRow("entry already in the queue") << u"queued"_s;
    QTest::addRow("five history entries not in the queue") << u"historyList"_s;
    QTest::addRow("album route failing") << u"serverError"_s;
    QTest::addRow("album answer of another shape") << u"notAList"_s;
    QTest::addRow("album entries without episodes") << u"noEpisodes"_s;
    QTest::addRow("episode beyond the album's first 30") << u"beyond30"_s;
    QTest::addRow("video entry") << u"video"_s;
}

// Each kind sets up an entry and what should follow: the queue's ids, the index and position it
// starts at, and the toasts. The common part after the branches then resumes the entry and
// compares.
void TstEntryPoints::historyResume()
{
    QFETCH(QString, kind);
    FakeMediaPlayer *player = m_rig->player;
    AudioPlayerService *service = m_rig->service;

    PlayHistoryBean entry;
    QList<PlayHistoryBean> historyList;
    QStringList queue;       // expected episode ids
    int start = 0;
    qint64 positionMs = 0;
    QStringList toasts;
    bool plays = true;
    bool wholeQueueLoaded = true;

    // Ids from index "from" up to but not including "to", in album order; skip leaves out one
    // index, so (0, 30, 1) gives 29 ids.
    auto albumIds = [this](int from, int to, int skip = -1) {
        QStringList ids;
        for (int i = from; i < to; ++i)
            if (i != skip)
                ids << m_album.at(i).episodeIdValue();
        return ids;
    };

    if (kind == u"finished"_s || kind == u"unfinished"_s) {
        const bool finished = kind == u"finished"_s;
        entry = entryFor(albumEpisode(2), QString(), 25, finished);
        queue = {entry.episodeIdValue()};
        // A finished episode starts over at 0; an unfinished one goes on at its 25 s.
        positionMs = finished ? 0 : 25000;
    } else if (kind == u"album"_s) {
        entry = entryFor(albumEpisode(5), kAlbumId, 25, false);
        // A history list is passed too, but the entry names an album, so the queue must be the
        // album's first 30 and not these two.
        historyList = {entryFor(albumEpisode(33), QString(), 1, false), entry};
        queue = albumIds(0, 30);
        start = 5;
        positionMs = 25000;
    } else if (kind == u"zeroSize"_s) {
        const QString id = m_album.at(1).episodeIdValue();
        // The undo is noted before the edit, so cleanup() restores the size even if a later check
        // fails.
        m_undo.append({u"UPDATE episodes SET size_bytes = ? WHERE id = ?"_s, {m_album.at(1).episode->size, id}});
        QCOMPARE(m_server.execSql(u"UPDATE episodes SET size_bytes = 0 WHERE id = ?"_s, {id}), qint64(1));
        entry = entryFor(albumEpisode(4), kAlbumId, 25, false);
        queue = albumIds(0, 30, 1);
        // The episode sits at index 4 in the album, but index 1 has been left out before it, so it
        // moves up to 3.
        start = 3;
        positionMs = 25000;
        toasts = {m_album.at(1).episode->nameValue() + u"当前资源不可播放"_s};
    } else if (kind == u"queued"_s) {
        QList<MediaItem> items;
        for (int i = 0; i < 3; ++i)
            items << AppUtils::convertAudioBeanToMediaItemBean(albumEpisode(i));
        // The entry's episode is already playing in this queue, so a resume should only seek;
        // wholeQueueLoaded = false then expects no setSources at all.
        auto outcome = startTask(service->playNewQueue(items, 1));
        QVERIFY(finish(outcome));
        QVERIFY(service->isPlaying());
        entry = entryFor(albumEpisode(1), QString(), 25, false);
        queue = albumIds(0, 3);
        start = 1;
        positionMs = 25000;
        wholeQueueLoaded = false;
    } else if (kind == u"historyList"_s) {
        // Another episode plays first, so the entry is not in the present queue and the history
        // list has to become the new one.
        auto outcome = startTask(service->playNewQueue({AppUtils::convertAudioBeanToMediaItemBean(albumEpisode(20))}, 0));
        QVERIFY(finish(outcome));
        for (int i = 10; i < 15; ++i)
            historyList << entryFor(albumEpisode(i), QString(), i, false);
        // The third of the entries 10 to 14 is episode 12, saved at 12 s: index 2 and 12000 ms.
        entry = historyList.at(2);
        queue = albumIds(10, 15);
        start = 2;
        positionMs = 12000;
    } else if (kind == u"serverError"_s || kind == u"notAList"_s) {
        if (kind == u"serverError"_s) {
            QVERIFY(m_server.failNext(u"GET"_s, kAlbumPath, 500, 1,
                                      R"({"error":{"code":"500","message":"专辑服务出错"}})"));
            // The server's own message comes first, then the notice of an empty album playlist.
            // The resume still goes on with the entry's episode alone.
            toasts = {u"专辑服务出错"_s, u"专辑播放列表为空"_s};
        } else {
            // Valid JSON with status 200, but not the shape of an album page. It gives one toast,
            // and the single episode still plays.
            QVERIFY(m_server.canned(u"GET"_s, kAlbumPath, 200, "[1, 2]"));
            toasts = {u"加载专辑播放列表失败"_s};
        }
        entry = entryFor(albumEpisode(6), kAlbumId, 25, false);
        queue = {entry.episodeIdValue()};
        positionMs = 25000;
    } else if (kind == u"noEpisodes"_s) {
        QVERIFY(m_server.canned(u"GET"_s, kAlbumPath, 200,
                                R"({"items":[{"episodeId":"e1","albumId":"a"},{"episodeId":"e2"}],"totalCount":2})"));
        entry = entryFor(albumEpisode(6), kAlbumId, 25, false);
        // The album did answer, but none of its entries holds an episode; in this case nothing is
        // played, not even the entry itself.
        toasts = {u"专辑中没有有效的音频"_s};
        plays = false;
    } else if (kind == u"beyond30"_s) {
        entry = entryFor(albumEpisode(35), kAlbumId, 25, false);
        // The album is asked for, but index 35 is not among the 30 episodes queued from it, so the
        // episode plays alone and without a toast.
        queue = {entry.episodeIdValue()};
        positionMs = 25000;
    } else if (kind == u"video"_s) {
        AudioBean episode = albumEpisode(3);
        episode.episodeType = EpisodeTypeEnum::video;
        entry = entryFor(episode, kAlbumId, 25, false);
        plays = false;
    }

    // Drops the calls made while preparing the "queued" and "historyList" rows, which would
    // otherwise be counted as loads of the resume.
    player->clearCalls();
    // Marks the place in the server's request log, so only requests made by this resume are looked
    // at.
    const qint64 since = m_server.lastSequence();
    ToastLog toastLog;
    auto outcome = startTask(PlayHistoryUtils::playHistoryItem(entry, historyList));
    QVERIFY(finish(outcome));
    QCOMPARE(outcome->error, QString());

    bool albumAsked = false;
    for (const QJsonValue &request : m_server.requests(since))
        albumAsked = albumAsked || request.toObject().value(u"path"_s).toString().startsWith(kAlbumPath);
    // The album is asked for whenever the entry names one, except for a video, which opens its
    // page instead.
    QCOMPARE(albumAsked, entry.albumId.has_value() && kind != u"video"_s);
    QCOMPARE(toastLog.texts(), toasts);
    if (kind == u"video"_s) {
        // Waited for, since the page may open after the task has ended.
        QTRY_COMPARE(top()->location(), u"/play/video"_s);
        QCOMPARE(top()->argument().toMap().value(u"episode"_s).value<AudioBean>().idValue(), entry.episodeIdValue());
    }
    if (!plays) {
        QCOMPARE(player->calls().filter(u"setSources"_s), QStringList{});
        QCOMPARE(player->calls().filter(u"seek"_s), QStringList{});
        return;
    }
    // The queued case seeks without waiting.
    QTRY_VERIFY(!player->calls().filter(u"seek"_s).isEmpty() || positionMs == 0);
    QCOMPARE(episodeIds(service->queue()), queue);
    QVERIFY(service->currentMediaItem());
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), queue.at(start));
    // The index has to match as well as the item, or skipping to the next episode would start from
    // the wrong place.
    QCOMPARE(player->currentIndex(), std::optional<int>(start));
    QCOMPARE(player->position(), positionMs);
    // The queue must arrive in a single load that already starts at the right index:
    // setSources(30,@5) for the album row, setSources(29,@3) for the one with a size-0 episode.
    const QStringList loads = player->calls().filter(u"setSources"_s);
    if (wholeQueueLoaded)
        QCOMPARE(loads, QStringList{u"setSources(%1,@%2)"_s.arg(queue.size()).arg(start)});
    else
        QCOMPARE(loads, QStringList{});
}

QTEST_MAIN(TstEntryPoints)
#include "tst_entry_points.moc"
