/*
 * Drives PagedListModel through its paging life and checks what it asks for, which rows it holds
 * and which status it reports. Most tests build a Rig, whose model calls a coroutine that looks up
 * each page in a Script: the script notes the request, may wait on a gate or throw, then returns
 * numbered records. The tests set up the script's holds and failures before activating the model,
 * because activation starts the first request. Asking and answering run through the event loop, so
 * results are awaited with QTRY_COMPARE, and settle() gives an unwanted request the chance to show
 * up before its absence is checked.
 */
#include "base/AppError.h"
#include "support/LogCapture.h"
#include "vm/common/PagedListModel.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Status = PagedListModel::Status;

// One emission resumes every coroutine waiting on the signal at that moment. It is not remembered
// for later waiters, so a test must know that a page is already waiting before it emits.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// A data source of `total` numbered records answered page by page; it records
// every page index it is asked for, throws once for the pages in `throwOnce`
// and holds the pages in `gated` until the gate opens.
struct Script
{
    int total = 0;
    int pageSize = 10;
    // An index is taken out as it throws, so the same page succeeds when it is asked again after a
    // retry or refresh.
    QSet<int> throwOnce;
    QSet<int> gated;
    // Filled on entry, before any wait or throw, so held and failed requests count too, and
    // repeats are kept in order.
    QList<int> asked;
    QList<int> answered; // the pages the source has given back
    QString prefix = u"r"_s;
    Gate gate;
};

QVariant record(const QString &id)
{
    // The tests read this "id" entry back through RecordIdRole.
    return QVariantMap{{u"id"_s, id}};
}

// The coroutine keeps the bare pointer across its wait, so the script must outlive every page
// still being held.
QCoro::Task<PagedPage> scriptedPage(Script *script, int index)
{
    script->asked.append(index);
    // Copied before the wait, so a held page keeps the prefix in force when it was asked for. This
    // lets a test tell a stale page from a fresh one by its ids.
    const QString prefix = script->prefix;
    if (script->gated.contains(index)) {
        // Removed before waiting, so a later request for the same page passes straight through
        // while this one is still held.
        script->gated.remove(index);
        co_await qCoro(&script->gate, &Gate::released);
    }
    // Checked after the gate, so a page that is both gated and set to throw fails on release, not
    // on request.
    if (script->throwOnce.contains(index)) {
        script->throwOnce.remove(index);
        throw AppError(u"page %1 could not be read"_s.arg(index));
    }
    QVariantList rows;
    // With 25 records at 10 a page, index 2 runs from 20 to min(25, 30) = 25 and gives 5 rows.
    // With 20 records it starts at 20 and gives none.
    for (int i = index * script->pageSize; i < qMin(script->total, (index + 1) * script->pageSize); ++i)
        rows.append(record(prefix + QString::number(i)));
    // Reached only by pages that are about to be returned; one that throws appears in `asked` but
    // not here.
    script->answered.append(index);
    co_return PagedPage::bySize(rows, script->pageSize);
}

// The model, watched by the model tester, answered by the script.
struct Rig
{
    // The page size goes to both sides because they must agree: the script cuts its pages by it
    // and decides from it which page is last. The model is left inactive, so a test can still add
    // gates, failures and connections.
    explicit Rig(int total, int pageSize = 10)
    {
        script.total = total;
        script.pageSize = pageSize;
        model.setPageSize(pageSize);
        model.setFetcher([s = &script](int index) { return scriptedPage(s, index); });
    }
    // A view tall enough to build every row: each new row is "shown", after
    // the insertion as a view lays out its rows.
    void buildEveryRow()
    {
        // The queued connection delays rowShown() until the insertion has finished and control is
        // back in the event loop. The last new row lies within the final three, so showing it is
        // enough to ask for the next page.
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted, &model,
            [this](const QModelIndex &, int, int last) { model.rowShown(last); }, Qt::QueuedConnection);
    }

    // Declared before the model so that it is destroyed after it; the model's fetcher holds a
    // pointer to this member.
    Script script;
    PagedListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

QStringList idsOf(const PagedListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), RecordListModel::RecordIdRole).toString();
    return out;
}

