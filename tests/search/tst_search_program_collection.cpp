/*
 * Opens the programme search page in a running app against a local test server and checks what it
 * requests, lists and shows when a request fails. One rig serves the whole run: init brings it
 * back to the home page and clears the page pointers, and openSearch fills them again for the test
 * body. The tests act through the view model or by clicking items found by object name. They then
 * compare the model's status and rows, the text on screen and the server's request log past a
 * sequence number noted beforehand. Delays, faults and canned answers have to be armed before the
 * request they are meant for, so several tests arm them before opening the page.
 */
#include "playback/AudioServiceRig.h"
#include "service/share/ShareService.h"
#include "share/RecordingShareSheet.h"
#include "support/AudioAppRig.h"
#include "support/LogCapture.h"
#include "utils/AppUtils.h"
#include "vm/common/AlbumItemStyle.h"
#include "vm/common/EpisodeItemStyle.h"
#include "vm/search/SearchProgramCollectionViewModel.h"

using namespace Qt::StringLiterals;

namespace {

// The request log and the injected answers are both addressed by these paths, so a fault armed for
// episodes leaves the album requests alone.
const QString kEpisodes = u"/api/podcast-management/episode/flutter"_s;
const QString kAlbums = u"/api/podcast-management/album/flutter"_s;
const QString kRoute = u"/search/programCollection"_s;

// Both tabs keep their record under the same role but with different types, so the variant's own
// meta type picks the cast. A variant holding neither type falls through to the last line, where
// value() gives a default-constructed AlbumBean.
QString nameAt(PagedListModel *model, int row)
{
    const QVariant record = model->data(model->index(row), RecordListModel::RecordRole);
    if (record.metaType() == QMetaType::fromType<AudioBean>())
        return record.value<AudioBean>().nameValue();
    return record.value<AlbumBean>().nameValue();
}

} // namespace

// Qt Test runs initTestCase once, then init before each test function and again before each data
// row. A slot ending in _data supplies the rows for the slot it is named after and is not a test
// itself.
class TstSearchProgramCollection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void opensWithTheKeyword();
    void tabsKeepWhatTheyReceived();
    void programmeSearchStartsEmpty_data();
    void programmeSearchStartsEmpty();
    void failures_data();
    void failures();
    void nextPageRaiseRetries();
    void pullStartsOver();
    void episodeTaps();
    void episodeRowsCarryTheShareMenu();
    void albumRowsCarryTheirMenu();
    void closingWithAFetchOut();
    void grabs();

private:
    QQuickItem *openSearch(const QVariant &args);
    // Looks the list up under the current page on each call instead of caching it, so it needs a
    // successful openSearch first.
    QQuickItem *list(const QString &name) const { return PageRig::child<QQuickItem>(m_page, name); }
    QString statusText(const QString &listName) const;
    void click(QQuickItem *item);
    // The predicate names the state to reach, not a distance, so the tests need not know row
    // heights or how many pages are still to come.
    static bool scrollUntil(QQuickItem *view, const std::function<bool()> &done) { return PageRig::scrollUntil(view, done); }

    AudioAppRig m_rig;
    QQuickItem *m_page = nullptr;
    // Belongs to the page and is destroyed once the page is popped, as closingWithAFetchOut
    // checks; don't use it after that.
    SearchProgramCollectionViewModel *m_vm = nullptr;
};

void TstSearchProgramCollection::initTestCase()
{
    // The page follows the app's audio service from its first use.
    QVERIFY(m_rig.start());
}

void TstSearchProgramCollection::init()
{
    // Comes first so that a warning logged on the way back to the home page already counts against
    // the test.
    failOnAnyWarning();
    QVERIFY(m_rig.home());
    // Cleared so that a test that skips openSearch meets a null pointer and not one into an
    // earlier test's page.
    m_page = nullptr;
    m_vm = nullptr;
}

void TstSearchProgramCollection::cleanupTestCase()
{
    m_rig.stop();
}

