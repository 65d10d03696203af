#include "support/AudioAppRig.h"
#include "playback/AudioServiceRig.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeItemStyle.h"
#include "support/AppSignIn.h"
#include "bean/AudioBean.h"
#include "bean/PodcastBean.h"
#include "support/TaskWait.h"
#include "vm/search/SearchMainViewModel.h"
#include "vm/search/SearchResultViewModel.h"
#include "vm/search/SearchTypeViewModel.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString kHotTags = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
const QString kHistory = u"/api/podcast-management/search-history/mine"_s;
// Ends in a slash so that an entry's id, or * for whichever entry is deleted, can be appended.
const QString kHistoryStem = u"/api/podcast-management/search-history/"_s;
const QString kPodcasts = u"/api/podcast-management/podcast/flutter"_s;
const QString kTagEpisodes = u"/api/podcast-management/flutter-home/get-home-tag-episodes"_s;
const QString kSearchEpisodes = u"/api/podcast-management/episode/flutter"_s;

// Names count from 1, so the tag at index 2 is 标签3. The ids are new on every call; tests can rely
// on the names only.
QByteArray tagsAnswer(int count)
{
    QJsonArray items;
    for (int i = 1; i <= count; ++i)
        items.append(QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}, {u"name"_s, u"标签%1"_s.arg(i)}});
    return QJsonDocument(QJsonObject{{u"items"_s, items}, {u"totalCount"_s, count}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TstSearchPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void everyHotTagShows();
    void typingSearchesAtOnce();
    void historyDeletion();
    void startPageCloses_data();
    void startPageCloses();
    void emptySubmitStillSearches();
    void programmeSearch();
    void programmeWithoutId();
    void tagEpisodesAreOnePage();
    void searchLinkSearchesTheKeyword();
    void grabs();

private:
    static QList<QQuickItem *> items(QQuickItem *root, const QString &name) { return PageRig::visibleItems(root, name); }
    QString addHistory(const QString &keyword, int minutesAgo);
    // The tag episode asks after `since` other than the home frame's: its
    // tag rows beneath ask the same path, with a first page's SkipCount and
    // MaxResultCount, also late after its reload.
    QList<QUrlQuery> pageTagAsks(qint64 since)
    {
        QList<QUrlQuery> out;
        for (const QUrlQuery &query : m_rig.queriesTo(kTagEpisodes, since)) {
            // A query is dropped only if it carries both keys: SkipCount=0&MaxResultCount=10 goes,
            // a query with TagId alone stays.
            if (!query.hasQueryItem(u"SkipCount"_s) || !query.hasQueryItem(u"MaxResultCount"_s))
                out << query;
        }
        return out;
    }

    // Started in initTestCase() and stopped in cleanupTestCase(). Server data that a test changes
    // is not restored here, which is why the history tests empty their table first.
    AudioAppRig m_rig;
};

void TstSearchPages::initTestCase()
{
    // The tag list plays through the app's audio service from its first use.
    QVERIFY(m_rig.start());
}

// Qt Test calls this before every test function and every data row. Tests that need an account
// sign in themselves afterwards.
void TstSearchPages::init()
{
    failOnAnyWarning();
    signOutApp();
    QVERIFY(m_rig.home());
}

void TstSearchPages::cleanupTestCase()
{
    m_rig.stop();
}

QString TstSearchPages::addHistory(const QString &keyword, int minutesAgo)
{
    // Written without braces because the id is compared with the tail of a request path in
    // historyDeletion().
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A larger minutesAgo makes an older entry: 3 gives a time 180 seconds back. The tests use
    // this to fix the order of the list, newest first.
    const QString when = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODate);
    // The rows belong to the seeded demo user, so a test has to sign in before opening the page to
    // see them.
    m_rig.server.execSql(u"INSERT INTO search_history (id, owner_id, keyword, created_at, updated_at) VALUES (?, ?, ?, ?, ?)"_s,
                         {id, StandinServer::seedId(u"user/demo"_s), keyword, when, when});
    return id;
}