// Lets queued asks and finished fetches run.
void settle()
{
    // One pass may queue work that only a later pass handles, such as a shown row leading to a
    // request and then to its answer. The calls do not wait for future events, so this suits
    // checks that nothing more happens.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TstPagingController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs each `_data` slot with the test of the same name and runs that test once per
    // row.
    void statusTable_data();
    void statusTable();
    void lastPageRule_data();
    void lastPageRule();
    void pagesUntilTheEnd_data();
    void pagesUntilTheEnd();
    void refreshAfterFirstPageError();
    void retryAsksTheFailedKey();
    void nextPageOnlyNearTheEndAndOnce();
    void latePageAfterRefreshIsDropped();
    void inactiveListAsksNothing();
    void refreshInTheInitialStateAsksNothingMore();
    void listenerAnswersThePages();
    void closingWithAFetchInFlight();
    void recordRows();
};

// Each status from its condition, through the controller operations the pages use.
void TstPagingController::statusTable_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("status");
    QTest::addRow("initial") << u""_s << int(PagedListModel::LoadingFirstPage);
    QTest::addRow("a page with a next key") << u"page"_s << int(PagedListModel::Ongoing);
    QTest::addRow("a last page") << u"last"_s << int(PagedListModel::Completed);
    QTest::addRow("pages then the last") << u"page,last"_s << int(PagedListModel::Completed);
    QTest::addRow("error after a page") << u"page,error"_s << int(PagedListModel::NextPageError);
    // An error reported after the end of the list does not displace Completed, since no further
    // page is due.
    QTest::addRow("error after the last page") << u"last,error"_s << int(PagedListModel::Completed);
    QTest::addRow("empty last page") << u"emptyLast"_s << int(PagedListModel::NoItems);
    // The absence of rows decides here, even though the page names a next key.
    QTest::addRow("empty page with a next key") << u"emptyPage"_s << int(PagedListModel::NoItems);
    QTest::addRow("empty page then an error") << u"emptyLast,error"_s << int(PagedListModel::NoItems);
    QTest::addRow("error before any page") << u"error"_s << int(PagedListModel::FirstPageError);
    QTest::addRow("refresh after rows") << u"page,refresh"_s << int(PagedListModel::LoadingFirstPage);
    QTest::addRow("refresh after an error") << u"error,refresh"_s << int(PagedListModel::LoadingFirstPage);
    QTest::addRow("retry after a next-page error") << u"page,error,retry"_s << int(PagedListModel::Ongoing);
    // With no rows yet, a retry goes back to first-page loading, whereas a retry after loaded rows
    // returns to Ongoing.
    QTest::addRow("retry after a first-page error") << u"error,retry"_s << int(PagedListModel::LoadingFirstPage);
    QTest::addRow("a page after an error clears it") << u"page,error,page"_s << int(PagedListModel::Ongoing);
}

void TstPagingController::statusTable()
{
    QFETCH(QString, steps);
    QFETCH(int, status);
    // The model gets no fetcher or listener and is never activated, so each status comes directly
    // from the operations below and can be compared without waiting.
    PagedListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int next = 0;
    for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
        if (step == u"page"_s)
            model.appendPage({record(u"a%1"_s.arg(next)), record(u"b%1"_s.arg(next))}, ++next);
        else if (step == u"last"_s)
            model.appendLastPage({record(u"z"_s)});
        else if (step == u"emptyLast"_s)
            model.appendLastPage({});
        else if (step == u"emptyPage"_s)
            model.appendPage({}, 1);
        else if (step == u"error"_s)
            model.setError(u"failed"_s);
        else if (step == u"refresh"_s)
            model.refresh();
        else if (step == u"retry"_s)
            model.retryLastFailedRequest();
    }
    QCOMPARE(int(model.status()), status);
    // Neither status may count as loaded, including after a refresh that discarded rows which had
    // been loaded before.
    if (status == PagedListModel::LoadingFirstPage || status == PagedListModel::FirstPageError)
        QVERIFY(!model.itemsLoaded());
}

