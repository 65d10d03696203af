// The category tab: layout rules by width, the category column, the paged
// programme grid with stale answers dropped, against the stand-in server;
// the page in the app window.
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "bean/PodcastBean.h"
#include "support/LogCapture.h"
#include "support/Recorders.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/HomeSortViewModel.h"
#include "vm/home/StateHomeSortPage.h"

#include <QAbstractItemModelTester>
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
// Builds the JSON body for both category lists and programme pages. totalCount is the size of this
// one list, not a total over several pages, so a full page of 20 says 20 and the empty page after
// it says 0.
QByteArray categoryItems(const QJsonArray &list)
{
    return QJsonDocument(QJsonObject{{u"items"_s, list}, {u"totalCount"_s, list.size()}}).toJson(QJsonDocument::Compact);
}

// The prefix goes only into the ids ("b-0", "b-1" for prefix "b"), while the names are the same
// for each prefix. A test that must know which answer a row came from has to look at its id.
QJsonArray programmes(int count, const QString &prefix)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{u"id"_s, u"%1-%2"_s.arg(prefix).arg(i)}, {u"name"_s, u"节目%1"_s.arg(i)}});
    return list;
}
} // namespace

// Works at two levels on one server. The data tests build the view model and page state by hand
// with openTab(), and the later tests drive the real page in the rig's window through showTab().
// Qt Test runs the slots in declaration order and pairs each _data slot with the test of the same
// name.
class TstCategoryTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnWidth_data();
    void columnWidth();
    void grid_data();
    void grid();
    void failedCategoriesKeepTheRecommendEntry();
    void recommendIsOnePage();
    void categoryOfExactlyOnePage();
    void staleAnswerIsDropped();
    void selectedCategoryAgainDoesNothing();
    void idlessCategorySendsAnEmptyId();

    void cellAndSearchOpenTheirPages();
    void grabs();

private:
    // The state holds a pointer to the view model. Members are destroyed in reverse order, so
    // keeping vm first means it outlives the state.
    struct Tab
    {
        HomeSortViewModel vm;
        StateHomeSortPage state;
    };
    std::unique_ptr<Tab> openTab();
    QList<QUrlQuery> queriesTo(qint64 since, const QString &path);
    QQuickItem *showTab();
    QList<QQuickItem *> cells(QQuickItem *tab);

    // m_server is a reference into the rig, so m_rig has to be declared before it.
    PageRig m_rig;
    StandinServer &m_server = m_rig.server;
};

void TstCategoryTab::initTestCase()
{
    QVERIFY2(m_rig.start(), qPrintable(m_server.output()));
    // The home frame's own category list is on the wire before any test
    // fails or cans that path.
    QTRY_VERIFY(!m_rig.queriesTo(HomeSortViewModel::kCategoriesPath).isEmpty());
}

// Runs before each test function and again before each data row. The server is reset here, so a
// test sets up its own canned, failing or delayed answers before it opens a tab.
void TstCategoryTab::init()
{
    failOnAnyWarning();
    QVERIFY(m_server.reset());
}

void TstCategoryTab::cleanupTestCase()
{
    m_rig.stop();
}

// Does by hand what the QML engine does for the page: properties first, then componentComplete(),
// then the paging is made active. Answers for the first load must be set up before this call, and
// a test that counts that load's requests must read lastSequence() before it too.
std::unique_ptr<TstCategoryTab::Tab> TstCategoryTab::openTab()
{
    auto tab = std::make_unique<Tab>();
    tab->state.setViewModel(&tab->vm);
    tab->state.componentComplete();
    tab->state.pagingController()->setActive(true);
    return tab;
}

// Picks the requests after sequence number since whose path matches exactly, in the order the
// server lists them. A request without a query still adds an empty QUrlQuery, so the size of the
// result is the number of requests.
QList<QUrlQuery> TstCategoryTab::queriesTo(qint64 since, const QString &path)
{
    QList<QUrlQuery> queries;
    for (const QJsonValue &request : m_server.requests(since))
        if (request.toObject().value(u"path"_s).toString() == path)
            queries.append(QUrlQuery(request.toObject().value(u"query"_s).toString()));
    return queries;
}