void TstSearchPages::everyHotTagShows()
{
    // Twelve tags are more than the ten the page asks for, so the test fails if the page cuts the
    // answer to its own page size. The answer must be in place before the page opens, since the
    // page asks on loading.
    QVERIFY(m_rig.server.canned(u"GET"_s, kHotTags, 200, tagsAnswer(12)));
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = m_rig.open(u"/search/main"_s);
    QVERIFY(page);
    QTRY_COMPARE(items(page, u"hotTagChip"_s).size(), 12);
    const QList<QUrlQuery> asked = m_rig.queriesTo(kHotTags, since);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(asked.first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    // Signed out, the history is empty and nothing opened the sign-in page.
    QTRY_COMPARE(m_rig.queriesTo(kHistory, since).size(), 1);
    QCOMPARE(m_rig.currentRoute()->location(), u"/search/main"_s);

    // A chip searches its name.
    m_rig.click(items(page, u"hotTagChip"_s).at(2));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/search/programCollection"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"Filter"_s, u"标签3"_s}}));
    // Back on the start page nothing is asked again.
    const qint64 back = m_rig.server.lastSequence();
    NavigateUtils::instance().pop();
    // Waiting for settled() as well as the location keeps the two checks for silence below from
    // running while the return is still under way.
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/search/main"_s && m_rig.settled());
    QVERIFY(m_rig.queriesTo(kHotTags, back).isEmpty());
    QVERIFY(m_rig.queriesTo(kHistory, back).isEmpty());
}

// The start page opens with its keyword field focused: keys typed at once
// land in it, and Return searches them.
void TstSearchPages::typingSearchesAtOnce()
{
    QQuickItem *page = m_rig.open(u"/search/main"_s);
    QVERIFY(page);
    auto *field = PageRig::child<QQuickItem>(page, u"keywordField"_s);
    QVERIFY(field);
    // Key events sent to the window go to the item with active focus, so typing before this holds
    // would lose characters.
    QTRY_VERIFY(field->hasActiveFocus());
    // The QByteArray matters: a loop over the bare literal would also send its terminating null
    // character.
    for (const char c : QByteArray("news 2"))
        QTest::keyClick(m_rig.window(), c);
    QCOMPARE(field->property("text").toString(), u"news 2"_s);
    // Checked apart from the field's text, because the search takes its keyword from the view
    // model.
    QCOMPARE(PageRig::child<SearchMainViewModel>(page)->keyword(), u"news 2"_s);
    QTest::keyClick(m_rig.window(), Qt::Key_Return);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/search/programCollection"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"Filter"_s, u"news 2"_s}}));
}

void TstSearchPages::historyDeletion()
{
    // Clears entries left by the seed or by other tests, so that exactly three rows are expected.
    m_rig.server.execSql(u"DELETE FROM search_history"_s);
    addHistory(u"第一条"_s, 1);
    const QString second = addHistory(u"第二条"_s, 2);
    addHistory(u"第三条"_s, 3);
    signInAs(m_rig.server);
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = m_rig.open(u"/search/main"_s);
    auto *vm = PageRig::child<SearchMainViewModel>(page);
    QTRY_COMPARE(vm->history().size(), 3);
    // The three entries can only have come from an answered request, so first() has a query to
    // read.
    QCOMPARE(m_rig.queriesTo(kHistory, since).first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    QTRY_COMPARE(items(page, u"historyRow"_s).size(), 3);

    QList<QQuickItem *> buttons = items(page, u"deleteHistory"_s);
    QCOMPARE(buttons.size(), 3);
    // Index 1 is the entry two minutes old. Deleting the middle one shows that the right row goes:
    // the first and third must remain, in order.
    m_rig.click(buttons.at(1));
    QTRY_COMPARE(vm->history().size(), 2);
    QCOMPARE(vm->history().at(0).keywordValue(), u"第一条"_s);
    QCOMPARE(vm->history().at(1).keywordValue(), u"第三条"_s);
    bool deleted = false;
    for (const QJsonValue &entry : m_rig.server.requests(since))
        deleted |= entry[u"method"_s].toString() == u"DELETE"_s && entry[u"path"_s].toString() == kHistoryStem + second;
    QVERIFY(deleted);

    // The server says no: the row stays and the listener is told.
    ToastSpy toasts;
    // The refusal is in the body, not the status: 200 with false. The page has to read the answer
    // to know that the deletion failed.
    QVERIFY(m_rig.server.canned(u"DELETE"_s, kHistoryStem + u"*"_s, 200, "false"));
    // Waits until the deleted row's button has gone from view, so that index 0 is taken from the
    // current rows.
    QTRY_COMPARE(items(page, u"deleteHistory"_s).size(), 2);
    m_rig.click(items(page, u"deleteHistory"_s).at(0));
    QTRY_VERIFY(toasts.texts().contains(u"删除失败"_s));
    QCOMPARE(vm->history().size(), 2);
}

// Each row pairs a control with the value the page must close with: true for the category row, an
// invalid QVariant for cancelling, which lets the opener tell the two apart.
void TstSearchPages::startPageCloses_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("result");
    QTest::addRow("节目分类") << u"categoryRow"_s << QVariant(true);
    QTest::addRow("取消") << u"cancelButton"_s << QVariant();
}

void TstSearchPages::startPageCloses()
{
    QFETCH(QString, control);
    QFETCH(QVariant, result);
    // Pushed directly instead of through m_rig.open(), because the value handed back on closing is
    // what is tested.
    auto closed = collect(NavigateUtils::instance().pushNamed(u"/search/main"_s));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/search/main"_s && m_rig.settled());
    m_rig.click(PageRig::child<QQuickItem>(m_rig.currentPage(), control));
    QTRY_VERIFY(closed->done());
    QCOMPARE(*closed->value, result);
}

void TstSearchPages::emptySubmitStillSearches()
{
    QQuickItem *page = m_rig.open(u"/search/main"_s);
    // Emits the field's signal by name, which stands in for pressing Return on an empty box. The
    // Filter key must still be passed, with an empty string.
    QMetaObject::invokeMethod(PageRig::child<QQuickItem>(page, u"keywordField"_s), "accepted");
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/search/programCollection"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"Filter"_s, u""_s}}));
}

void TstSearchPages::programmeSearch()
{
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = m_rig.open(u"/search/type"_s);
    auto *vm = PageRig::child<SearchTypeViewModel>(page);
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"programmeList"_s);
    QTRY_COMPARE(PageRig::statusText(list), u"输入关键词开始搜索"_s);
    QVERIFY(m_rig.queriesTo(kPodcasts, since).isEmpty());

    auto *field = PageRig::child<QQuickItem>(page, u"keywordField"_s);
    field->setProperty("text", u"abc"_s);
    QMetaObject::invokeMethod(field, "accepted");
    QTRY_VERIFY(vm->programmes()->rowCount() == 10);
    // The first page is full, ten rows of ten, so the list must ask again to learn that it has
    // ended. The second ask, at SkipCount 10, adds nothing and the count stays at ten.
    QVERIFY(PageRig::scrollUntil(list, [&] { return vm->programmes()->status() == PagedListModel::Completed; }));
    QCOMPARE(vm->programmes()->rowCount(), 10);
    QList<QString> skips;
    for (const QUrlQuery &q : m_rig.queriesTo(kPodcasts, since)) {
        skips << q.queryItemValue(u"SkipCount"_s);
        QCOMPARE(q.queryItemValue(u"Filter"_s), u"abc"_s);
        QCOMPARE(q.queryItemValue(u"MaxResultCount"_s), u"10"_s);
    }
    // Comparing the whole list also catches a page asked for twice.
    QCOMPARE(skips, (QList<QString>{u"0"_s, u"10"_s}));
    QTRY_VERIFY(PageRig::statusItem(list, u"endText"_s)->isVisible());

    const PodcastBean first = vm->programmes()->recordAt(0).value<PodcastBean>();
    vm->openProgramme(0);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/program/details"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"CategoryId"_s, first.idValue()}}));
}