void TstPagingController::lastPageRule_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("last");
    QTest::addRow("exactly a page") << 10 << 10 << false;
    // A page is last when it has fewer records than the page size, not when the sizes differ: 12
    // against 10 still means more may follow, while 9 against 10 ends the list.
    QTest::addRow("more than a page") << 12 << 10 << false;
    QTest::addRow("one short") << 9 << 10 << true;
    QTest::addRow("empty") << 0 << 10 << true;
    QTest::addRow("a page of 30") << 30 << 30 << false;
}

void TstPagingController::lastPageRule()
{
    QFETCH(int, records);
    QFETCH(int, pageSize);
    QFETCH(bool, last);
    QVariantList rows;
    for (int i = 0; i < records; ++i)
        rows.append(record(QString::number(i)));
    const PagedPage page = PagedPage::bySize(rows, pageSize);
    QCOMPARE(page.last, last);
    QCOMPARE(page.records.size(), records);
}

// A tall view builds every row, so each page asks for the next one until the list ends.
void TstPagingController::pagesUntilTheEnd_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("pageSize");
    // -1 means that no page throws. The failing page is still listed in `asked`, and `rows` counts
    // what was loaded before it.
    QTest::addColumn<int>("throwOn");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    QTest::addRow("25 at 10") << 25 << 10 << -1 << QList<int>{0, 1, 2} << int(PagedListModel::Completed) << 25;
    // Page 1 is full, with 10 of 10, so it cannot be recognised as the last. Page 2 must be asked
    // for, and its 0 rows end the list.
    QTest::addRow("20 at 10: an empty third page ends it")
        << 20 << 10 << -1 << QList<int>{0, 1, 2} << int(PagedListModel::Completed) << 20;
    QTest::addRow("empty first page") << 0 << 10 << -1 << QList<int>{0} << int(PagedListModel::NoItems) << 0;
    // Page 0 gives 30 rows and page 1 covers 30 to 44, which is 15 rows, fewer than 30, so the
    // list ends there.
    QTest::addRow("45 at 30") << 45 << 30 << -1 << QList<int>{0, 1} << int(PagedListModel::Completed) << 45;
    QTest::addRow("raise on page 0") << 25 << 10 << 0 << QList<int>{0} << int(PagedListModel::FirstPageError) << 0;
    QTest::addRow("raise on page 2") << 25 << 10 << 2 << QList<int>{0, 1, 2} << int(PagedListModel::NextPageError) << 20;
}

void TstPagingController::pagesUntilTheEnd()
{
    QFETCH(int, total);
    QFETCH(int, pageSize);
    QFETCH(int, throwOn);
    QFETCH(QList<int>, asked);
    QFETCH(int, status);
    QFETCH(int, rows);
    Rig rig(total, pageSize);
    if (throwOn >= 0)
        rig.script.throwOnce.insert(throwOn);
    // The connection and the spy must be in place before activation, or the first page's insertion
    // and request could go unseen.
    rig.buildEveryRow();
    QSignalSpy requested(&rig.model, &PagedListModel::pageRequested);
    QCOMPARE(rig.model.status(), PagedListModel::LoadingFirstPage);
    rig.model.setActive(true);
    QTRY_COMPARE(int(rig.model.status()), status);
    // The status alone would not reveal a surplus request made after the end or after the error,
    // so the queue is drained before the requests are compared.
    settle();
    QCOMPARE(rig.script.asked, asked);
    QCOMPARE(requested.size(), asked.size());
    QCOMPARE(rig.model.rowCount(), rows);
    if (rows > 0) {
        QCOMPARE(idsOf(rig.model).first(), u"r0"_s);
        QCOMPARE(idsOf(rig.model).last(), u"r%1"_s.arg(rows - 1));
    }
    QCOMPARE(rig.model.hasError(), throwOn >= 0);
    if (throwOn >= 0)
        QCOMPARE(rig.model.errorText(), u"page %1 could not be read"_s.arg(throwOn));
}