// Opens the route with the given arguments and refreshes m_page and m_vm. The page is returned so
// that callers can wrap the call in QVERIFY and stop before they use m_vm when nothing opened.
QQuickItem *TstSearchProgramCollection::openSearch(const QVariant &args)
{
    m_page = m_rig.open(kRoute, args);
    m_vm = PageRig::child<SearchProgramCollectionViewModel>(m_page);
    return m_page;
}

QString TstSearchProgramCollection::statusText(const QString &listName) const
{
    return PageRig::statusText(list(listName));
}

// Waits for the item to show before clicking, since footers and buttons can exist while still
// hidden. The macros return from this helper alone: a failure is recorded, but the calling test
// goes on with its next statement.
void TstSearchProgramCollection::click(QQuickItem *item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible());
    m_rig.click(item);
}

// Follows a keyword from the route arguments through both tabs. abc matches 25 episodes, read in
// pages of 10 (10, 10 and 5 rows), and 3 albums, which fit into a single page of 30.
void TstSearchProgramCollection::opensWithTheKeyword()
{
    // Noted before the page opens, so the log lookups below leave out requests from earlier tests.
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    QVERIFY(m_vm);
    // Despite the name, true goes with the episodes tab: episodes() loads while it holds, and the
    // click on albumsTab below turns it false.
    QVERIFY(m_vm->isAlbumTab());
    // Not an exact count: the view may ask for the second page by itself, so 20 rows can be there
    // by the time this is polled.
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10);
    const QList<QUrlQuery> asked = m_rig.queriesTo(kEpisodes, since);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(asked.first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    QCOMPARE(asked.first().queryItemValue(u"Filter"_s), u"abc"_s);
    // No programme was passed in, so the parameter has to be missing altogether and not sent
    // empty.
    QVERIFY(!asked.first().hasQueryItem(u"PodcastId"_s));
    QVERIFY(nameAt(m_vm->episodes(), 0).contains(u"ABC"_s));
    // The hidden tab asked nothing.
    QVERIFY(m_rig.queriesTo(kAlbums, since).isEmpty());

    // Scrolled to the end, the list reads all 25 and ends.
    QQuickItem *episodes = list(u"episodeList"_s);
    // The status turns to Completed after the third page, which brings 5 rows where 10 were asked
    // for.
    QVERIFY(scrollUntil(episodes, [&] { return m_vm->episodes()->status() == PagedListModel::Completed; }));
    QCOMPARE(m_vm->episodes()->rowCount(), 25);
    QList<QString> skips;
    for (const QUrlQuery &q : m_rig.queriesTo(kEpisodes, since))
        skips << q.queryItemValue(u"SkipCount"_s);
    // Comparing the whole list in order also catches a page that was skipped, repeated or asked
    // for out of turn.
    QCOMPARE(skips, (QList<QString>{u"0"_s, u"10"_s, u"20"_s}));
    // The end text sits in the view's footer, which is reached through its footerItem property.
    auto *footer = episodes->property("footerItem").value<QQuickItem *>();
    QTRY_VERIFY(PageRig::child<QQuickItem>(footer, u"endText"_s)->isVisible());

    click(PageRig::child<QQuickItem>(m_page, u"albumsTab"_s));
    QTRY_VERIFY(!m_vm->isAlbumTab());
    QTRY_COMPARE(m_vm->albums()->status(), PagedListModel::Completed);
    const QList<QUrlQuery> albums = m_rig.queriesTo(kAlbums, since);
    // One request is enough, because 3 rows are fewer than the 30 asked for and the tab completes
    // at once.
    QCOMPARE(albums.size(), 1);
    QCOMPARE(albums.first().queryItemValue(u"MaxResultCount"_s), u"30"_s);
    QCOMPARE(albums.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(albums.first().queryItemValue(u"Filter"_s), u"abc"_s);
    QCOMPARE(m_vm->albums()->rowCount(), 3);
}

// abc on episodes, collections load abc, back, xyz on episodes: the collections
// tab still shows abc until a search is submitted there.
void TstSearchProgramCollection::tabsKeepWhatTheyReceived()
{
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10);
    // The tab is switched through the view model here; opensWithTheKeyword covers the click on the
    // tab itself.
    m_vm->changeTab(false);
    QTRY_COMPARE(m_vm->albums()->status(), PagedListModel::Completed);
    QVERIFY(nameAt(m_vm->albums(), 0).contains(u"ABC"_s));
    m_vm->changeTab(true);

    // Noted after the collections have loaded abc, so an album request found later must come from
    // the steps below.
    const qint64 since = m_rig.server.lastSequence();
    auto *field = PageRig::child<QQuickItem>(m_page, u"keywordField"_s);
    QVERIFY(field);
    // Setting the text stands for typing, and the next check proves that it reaches the view model
    // before anything is submitted.
    field->setProperty("text", u"xyz"_s);
    QCOMPARE(m_vm->keyword(), u"xyz"_s);
    click(PageRig::child<QQuickItem>(m_page, u"searchButton"_s));
    // Both halves are needed: the old abc rows satisfy the count on their own until the new search
    // has replaced them.
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10 && nameAt(m_vm->episodes(), 0).contains(u"XYZ"_s));

    m_vm->changeTab(false);
    // There is no signal to wait for when nothing should happen, so the event loop is turned a few
    // times to give an unwanted reload the chance to start.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(m_vm->albums()->rowCount(), 3);
    QVERIFY(nameAt(m_vm->albums(), 0).contains(u"ABC"_s));
    QVERIFY(m_rig.queriesTo(kAlbums, since).isEmpty());

    // A search submitted on the tab brings it up to date.
    m_vm->submit();
    // The count tells the new rows from the old ones: xyz matches 2 albums where abc matched 3.
    QTRY_VERIFY(m_vm->albums()->itemsLoaded() && m_vm->albums()->rowCount() == 2);
    QVERIFY(nameAt(m_vm->albums(), 0).contains(u"XYZ"_s));
    QCOMPARE(m_rig.queriesTo(kAlbums, since).first().queryItemValue(u"Filter"_s), u"xyz"_s);

    // Clearing keeps the rows.
    click(PageRig::child<QQuickItem>(m_page, u"clearButton"_s));
    QTRY_COMPARE(m_vm->keyword(), QString());
    QCOMPARE(m_vm->albums()->rowCount(), 2);
}