void TstSearchPages::programmeWithoutId()
{
    // The item has no id. The row must still open the details page, with CategoryId present as an
    // empty string.
    QVERIFY(m_rig.server.canned(u"GET"_s, kPodcasts, 200, R"({"items":[{"name":"无名节目","description":"没有编号"}]})"));
    QQuickItem *page = m_rig.open(u"/search/type"_s);
    auto *vm = PageRig::child<SearchTypeViewModel>(page);
    vm->setKeyword(u"无名"_s);
    vm->submit();
    QTRY_COMPARE(vm->programmes()->rowCount(), 1);
    QTRY_VERIFY(!items(page, u"programmeRow"_s).isEmpty());
    m_rig.click(items(page, u"programmeRow"_s).first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/program/details"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"CategoryId"_s, u""_s}}));
}

void TstSearchPages::tagEpisodesAreOnePage()
{
    const QString tag = StandinServer::seedId(u"tag/english"_s);
    const qint64 since = m_rig.server.lastSequence();
    // Pushed by page name with the tag as argument, so the wait below goes by pageName() and not
    // by a location.
    AppZone::spawn(NavigateUtils::instance().pushPage(u"SearchResultPage"_s, QVariantMap{{u"hotTagId"_s, tag}}));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->pageName() == u"SearchResultPage"_s && m_rig.settled());
    QQuickItem *page = m_rig.currentPage();
    auto *vm = PageRig::child<SearchResultViewModel>(page);
    QCOMPARE(vm->tagId(), tag);
    // Reached without any scrolling: all 35 episodes come in one answer, though keyword searches
    // load ten at a time.
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::Completed);
    QCOMPARE(vm->episodes()->rowCount(), 35);
    QQuickItem *list = PageRig::child<QQuickItem>(page, u"episodeList"_s);
    // A list view creates items only around its visible part, so the last row has to be scrolled
    // into view before its divider can be checked.
    QVERIFY(PageRig::scrollUntil(list, [&] { return PageRig::statusItem(list, u"endText"_s)->isVisible(); }));
    // The last row has no divider.
    QCOMPARE(vm->episodes()->data(vm->episodes()->index(34), RecordListModel::IsLastRole).toBool(), true);
    // Search-style rows: cover, programme, no menu; a divider under every row but the last.
    const QList<QQuickItem *> shown = PageRig::visibleItems(list, u"episodeRow"_s);
    // At least two rows are needed to see both cases, one with a divider and the last without.
    QVERIFY(shown.size() >= 2);
    int last = 0;
    for (QQuickItem *row : shown) {
        QCOMPARE(row->property("style").toInt(), int(EpisodeItemStyle::search));
        QVERIFY(PageRig::visibleItems(row, u"episodeMoreButton"_s).isEmpty());
        QCOMPARE(PageRig::visibleItems(row, u"episodeCover"_s).size(), 1);
        QCOMPARE(PageRig::visibleItems(row, u"podcastName"_s).size(), 1);
        const bool isLast = row->property("isLast").toBool();
        last += isLast ? 1 : 0;
        QCOMPARE(PageRig::visibleItems(row, u"divider"_s).size(), isLast ? 0 : 1);
    }
    QCOMPARE(last, 1);
    // Gives a stray second request time to go out; polling for a count of one would pass before it
    // showed up.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The home frame beneath asks the same path for its own (hot) tag rows,
    // also late after its reload; the page's asks are those for this tag.
    const auto tagAsks = [&] {
        // Reads the log afresh on each call, so it can be polled. Selecting by TagId keeps queries
        // with paging keys in the result, where the checks below can catch them; pageTagAsks()
        // would drop those with both.
        QList<QUrlQuery> out;
        for (const QUrlQuery &query : m_rig.queriesTo(kTagEpisodes, since)) {
            if (query.queryItemValue(u"TagId"_s) == tag)
                out << query;
        }
        return out;
    };
    QList<QUrlQuery> asked = tagAsks();
    QCOMPARE(asked.size(), 1);
    QVERIFY(!asked.first().hasQueryItem(u"SkipCount"_s));
    QVERIFY(!asked.first().hasQueryItem(u"MaxResultCount"_s));

    // A pull asks for the same tag again.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QTRY_VERIFY(list->property("atYBeginning").toBool());
    QVERIFY(m_rig.pull(list));
    // The count runs from the first load: one for opening, two after the pull, three after the
    // submit.
    QTRY_COMPARE(tagAsks().size(), 2);
    QVERIFY(!tagAsks().at(1).hasQueryItem(u"SkipCount"_s));
    QTRY_COMPARE(vm->episodes()->rowCount(), 35);
    // So does a submit, whatever the box holds.
    vm->setKeyword(u"别的"_s);
    vm->submit();
    QTRY_COMPARE(tagAsks().size(), 3);
    QVERIFY(!tagAsks().at(2).hasQueryItem(u"SkipCount"_s));

    // A tap on a row plays the tag's episodes from there; back on the list
    // the row is highlighted.
    QTRY_COMPARE(vm->episodes()->rowCount(), 35);
    // Taken before the tap, so the id looked up in the play queue is that of the row at index 1 as
    // it was shown.
    const QList<AudioBean> loaded = vm->episodes()->recordsAs<AudioBean>();
    QQuickItem *row = nullptr;
    // The row is looked up again on each try, since the reload may not have created its item yet.
    QTRY_VERIFY((row = PageRig::rowAt(list, 1)) && row->isVisible());
    m_rig.click(row);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_VERIFY(m_rig.audio->service->findPlayTagInQueue(loaded.at(1).idValue()) >= 0);
    QTRY_VERIFY(m_rig.settled());
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.currentRoute()->pageName() == u"SearchResultPage"_s && m_rig.settled());
    // Reads the item found before playback, so this relies on the list keeping its rows while the
    // player is on top.
    QTRY_VERIFY(row->property("highlighted").toBool());
}

