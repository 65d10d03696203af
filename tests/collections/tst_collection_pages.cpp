/*
 * Drives the category list page, the album contents page and the handouts page inside a running
 * app and checks what they show, ask the server for, share and play. One rig with its server lives
 * for the whole class, and each test starts signed out on the home page. A test opens a route with
 * arguments, takes the view model and named items out of the page, waits for the model's status or
 * row count, then compares rows, logged requests, toasts or the current route. Faults and the
 * request log's start mark have to be set before the page opens, since opening it sends the first
 * request. Tests that swap the share sheet in the ShareService singleton set it back to null
 * before they end.
 */
#include "playback/AudioServiceRig.h"
#include "service/share/ShareService.h"
#include "share/RecordingShareSheet.h"
#include "support/AppSignIn.h"
#include "support/AudioAppRig.h"
#include "support/FailOnWarnings.h"
#include "utils/AppUtils.h"
#include "vm/common/AlbumItemStyle.h"
#include "vm/common/EpisodeItemStyle.h"
#include "vm/program/CollectionRecViewModel.h"
#include "vm/program/ZipCollectionContentViewModel.h"

using namespace Qt::StringLiterals;

namespace {

// The same strings serve to plant a fault on a route and to find its queries in the log, so a
// changed route has to be changed here once.
const QString kCategoryAlbums = u"/api/podcast-management/flutter-home/get-albums-by-category-id"_s;
const QString kAlbumEpisodes = u"/api/podcast-management/album-episode/flutter"_s;
// Ends in a slash: tests append the album id and then "/is-favorited" or "/fav-unfav".
const QString kAlbumStem = u"/api/podcast-management/album/"_s;

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() before each test and
// each data row. The rig is not restarted in between, so the server's log grows over the whole
// run.
class TstCollectionPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void categoryCollectionsPageThrough();
    void categoryCollectionsFailures_data();
    void categoryCollectionsFailures();
    void categoryRowsCarryTheirMenu();
    void contentsDropEntriesWithoutEpisode();
    void contentsWithoutAlbumId();
    void contentsServerErrorShowsErrorView();
    void favouriteToggle();
    void queuedEpisodeOpensThePlayerOnce();
    void contentsRowsCarryTheShareMenu();
    void handouts();
    void grabs();

private:
    // The name becomes the page title, and the id goes out as CategoryId in the album query,
    // although both travel under podcast keys.
    QQuickItem *openCategory(const QString &name, const QString &id)
    {
        return m_rig.open(u"/program/collectionRec"_s, QVariantMap{{u"podcastName"_s, name}, {u"podcastId"_s, id}});
    }
    // Takes the whole argument map so that a test can leave out albumId altogether, which differs
    // from passing an empty one.
    QQuickItem *openContents(const QVariantMap &args) { return m_rig.open(u"/program/zipCollection"_s, args); }

    AudioAppRig m_rig;
};

void TstCollectionPages::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so they may rely on a started rig.
    QVERIFY(m_rig.start());
}

void TstCollectionPages::init()
{
    failOnAnyWarning();
    // Tests count on being anonymous unless they sign in themselves, as favouriteToggle() does; a
    // login left over from it would change the favourite state in the others.
    signOutApp();
    QVERIFY(m_rig.home());
}

void TstCollectionPages::cleanupTestCase()
{
    m_rig.stop();
}

