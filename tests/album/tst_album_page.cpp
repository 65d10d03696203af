#include "app/QmlRegistration.h"
#include "base/ToastHost.h"
#include "base/UrlLauncherUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "repository/PlayHistoryRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MediaSession.h"
#include "support/AppSignIn.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeUrlLauncher.h"
#include "support/ManualClock.h"
#include "support/QmlHarness.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/ImageUtils.h"
#include "utils/AppUtils.h"
#include "vm/program/DocumentUtils.h"
#include "vm/program/RecColDetailsViewModel.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>
#include <memory>


using namespace Qt::StringLiterals;

namespace {

// These are compared for equality with the path in the server's log, which keeps the query apart,
// so they must be whole paths without parameters.
const QString kEpisodePath = u"/api/podcast-management/album-episode/flutter"_s;
const QString kHistoryPath = u"/api/podcast-management/play-history/album/latest"_s;

} // namespace

// Qt Test runs the slots in the order declared and on one object, so the server's store, the
// manual clock and the app's singletons carry over from one test to the next. init() and cleanup()
// put back only the identity, the recorded launches and the audio service.
class TstAlbumPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void barAlpha_data();
    void barAlpha();
    void attachmentIcons_data();
    void attachmentIcons();
    void formatDuration_data();
    void formatDuration();
    void playedTime_data();
    void playedTime();
    void attachmentLinks_data();
    void attachmentLinks();

    void fullPageAsksOneMore();
    void entryWithoutEpisodeIsSkipped();
    void reversedOrderTapsServerIndex();
    void noAlbumIdRequestsNothing();
    void historyThrottle();
    void historyIdentity_data();
    void historyIdentity();
    void historyFailureIsNotCached();
    void cardTapSeeks_data();
    void cardTapSeeks();
    void favouriteFailureKeepsTheStar();

    void pageScrollsToTheEnd();

private:
    // An album of `count` episodes of programme 1 (episode n at sort n), made
    // in this server's store; `missingAt` (1-based) points one entry at no episode.
    QString makeAlbum(const QString &slug, int count, int missingAt = 0);
    QList<QUrlQuery> requestsTo(const QString &path, qint64 since);
    std::unique_ptr<RecColDetailsViewModel> startedModel(const QString &albumId);

    // Members are destroyed in reverse order: the QML engine goes before the launcher and the
    // server, and the temporary directories go last.
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_standin;
    // Shared with UrlLauncherUtils, so a test can still read here what was launched through it.
    std::shared_ptr<FakeUrlLauncher> m_launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<QmlHarness> m_qml;
    // Never set back between tests; they only advance it, so a test must count from its own start
    // and not from an absolute time.
    ManualClock m_clock;
    QString m_album30;
    QString m_albumGap;
    QString m_album3;
};

// The order matters: the directories are in place before the app's singletons are used, the base
// URL is known once the server has started, and the albums need its running store.
void TstAlbumPage::initTestCase()
{
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_standin.start(), qPrintable(m_standin.output()));
    AppNet::instance().setBaseUrl(m_standin.baseUrl().toString());
    UrlLauncherUtils::setLauncher(m_launcher);
    m_album30 = makeAlbum(u"test-album/30"_s, 30);
    // Thirty entries of which the fifth points at no episode: a full page on the server that
    // yields 29 episodes.
    m_albumGap = makeAlbum(u"test-album/gap"_s, 30, 5);
    m_album3 = makeAlbum(u"test-album/3"_s, 3);
    m_qml = std::make_unique<QmlHarness>();
    // The factory has to be set before the engine makes its first network access manager, so it
    // comes before any page is loaded.
    m_qml->engine().setNetworkAccessManagerFactory(&ImageCacheFactory::instance());
}

// Runs before each row of a table as well as before each plain test. The starting point is a
// signed-out listener on a known device with no audio service; a test that needs another identity
// sets it after this.
void TstAlbumPage::init()
{
    UserData::getInstance().setStringValue(PrefKeys::id, QString());
    UserData::getInstance().setStringValue(PrefKeys::myDefId, u"device-7"_s);
    signOutApp();
    AppUtils::instance().audioService = nullptr;
    m_launcher->launches.clear();
}

// Runs after a failed test too, where QCOMPARE or QVERIFY has returned early. The shared pointer
// is cleared before the service is reset, so AppUtils does not keep pointing at a service that has
// gone.
void TstAlbumPage::cleanup()
{
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
}

