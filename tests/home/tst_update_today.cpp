// Today's updates page: the app bar's opacity, the pages of today's episodes
// against the stand-in server, "播放全部" into the audio service, row taps,
// the share text and the page in the app window (light and dark).
#include "base/GlobalLoader.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MediaSession.h"
#include "service/share/ShareService.h"
#include "share/RecordingShareSheet.h"
#include "support/FakeMediaPlayer.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "support/Recorders.h"
#include "support/TaskWait.h"
#include "utils/AppUtils.h"
#include "utils/MyTheme.h"
#include "vm/common/EpisodeItemStyle.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/UpdateTodayPageState.h"
#include "vm/home/UpdateTodayViewModel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The canned answers, the delays and the request filter all match on this path without its query
// string; the paging values are matched separately.
const QString kTodayPath = u"/api/podcast-management/flutter-home/get-today-episodes"_s;

// totalCount is the size of this one page, not of the whole set: answers of 20, 20 and 1 episodes
// carry totals of 20, 20 and 1. The paging test still expects a second request after a first
// answer whose total is 20.
QByteArray todayItems(const QJsonArray &list)
{
    return QJsonDocument(QJsonObject{{u"items"_s, list}, {u"totalCount"_s, list.size()}}).toJson(QJsonDocument::Compact);
}
} // namespace

// The rig, the app window and the audio service live for the whole run, so a test brings its own
// canned answers and can't assume an empty play queue. The paging tests build a page state
// directly; the later ones open the page through the rig.
class TstUpdateToday : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void barAlpha_data();
    void barAlpha();
    void scrollingNearTheTopNotifiesNothing();
    void paging_data();
    void paging();
    void playAll();
    void dividerMovesToTheNewLastRow();

    void rowTaps();
    void shareCopiesTodaysText();
    void appBarByTheme_data();
    void appBarByTheme();
    void grabs();

private:
    QJsonArray episodes(int count, int from = 0);
    void cannedPages(const QList<int> &sizes);
    AudioPlayerService *makeService();
    QStringList skipCountsSince(qint64 since);
    QQuickItem *openPage();
    QList<QQuickItem *> rows(QQuickItem *page);

    PageRig m_rig;
    // A reference into m_rig, so m_rig has to stay declared above it: members are initialised in
    // declaration order.
    StandinServer &m_server = m_rig.server;
    RecordingShareSheet m_sheet;
    // Shared by the tests that play, so a queue filled by one of them can still be there in the
    // next.
    AudioPlayerService *m_service = nullptr;
    // The server's own episodes, read once at the start; episodes() builds its lists from copies
    // of them.
    QJsonArray m_seeded;
};

void TstUpdateToday::initTestCase()
{
    // One audio service for the whole run: the app's QML holds on to the
    // service it met first.
    m_service = makeService();
    QVERIFY2(m_rig.start(), qPrintable(m_server.output()));
    // The home frame's own look at today's set is on the wire before any
    // test cans an answer for that path.
    QTRY_VERIFY(!m_rig.queriesTo(kTodayPath).isEmpty());
    // ShareService is a singleton and would outlive this object's m_sheet, so cleanupTestCase
    // takes the pointer back.
    ShareService::instance().setShareSheet(&m_sheet);
    m_seeded = m_server.get(kTodayPath + u"?SkipCount=0&MaxResultCount=20"_s).json().toObject().value(u"items"_s).toArray();
    // episodes() takes an index modulo this size, so an empty set would mean a division by zero.
    QVERIFY(m_seeded.size() >= 12);
}

void TstUpdateToday::init()
{
    // Every warning fails, except Qt Multimedia's notes that the machine has no
    // sound server: the video page a row opens gets that far when it lives
    // long enough (on a loaded machine, before the test goes back), and Qt's
    // animation clock note (FailOnWarnings.h).
    failOnWarningsBut({u"PulseAudioService: "_s, u"Warning: \"Failed to connect: "_s});
    // Qt Test calls init before each data row as well, so a row can't inherit the canned answers
    // or delays of the row before it.
    QVERIFY(m_server.reset());
    MyTheme::getInstance().setDark(false);
    // The share test expects exactly one call, so calls from earlier tests must not count.
    m_sheet.calls.clear();
}

void TstUpdateToday::cleanup()
{
    // Takes out the fixed day that the share test sets. Qt Test runs cleanup after a failed test
    // too, so neither that day nor the dark theme leaks into the next one.
    ShareService::instance().setToday(nullptr);
    // Back to the home frame alone after a test that opened the page.
    if (m_rig.stack()->property("depth").toInt() > 1)
        QVERIFY(m_rig.home());
    MyTheme::getInstance().setDark(false);
}