void TstPagingController::refreshAfterFirstPageError()
{
    Rig rig(25);
    // Nothing shows rows in this rig, so after the refresh only page 0 loads and the list rests at
    // 10 rows, Ongoing.
    rig.script.throwOnce.insert(0);
    rig.model.setActive(true);
    QTRY_COMPARE(rig.model.status(), PagedListModel::FirstPageError);
    rig.model.refresh();
    // At once, before page 0 comes back.
    QCOMPARE(rig.model.status(), PagedListModel::LoadingFirstPage);
    QTRY_COMPARE(rig.model.status(), PagedListModel::Ongoing);
    QCOMPARE(rig.script.asked, (QList<int>{0, 0}));
    QCOMPARE(rig.model.rowCount(), 10);
}

void TstPagingController::retryAsksTheFailedKey()
{
    Rig rig(25);
    rig.script.throwOnce.insert(2);
    rig.buildEveryRow();
    rig.model.setActive(true);
    QTRY_COMPARE(rig.model.status(), PagedListModel::NextPageError);
    QCOMPARE(rig.model.rowCount(), 20);
    // The key still points at the page that failed, which is what lets the retry ask for page 2
    // instead of skipping it.
    QCOMPARE(rig.model.nextPageKey(), std::optional<int>(2));
    // Rows shown again do not repeat the failed request.
    rig.model.rowShown(19);
    settle();
    QCOMPARE(rig.script.asked, (QList<int>{0, 1, 2}));

    rig.model.retryLastFailedRequest();
    // The status changes at once and the 20 rows stay, while the page itself arrives later through
    // the event loop.
    QCOMPARE(rig.model.status(), PagedListModel::Ongoing);
    QCOMPARE(rig.model.rowCount(), 20);
    QTRY_COMPARE(rig.model.status(), PagedListModel::Completed);
    // The second request for page 2 succeeds because its throw was used up; it adds records 20 to
    // 24 and, being short, completes the list.
    QCOMPARE(rig.script.asked, (QList<int>{0, 1, 2, 2}));
    QCOMPARE(rig.model.rowCount(), 25);
}