// Copies a seeded album's row and changes only what the tests depend on, so the required columns
// keep valid values. The new id is derived from the slug, so two albums need two slugs.
QString TstAlbumPage::makeAlbum(const QString &slug, int count, int missingAt)
{
    const QString albumId = StandinServer::seedId(slug);
    const QString model = StandinServer::seedId(u"album/1/1"_s);
    // The placeholders are filled in order: the new id, the new name, then the id of the album
    // copied from. The SELECT takes the remaining columns from that row.
    m_standin.execSql(u"INSERT INTO albums (id, podcast_id, category_id, name, description, logo_file, material_file, "
                      "attachments_style, finished, is_private, rank, played_count) SELECT ?, podcast_id, category_id, "
                      "?, description, logo_file, NULL, 'list', 0, 0, 900, played_count FROM albums WHERE id = ?"_s,
                      {albumId, u"测试专辑 %1"_s.arg(count), model});
    // Counting starts at 1, so the default missingAt of 0 matches no entry and the album has no
    // gap.
    for (int n = 1; n <= count; ++n) {
        const QString episode = n == missingAt ? StandinServer::seedId(u"episode/none"_s)
                                               : StandinServer::seedId(u"episode/1/%1"_s.arg(n));
        // The entry's id is built from the slug as well as n, because the albums share episodes:
        // entry 3 of two albums names the same episode but needs an id of its own.
        m_standin.execSql(u"INSERT INTO album_episodes (id, album_id, episode_id, sort) VALUES (?, ?, ?, ?)"_s,
                          {StandinServer::seedId(slug + u"/entry/%1"_s.arg(n)), albumId, episode, n});
    }
    return albumId;
}

// Returns the queries of the matching requests in the log's order, as a snapshot. A request still
// on its way is not in it, so callers poll with QTRY_COMPARE when they expect one.
QList<QUrlQuery> TstAlbumPage::requestsTo(const QString &path, qint64 since)
{
    QList<QUrlQuery> out;
    for (const QJsonValue &r : m_standin.requests(since)) {
        const QJsonObject request = r.toObject();
        if (request.value(u"path"_s).toString() == path)
            out << QUrlQuery(request.value(u"query"_s).toString());
    }
    return out;
}

// Returns as soon as loading has been started, before any answer, so callers wait for the episode
// count or a loading flag. The clock is set before start() so that the first load is already timed
// by it.
std::unique_ptr<RecColDetailsViewModel> TstAlbumPage::startedModel(const QString &albumId)
{
    auto vm = std::make_unique<RecColDetailsViewModel>();
    vm->setClock(&m_clock);
    vm->start({{u"albumId"_s, albumId}});
    return vm;
}

// ---- tables ----

void TstAlbumPage::barAlpha_data()
{
    // The expected values fit offset / 100 * 255 rounded up: 11 gives 28.05 and so 29, 50 gives
    // 127.5 and so 128. Offsets up to 10, negative ones included, stay at 0, and 150 is held at
    // 255.
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("alpha");
    QTest::addRow("0") << 0.0 << 0;
    QTest::addRow("10") << 10.0 << 0;
    QTest::addRow("11") << 11.0 << 29;
    QTest::addRow("50") << 50.0 << 128;
    QTest::addRow("150") << 150.0 << 255;
    QTest::addRow("negative") << -30.0 << 0;
}

void TstAlbumPage::barAlpha()
{
    QFETCH(double, offset);
    QFETCH(int, alpha);
    QCOMPARE(RecColDetailsViewModel::barAlphaFor(offset), alpha);
    RecColDetailsViewModel vm;
    QSignalSpy changes(&vm, &RecColDetailsViewModel::barAlphaChanged);
    vm.changeBarBackground(offset);
    vm.changeBarBackground(offset); // the same alpha again notifies nothing
    QCOMPARE(vm.barAlpha(), alpha);
    // A new model already has alpha 0, so a row expecting 0 sees no signal even from the first
    // call; the other rows see one from two calls.
    QCOMPARE(changes.size(), alpha == 0 ? 0 : 1);
}