void TstCollectionPages::categoryCollectionsPageThrough()
{
    const QString category = StandinServer::seedId(u"category/abc-collections"_s);
    // The mark is taken before the page opens; taken later, it would leave the request with
    // SkipCount 0 out of the count.
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = openCategory(u"少儿英语合集"_s, category);
    QVERIFY(page);
    auto *vm = PageRig::child<CollectionRecViewModel>(page);
    QCOMPARE(vm->title(), u"少儿英语合集"_s);
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"albumList"_s);
    // Waits for the model's end state while scrolling, not for a row count, so the checks below
    // see the list after its last page.
    QVERIFY(PageRig::scrollUntil(list, [&] { return vm->albums()->status() == PagedListModel::Completed; }));
    QCOMPARE(vm->albums()->rowCount(), 25);
    QList<QString> skips;
    for (const QUrlQuery &q : m_rig.queriesTo(kCategoryAlbums, since)) {
        skips << q.queryItemValue(u"SkipCount"_s);
        QCOMPARE(q.queryItemValue(u"CategoryId"_s), category);
        QCOMPARE(q.queryItemValue(u"MaxResultCount"_s), u"10"_s);
    }
    // 25 albums at 10 a page come as 10, 10 and 5, and the short third page ends the list.
    // Comparing the whole list rules out a repeated page, a wrong order and a needless fourth
    // request at 30.
    QCOMPARE(skips, (QList<QString>{u"0"_s, u"10"_s, u"20"_s}));
    QTRY_VERIFY(PageRig::statusItem(list, u"endText"_s)->isVisible());
}

void TstCollectionPages::categoryCollectionsFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The refusal ends as an empty list with a toast, not as the error view of the two rows below.
    QTest::addRow("empty category id: the server refuses") << u"emptyId"_s << int(PagedListModel::NoItems) << u"暂无内容"_s;
    // The answer has status 200, but its name is an array, so the failure arises while the record
    // is read and not in the transport.
    QTest::addRow("an album that cannot be read") << u"badRecord"_s << int(PagedListModel::FirstPageError)
                                                 << u"加载失败，请重试"_s;
    QTest::addRow("a server error is no empty list") << u"serverError"_s << int(PagedListModel::FirstPageError)
                                                     << u"加载失败，请重试"_s;
}

// Plants the fault, opens the page and compares model status and visible text. The two error rows
// then go on to the retry, which has to bring rows.
void TstCollectionPages::categoryCollectionsFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, text);
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    if (fault == u"badRecord"_s)
        QVERIFY(m_rig.server.canned(u"GET"_s, kCategoryAlbums, 200, R"({"items":[{"id":"a","name":["x"]}]})"));
    if (fault == u"serverError"_s)
        QVERIFY(m_rig.server.failNext(u"GET"_s, kCategoryAlbums, 502));
    QQuickItem *page = openCategory(u"分类"_s, fault == u"emptyId"_s ? QString() : StandinServer::seedId(u"category/keji"_s));
    auto *vm = PageRig::child<CollectionRecViewModel>(page);
    QTRY_COMPARE(int(vm->albums()->status()), status);
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"albumList"_s);
    QTRY_COMPARE(PageRig::statusText(list), text);
    if (fault == u"emptyId"_s) {
        QCOMPARE(m_rig.queriesTo(kCategoryAlbums, since).first().queryItemValue(u"CategoryId"_s), QString());
        // queryItemValue() gives an empty string for a missing key as well as for an empty value;
        // this line proves that the key was really sent.
        QVERIFY(m_rig.queriesTo(kCategoryAlbums, since).first().hasQueryItem(u"CategoryId"_s));
        QTRY_VERIFY(!toasts.texts().isEmpty());
        return;
    }
    // The model keeps the detailed message behind this prefix, while the view shows the fixed text
    // from the data row.
    QVERIFY(vm->albums()->errorText().startsWith(u"加载失败: "_s));
    // The planted answer was used up by the first load, so the same query now reaches the server's
    // real data.
    m_rig.click(PageRig::statusItem(list, u"firstPageRetry"_s));
    QTRY_VERIFY(vm->albums()->rowCount() > 0);
}