// Row count − 3 (or any later row) asks for the next page, once per ongoing
// phase; ListView's own fetchMore shares the guard.
void TstPagingController::nextPageOnlyNearTheEndAndOnce()
{
    Rig rig(35);
    rig.model.setActive(true);
    QTRY_COMPARE(rig.model.rowCount(), 10);
    QCOMPARE(rig.model.status(), PagedListModel::Ongoing);
    rig.model.rowShown(0);
    // With 10 rows the threshold is row 10 − 3 = 7, so row 6 is the last one that must not trigger
    // a request.
    rig.model.rowShown(6);
    // False is expected even with a next page available and no request running. In this test
    // paging is driven by rowShown(), not by what canFetchMore() reports.
    QVERIFY(!rig.model.canFetchMore({}));
    settle();
    QCOMPARE(rig.script.asked, (QList<int>{0}));

    // The first row at the threshold asks for page 1. Rows 8 and 9 and the direct fetchMore()
    // follow before that page is in, and must add no second request.
    rig.model.rowShown(7);
    QVERIFY(!rig.model.canFetchMore({}));
    rig.model.rowShown(8);
    rig.model.rowShown(9);
    rig.model.fetchMore({});
    QTRY_COMPARE(rig.model.rowCount(), 20);
    settle();
    QCOMPARE(rig.script.asked, (QList<int>{0, 1}));

    // The new page opens a new phase: the view's own trigger works too.
    rig.model.rowShown(12);
    QVERIFY(!rig.model.canFetchMore({}));
    // With 20 rows the threshold has moved to 17, so row 12 asked for nothing and this row asks
    // for page 2.
    rig.model.rowShown(17);
    QVERIFY(!rig.model.canFetchMore({}));
    QTRY_COMPARE(rig.model.rowCount(), 30);
    // Row 29 is past the threshold of 27 and asks for page 3, whose 5 records, 30 to 34, end the
    // list.
    rig.model.rowShown(29);
    QVERIFY(!rig.model.canFetchMore({}));
    QTRY_COMPARE(rig.model.status(), PagedListModel::Completed);
    QCOMPARE(rig.script.asked, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(rig.model.rowCount(), 35);
}

void TstPagingController::latePageAfterRefreshIsDropped()
{
    Rig rig(25);
    rig.buildEveryRow();
    rig.script.gated.insert(1);
    rig.model.setActive(true);
    // A page is noted in `asked` in the same uninterrupted run that reaches its wait, so seeing 1
    // here means page 1 is already held at the gate.
    QTRY_COMPARE(rig.script.asked, (QList<int>{0, 1}));
    QCOMPARE(rig.model.rowCount(), 10);

    // Page 1 is still out when the list starts over for another keyword.
    rig.script.prefix = u"new"_s;
    // Holding the new page 0 as well lets one emission release the stale page and the fresh one
    // together, so the model must tell them apart by request, not by arrival time.
    rig.script.gated.insert(0);
    rig.model.refresh();
    QCOMPARE(rig.model.rowCount(), 0);
    QTRY_COMPARE(rig.script.asked, (QList<int>{0, 1, 0}));
    Q_EMIT rig.script.gate.released(); // both held pages come back now
    // Page 1 is asked for again and is no longer gated. If the stale answer were accepted, ids
    // such as r10 would turn up among the 25 rows.
    QTRY_COMPARE(rig.model.status(), PagedListModel::Completed);
    const QStringList ids = idsOf(rig.model);
    QCOMPARE(ids.size(), 25);
    for (const QString &id : ids)
        QVERIFY2(id.startsWith(u"new"_s), qPrintable(id));
}

void TstPagingController::inactiveListAsksNothing()
{
    Rig rig(25);
    // Each of these three calls can lead to a request on an active model; here they must neither
    // ask nor change the status.
    rig.model.refresh();
    rig.model.rowShown(0);
    rig.model.fetchMore({});
    settle();
    QVERIFY(rig.script.asked.isEmpty());
    QCOMPARE(rig.model.status(), PagedListModel::LoadingFirstPage);

    rig.model.setActive(true);
    QTRY_COMPARE(rig.model.rowCount(), 10);
    // Hidden again: the rows stay and nothing more is asked.
    rig.model.setActive(false);
    // Row 9 is past the threshold of 7, so on an active list it would ask for page 1.
    rig.model.rowShown(9);
    settle();
    QCOMPARE(rig.script.asked, (QList<int>{0}));
    // The need for page 1 is put off, not lost: activating again fetches it without another
    // rowShown().
    rig.model.setActive(true);
    QTRY_COMPARE(rig.model.rowCount(), 20);
    QCOMPARE(rig.script.asked, (QList<int>{0, 1}));
}

void TstPagingController::refreshInTheInitialStateAsksNothingMore()
{
    Rig rig(25);
    rig.model.refresh();
    rig.model.refresh();
    rig.model.setActive(true);
    // No event has been processed since setActive(), so page 0 has not been asked for yet and this
    // refresh merges into that one pending request. A refresh after the request has gone out asks
    // again, as the listener test shows.
    rig.model.refresh();
    QTRY_COMPARE(rig.model.rowCount(), 10);
    settle();
    QCOMPARE(rig.script.asked, (QList<int>{0}));
}

// The other way of answering: a listener told the key answers with the
// controller's operations itself.
void TstPagingController::listenerAnswersThePages()
{
    PagedListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<int> keys;
    // The listener only notes the key. The test body plays the data source and answers later,
    // which leaves room to refresh or fail in between.
    model.setPageRequestListener([&keys](int key) { keys.append(key); });
    model.setActive(true);
    QTRY_COMPARE(keys, (QList<int>{0}));
    // Refreshed while page 0 is out: its answer may be for old parameters, so page 0 is asked again.
    model.refresh();
    QTRY_COMPARE(keys, (QList<int>{0, 0}));
    model.appendPage({record(u"a"_s), record(u"b"_s), record(u"c"_s), record(u"d"_s)}, 1);
    QCOMPARE(model.status(), PagedListModel::Ongoing);
    // With 4 rows the threshold is 4 − 3 = 1, so row 1 already asks for key 1.
    model.rowShown(1);
    QTRY_COMPARE(keys, (QList<int>{0, 0, 1}));
    model.setError(u"raised"_s);
    QCOMPARE(model.status(), PagedListModel::NextPageError);
    model.retry();
    QTRY_COMPARE(keys, (QList<int>{0, 0, 1, 1}));
    model.appendLastPage({record(u"e"_s)});
    QCOMPARE(model.status(), PagedListModel::Completed);
    QCOMPARE(idsOf(model), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    // Row 4 is past the threshold of 5 − 3 = 2, but a completed list asks for nothing more.
    model.rowShown(4);
    settle();
    QCOMPARE(keys.size(), 4);
}

void TstPagingController::closingWithAFetchInFlight()
{
    // The page goes while its fetch waits; the data source outlives it. The
    // fetch comes back after the model is gone and is dropped without a fault.
    Script script;
    script.total = 25;
    script.gated.insert(0);
    // Started before the model exists, so that it covers the whole fetch and what follows the
    // model's destruction.
    LogCapture log;
    // Held by pointer so that it can be destroyed in mid-fetch, while the script, a local declared
    // earlier, stays valid for the waiting coroutine.
    auto model = std::make_unique<PagedListModel>();
    model->setFetcher([s = &script](int index) { return scriptedPage(s, index); });
    model->setActive(true);
    QTRY_COMPARE(script.asked, (QList<int>{0}));
    QVERIFY(script.answered.isEmpty()); // held at the gate
    model.reset();
    Q_EMIT script.gate.released();
    // The source runs to its end although its model is gone. Waiting for this proves that the late
    // page really came back before the log is examined.
    QTRY_COMPARE(script.answered, (QList<int>{0}));
    settle();
    QVERIFY2(!log.containsPart(u"mainErr:"_s), qPrintable(log.lines().join(u'\n')));
}

void TstPagingController::recordRows()
{
    RecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&model, &RecordListModel::countChanged);
    model.append({record(u"a"_s), record(u"b"_s)});
    // Created after the first append, so it sees only the changes caused by the second.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.append({record(u"c"_s)});
    QCOMPARE(count.size(), 2);
    // The old last row lost its "last" flag.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    const auto at = [&model](int row, int role) { return model.data(model.index(row), role); };
    QCOMPARE(at(1, RecordListModel::IsLastRole).toBool(), false);
    QCOMPARE(at(2, RecordListModel::IsLastRole).toBool(), true);
    QCOMPARE(at(0, RecordListModel::IsFirstRole).toBool(), true);
    QCOMPARE(at(2, RecordListModel::IndexRole).toInt(), 2);

    model.setReversed(true);
    QCOMPARE(at(0, RecordListModel::RecordIdRole).toString(), u"c"_s);
    // Reversal changes the row, not the record's index: with 3 records, row 0 shows index 3 − 1 −
    // 0 = 2.
    QCOMPARE(at(0, RecordListModel::IndexRole).toInt(), 2);
    QCOMPARE(at(2, RecordListModel::RecordIdRole).toString(), u"a"_s);
    model.append({record(u"d"_s)});
    // An appended record takes the highest index, so in reversed order it appears at row 0 and
    // pushes the others down.
    QCOMPARE(at(0, RecordListModel::RecordIdRole).toString(), u"d"_s);
    QCOMPARE(at(0, RecordListModel::IndexRole).toInt(), 3);
    // The first and last flags follow the displayed row: row 3 is last although it shows the
    // record with index 0, and the former top row, now row 1, is no longer first.
    QCOMPARE(at(3, RecordListModel::IsLastRole).toBool(), true);
    QCOMPARE(at(1, RecordListModel::IsFirstRole).toBool(), false);

    // replaceAt() and recordAt() take the record's index, not the row. Index 0 of 4 reversed
    // records is shown at row 4 − 1 − 0 = 3.
    model.replaceAt(0, record(u"A"_s));
    QCOMPARE(at(3, RecordListModel::RecordIdRole).toString(), u"A"_s);
    QCOMPARE(model.recordAt(0).toMap().value(u"id"_s).toString(), u"A"_s);
    // An index beyond the end gives an invalid QVariant.
    QVERIFY(!model.recordAt(9).isValid());
    model.reset();
    QCOMPARE(model.rowCount(), 0);
}

// Supplies a QCoreApplication, whose event loop the queued calls need, without requiring a
// display. The moc file is included below because classes with Q_OBJECT are defined in this source
// file.
QTEST_GUILESS_MAIN(TstPagingController)
#include "tst_paging_controller.moc"