void TstSearchPages::searchLinkSearchesTheKeyword()
{
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *page = m_rig.open(u"/search/result?q=abc"_s);
    QVERIFY(page);
    auto *vm = PageRig::child<SearchResultViewModel>(page);
    QCOMPARE(PageRig::child<QQuickItem>(page, u"keywordField"_s)->property("text").toString(), u"abc"_s);
    QTRY_VERIFY(vm->episodes()->rowCount() >= 10);
    // The link says abc and the name holds ABC: the match ignores case.
    QVERIFY(vm->episodes()->recordsAs<AudioBean>().first().nameValue().contains(u"ABC"_s));
    QCOMPARE(m_rig.queriesTo(kSearchEpisodes, since).first().queryItemValue(u"Filter"_s), u"abc"_s);
    QCOMPARE(m_rig.queriesTo(kSearchEpisodes, since).first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    QVERIFY(pageTagAsks(since).isEmpty());

    // Neither a tag nor a keyword: nothing is asked.
    QVERIFY(m_rig.home());
    // A new mark, because the search above has already sent queries that would fail the checks for
    // silence.
    const qint64 bare = m_rig.server.lastSequence();
    page = m_rig.open(u"/search/result?q="_s);
    vm = PageRig::child<SearchResultViewModel>(page);
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::NoItems);
    QTRY_COMPARE(PageRig::statusText(PageRig::child<QQuickItem>(page, u"episodeList"_s)), u"暂无搜索结果"_s);
    QVERIFY(pageTagAsks(bare).isEmpty());
    QVERIFY(m_rig.queriesTo(kSearchEpisodes, bare).isEmpty());
}