void TstUpdateToday::cleanupTestCase()
{
    ShareService::instance().setShareSheet(nullptr);
    // The app stops first because its QML holds the service. Then the shared pointer is cleared,
    // and only after that is the service itself reset, so nothing is left pointing at it.
    m_rig.stop();
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
}

// `count` of today's episodes with their own ids (the seeded set, repeated).
QJsonArray TstUpdateToday::episodes(int count, int from)
{
    // `from` shifts both the seed and the id. With 12 seeded episodes, episodes(3, 20) takes seeds
    // 8, 9 and 10 and names them today-20, today-21 and today-22.
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonObject episode = m_seeded.at((from + i) % m_seeded.size()).toObject();
        // insert replaces the seed's own id, so a seed used twice in a long list still gives two
        // different episodes.
        episode.insert(u"id"_s, u"today-%1"_s.arg(from + i));
        list.append(episode);
    }
    return list;
}

// Page i answers sizes[i] episodes.
void TstUpdateToday::cannedPages(const QList<int> &sizes)
{
    // Counts the episodes handed out so far, so ids run on across pages: sizes 20, 20, 1 give
    // today-0 to today-19, today-20 to today-39, and today-40.
    int from = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // Each answer is tied to its own SkipCount, in steps of 20 however many episodes the page
        // holds. A request for the wrong offset therefore can't pick up another page's answer.
        QVERIFY(m_server.canned(u"GET"_s, kTodayPath, 200, todayItems(episodes(sizes[i], from)),
                                u"application/json; charset=utf-8"_s, 1,
                                {{u"SkipCount"_s, QString::number(i * 20)}, {u"MaxResultCount"_s, u"20"_s}}));
        from += sizes[i];
    }
}