void TstSearchProgramCollection::programmeSearchStartsEmpty_data()
{
    // prompt is the text of the empty list and differs by tab: it names 合集 on the collections tab
    // and 节目 on the episodes tab.
    QTest::addColumn<QVariant>("args");
    QTest::addColumn<bool>("episodesTab");
    QTest::addColumn<QString>("prompt");
    // The same name gives the same id on each call, which lets the test compute the expected
    // PodcastId again by itself.
    const QString podcast = StandinServer::seedId(u"podcast/abc/1"_s);
    QTest::addRow("programme page, collections tab")
        << QVariant(QVariantMap{{u"isAlbumTab"_s, false}, {u"PodcastId"_s, podcast}}) << false << u"输入关键词搜索合集"_s;
    QTest::addRow("programme page, episodes tab")
        << QVariant(QVariantMap{{u"isAlbumTab"_s, true}, {u"PodcastId"_s, podcast}}) << true << u"输入关键词搜索节目"_s;
    // QVariant::fromValue(nullptr) is a value stored under the key, which is different from a
    // missing key. The page must still fall back to its defaults, the episodes tab and no keyword,
    // hence true and the episode prompt.
    QTest::addRow("null values count as absent")
        << QVariant(QVariantMap{{u"isAlbumTab"_s, QVariant::fromValue(nullptr)}, {u"Filter"_s, QVariant::fromValue(nullptr)},
                                {u"PodcastId"_s, podcast}})
        << true << u"输入关键词搜索节目"_s;
    QTest::addRow("an empty keyword") << QVariant(QVariantMap{{u"Filter"_s, u""_s}, {u"PodcastId"_s, podcast}}) << true
                                      << u"输入关键词搜索节目"_s;
}