// ---- Layout ----

void TstCategoryTab::columnWidth_data()
{
    // The rows sit on both sides of the steps at 400, 600 and 800. The values between 400 and 599
    // are a fifth of the width (400 gives 80, 599 gives 119.8), while the others are fixed, so the
    // column narrows from 119.8 to 110 at 600.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("column");
    QTest::addRow("399") << 399.0 << 70.0;
    QTest::addRow("400") << 400.0 << 80.0;
    QTest::addRow("599") << 599.0 << 119.8;
    QTest::addRow("600") << 600.0 << 110.0;
    QTest::addRow("799") << 799.0 << 110.0;
    QTest::addRow("800") << 800.0 << 120.0;
}

void TstCategoryTab::columnWidth()
{
    QFETCH(double, width);
    QFETCH(double, column);
    QCOMPARE(StateHomeSortPage::columnWidth(width), column);
}

void TstCategoryTab::grid_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("margin");
    // Columns, spacing and side margin all switch together at 600, so one row on each side is
    // enough.
    QTest::addRow("599") << 599.0 << 2 << 8.0 << 4.0;
    QTest::addRow("600") << 600.0 << 3 << 10.0 << 8.0;
}

void TstCategoryTab::grid()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, spacing);
    QFETCH(double, margin);
    QCOMPARE(StateHomeSortPage::gridColumns(width), columns);
    QCOMPARE(StateHomeSortPage::gridSpacing(width), spacing);
    QCOMPARE(StateHomeSortPage::gridSideMargin(width), margin);
}

// ---- Data ----

void TstCategoryTab::failedCategoriesKeepTheRecommendEntry()
{
    QVERIFY(m_server.failNext(u"GET"_s, HomeSortViewModel::kCategoriesPath, 500));
    const qint64 since = m_server.lastSequence();
    auto tab = openTab();
    // Attached after openTab(), so it counts only what is emitted from here on. A failed answer
    // must still notify exactly once.
    QSignalSpy notified(&tab->vm, &HomeSortViewModel::changed);
    QTRY_COMPARE(notified.size(), 1);
    QCOMPARE(tab->vm.allCategoryList().size(), 1);
    QCOMPARE(tab->vm.allCategoryList().first().nameValue(), u"推荐节目"_s);
    QCOMPARE(tab->vm.allCategoryList().first().idValue(), u"0"_s);
    // The tops still load, without a query.
    QTRY_VERIFY(tab->state.pagingController()->count() > 0);
    const QList<QUrlQuery> tops = queriesTo(since, HomeSortViewModel::kTopsPath);
    // The recommend entry loads through its own path and sends no paging or category parameters.
    QCOMPARE(tops.size(), 1);
    QVERIFY(tops.first().isEmpty());
}

void TstCategoryTab::recommendIsOnePage()
{
    const qint64 since = m_server.lastSequence();
    auto tab = openTab();
    PagedListModel *paged = tab->state.pagingController();
    // Checks the model's signals and indexes against Qt's model rules while rows are inserted, not
    // just at the end.
    QAbstractItemModelTester tester(paged);
    QTRY_VERIFY(paged->count() >= 20);
    // The comma expression reports the last row as shown on each retry, as scrolling to the end
    // would, and then yields the status test. Twenty or more rows would be a full page in a
    // category, yet here the list must complete after a single request.
    QTRY_VERIFY((paged->rowShown(paged->count() - 1), paged->status() == PagedListModel::Completed));
    QCOMPARE(queriesTo(since, HomeSortViewModel::kTopsPath).size(), 1);
    // The seeded categories came with it, the recommend entry first.
    QVERIFY(tab->vm.allCategoryList().size() > 1);
    QCOMPARE(tab->vm.allCategoryList().first().nameValue(), u"推荐节目"_s);
}