// Builds the service over a fake player and a null media session, with a probe that reports a
// working network, so playing doesn't depend on the machine's sound or connection. It is also put
// in AppUtils, which has to happen before the rig starts the app.
AudioPlayerService *TstUpdateToday::makeService()
{
    auto *player = new FakeMediaPlayer;
    player->setAutoCompleteLoads(1800'000);
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    service->setNetworkProbeForTest([] { return true; });
    AppUtils::instance().audioService = service;
    return service;
}

// Gives each request for today's episodes as "skip/max", in the order the server lists them, for
// example "20/20" for the second page. Requests for other paths are left out, so the list can be
// compared whole.
QStringList TstUpdateToday::skipCountsSince(qint64 since)
{
    QStringList counts;
    for (const QJsonValue &request : m_server.requests(since)) {
        const QJsonObject object = request.toObject();
        if (object.value(u"path"_s).toString() != kTodayPath)
            continue;
        const QUrlQuery query(object.value(u"query"_s).toString());
        counts.append(query.queryItemValue(u"SkipCount"_s) + u'/' + query.queryItemValue(u"MaxResultCount"_s));
    }
    return counts;
}

// ---- App bar ----

void TstUpdateToday::barAlpha_data()
{
    // Up to and including 10 the bar is clear; above that alpha is offset / 100 * 255, rounded up
    // and capped at 255. So 10.5 gives 26.775 and 27, 11 gives 28.05 and 29, and 50 gives 127.5
    // and 128. The value jumps from 0 straight to about 27 just past the threshold.
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("alpha");
    QTest::addRow("0") << 0.0 << 0;
    QTest::addRow("10") << 10.0 << 0;
    QTest::addRow("10.5") << 10.5 << 27;
    QTest::addRow("11") << 11.0 << 29;
    QTest::addRow("20") << 20.0 << 51;
    QTest::addRow("50") << 50.0 << 128;
    QTest::addRow("100") << 100.0 << 255;
    QTest::addRow("150") << 150.0 << 255;
    QTest::addRow("overscroll") << -5.0 << 0;
}

void TstUpdateToday::barAlpha()
{
    QFETCH(double, offset);
    QFETCH(int, alpha);
    UpdateTodayViewModel vm;
    // Starting from another alpha makes the rows that expect 0 prove a change back, not just an
    // untouched initial value.
    vm.changeBarBackground(60); // from elsewhere
    vm.changeBarBackground(offset);
    QCOMPARE(vm.barAlpha(), alpha);
}

void TstUpdateToday::scrollingNearTheTopNotifiesNothing()
{
    UpdateTodayViewModel vm;
    QSignalSpy notified(&vm, &UpdateTodayViewModel::changed);
    // All 21 offsets, 10 itself included, map to alpha 0, which is what the view model has from
    // the start.
    for (double offset = 0; offset <= 10; offset += 0.5)
        vm.changeBarBackground(offset);
    QCOMPARE(notified.size(), 0);
    // 120 and 180 both cap at 255, so only the first changes the alpha and notifies.
    vm.changeBarBackground(120);
    vm.changeBarBackground(180);
    QCOMPARE(notified.size(), 1);
}

// ---- Pages ----

void TstUpdateToday::paging_data()
{
    // A page shorter than 20 ends the list, so 41 episodes take three requests and no fourth. A
    // full page may have more behind it, so 20 episodes need a second, empty answer. An empty
    // first page is NoItems, not Completed.
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QStringList>("skipCounts");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    QTest::addRow("41: three pages") << QList<int>{20, 20, 1} << QStringList{u"0/20"_s, u"20/20"_s, u"40/20"_s}
                                     << int(PagedListModel::Completed) << 41;
    QTest::addRow("20, then empty") << QList<int>{20, 0} << QStringList{u"0/20"_s, u"20/20"_s}
                                    << int(PagedListModel::Completed) << 20;
    QTest::addRow("none") << QList<int>{0} << QStringList{u"0/20"_s} << int(PagedListModel::NoItems) << 0;
}

void TstUpdateToday::paging()
{
    QFETCH(QList<int>, pages);
    QFETCH(QStringList, skipCounts);
    QFETCH(int, status);
    QFETCH(int, rows);

    cannedPages(pages);
    UpdateTodayPageState state;
    PagedListModel *paged = state.pagingController();
    // Checks the model's row signals against its contents as the pages are appended.
    QAbstractItemModelTester tester(paged);
    // Taken before the list is activated, so requests the home frame made earlier stay out of the
    // comparison.
    const qint64 since = m_server.lastSequence();
    paged->setActive(true);
    // Each poll first reports the last loaded row as shown, which asks for the next page, and then
    // tests the status; the comma drops the first result. Reporting the same row on many polls
    // must not send a request twice, which the skipCounts comparison below would show.
    QTRY_VERIFY((paged->count() > 0 && (paged->rowShown(paged->count() - 1), true),
                 paged->status() == PagedListModel::Status(status)));
    QCOMPARE(paged->count(), rows);
    QCOMPARE(skipCountsSince(since), skipCounts);
}

void TstUpdateToday::playAll()
{
    AudioPlayerService *service = m_service;
    cannedPages({20, 20, 1});
    // Holds the first page back long enough for playAll to run on an empty list.
    m_server.delayNext(u"GET"_s, kTodayPath, 400);
    UpdateTodayPageState state;
    PagedListModel *paged = state.pagingController();
    paged->setActive(true);

    // Before page 0: an empty list, and the starter's toast.
    ToastRecorder toasts;
    state.playAll();
    QTRY_COMPARE(toasts.texts, QStringList{u"没有可播放的音频节目"_s});
    QVERIFY(service->queue().isEmpty());

    // After two pages: their audio episodes in order, from the first.
    QTRY_COMPARE(paged->count(), 20);
    // Showing the last row brings in the second page. Row 39 is not reported, so the third page
    // stays unloaded and its episode is not among the expected ones.
    paged->rowShown(19);
    QTRY_COMPARE(paged->count(), 40);
    state.playAll();
    // Rebuilds the playable part of the loaded list: audio or unknown type, with a size above 0.
    QList<QString> expected;
    for (const AudioBean &episode : paged->recordsAs<AudioBean>())
        if ((episode.episodeType == EpisodeTypeEnum::audio || episode.episodeType == EpisodeTypeEnum::unknown)
            && episode.size > 0)
            expected.append(episode.idValue());
    QTRY_VERIFY(!service->queue().isEmpty());
    QStringList queued;
    for (const MediaItem &item : service->queue())
        queued.append(episodeIdOf(item));
    QCOMPARE(queued.first(), expected.first());
    // The queue may be shorter than the playable list but must keep its order. An id from outside
    // that list has index -1 and fails the loop, since the id before it is at 0 or higher.
    QVERIFY(queued.size() <= expected.size());
    for (int i = 1; i < queued.size(); ++i)
        QVERIFY(expected.indexOf(queued[i]) > expected.indexOf(queued[i - 1]));
    QTRY_COMPARE(episodeIdOf(*service->currentMediaItem()), expected.first());
}

void TstUpdateToday::dividerMovesToTheNewLastRow()
{
    cannedPages({20, 5});
    UpdateTodayPageState state;
    PagedListModel *paged = state.pagingController();
    QAbstractItemModelTester tester(paged);
    paged->setActive(true);
    QTRY_COMPARE(paged->count(), 20);
    QVERIFY(paged->data(paged->index(19), RecordListModel::IsLastRole).toBool());
    paged->rowShown(19);
    QTRY_COMPARE(paged->count(), 25);
    // Appending rows has to change an existing one as well: row 19 was last and loses the flag to
    // row 24.
    QVERIFY(!paged->data(paged->index(19), RecordListModel::IsLastRole).toBool());
    QVERIFY(paged->data(paged->index(24), RecordListModel::IsLastRole).toBool());
}

// ---- The page in the app window ----

QQuickItem *TstUpdateToday::openPage()
{
    return m_rig.open(u"/home/updateToday"_s);
}

QList<QQuickItem *> TstUpdateToday::rows(QQuickItem *page)
{
    QList<QQuickItem *> out = PageRig::visibleItems(page, u"todayRow"_s);
    // Sorted by position, because the order in which items are found need not be the order on
    // screen.
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return out;
}

void TstUpdateToday::rowTaps()
{
    AudioPlayerService *service = m_service;
    QJsonArray list = episodes(3);
    QJsonObject video = list.at(1).toObject();
    // Makes the middle row a video, between two rows that keep their seeded type.
    video.insert(u"episodeType"_s, 2);
    list.replace(1, video);
    QVERIFY(m_server.canned(u"GET"_s, kTodayPath, 200, todayItems(list), u"application/json; charset=utf-8"_s, 1,
                            {{u"SkipCount"_s, u"0"_s}, {u"MaxResultCount"_s, u"20"_s}}));
    QQuickItem *page = openPage();
    QVERIFY(page);
    QList<QQuickItem *> shown;
    // The assignment sits inside the macro so that every poll looks the rows up again while the
    // page loads.
    QTRY_COMPARE((shown = rows(page)).size(), 3);
    // The compact row with its menu, the programme's icon and name.
    QCOMPARE(shown.at(0)->property("style").toInt(), int(EpisodeItemStyle::compact));
    QVERIFY(shown.at(0)->property("showMoreMenu").toBool());
    QVERIFY(!PageRig::visibleItems(shown.at(0), u"divider"_s).isEmpty());
    QVERIFY(PageRig::visibleItems(shown.at(2), u"divider"_s).isEmpty());

    // A video row opens the video page and leaves the queue alone.
    const auto queuedIds = [service] {
        QStringList ids;
        for (const MediaItem &item : service->queue())
            ids << episodeIdOf(item);
        return ids;
    };
    // Compared with the queue as it was, not with an empty one, because an earlier test may have
    // filled it.
    const QStringList queuedBefore = queuedIds();
    m_rig.click(shown.at(1));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/video"_s);
    QCOMPARE(queuedIds(), queuedBefore);
    NavigateUtils::instance().pop();
    // The route alone isn't enough: the rig must have settled as well before the next row is
    // tapped.
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/home/updateToday"_s && m_rig.settled());
    // The loading box the video row put up takes the next tap until it goes
    // (late on a loaded machine).
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());

    // An audio row plays the loaded list from itself, and is then the current row.
    LogCapture log;
    m_rig.click(shown.at(2));
    QTRY_VERIFY(service->currentMediaItem() && episodeIdOf(*service->currentMediaItem()) == u"today-2"_s);
    QVERIFY(!log.lines().filter(u"Update today item clicked: "_s + list.at(2)[u"name"_s].toString()).isEmpty());
    // Tapping the third row queues the playable list from its start, today-0 included, leaves out
    // the video today-1, and starts at today-2.
    QCOMPARE(queuedIds(), (QStringList{u"today-0"_s, u"today-2"_s}));
    QTRY_VERIFY(shown.at(2)->property("isCurrent").toBool());
    QVERIFY(!shown.at(0)->property("isCurrent").toBool());
}