// A programme without a keyword must not search by itself: the list goes to NoItems, shows its
// prompt and neither route is asked. The first submitted keyword then searches within that
// programme.
void TstSearchProgramCollection::programmeSearchStartsEmpty()
{
    QFETCH(QVariant, args);
    QFETCH(bool, episodesTab);
    QFETCH(QString, prompt);
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(openSearch(args));
    QCOMPARE(m_vm->isAlbumTab(), episodesTab);
    PagedListModel *shown = episodesTab ? m_vm->episodes() : m_vm->albums();
    const QString listName = episodesTab ? u"episodeList"_s : u"albumList"_s;
    QTRY_COMPARE(shown->status(), PagedListModel::NoItems);
    QTRY_COMPARE(statusText(listName), prompt);
    // Checked once the prompt is up, when the page has done what it does on opening. Both routes
    // are looked at, so the hidden tab is covered too.
    QVERIFY(m_rig.queriesTo(kEpisodes, since).isEmpty());
    QVERIFY(m_rig.queriesTo(kAlbums, since).isEmpty());

    auto *field = PageRig::child<QQuickItem>(m_page, u"keywordField"_s);
    field->setProperty("text", u"abc"_s);
    // Typing changes nothing on screen.
    QCOMPARE(statusText(listName), prompt);
    // Emits the field's accepted signal, as the Return key would; the search button is covered in
    // tabsKeepWhatTheyReceived.
    QMetaObject::invokeMethod(field, "accepted");
    QTRY_VERIFY(shown->rowCount() > 0);
    const QList<QUrlQuery> asked = m_rig.queriesTo(episodesTab ? kEpisodes : kAlbums, since);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().queryItemValue(u"PodcastId"_s), StandinServer::seedId(u"podcast/abc/1"_s));
    QCOMPARE(asked.first().queryItemValue(u"Filter"_s), u"abc"_s);
}

// Page 0 failing in each way the server can fail.
void TstSearchProgramCollection::failures_data()
{
    // The first three rows show that an answer without a usable list counts as an empty result. An
    // error state with a retry button comes from a list holding a record that cannot be parsed,
    // such as a name that is a number.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addRow("500") << u"fail"_s << int(PagedListModel::NoItems) << u"暂无相关节目"_s;
    QTest::addRow("no items member") << u"noItems"_s << int(PagedListModel::NoItems) << u"暂无相关节目"_s;
    QTest::addRow("items not a list") << u"itemsText"_s << int(PagedListModel::NoItems) << u"暂无相关节目"_s;
    QTest::addRow("a record that cannot be read") << u"badRecord"_s << int(PagedListModel::FirstPageError)
                                                 << u"搜索失败，请重试"_s;
}

// Arms one fault, opens the page with a keyword so that page 0 is requested straight away, and
// compares the model's status and the text shown. The row that ends in FirstPageError goes on to
// press the retry button.
void TstSearchProgramCollection::failures()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, text);
    // Created before the page opens, so that a toast raised by the very first answer is not
    // missed.
    ToastSpy toasts;
    if (fault == u"fail"_s)
        QVERIFY(m_rig.server.failNext(u"GET"_s, kEpisodes, 500, 1, R"({"error":{"message":"服务器开小差了"}})"));
    else if (fault == u"noItems"_s)
        QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodes, 200, R"({"totalCount":3})"));
    else if (fault == u"itemsText"_s)
        QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodes, 200, R"({"items":"abc","totalCount":3})"));
    else
        QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodes, 200, R"({"items":[{"id":"e1","name":42}],"totalCount":1})"));
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    QTRY_COMPARE(int(m_vm->episodes()->status()), status);
    QTRY_COMPARE(statusText(u"episodeList"_s), text);
    // A toast is required for the HTTP 500 alone; the other rows say nothing about toasts either
    // way.
    if (fault == u"fail"_s)
        QTRY_VERIFY(!toasts.texts().isEmpty());
    // The other rows end in NoItems, so there is no retry button to press and they stop here.
    if (status != PagedListModel::FirstPageError)
        return;
    // "重试" starts over and this time the server answers.
    const qint64 since = m_rig.server.lastSequence();
    auto *footer = list(u"episodeList"_s)->property("footerItem").value<QQuickItem *>();
    click(PageRig::child<QQuickItem>(footer, u"firstPageRetry"_s));
    // The canned answer was used up by the first request, so the retry reaches the real route and
    // gets real rows.
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10);
    QCOMPARE(m_rig.queriesTo(kEpisodes, since).first().queryItemValue(u"SkipCount"_s), u"0"_s);
}