// The rows fix three rules: case does not matter, only the part after the last dot counts
// (b.tar.gz is judged by gz), and a name without a dot is taken whole as the extension. What is
// not recognised gets the plain file icon.
void TstAlbumPage::attachmentIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addRow("capital PDF") << u"a.PDF"_s << u"picture_as_pdf"_s;
    QTest::addRow("tar.gz") << u"b.tar.gz"_s << u"insert_drive_file"_s;
    QTest::addRow("no dot") << u"notes"_s << u"insert_drive_file"_s;
    QTest::addRow("bare extension") << u"pdf"_s << u"picture_as_pdf"_s;
    QTest::addRow("word") << u"讲义.docx"_s << u"description"_s;
    QTest::addRow("sheet") << u"x.xls"_s << u"table_chart"_s;
    QTest::addRow("slides") << u"x.pptx"_s << u"slideshow"_s;
    QTest::addRow("picture") << u"x.webp"_s << u"image"_s;
    QTest::addRow("audio") << u"x.m4a"_s << u"audio_file"_s;
    QTest::addRow("video") << u"x.mov"_s << u"video_file"_s;
    QTest::addRow("archive") << u"x.7z"_s << u"folder_zip"_s;
    QTest::addRow("empty") << u""_s << u"insert_drive_file"_s;
}

void TstAlbumPage::attachmentIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(RecColDetailsViewModel::attachmentIcon(name), icon);
}

// 3725 is 1 * 3600 + 2 * 60 + 5. The hours appear only when there are some, while minutes and
// seconds keep two digits even at 0.
void TstAlbumPage::formatDuration_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addRow("3725") << 3725 << u"01:02:05"_s;
    QTest::addRow("59") << 59 << u"00:59"_s;
    QTest::addRow("0") << 0 << u"00:00"_s;
}

void TstAlbumPage::formatDuration()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(AppUtils::formatDuration(seconds), text);
}

// Units are cut down, not rounded: 90 minutes is 1 hour, 15 days is 2 weeks, 45 days is 1 month. A
// time in the future, as from a clock that runs ahead, reads as just now.
void TstAlbumPage::playedTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::addRow("30 s") << 30LL << u"刚刚"_s;
    QTest::addRow("future") << -600LL << u"刚刚"_s;
    QTest::addRow("90 min") << 90LL * 60 << u"1小时前"_s;
    QTest::addRow("59 min") << 59LL * 60 << u"59分钟前"_s;
    QTest::addRow("26 h") << 26LL * 3600 << u"昨天"_s;
    QTest::addRow("2 days") << 2LL * 86400 << u"前天"_s;
    QTest::addRow("5 days") << 5LL * 86400 << u"5天前"_s;
    QTest::addRow("15 days") << 15LL * 86400 << u"2周前"_s;
    QTest::addRow("45 days") << 45LL * 86400 << u"1个月前"_s;
    QTest::addRow("400 days") << 400LL * 86400 << u"很久以前"_s;
}

void TstAlbumPage::playedTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    // A fixed UTC time keeps the result independent of the day and the machine's zone: 30 seconds
    // ago becomes 2026-03-05T11:59:30Z. At noon, 26 hours back is 10:00 on the day before.
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    const QString at = now.addSecs(-secondsAgo).toString(Qt::ISODate);
    QCOMPARE(RecColDetailsViewModel::formatPlayedTime(at, now), text);
    // An empty or unreadable time gives an empty text, so the caller has nothing to show instead
    // of a wrong age.
    QCOMPARE(RecColDetailsViewModel::formatPlayedTime(u""_s, now), QString());
    QCOMPARE(RecColDetailsViewModel::formatPlayedTime(u"昨天下午"_s, now), QString());
}

// fullUrl wins over externalUrl, which wins over url. Having no link and having one with a refused
// scheme are told apart by their toasts, and neither may reach the launcher.
void TstAlbumPage::attachmentLinks_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QString>("opened"); // "" : nothing opened
    QTest::addColumn<QString>("toast");  // "" : no toast
    QTest::addRow("url only") << QVariantMap{{u"url"_s, u"https://x.example/u"_s}} << u"https://x.example/u"_s << u""_s;
    QTest::addRow("external before url")
        << QVariantMap{{u"url"_s, u"https://x.example/u"_s}, {u"externalUrl"_s, u"https://x.example/e"_s}}
        << u"https://x.example/e"_s << u""_s;
    QTest::addRow("full first") << QVariantMap{{u"fullUrl"_s, u"https://x.example/f"_s},
                                               {u"externalUrl"_s, u"https://x.example/e"_s}}
                                << u"https://x.example/f"_s << u""_s;
    QTest::addRow("none") << QVariantMap{} << u""_s << u"链接地址为空"_s;
    QTest::addRow("file scheme") << QVariantMap{{u"url"_s, u"file:///etc/passwd"_s}} << u""_s << u"无法打开链接"_s;
    QTest::addRow("custom handler") << QVariantMap{{u"url"_s, u"steam://run/1"_s}} << u""_s << u"无法打开链接"_s;
}