void TstCategoryTab::categoryOfExactlyOnePage()
{
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kCategoriesPath, 200,
                            categoryItems({QJsonObject{{u"id"_s, u"cat-a"_s}, {u"name"_s, u"甲"_s}}})));
    // The two answers are told apart by SkipCount: 0 gets twenty rows, 20 gets none. Twenty equals
    // MaxResultCount, so the first page alone can't show that the list has ended.
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, categoryItems(programmes(20, u"a"_s)),
                            u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, u"0"_s}}));
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, categoryItems({}),
                            u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, u"20"_s}}));
    auto tab = openTab();
    PagedListModel *paged = tab->state.pagingController();
    QTRY_COMPARE(tab->vm.allCategoryList().size(), 2);
    QTRY_VERIFY(paged->count() > 0);
    const qint64 since = m_server.lastSequence();
    // Index 0 is the recommend entry, so the first category from the server is index 1.
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(paged->count(), 20);
    QTRY_VERIFY((paged->rowShown(paged->count() - 1), paged->status() == PagedListModel::Completed));
    QCOMPARE(paged->count(), 20);
    const QList<QUrlQuery> sent = queriesTo(since, HomeSortViewModel::kByCategoryPath);
    // The full first page leads to a second request with SkipCount 20. Its empty answer completes
    // the list and leaves the count at 20.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(sent[1].queryItemValue(u"SkipCount"_s), u"20"_s);
    QCOMPARE(sent[0].queryItemValue(u"CategoryId"_s), u"cat-a"_s);
    QCOMPARE(sent[0].queryItemValue(u"MaxResultCount"_s), u"20"_s);
}

void TstCategoryTab::staleAnswerIsDropped()
{
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kCategoriesPath, 200,
                            categoryItems({QJsonObject{{u"id"_s, u"cat-a"_s}, {u"name"_s, u"甲"_s}},
                                   QJsonObject{{u"id"_s, u"cat-b"_s}, {u"name"_s, u"乙"_s}}})));
    auto tab = openTab();
    PagedListModel *paged = tab->state.pagingController();
    QAbstractItemModelTester tester(paged);
    QTRY_COMPARE(tab->vm.allCategoryList().size(), 3);
    QTRY_VERIFY(paged->count() > 0);

    // A's first answer is slow; B and back to A meanwhile.
    QVERIFY(m_server.delayNext(u"GET"_s, HomeSortViewModel::kByCategoryPath, 800, 1, {{u"CategoryId"_s, u"cat-a"_s}}));
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, categoryItems(programmes(2, u"b"_s)),
                            u"application/json; charset=utf-8"_s, 1, {{u"CategoryId"_s, u"cat-b"_s}}));
    // Has to exist before the first category request, because the test later counts the log lines
    // of all three answers.
    LogCapture log;
    const qint64 since = m_server.lastSequence();
    tab->vm.changeCategoryIndexValue(1);
    // Waits until the server has A's first request before moving on. Otherwise the delay could
    // fall on the second request for A instead.
    QTRY_COMPARE(queriesTo(since, HomeSortViewModel::kByCategoryPath).size(), 1);
    tab->vm.changeCategoryIndexValue(2);
    QTRY_COMPARE(queriesTo(since, HomeSortViewModel::kByCategoryPath).size(), 2);
    // Set up only after A's first request has arrived, so these four rows are meant for the second
    // visit to A.
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, categoryItems(programmes(4, u"new"_s)),
                            u"application/json; charset=utf-8"_s, 1, {{u"CategoryId"_s, u"cat-a"_s}}));
    // Going back to A gives the old and the new request the same CategoryId, so comparing the
    // category alone could not tell the stale answer from the current one.
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(paged->count(), 4);
    QTRY_COMPARE(paged->status(), PagedListModel::Completed);
    // The slow answer for A comes in late and changes nothing.
    QTRY_COMPARE(log.lines().filter(u"NETWORK: GET "_s + HomeSortViewModel::kByCategoryPath + u" -> 200"_s).size(), 3);
    QCOMPARE(paged->count(), 4);
    // The count alone would miss a swap for other rows of the same number, so the ids are checked
    // as well.
    for (const PodcastBean &programme : paged->recordsAs<PodcastBean>())
        QVERIFY(programme.idValue().startsWith(u"new-"_s));
}