// A page that fails later on must not cost the rows already loaded: 20 stay in place, the footer
// offers a retry, and that retry asks for SkipCount 20 again and completes the list at 25.
void TstSearchProgramCollection::nextPageRaiseRetries()
{
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}, {u"isAlbumTab"_s, true}}));
    // The view loads two pages without being scrolled. Waiting for exactly 20 makes sure that the
    // second page has been served before the bad answer is armed; otherwise that page would use it
    // up.
    QTRY_COMPARE(m_vm->episodes()->rowCount(), 20);
    // Page 2 comes back unreadable.
    QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodes, 200, R"({"items":[{"id":"e1","duration":"long"}],"totalCount":1})"));
    QQuickItem *episodes = list(u"episodeList"_s);
    QVERIFY(scrollUntil(episodes, [&] { return m_vm->episodes()->status() == PagedListModel::NextPageError; }));
    QCOMPARE(m_vm->episodes()->rowCount(), 20);
    auto *footer = episodes->property("footerItem").value<QQuickItem *>();
    QTRY_VERIFY(PageRig::child<QQuickItem>(footer, u"nextPageErrorText"_s)->isVisible());
    // Noted after the failure, so the first request found in the log is the retry and not the
    // failed attempt.
    const qint64 since = m_rig.server.lastSequence();
    // Brings the footer into view so that the click lands on it.
    QMetaObject::invokeMethod(episodes, "positionViewAtEnd");
    click(PageRig::child<QQuickItem>(footer, u"nextPageErrorText"_s));
    QTRY_COMPARE(m_vm->episodes()->status(), PagedListModel::Completed);
    QCOMPARE(m_vm->episodes()->rowCount(), 25);
    QCOMPARE(m_rig.queriesTo(kEpisodes, since).first().queryItemValue(u"SkipCount"_s), u"20"_s);
}

// A pull past the top starts the list over; the indicator does not wait for page 0.
void TstSearchProgramCollection::pullStartsOver()
{
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"xyz"_s}}));
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10);
    QQuickItem *episodes = list(u"episodeList"_s);
    // The pull has to begin with the list resting at its top.
    QTRY_VERIFY(episodes->property("atYBeginning").toBool());
    // The view may still ask for the next page of the first load, late; the
    // delay is for the pull's own request, the first page again.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kEpisodes, 1500, 1, QJsonObject{{u"SkipCount"_s, 0}}));
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(m_rig.pull(episodes));
    // The 1.5 s delay keeps the model in this state long enough to be seen, and to check that the
    // indicator is already gone while page 0 is still out.
    QTRY_COMPARE(m_vm->episodes()->status(), PagedListModel::LoadingFirstPage);
    QVERIFY(!PageRig::child<QQuickItem>(episodes, u"pullIndicator"_s)->isVisible());
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10);
    QList<QUrlQuery> firstPages;
    // Requests are filtered by SkipCount because a late second page of the first load may also be
    // logged after the mark. Exactly one request for page 0 must remain, the one made by the pull.
    for (const QUrlQuery &query : m_rig.queriesTo(kEpisodes, since)) {
        if (query.queryItemValue(u"SkipCount"_s) == u"0"_s)
            firstPages << query;
    }
    QCOMPARE(firstPages.size(), 1);
    QCOMPARE(firstPages.first().queryItemValue(u"Filter"_s), u"xyz"_s);
}