void TstUpdateToday::shareCopiesTodaysText()
{
    // Fixes the day so the text is predictable; month and day are expected without leading zeros.
    ShareService::instance().setToday([] { return QDate(2026, 3, 5); });
    // A known old text, so the check below can't pass on something left in the clipboard.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QQuickItem *page = openPage();
    QVERIFY(page);
    QQuickItem *share = PageRig::visibleItems(page, u"shareButton"_s).value(0);
    QVERIFY(share);
    m_rig.click(share);
    QTRY_COMPARE(m_sheet.calls.size(), 1);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"📅 今日更新 3月5日"_s));
    QCOMPARE(m_sheet.calls.first().text, QGuiApplication::clipboard()->text());
    // The sheet opens at the button.
    QVERIFY(m_sheet.calls.first().origin.has_value());
    const QRectF at = *m_sheet.calls.first().origin;
    // Only the size is compared with the button, not the position.
    QCOMPARE(at.size(), QSizeF(share->width(), share->height()));
}

void TstUpdateToday::appBarByTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QColor>("bar");
    QTest::addRow("light") << false << u"images/support/ic_share_b.webp"_s << QColor(Qt::white);
    QTest::addRow("dark") << true << u"images/support/ic_share_w.webp"_s << QColor(Qt::black);
}