void TstCategoryTab::selectedCategoryAgainDoesNothing()
{
    auto tab = openTab();
    // Both first loads must be finished, or their own signal and requests would be counted below.
    QTRY_VERIFY(tab->vm.allCategoryList().size() > 1);
    QTRY_VERIFY(tab->state.pagingController()->count() > 0);
    QSignalSpy notified(&tab->vm, &HomeSortViewModel::changed);
    const qint64 since = m_server.lastSequence();
    const int serial = tab->state.requestSerial();
    // Index 0 is already selected when a tab opens.
    tab->vm.changeCategoryIndexValue(0);
    QCOMPARE(notified.size(), 0);
    QCOMPARE(tab->state.requestSerial(), serial);
    QCOMPARE(m_server.requests(since).size(), 0);
}

void TstCategoryTab::idlessCategorySendsAnEmptyId()
{
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kCategoriesPath, 200,
                            categoryItems({QJsonObject{{u"name"_s, u"无编号"_s}}})));
    auto tab = openTab();
    // The entry without an id is kept in the list, next to the recommend entry.
    QTRY_COMPARE(tab->vm.allCategoryList().size(), 2);
    QTRY_VERIFY(tab->state.pagingController()->count() > 0);
    QVERIFY(m_server.canned(u"GET"_s, HomeSortViewModel::kByCategoryPath, 200, categoryItems(programmes(1, u"x"_s))));
    const qint64 since = m_server.lastSequence();
    tab->vm.changeCategoryIndexValue(1);
    QTRY_COMPARE(queriesTo(since, HomeSortViewModel::kByCategoryPath).size(), 1);
    const QUrlQuery query = queriesTo(since, HomeSortViewModel::kByCategoryPath).first();
    // queryItemValue() returns an empty string for a missing key as well as for an empty value, so
    // the key's presence is checked separately.
    QVERIFY(query.hasQueryItem(u"CategoryId"_s));
    QCOMPARE(query.queryItemValue(u"CategoryId"_s), QString());
}

// ---- The tab in the app window ----

// A fresh home frame on slot 3, its grid filled.
QQuickItem *TstCategoryTab::showTab()
{
    if (!m_rig.home())
        return nullptr;
    QQuickItem *frame = m_rig.currentPage();
    QMetaObject::invokeMethod(frame->property("homeState").value<QObject *>(), "selectSlot", Q_ARG(int, 3));
    auto *tab = PageRig::child<QQuickItem>(frame, u"slot3"_s);
    // Returns as soon as the slot is visible, or null after the wait times out. Callers wait for
    // cells or status text themselves, and must fetch the tab and its children again after another
    // call.
    if (!tab || !QTest::qWaitFor([tab] { return tab->isVisible(); }))
        return nullptr;
    return tab;
}