// Not queued: a new queue of the tab's loaded episodes from the row; queued: played there.
void TstSearchProgramCollection::episodeTaps()
{
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"xyz"_s}}));
    // The queue is made from the rows loaded so far, so all 20 are read first; otherwise its size
    // would depend on timing.
    QVERIFY(scrollUntil(list(u"episodeList"_s), [&] { return m_vm->episodes()->status() == PagedListModel::Completed; }));
    QCOMPARE(m_vm->episodes()->rowCount(), 20);
    const QList<AudioBean> loaded = m_vm->episodes()->recordsAs<AudioBean>();
    m_vm->tapEpisode(3);
    QTRY_COMPARE(m_rig.audio->service->queueList().size(), 20);
    // Row 3 being found at position 3 shows that the queue keeps the order of the list.
    QTRY_COMPARE(m_rig.audio->service->findPlayTagInQueue(loaded.at(3).idValue()), 3);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    // The new location is not taken as the end of the navigation; settled() is awaited as well
    // before going back.
    QTRY_VERIFY(m_rig.settled());
    NavigateUtils::instance().pop();
    QTRY_COMPARE(m_rig.currentRoute()->location(), kRoute);
    // The search page stayed open beneath the player, so m_page is still valid and its property
    // can be read below.
    QTRY_VERIFY(m_rig.settled());
    // The row of the playing episode is highlighted.
    QTRY_COMPARE(m_page->property("playingEpisodeId").toString(), loaded.at(3).idValue());

    // Already queued: the queue stays and that episode plays.
    m_vm->tapEpisode(5);
    QTRY_COMPARE(m_page->property("playingEpisodeId").toString(), loaded.at(5).idValue());
    QCOMPARE(m_rig.audio->service->queueList().size(), 20);
    QTRY_VERIFY(m_rig.settled());
}

// The shared list row with the programme line, a divider under every row and
// a menu of "分享" alone; a tap on the row plays it.
void TstSearchProgramCollection::episodeRowsCarryTheShareMenu()
{
    // ShareService is handed a pointer to this stack object, so the pointer is set back to null
    // once sharing has been checked.
    RecordingShareSheet sheet;
    ShareService::instance().setShareSheet(&sheet);
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"xyz"_s}}));
    QTRY_VERIFY(m_vm->episodes()->rowCount() >= 10);
    const QList<AudioBean> loaded = m_vm->episodes()->recordsAs<AudioBean>();
    QQuickItem *episodes = list(u"episodeList"_s);
    // A list view creates its rows as they are needed, so the test waits until several are visible
    // before it picks row 1.
    QTRY_VERIFY(PageRig::visibleItems(episodes, u"episodeRow"_s).size() >= 3);
    QQuickItem *row = PageRig::rowAt(episodes, 1);
    QVERIFY(row);
    QCOMPARE(row->property("style").toInt(), int(EpisodeItemStyle::list));
    QCOMPARE(PageRig::visibleItems(row, u"titleText"_s).first()->property("text").toString(), loaded.at(1).nameValue());
    QCOMPARE(PageRig::visibleItems(row, u"podcastName"_s).first()->property("text").toString(),
             loaded.at(1).podcastValue().nameValue());
    QCOMPARE(PageRig::visibleItems(row, u"podcastLogo"_s).size(), 1);
    QCOMPARE(PageRig::visibleItems(row, u"divider"_s).size(), 1);
    // Checked before the tap so that the highlight seen at the end is known to come from playing
    // the episode.
    QVERIFY(!row->property("highlighted").toBool());

    QList<QQuickItem *> buttons = PageRig::visibleItems(row, u"episodeMoreButton"_s);
    QCOMPARE(buttons.size(), 1);
    QObject *menu = m_rig.openMenu(buttons.first());
    QVERIFY(menu);
    QCOMPARE(PageRig::menuTexts(menu), QStringList{u"分享"_s});
    m_rig.click(PageRig::menuEntries(menu).first());
    QTRY_COMPARE(sheet.calls.size(), 1);
    QCOMPARE(sheet.calls.first().text, ShareService::episodeText(loaded.at(1)));
    // Only the presence of an origin is checked, not its value.
    QVERIFY(sheet.calls.first().origin.has_value());
    // Waits for the menu to close, so the tap on the title below is not made with the popup still
    // open.
    QTRY_VERIFY(!menu->property("visible").toBool());
    ShareService::instance().setShareSheet(nullptr);
    // Choosing the entry played nothing.
    QCOMPARE(m_rig.currentRoute()->location(), kRoute);

    // A tap anywhere else on the row plays it, and the row lights up.
    m_rig.click(PageRig::visibleItems(row, u"titleText"_s).first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_COMPARE(m_rig.audio->service->findPlayTagInQueue(loaded.at(1).idValue()), 1);
    QTRY_VERIFY(m_rig.settled());
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.currentRoute()->location() == kRoute && m_rig.settled());
    // The row item was looked up before the player opened and is used again here, so it has to
    // outlive the trip there and back.
    QTRY_VERIFY(row->property("highlighted").toBool());
    // The neighbouring row has to stay plain, which shows that the highlight follows the episode
    // and not the list as a whole.
    QVERIFY(!PageRig::rowAt(episodes, 0)->property("highlighted").toBool());
}