// The shared album rows with their own menu; no divider under the last loaded
// row; a tap opens the album page.
void TstCollectionPages::categoryRowsCarryTheirMenu()
{
    // The service gets the address of this local object, hence the reset to null further down,
    // before it goes out of scope.
    RecordingShareSheet sheet;
    ShareService::instance().setShareSheet(&sheet);
    QQuickItem *page = openCategory(u"科技"_s, StandinServer::seedId(u"category/keji"_s));
    auto *vm = PageRig::child<CollectionRecViewModel>(page);
    // Completes without scrolling, so the records copied next are the whole category, and index 0
    // is the first row on screen.
    QTRY_COMPARE(vm->albums()->status(), PagedListModel::Completed);
    const QList<AlbumBean> loaded = vm->albums()->recordsAs<AlbumBean>();
    QVERIFY(!loaded.isEmpty());
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"albumList"_s);
    // The last row has to be on screen, since the loop below looks at visible rows and expects to
    // find exactly one marked as last.
    QVERIFY(PageRig::scrollUntil(list, [&] { return PageRig::statusItem(list, u"endText"_s)->isVisible(); }));
    const QList<QQuickItem *> rows = PageRig::visibleItems(list, u"albumRow"_s);
    QVERIFY(!rows.isEmpty());
    int last = 0;
    for (QQuickItem *row : rows) {
        QCOMPARE(row->property("style").toInt(), int(AlbumItemStyle::list));
        QCOMPARE(PageRig::visibleItems(row, u"ownMenuButton"_s).size(), 1);
        const bool isLast = row->property("isLast").toBool();
        last += isLast ? 1 : 0;
        // Divider and isLast have to agree row by row: none under the last one, one under the
        // others.
        QCOMPARE(PageRig::visibleItems(row, u"albumDivider"_s).size(), isLast ? 0 : 1);
    }
    QCOMPARE(last, 1);

    // The list still stands at its end, where row 0 need not have an item. The method belongs to
    // the QML list and is therefore called by name.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QQuickItem *first = nullptr;
    // The assignment sits inside the macro so that the row is looked up anew on each try until it
    // exists and is visible.
    QTRY_VERIFY((first = PageRig::rowAt(list, 0)) && first->isVisible());
    QObject *menu = m_rig.openMenu(PageRig::visibleItems(first, u"ownMenuButton"_s).value(0));
    QVERIFY(menu);
    QCOMPARE(PageRig::menuTexts(menu), QStringList{u"分享"_s});
    m_rig.click(PageRig::menuEntries(menu).first());
    QTRY_COMPARE(sheet.calls.size(), 1);
    QCOMPARE(sheet.calls.first().text, ShareService::albumText(loaded.first()));
    // The menu has to be gone before the row is tapped, or the tap could land on the menu instead.
    QTRY_VERIFY(!menu->property("visible").toBool());
    ShareService::instance().setShareSheet(nullptr);
    QCOMPARE(m_rig.currentRoute()->location(), u"/program/collectionRec"_s);

    m_rig.click(PageRig::visibleItems(first, u"listName"_s).first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/collect/recDetails"_s);
    // Compares the whole map, so the details page gets the album id and nothing else.
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"albumId"_s, loaded.first().idValue()}}));
    QTRY_VERIFY(m_rig.settled());
}

// A full page would be 10 entries and the list shows 8, yet it has to count as complete. Row count
// and request count are checked together because a short list must not set off another load.
void TstCollectionPages::contentsDropEntriesWithoutEpisode()
{
    const QString album = StandinServer::seedId(u"album/abc/1"_s);
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = openContents({{u"zipTitle"_s, u"ABC英语精选 第1季"_s}, {u"albumId"_s, album}});
    auto *vm = PageRig::child<ZipCollectionContentViewModel>(page);
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::Completed);
    QCOMPARE(vm->episodes()->rowCount(), 8);
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"episodeList"_s);
    QVERIFY(PageRig::scrollUntil(list, [&] { return PageRig::statusItem(list, u"endText"_s)->isVisible(); }));
    // Gives a second request, set off by reaching the end, the chance to go out; counting at once
    // could miss it.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const QList<QUrlQuery> asked = m_rig.queriesTo(kAlbumEpisodes, since);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"albumId"_s), album);
    QCOMPARE(asked.first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    // The favourite state was asked at once (anonymous: not a favourite).
    QTRY_COMPARE(m_rig.queriesTo(kAlbumStem + album + u"/is-favorited"_s, since).size(), 1);
    QVERIFY(!vm->isFavorite());
}