void TstAlbumPage::attachmentLinks()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QString, opened);
    QFETCH(QString, toast);
    AttachmentsBean attachment;
    // Only the fields named in the row are set, so an absent link keeps the bean's default instead
    // of becoming an empty string.
    if (fields.contains(u"url"_s))
        attachment.url = fields.value(u"url"_s).toString();
    if (fields.contains(u"externalUrl"_s))
        attachment.externalUrl = fields.value(u"externalUrl"_s).toString();
    if (fields.contains(u"fullUrl"_s))
        attachment.fullUrl = fields.value(u"fullUrl"_s).toString();
    // The album's record carries the attachment; opening goes through the model.
    AlbumBean album;
    album.attachments = {attachment};
    auto vm = std::make_unique<RecColDetailsViewModel>();
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    vm->setAlbumForTest(album);
    vm->openAttachment(0);
    // Nothing is awaited here: the launch or the toast must have happened by the time
    // openAttachment() returns. Nothing launched reads as an empty string, which equals the
    // table's "".
    QCOMPARE(m_launcher->launches.isEmpty() ? QString() : m_launcher->launches.first().first.toString(), opened);
    QCOMPARE(toasts.isEmpty() ? QString() : toasts.first().first().toString(), toast);
}

// ---- paging ----

void TstAlbumPage::fullPageAsksOneMore()
{
    // Taken before the model starts, since start() itself may send the first request.
    const qint64 since = m_standin.lastSequence();
    auto vm = startedModel(m_album30);
    QTRY_COMPARE(vm->episodes()->count(), 30);
    // Thirty episodes fill the page of 30 exactly, so the model cannot know yet that they are the
    // last. It takes a second request, from 30 on, which comes back empty, to settle that.
    QVERIFY(vm->canLoadMore());
    QVERIFY(!vm->firstPageLoading());
    vm->loadMoreDoSomething();
    QTRY_VERIFY(!vm->canLoadMore());
    const auto pages = requestsTo(kEpisodePath, since);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(pages.at(0).queryItemValue(u"MaxResultCount"_s), u"30"_s);
    QCOMPARE(pages.at(1).queryItemValue(u"SkipCount"_s), u"30"_s);
    QCOMPARE(vm->episodes()->count(), 30);
    // Every episode is listed under this album.
    for (const AudioBean &e : vm->episodeList())
        QCOMPARE(e.albumIdValue(), m_album30);
}

void TstAlbumPage::entryWithoutEpisodeIsSkipped()
{
    auto vm = startedModel(m_albumGap);
    // 30 entries less the one without an episode; the check below makes sure no blank record
    // stands in its place.
    QTRY_COMPARE(vm->episodes()->count(), 29);
    QVERIFY(vm->canLoadMore()); // the skipped entry still made the page full
    QVERIFY(!vm->episodeList().contains(AudioBean{}));
}