// The shared album row with its own menu; no divider under the last row; a
// tap opens the album page.
void TstSearchProgramCollection::albumRowsCarryTheirMenu()
{
    RecordingShareSheet sheet;
    ShareService::instance().setShareSheet(&sheet);
    // With isAlbumTab false and a keyword, the collections load on opening, without a change of
    // tab.
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}, {u"isAlbumTab"_s, false}}));
    QTRY_COMPARE(m_vm->albums()->status(), PagedListModel::Completed);
    const QList<AlbumBean> loaded = m_vm->albums()->recordsAs<AlbumBean>();
    QCOMPARE(loaded.size(), 3);
    QQuickItem *albums = list(u"albumList"_s);
    QTRY_COMPARE(PageRig::visibleItems(albums, u"albumRow"_s).size(), 3);
    const QList<QQuickItem *> rows{PageRig::rowAt(albums, 0), PageRig::rowAt(albums, 1), PageRig::rowAt(albums, 2)};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i)->property("style").toInt(), int(AlbumItemStyle::list));
        // i < 2 stands for "not the last row" with the three albums that abc matches, so it has to
        // change along with the expected size above.
        QCOMPARE(PageRig::visibleItems(rows.at(i), u"albumDivider"_s).size(), i < 2 ? 1 : 0);
        QCOMPARE(PageRig::visibleItems(rows.at(i), u"listName"_s).first()->property("text").toString(), loaded.at(i).nameValue());
    }

    // value(0) gives a null pointer if the button is missing, where first() would assert on an
    // empty list.
    QObject *menu = m_rig.openMenu(PageRig::visibleItems(rows.first(), u"ownMenuButton"_s).value(0));
    QVERIFY(menu);
    QCOMPARE(PageRig::menuTexts(menu), QStringList{u"分享"_s});
    m_rig.click(PageRig::menuEntries(menu).first());
    QTRY_COMPARE(sheet.calls.size(), 1);
    QCOMPARE(sheet.calls.first().text, ShareService::albumText(loaded.first()));
    QTRY_VERIFY(!menu->property("visible").toBool());
    ShareService::instance().setShareSheet(nullptr);
    QCOMPARE(m_rig.currentRoute()->location(), kRoute);

    m_rig.click(PageRig::visibleItems(rows.at(1), u"listName"_s).first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/collect/recDetails"_s);
    // The whole argument map is compared, so an extra entry fails just as a wrong id does.
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"albumId"_s, loaded.at(1).idValue()}}));
    QTRY_VERIFY(m_rig.settled());
}