// A server error on the contents list shows the error view with "重试", not
// "暂无数据"; the retry loads the rows.
void TstCollectionPages::contentsServerErrorShowsErrorView()
{
    const QString album = StandinServer::seedId(u"album/abc/1"_s);
    // The failure covers one request, which is why the retry below loads the 8 rows.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kAlbumEpisodes, 500));
    QQuickItem *page = openContents({{u"zipTitle"_s, u"ABC英语精选 第1季"_s}, {u"albumId"_s, album}});
    auto *vm = PageRig::child<ZipCollectionContentViewModel>(page);
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::FirstPageError);
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"episodeList"_s);
    QTRY_COMPARE(PageRig::statusText(list), u"加载失败，请重试"_s);
    // The picture has to be taken before the retry replaces the error view.
    QVERIFY(m_rig.grab(u"contents-server-error-390x844"_s));
    m_rig.click(PageRig::statusItem(list, u"firstPageRetry"_s));
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::Completed);
    QCOMPARE(vm->episodes()->rowCount(), 8);
}

// Without an album id the episode query still goes out with an empty albumId, while the favourite
// query is not sent at all and sharing answers with a toast.
void TstCollectionPages::contentsWithoutAlbumId()
{
    ToastSpy toasts;
    RecordingShareSheet sheet;
    ShareService::instance().setShareSheet(&sheet);
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = openContents({{u"zipTitle"_s, u"无编号"_s}});
    auto *vm = PageRig::child<ZipCollectionContentViewModel>(page);
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::NoItems);
    QTRY_COMPARE(PageRig::statusText(PageRig::child<QQuickItem>(page, u"episodeList"_s)), u"暂无数据"_s);
    const QList<QUrlQuery> asked = m_rig.queriesTo(kAlbumEpisodes, since);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().hasQueryItem(u"albumId"_s));
    QCOMPARE(asked.first().queryItemValue(u"albumId"_s), QString());
    // There is no id to build the favourite route from, so the log is searched for its ending
    // instead.
    for (const QJsonValue &entry : m_rig.server.requests(since))
        QVERIFY(!entry[u"path"_s].toString().endsWith(u"/is-favorited"_s));
    QVERIFY(!vm->isFavorite());

    m_rig.click(PageRig::child<QQuickItem>(page, u"shareButton"_s));
    QTRY_VERIFY(toasts.texts().contains(u"专辑信息加载中，请稍后重试"_s));
    QVERIFY(sheet.calls.isEmpty());
    ShareService::instance().setShareSheet(nullptr);
}

void TstCollectionPages::favouriteToggle()
{
    // Signing in comes before opening, because the page asks for the favourite state as soon as it
    // opens.
    signInAs(m_rig.server);
    const QString album = StandinServer::seedId(u"album/abc/2"_s);
    QQuickItem *page = openContents({{u"zipTitle"_s, u"ABC英语精选 第2季"_s}, {u"albumId"_s, album}});
    auto *vm = PageRig::child<ZipCollectionContentViewModel>(page);
    // No start mark is needed: the contents of this album are opened nowhere else in the class.
    QTRY_COMPARE(m_rig.queriesTo(kAlbumStem + album + u"/is-favorited"_s).size(), 1);
    QVERIFY(!vm->isFavorite());

    // Two quick taps: the second falls on the spinner.
    ToastSpy toasts;
    // Holds the answer back for 500 ms, long enough to see the busy state and to tap again during
    // it.
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kAlbumStem + album + u"/fav-unfav"_s, 500));
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *star = PageRig::child<QQuickItem>(page, u"favoriteStar"_s);
    m_rig.click(star);
    QTRY_VERIFY(vm->favoriteBusy());
    QVERIFY(!star->isVisible());
    m_rig.click(star);
    // Calls the view model past the hidden star, so the model itself has to turn down a toggle
    // while one is running.
    vm->collectionProgram();
    QTRY_VERIFY(!vm->favoriteBusy());
    QVERIFY(vm->isFavorite());
    QCOMPARE(toasts.texts(), QStringList{u"收藏成功"_s});
    int toggles = 0;
    for (const QJsonValue &entry : m_rig.server.requests(since))
        toggles += entry[u"path"_s].toString().endsWith(u"/fav-unfav"_s) ? 1 : 0;
    // Two clicks and one direct call, but a single request: a second one would have taken the
    // favourite away again.
    QCOMPARE(toggles, 1);

    // A failed toggle keeps the star and claims nothing.
    QVERIFY(m_rig.server.failNext(u"POST"_s, kAlbumStem + album + u"/fav-unfav"_s, 500));
    vm->collectionProgram();
    QTRY_VERIFY(!vm->favoriteBusy());
    QVERIFY(vm->isFavorite());
    QVERIFY(!toasts.texts().contains(u"取消收藏成功"_s));

    // The same call removes the favourite this time, since the route toggles and the state was
    // still on.
    vm->collectionProgram();
    QTRY_VERIFY(!vm->favoriteBusy());
    QVERIFY(!vm->isFavorite());
    QVERIFY(toasts.texts().contains(u"取消收藏成功"_s));
}