void TstUpdateToday::appBarByTheme()
{
    QFETCH(bool, dark);
    QFETCH(QString, asset);
    QFETCH(QColor, bar);
    // Set before the page opens, so the page is built in this theme.
    MyTheme::getInstance().setDark(dark);
    QQuickItem *page = openPage();
    QVERIFY(page);
    QTRY_VERIFY(!rows(page).isEmpty());
    QQuickItem *appBar = PageRig::visibleItems(page, u"todayAppBar"_s).value(0);
    QQuickItem *share = PageRig::visibleItems(page, u"shareButton"_s).value(0);
    QVERIFY(appBar && share);
    QCOMPARE(share->property("asset").toString(), asset);
    // Clear at the top, opaque once the list has moved 100 or more.
    QCOMPARE(appBar->property("color").value<QColor>().alpha(), 0);
    QQuickItem *list = PageRig::visibleItems(page, u"todayList"_s).value(0);
    // A list's content need not start at 0, so the offset is counted from originY; 150 is past the
    // cap at 100.
    list->setProperty("contentY", list->property("originY").toReal() + 150);
    // QColor's comparison includes alpha, so this also proves that the bar is fully opaque.
    QTRY_COMPARE(appBar->property("color").value<QColor>(), bar);
    if (dark) {
        QVERIFY(m_rig.picturesSettled());
        QVERIFY(m_rig.grab(u"update_today_dark"_s));
    }
}

void TstUpdateToday::grabs()
{
    // Limits the delay and the canned answers below to the first page's request.
    const QJsonObject first{{u"SkipCount"_s, u"0"_s}, {u"MaxResultCount"_s, u"20"_s}};
    // Loading: the first page answers late.
    QVERIFY(m_server.delayNext(u"GET"_s, kTodayPath, 1500, 1, first));
    QQuickItem *page = openPage();
    QVERIFY(page);
    QQuickItem *list = PageRig::visibleItems(page, u"todayList"_s).value(0);
    QTRY_COMPARE(PageRig::statusText(list), u"正在加载今日更新..."_s);
    QVERIFY(m_rig.grab(u"update_today_loading"_s));
    QTRY_VERIFY(!rows(page).isEmpty());
    QVERIFY(m_rig.picturesSettled());
    QVERIFY(m_rig.grab(u"update_today_390"_s));
    QVERIFY(m_rig.grab(u"update_today_1280"_s, 1280, 800));
    // Leaving the page between scenes makes the next openPage load its first page afresh.
    QVERIFY(m_rig.home());

    // The first page raises (a failed request reads as an empty page; an
    // answer of the wrong shape raises).
    QVERIFY(m_server.canned(u"GET"_s, kTodayPath, 200, R"({"items":[{"id":5}]})", u"application/json; charset=utf-8"_s, 1,
                            first));
    page = openPage();
    list = PageRig::visibleItems(page, u"todayList"_s).value(0);
    QTRY_COMPARE(PageRig::statusText(list), u"加载失败，请重试"_s);
    // The failed state has to offer a retry as well as the text.
    QVERIFY(PageRig::statusItem(list, u"firstPageRetry"_s));
    QVERIFY(m_rig.grab(u"update_today_failed"_s));
    QVERIFY(m_rig.home());

    // Nothing today.
    QVERIFY(m_server.canned(u"GET"_s, kTodayPath, 200, todayItems({}), u"application/json; charset=utf-8"_s, 1, first));
    page = openPage();
    list = PageRig::visibleItems(page, u"todayList"_s).value(0);
    QTRY_COMPARE(PageRig::statusText(list), u"暂无数据"_s);
    QVERIFY(m_rig.grab(u"update_today_empty"_s));
}

QTEST_MAIN(TstUpdateToday)
#include "tst_update_today.moc"