// Reversing changes only what the rows show. The tap and the play queue keep using the server's
// order, so a row has to hand on its server index and not its row number.
void TstAlbumPage::reversedOrderTapsServerIndex()
{
    auto *player = new FakeMediaPlayer;
    player->setAutoCompleteLoads(60000);
    // The service runs on the real clock, unlike the model, because the waits below let real time
    // pass for it.
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    // The model is not handed the service; it is reached through AppUtils, so this comes before
    // the model is used.
    AppUtils::instance().audioService = service;
    auto vm = startedModel(m_album3);
    QTRY_COMPARE(vm->episodes()->count(), 3);
    const QList<AudioBean> list = vm->episodeList();
    const QStringList ids{list.at(0).idValue(), list.at(1).idValue(), list.at(2).idValue()};
    QCOMPARE(ids.at(0), StandinServer::seedId(u"episode/1/1"_s));

    vm->flashbackList();
    QVERIFY(vm->reversed());
    QStringList shown;
    for (int row = 0; row < 3; ++row)
        shown << vm->episodes()->data(vm->episodes()->index(row), RecordListModel::RecordRole).value<AudioBean>().idValue();
    QCOMPARE(shown, (QStringList{ids.at(2), ids.at(1), ids.at(0)}));

    // Row 0 shows C; its tap hands the server index 2 on.
    const int serverIndex =
        vm->episodes()->data(vm->episodes()->index(0), RecordListModel::IndexRole).toInt();
    QCOMPARE(serverIndex, 2);
    vm->tapEpisode(serverIndex);
    QTRY_COMPARE(service->queue().size(), 3);
    QTRY_COMPARE(episodeIdOf(service->currentMediaItem().value_or(MediaItem{})), ids.at(2));
    // The queue still begins with A although the list is shown from C.
    QCOMPARE(episodeIdOf(service->queue().first()), ids.at(0));

    // "播放全部" starts at A whatever the display order.
    vm->playAll();
    QTRY_COMPARE(episodeIdOf(service->currentMediaItem().value_or(MediaItem{})), ids.at(0));
    // Let the new queue finish loading before the service goes away.
    QTRY_VERIFY(service->isPlaying() && player->calls().contains(u"setSources(3,@0)"_s));
    // The fake player records its calls as text, so the wait can look for play as the last of
    // them.
    QTRY_VERIFY(player->calls().endsWith(u"play"_s));
}

void TstAlbumPage::noAlbumIdRequestsNothing()
{
    const qint64 since = m_standin.lastSequence();
    auto vm = std::make_unique<RecColDetailsViewModel>();
    // The argument is there but holds null, which must count as no album, just like an absent one.
    vm->start({{u"albumId"_s, QVariant::fromValue(nullptr)}});
    QTest::qWait(200); // a request would have reached the server by now
    // The previous row's play-history save may still arrive; it is not ours.
    int ours = 0;
    for (const QJsonValue &entry : m_standin.requests(since)) {
        // The card's own request ends in /album/latest, so leaving out paths that end in
        // /play-history does not hide it.
        if (!entry.toObject().value(u"path"_s).toString().endsWith(u"/play-history"_s))
            ++ours;
    }
    QCOMPARE(ours, 0);
    QVERIFY(!vm->hasAlbum());
    QCOMPARE(vm->episodes()->count(), 0);
}

// ---- continue-listening card ----