void TstSearchProgramCollection::closingWithAFetchOut()
{
    // The 800 ms delay opens the window this test needs: the request has arrived, the page closes,
    // and the answer comes afterwards.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kEpisodes, 800));
    const qint64 since = m_rig.server.lastSequence();
    LogCapture log;
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    // A QPointer turns null when its object is destroyed, which the raw m_vm cannot show.
    QPointer<SearchProgramCollectionViewModel> vm = m_vm;
    // The request is out (the server logs it on arrival and holds its answer).
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.queriesTo(kEpisodes, since).size() == 1, 10000);
    const QString answered = u"NETWORK: GET /api/podcast-management/episode/flutter -> 200"_s;
    // Makes sure that the answer is still out; if it had already come, closing the page now would
    // prove nothing.
    QVERIFY(!log.containsPart(answered));
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!vm);
    // The answer reaches the app after its page has gone, and is dropped
    // without a fault.
    QTRY_VERIFY_WITH_TIMEOUT(log.containsPart(answered), 10000);
    // Turns the event loop after the answer was logged, so that a callback still aimed at the
    // closed page would run and leave its trace in the log.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(!log.containsPart(u"mainErr:"_s), qPrintable(log.lines().join(u'\n')));
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(m_rig.currentRoute()->location(), u"/"_s);
}

// Takes pictures of the page in each of its states, some also at 1280 by 800. Each block waits for
// a model status or row count before grabbing, so a picture cannot show a half-finished load.
void TstSearchProgramCollection::grabs()
{
    // Holds page 0 back for 3 s, which leaves time to take the loading picture.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kEpisodes, 3000));
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    QTRY_COMPARE(m_vm->episodes()->status(), PagedListModel::LoadingFirstPage);
    QVERIFY(m_rig.grab(u"search-episodes-loading"_s));
    // The delay uses up much of the 5 s that QTRY_VERIFY waits by default, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(m_vm->episodes()->rowCount() >= 10, 10000);
    QVERIFY(m_rig.grab(u"search-episodes"_s));
    QVERIFY(m_rig.grab(u"search-episodes-wide"_s, 1280, 800));
    m_vm->changeTab(false);
    QTRY_COMPARE(m_vm->albums()->status(), PagedListModel::Completed);
    QVERIFY(m_rig.grab(u"search-albums"_s));
    QVERIFY(m_rig.grab(u"search-albums-wide"_s, 1280, 800));

    // init runs once for the whole function, so each new block goes back to the home page by
    // itself.
    QVERIFY(m_rig.home());
    QVERIFY(openSearch(QVariantMap{{u"isAlbumTab"_s, false}}));
    QTRY_COMPARE(m_vm->albums()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"search-albums-prompt"_s));

    QVERIFY(m_rig.home());
    // An id that is a number makes the record unreadable, which leads to the first-page error and
    // not to an empty result.
    QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodes, 200, R"({"items":[{"id":7}]})"));
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    QTRY_COMPARE(m_vm->episodes()->status(), PagedListModel::FirstPageError);
    QVERIFY(m_rig.grab(u"search-episodes-error"_s));
    QVERIFY(m_rig.grab(u"search-episodes-error-wide"_s, 1280, 800));

    QVERIFY(m_rig.home());
    // A keyword that matches nothing ends in the same NoItems status as having no keyword, but is
    // grabbed separately.
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"zzzz"_s}}));
    QTRY_COMPARE(m_vm->episodes()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"search-episodes-none"_s));

    QVERIFY(m_rig.home());
    QVERIFY(openSearch(QVariantMap{{u"Filter"_s, u"abc"_s}}));
    // As in nextPageRaiseRetries, both automatic pages must be in before the bad answer is armed,
    // so that it hits the third.
    QTRY_COMPARE(m_vm->episodes()->rowCount(), 20);
    QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodes, 200, R"({"items":[{"id":7}]})"));
    QQuickItem *episodes = list(u"episodeList"_s);
    QVERIFY(scrollUntil(episodes, [&] { return m_vm->episodes()->status() == PagedListModel::NextPageError; }));
    QMetaObject::invokeMethod(episodes, "positionViewAtEnd");
    QVERIFY(m_rig.grab(u"search-episodes-next-error"_s));
}

// Supplies main() with an application object. The .moc include is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TstSearchProgramCollection)
#include "tst_search_program_collection.moc"