void TstCollectionPages::queuedEpisodeOpensThePlayerOnce()
{
    QQuickItem *page = openContents({{u"zipTitle"_s, u"ABC英语精选 第1季"_s}, {u"albumId"_s, StandinServer::seedId(u"album/abc/1"_s)}});
    auto *vm = PageRig::child<ZipCollectionContentViewModel>(page);
    QTRY_COMPARE(vm->episodes()->rowCount(), 8);
    const QList<AudioBean> loaded = vm->episodes()->recordsAs<AudioBean>();

    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    // The queue takes over the list's order, so the episode at row 2 is found at queue index 2.
    vm->tapEpisode(2);
    QTRY_COMPARE(m_rig.audio->service->findPlayTagInQueue(loaded.at(2).idValue()), 2);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    // Counting waits for the transition to end, so that a second push coming late would still be
    // seen.
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed.size(), 1);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/program/zipCollection"_s && m_rig.settled());

    // Already queued: it plays there, and the player opens once.
    pushed.clear();
    vm->tapEpisode(5);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed.size(), 1);
    // Retried because the current item may change after the player page is already showing.
    QTRY_COMPARE(m_rig.audio->service->currentMediaItemMap().value(u"extras"_s).toMap().value(u"playingEpisodeId"_s).toString(),
                 loaded.at(5).idValue());
    // Still the 8 episodes of the album: the second tap moved within the queue and added nothing
    // to it.
    QCOMPARE(m_rig.audio->service->queueList().size(), 8);
}