void TstAlbumPage::historyThrottle()
{
    const qint64 since = m_standin.lastSequence();
    auto vm = startedModel(m_album30);
    QTRY_COMPARE(requestsTo(kHistoryPath, since).size(), 1);
    // The clock stays still until the answer is in, so the age of the answer is counted from
    // before the first advance.
    QTRY_VERIFY(!vm->historyLoading());

    m_clock.advance(20'000);
    vm->applicationResumed();
    // Gives a request that waits on the model's clock its turn; without this step a missing
    // request would prove nothing.
    m_clock.advance(500);
    QTest::qWait(100); // a request would have been sent by now
    QCOMPARE(requestsTo(kHistoryPath, since).size(), 1);

    // 20 + 0.5 + 11 = 31.5 seconds. The first resume, at 20 seconds, may not ask again and this
    // one must, so the limit lies between the two.
    m_clock.advance(11'000); // 31.5 s after the answer
    vm->applicationResumed();
    m_clock.advance(500);
    QTRY_COMPARE(requestsTo(kHistoryPath, since).size(), 2);
}

// The user id goes before the device id, and either is sent in the same deviceId parameter. With
// neither there is nobody to ask for, so no request goes out.
void TstAlbumPage::historyIdentity_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QString>("sent"); // "" : no request
    QTest::addRow("signed out") << u""_s << u"device-7"_s << u"device-7"_s;
    QTest::addRow("signed in") << u"user-42"_s << u"device-7"_s << u"user-42"_s;
    QTest::addRow("neither") << u""_s << u""_s << u""_s;
}

void TstAlbumPage::historyIdentity()
{
    QFETCH(QString, userId);
    QFETCH(QString, deviceId);
    QFETCH(QString, sent);
    UserData::getInstance().setStringValue(PrefKeys::id, userId);
    UserData::getInstance().setStringValue(PrefKeys::myDefId, deviceId);
    const qint64 since = m_standin.lastSequence();
    auto vm = startedModel(m_album3);
    // In the row without a request the loading flag may be down from the start, so the arrival of
    // the episodes shows that the start has run its course.
    QTRY_COMPARE(vm->episodes()->count(), 3);
    QTRY_VERIFY(!vm->historyLoading());
    const auto asked = requestsTo(kHistoryPath, since);
    QCOMPARE(asked.size(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty())
        QCOMPARE(asked.first().queryItemValue(u"deviceId"_s), sent);
    QVERIFY(!vm->showHistoryCard());
}

void TstAlbumPage::historyFailureIsNotCached()
{
    // Set up before the model starts, so that its first history request is the one that fails. The
    // failed request is still logged and counts as the first.
    QVERIFY(m_standin.failNext(u"GET"_s, kHistoryPath, 500));
    const qint64 since = m_standin.lastSequence();
    auto vm = startedModel(m_album30);
    QTRY_COMPARE(requestsTo(kHistoryPath, since).size(), 1);
    QTRY_VERIFY(!vm->historyLoading());
    QVERIFY(!vm->showHistoryCard());
    // Only 1.5 seconds pass, far less than the 20 after which a good answer still holds back a new
    // request. The second request therefore shows that the failure did not start the waiting time.
    m_clock.advance(1'000);
    vm->applicationResumed();
    m_clock.advance(500);
    QTRY_COMPARE(requestsTo(kHistoryPath, since).size(), 2);
}

// The player stands at 100 seconds, so the saved positions are 3 and 10 seconds off. A small
// difference leaves the playback alone; a larger one seeks.
void TstAlbumPage::cardTapSeeks_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<bool>("seeks");
    QTest::addRow("3 s away") << 103 << false;
    QTest::addRow("10 s away") << 110 << true;
}

void TstAlbumPage::cardTapSeeks()
{
    QFETCH(int, saved);
    QFETCH(bool, seeks);
    auto *player = new FakeMediaPlayer;
    player->setAutoCompleteLoads(600000);
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    AppUtils::instance().audioService = service;
    auto vm = startedModel(m_album3);
    QTRY_COMPARE(vm->episodes()->count(), 3);
    const AudioBean e = vm->episodeList().at(1);
    // The episode has to be current and playing already, so that the card's tap decides about a
    // seek and not about a new queue.
    vm->tapEpisode(1);
    QTRY_COMPARE(episodeIdOf(service->currentMediaItem().value_or(MediaItem{})), e.idValue());
    QTRY_VERIFY(service->isPlaying());
    player->setPosition(100'000);
    QTRY_COMPARE(service->currentPosition(), 100'000LL);

    PlayHistoryBean history;
    history.episode = e;
    // The history counts in seconds and the player in milliseconds: a saved 110 must arrive as a
    // seek to 110000.
    history.currentDuration = saved;
    vm->setLatestHistoryForTest(history);
    // Drops the calls made while the episode was loaded and started, so that a seek found below
    // can only come from the tap.
    player->clearCalls();
    vm->tapHistoryCard();
    if (seeks)
        QTRY_VERIFY(player->calls().contains(u"seek(110000,@-)"_s));
    else
        QTest::qWait(100); // a seek would have been asked by now
    // Checked for both rows: the row that is 3 seconds off must show no seek to any position at
    // all.
    bool sought = false;
    for (const QString &call : player->calls())
        sought = sought || call.startsWith(u"seek("_s);
    QCOMPARE(sought, seeks);
}

void TstAlbumPage::favouriteFailureKeepsTheStar()
{
    signInAs(m_standin);
    UserData::getInstance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    auto vm = startedModel(m_album3);
    QTRY_COMPARE(vm->episodes()->count(), 3);
    // The favourite belongs to the album's record, which arrives separately from the episodes, so
    // both are awaited before the toggle.
    QTRY_VERIFY(vm->hasAlbum());

    // A success first: the star turns on with its toast.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    vm->toggleFavourite();
    // This wait works only if the model is busy by the time toggleFavourite() returns; otherwise
    // it would pass before the answer.
    QTRY_VERIFY(!vm->favouriteBusy());
    QVERIFY(vm->favourite());
    QCOMPARE(toasts.last().first().toString(), u"收藏成功"_s);

    // A failed request keeps it on and claims nothing.
    toasts.clear();
    // Set up after the successful toggle, so the failure meets the second request, the one that
    // would turn the star off.
    QVERIFY(m_standin.failNext(u"POST"_s, u"/api/podcast-management/album/"_s + m_album3 + u"/fav-unfav"_s, 500));
    vm->toggleFavourite();
    QTRY_VERIFY(!vm->favouriteBusy());
    QVERIFY(vm->favourite());
    // Another toast, such as one about the failure, is allowed; only the one that claims success
    // is not.
    for (const QList<QVariant> &toast : toasts)
        QVERIFY(toast.first().toString() != u"取消收藏成功"_s);
}

// ---- the page ----

void TstAlbumPage::pageScrollsToTheEnd()
{
    UserData::getInstance().setStringValue(PrefKeys::id, QString());
    // A history entry of the seeded device, for the card.
    UserData::getInstance().setStringValue(PrefKeys::myDefId, StandinServer::seedId(u"device/seeded"_s));
    // Saved through the app's own repository and awaited, so the entry is in the store before the
    // page asks for it. Its 20 seconds are the 00:20 the card must show, and having just been
    // saved it reads as just played.
    const PlayHistoryBean saved = waitTask(PlayHistoryRepository().addOneAudioPlayHistory(
        PlayHistoryRepository::positionParams(StandinServer::seedId(u"episode/1/3"_s), 20, m_album30)));
    QVERIFY(saved.id);
    for (const QSize size : {QSize(420, 860), QSize(1280, 800)}) {
        // The router outlives a pass of the loop, so it is initialised only once.
        if (!AppRouter::isInitialized())
            AppRouter::initialize();
        // Made by the router, so the page gets its argument as it would by navigation. The page
        // receives a bare pointer to it; being declared before the page, the route is destroyed
        // after it.
        auto route = std::make_unique<RouteEntry>(
            AppRouter::match(u"/collect/recDetails"_s, QVariantMap{{u"albumId"_s, m_album30}}));
        QCOMPARE(route->argument().toMap().value(u"albumId"_s).toString(), m_album30);
        QQmlComponent component(&m_qml->engine(), QUrl(u"qrc:/qt/qml/Heyin/qml/screen/program/RecColDetailsPage.qml"_s));
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        // Made before the page so that the page goes first: a page whose
        // window is already gone can crash in its shapes' destructors.
        QQuickWindow window;
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{u"route"_s, QVariant::fromValue(route.get())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        window.resize(size);
        auto *page = qobject_cast<QQuickItem *>(object.get());
        // This sets only the visual parent; the page still belongs to the unique_ptr above.
        page->setParentItem(window.contentItem());
        page->setSize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = page->findChild<QQuickItem *>(u"episodeList"_s);
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 30);
        auto *card = page->findChild<QQuickItem *>(u"historyCard"_s);
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(page->findChild<QQuickItem *>(u"historyTime"_s)->property("text").toString(), u"00:20"_s);
        QCOMPARE(page->findChild<QQuickItem *>(u"historyWhen"_s)->property("text").toString(), u"刚刚播放"_s);
        QTest::qWait(300); // covers and logos
        QVERIFY(window.grabWindow().save(u"album-page-%1x%2.png"_s.arg(size.width()).arg(size.height())));

        // To the end: the next page is asked, comes back empty, and the end text shows.
        const qint64 before = m_standin.lastSequence();
        // The macro evaluates the lambda anew at each try, so the list is sent to its end again
        // and again. Once is not enough, as a list view corrects its estimated length while it
        // creates more rows.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                return requestsTo(kEpisodePath, before).size() >= 1;
            }(),
            10000);
        QCOMPARE(requestsTo(kEpisodePath, before).first().queryItemValue(u"SkipCount"_s), u"30"_s);
        auto *end = page->findChild<QQuickItem *>(u"endText"_s);
        QVERIFY(end);
        QTRY_VERIFY(end->isVisible());
        QCOMPARE(end->property("text").toString(), u"到底了"_s);
        // The end text may have made the list longer, so it is moved to the end once more before
        // the picture is taken.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(100);
        QVERIFY(window.grabWindow().save(u"album-page-%1x%2-end.png"_s.arg(size.width()).arg(size.height())));
    }
    // As the app does once its window is gone.
    ImageUtils::releaseCachedPictures();
    // Covers both sizes, since the pages share one engine: a QML warning from either fails the
    // test.
    QVERIFY2(m_qml->warnings().isEmpty(), qPrintable(m_qml->warningText()));
}

// Gives the test an application object with GUI support, which the page's window needs.
QTEST_MAIN(TstAlbumPage)
#include "tst_album_page.moc"