// Sorts the visible cells in reading order, by row and then from left to right. Cells at (0,0),
// (150,0) and (0,200) get indexes 0, 1 and 2, so with the grid at its top index i matches record i
// of the model.
QList<QQuickItem *> TstCategoryTab::cells(QQuickItem *tab)
{
    QList<QQuickItem *> out = PageRig::visibleItems(tab, u"programmeCell"_s);
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene({0, 0});
        const QPointF pb = b->mapToScene({0, 0});
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

void TstCategoryTab::cellAndSearchOpenTheirPages()
{
    QQuickItem *tab = showTab();
    QVERIFY(tab);
    auto *state = PageRig::child<StateHomeSortPage>(tab);
    QVERIFY(state);
    QList<QQuickItem *> shown;
    // The assignment inside the condition keeps the very list that passed. Four cells make the two
    // rows that the position checks need.
    QTRY_VERIFY((shown = cells(tab)).size() >= 4);
    const QList<PodcastBean> records = state->pagingController()->recordsAs<PodcastBean>();
    // Two to a row at 390 wide, each with its logo and name.
    QCOMPARE(shown.at(0)->mapToScene({0, 0}).y(), shown.at(1)->mapToScene({0, 0}).y());
    QVERIFY(shown.at(2)->mapToScene({0, 0}).y() > shown.at(0)->mapToScene({0, 0}).y());
    QVERIFY(!PageRig::visibleItems(shown.at(1), u"programmeLogo"_s).isEmpty());
    QCOMPARE(PageRig::visibleItems(shown.at(1), u"programmeName"_s).value(0)->property("text").toString(),
             records.at(1).nameValue());

    // The second cell is clicked, not the first, so a handler that always opened the first record
    // would fail.
    m_rig.click(shown.at(1));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/program/details"_s);
    // The details page receives the programme's id under the key CategoryId.
    QCOMPARE(m_rig.currentRoute()->argument().toMap(), (QVariantMap{{u"CategoryId"_s, records.at(1).idValue()}}));
    NavigateUtils::instance().pop();
    // The window has to settle after going back before the next click is sent.
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/"_s && m_rig.settled());

    m_rig.click(PageRig::visibleItems(tab, u"searchPill"_s).value(0));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/search/type"_s);
    // Either no argument at all or an empty map is accepted.
    QVERIFY(!m_rig.currentRoute()->argument().isValid() || m_rig.currentRoute()->argument().toMap().isEmpty());
}

void TstCategoryTab::grabs()
{
    // Loading: the tops answer late.
    QVERIFY(m_server.delayNext(u"GET"_s, HomeSortViewModel::kTopsPath, 1500));
    QQuickItem *tab = showTab();
    QVERIFY(tab);
    QQuickItem *grid = PageRig::visibleItems(tab, u"programmeGrid"_s).value(0);
    QTRY_COMPARE(PageRig::statusText(grid), u"正在加载数据..."_s);
    QVERIFY(m_rig.grab(u"category_tab_loading"_s));
    QTRY_VERIFY(!cells(tab).isEmpty());
    QVERIFY(m_rig.picturesSettled());
    QVERIFY(m_rig.grab(u"category_tab_390"_s));
    QVERIFY(m_rig.grab(u"category_tab_1280"_s, 1280, 800));

    // A category selected, in landscape.
    auto *vm = PageRig::child<StateHomeSortPage>(tab)->viewModel();
    // Index 2 is selected below, so the list needs at least three entries.
    QTRY_VERIFY(vm->allCategoryList().size() > 2);
    const qint64 since = m_server.lastSequence();
    vm->changeCategoryIndexValue(2);
    // Right after the switch the old cells may still be showing with no status text. Waiting for
    // the request first keeps the next check from passing on those.
    QTRY_VERIFY(!m_rig.queriesTo(HomeSortViewModel::kByCategoryPath, since).isEmpty());
    QTRY_VERIFY(PageRig::statusText(grid).isEmpty() && !cells(tab).isEmpty());
    QVERIFY(m_rig.picturesSettled());
    QVERIFY(m_rig.grab(u"category_tab_category_1280"_s, 1280, 800));

    // The tops fail.
    QVERIFY(m_server.failNext(u"GET"_s, HomeSortViewModel::kTopsPath, 500));
    tab = showTab();
    QVERIFY(tab);
    // The earlier grid belongs to the previous frame, so it is looked up again.
    grid = PageRig::visibleItems(tab, u"programmeGrid"_s).value(0);
    QTRY_COMPARE(PageRig::statusText(grid), u"加载失败，请重试"_s);
    // The request's own toast has gone again.
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItems(m_rig.window()->contentItem(), u"toastBox"_s).isEmpty(), 10000);
    QVERIFY(m_rig.grab(u"category_tab_failed"_s));
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TstCategoryTab)
#include "tst_category_tab.moc"