// The shared list rows without the programme, a divider under every row and
// a menu of "分享" alone; a tap plays the row and opens the player once.
void TstCollectionPages::contentsRowsCarryTheShareMenu()
{
    RecordingShareSheet sheet;
    ShareService::instance().setShareSheet(&sheet);
    const QString album = StandinServer::seedId(u"album/abc/1"_s);
    QQuickItem *page = openContents({{u"zipTitle"_s, u"ABC英语精选 第1季"_s}, {u"albumId"_s, album}});
    auto *vm = PageRig::child<ZipCollectionContentViewModel>(page);
    QTRY_COMPARE(vm->episodes()->rowCount(), 8);
    const QList<AudioBean> loaded = vm->episodes()->recordsAs<AudioBean>();
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"episodeList"_s);
    QList<QQuickItem *> rows;
    // At least three rows, because row 2 is the one used for the menu and the tap below.
    QTRY_VERIFY((rows = PageRig::visibleItems(list, u"episodeRow"_s)).size() >= 3);
    for (QQuickItem *row : rows) {
        QCOMPARE(row->property("style").toInt(), int(EpisodeItemStyle::list));
        QVERIFY(PageRig::visibleItems(row, u"podcastName"_s).isEmpty());
        QVERIFY(PageRig::visibleItems(row, u"podcastLogo"_s).isEmpty());
        QCOMPARE(PageRig::visibleItems(row, u"divider"_s).size(), 1);
    }
    QQuickItem *row = PageRig::rowAt(list, 2);
    QVERIFY(row);
    QCOMPARE(PageRig::visibleItems(row, u"titleText"_s).first()->property("text").toString(), loaded.at(2).nameValue());

    QObject *menu = m_rig.openMenu(PageRig::visibleItems(row, u"episodeMoreButton"_s).value(0));
    QVERIFY(menu);
    QCOMPARE(PageRig::menuTexts(menu), QStringList{u"分享"_s});
    m_rig.click(PageRig::menuEntries(menu).first());
    QTRY_COMPARE(sheet.calls.size(), 1);
    QCOMPARE(sheet.calls.first().text, ShareService::episodeText(loaded.at(2)));
    QTRY_VERIFY(!menu->property("visible").toBool());
    ShareService::instance().setShareSheet(nullptr);
    QCOMPARE(m_rig.currentRoute()->location(), u"/program/zipCollection"_s);

    // Starts after the share menu has closed, so just the pushes caused by the tap are counted.
    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    m_rig.click(PageRig::visibleItems(row, u"titleText"_s).first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_VERIFY(m_rig.audio->service->findPlayTagInQueue(loaded.at(2).idValue()) >= 0);
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed.size(), 1);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/program/zipCollection"_s && m_rig.settled());
    // The row pointer from before the tap is used again, which relies on the contents page staying
    // alive beneath the player.
    QTRY_VERIFY(row->property("highlighted").toBool());
    QVERIFY(!PageRig::rowAt(list, 0)->property("highlighted").toBool());
}

void TstCollectionPages::handouts()
{
    // The argument has no bearing on the page, whose texts are the same fixed ones whatever it is
    // given.
    QQuickItem *page = m_rig.open(u"/program/handouts"_s, QVariantMap{{u"ignored"_s, 1}});
    QVERIFY(page);
    QCOMPARE(PageRig::child<QQuickItem>(page, u"handoutsText"_s)->property("text").toString(), u"data"_s);
    QCOMPARE(PageRig::child<QQuickItem>(page, u"handoutsHeading"_s)->property("text").toString(), u"详细内容"_s);
}

// Takes each page in the default size and, apart from the empty list, at 1280 by 800. Each list is
// waited for first, so the picture does not show a loading state, and going home in between starts
// the next page from the same place.
void TstCollectionPages::grabs()
{
    QQuickItem *page = openCategory(u"少儿英语合集"_s, StandinServer::seedId(u"category/abc-collections"_s));
    QTRY_VERIFY(PageRig::child<CollectionRecViewModel>(page)->albums()->rowCount() >= 10);
    QVERIFY(m_rig.grab(u"collection-rec"_s));
    QVERIFY(m_rig.grab(u"collection-rec-wide"_s, 1280, 800));

    QVERIFY(m_rig.home());
    page = openContents({{u"zipTitle"_s, u"ABC英语精选 第1季"_s}, {u"albumId"_s, StandinServer::seedId(u"album/abc/1"_s)}});
    QTRY_COMPARE(PageRig::child<ZipCollectionContentViewModel>(page)->episodes()->rowCount(), 8);
    QVERIFY(m_rig.grab(u"zip-collection"_s));
    QVERIFY(m_rig.grab(u"zip-collection-wide"_s, 1280, 800));

    QVERIFY(m_rig.home());
    // Leaving out albumId is the way to an empty list, as in contentsWithoutAlbumId().
    page = openContents({{u"zipTitle"_s, u"空合集"_s}});
    QTRY_COMPARE(PageRig::child<ZipCollectionContentViewModel>(page)->episodes()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"zip-collection-empty"_s));

    QVERIFY(m_rig.home());
    QVERIFY(m_rig.open(u"/program/handouts"_s));
    QVERIFY(m_rig.grab(u"handouts"_s));
    QVERIFY(m_rig.grab(u"handouts-wide"_s, 1280, 800));
}

QTEST_MAIN(TstCollectionPages)
#include "tst_collection_pages.moc"