void TstSearchPages::grabs()
{
    m_rig.server.execSql(u"DELETE FROM search_history"_s);
    addHistory(u"唐诗"_s, 1);
    addHistory(u"睡前故事"_s, 2);
    addHistory(u"abc"_s, 3);
    signInAs(m_rig.server);
    QQuickItem *page = m_rig.open(u"/search/main"_s);
    QTRY_COMPARE(items(page, u"historyRow"_s).size(), 3);
    // Ten chips here against twelve in everyHotTagShows(): this passes only if that test's canned
    // answer no longer applies.
    QTRY_COMPARE(items(page, u"hotTagChip"_s).size(), 10);
    QVERIFY(m_rig.grab(u"search-main"_s));
    QVERIFY(m_rig.grab(u"search-main-wide"_s, 1280, 800));

    QVERIFY(m_rig.home());
    page = m_rig.open(u"/search/type"_s);
    // Taken before any submit, to capture the prompt that asks for a keyword.
    QVERIFY(m_rig.grab(u"search-type-prompt"_s));
    auto *vm = PageRig::child<SearchTypeViewModel>(page);
    vm->setKeyword(u"abc"_s);
    vm->submit();
    QTRY_COMPARE(vm->programmes()->rowCount(), 10);
    QVERIFY(m_rig.grab(u"search-type"_s));
    QVERIFY(m_rig.grab(u"search-type-wide"_s, 1280, 800));

    QVERIFY(m_rig.home());
    AppZone::spawn(NavigateUtils::instance().pushPage(
        u"SearchResultPage"_s, QVariantMap{{u"hotTagId"_s, StandinServer::seedId(u"tag/english"_s)}}));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->pageName() == u"SearchResultPage"_s && m_rig.settled());
    auto *result = PageRig::child<SearchResultViewModel>(m_rig.currentPage());
    // Each picture of results waits for its full row count first, so that it does not show a
    // half-loaded list.
    QTRY_COMPARE(result->episodes()->rowCount(), 35);
    QVERIFY(m_rig.grab(u"search-result-tag"_s));
    QVERIFY(m_rig.grab(u"search-result-tag-wide"_s, 1280, 800));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; Qt Test
// finds the test slots through the meta-object it defines.
QTEST_MAIN(TstSearchPages)
#include "tst_search_pages.moc"
