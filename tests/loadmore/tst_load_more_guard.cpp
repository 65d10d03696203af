/*
 * Checks when a list may ask for its next page and when that request counts as finished. A request
 * comes from a scroll to the end, from a direct handleLoadMore() or from a measure showing that
 * the rows do not fill the view, and it turns loading on. Loading ends through the guard timer or,
 * one event loop turn later, through a change that shows the page has answered. Several tests
 * therefore check the state at once and again after the loop has run, using shortened timer
 * intervals.
 */
#include "ui/LoadMoreGuard.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

class TstLoadMoreGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trigger_data();
    void trigger();
    void reachingTheEndAgainWhileLoading();
    void guardTimerEndsLoading();
    void newConfigurationEndsLoadingAfterTheTurn_data();
    void newConfigurationEndsLoadingAfterTheTurn();
    void removalStopsEverything();
    void indicator_data();
    void indicator();
    void unfilledViewAsksOnce_data();
    void unfilledViewAsksOnce();

private:
    // Meets all three conditions that trigger_data() switches off in turn, so a scroll to the end
    // loads at once and a test changes only what it is about.
    static std::unique_ptr<LoadMoreGuard> ready()
    {
        auto guard = std::make_unique<LoadMoreGuard>();
        guard->setCanLoadMore(true);
        guard->setHasMore(true);
        guard->setHasLoadMore(true);
        return guard;
    }
};

// A scroll loads when the position has reached a maxExtent above zero: 500 and an overscrolled 530
// of 500 do, 499 does not. With 0 of 0 there is nothing to scroll, and that case belongs to
// checkUnfilled(). Each of the last three rows breaks one condition at the same end position.
void TstLoadMoreGuard::trigger_data()
{
    QTest::addColumn<bool>("canLoadMore");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<bool>("hasLoadMore");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("maxExtent");
    QTest::addColumn<bool>("loads");
    QTest::addRow("at the very end") << true << true << true << 500.0 << 500.0 << true;
    QTest::addRow("past the end") << true << true << true << 530.0 << 500.0 << true;
    QTest::addRow("one pixel before") << true << true << true << 499.0 << 500.0 << false;
    QTest::addRow("content as tall as the view") << true << true << true << 0.0 << 0.0 << false;
    QTest::addRow("cannot load now") << false << true << true << 500.0 << 500.0 << false;
    QTest::addRow("no more pages") << true << false << true << 500.0 << 500.0 << false;
    QTest::addRow("no callback") << true << true << false << 500.0 << 500.0 << false;
}

void TstLoadMoreGuard::trigger()
{
    QFETCH(bool, canLoadMore);
    QFETCH(bool, hasMore);
    QFETCH(bool, hasLoadMore);
    QFETCH(double, position);
    QFETCH(double, maxExtent);
    QFETCH(bool, loads);
    LoadMoreGuard guard;
    guard.setCanLoadMore(canLoadMore);
    guard.setHasMore(hasMore);
    guard.setHasLoadMore(hasLoadMore);
    QSignalSpy spy(&guard, &LoadMoreGuard::loadMoreRequested);
    guard.onScroll(position, maxExtent);
    QCOMPARE(spy.size(), loads ? 1 : 0);
    // Read without running the event loop, so loading must be set within the same call that emits
    // the request.
    QCOMPARE(guard.loading(), loads);
}

void TstLoadMoreGuard::reachingTheEndAgainWhileLoading()
{
    auto guard = ready();
    QSignalSpy spy(guard.get(), &LoadMoreGuard::loadMoreRequested);
    guard->onScroll(500, 500);
    guard->onScroll(500, 500);
    // The direct call respects a running load just as the scroll does, so the count stays at 1.
    guard->handleLoadMore();
    QCOMPARE(spy.size(), 1);
    // handleLoadMore itself does not look at canLoadMore.
    guard->detach();
    auto other = ready();
    other->setCanLoadMore(false);
    QSignalSpy direct(other.get(), &LoadMoreGuard::loadMoreRequested);
    // The same flag stops onScroll(), as the "cannot load now" row shows, so a caller of
    // handleLoadMore() gets past that check.
    other->handleLoadMore();
    QCOMPARE(direct.size(), 1);
}

void TstLoadMoreGuard::guardTimerEndsLoading()
{
    auto guard = ready();
    QCOMPARE(guard->guardIntervalMs(), 10000);
    // QTRY_VERIFY gives up after 5000 ms by default, sooner than the 10000 ms guard would fire, so
    // the interval is cut before the load starts.
    guard->setGuardIntervalMs(60);
    QSignalSpy spy(guard.get(), &LoadMoreGuard::loadMoreRequested);
    guard->onScroll(500, 500);
    QVERIFY(guard->loading());
    QTRY_VERIFY(!guard->loading());
    // A load that never changed the list: the next end-reach loads again.
    guard->onScroll(500, 500);
    QCOMPARE(spy.size(), 2);
}

// Three signs that the page has answered: new rows, permission to load again, or the news that
// nothing more will come.
void TstLoadMoreGuard::newConfigurationEndsLoadingAfterTheTurn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("rows appended") << u"content"_s;
    QTest::addRow("canLoadMore rises") << u"canLoadMore"_s;
    QTest::addRow("hasMore falls") << u"hasMore"_s;
}

void TstLoadMoreGuard::newConfigurationEndsLoadingAfterTheTurn()
{
    QFETCH(QString, change);
    auto guard = ready();
    // The flag has to be down first, because it is its rise from false to true that ends the load,
    // not the value true itself.
    if (change == u"canLoadMore")
        guard->setCanLoadMore(false); // the page blocks while its own load runs
    guard->handleLoadMore();
    QVERIFY(guard->loading());
    if (change == u"content")
        guard->contentChanged();
    else if (change == u"canLoadMore")
        guard->setCanLoadMore(true);
    else
        guard->setHasMore(false);
    QVERIFY(guard->loading()); // not at once: after the current turn
    QTRY_VERIFY(!guard->loading());
    // The guard timer was cancelled with it: nothing happens later.
    guard->setGuardIntervalMs(10);
    QTest::qWait(30);
    QVERIFY(!guard->loading());

    // A change that does not qualify keeps the loading state.
    auto other = ready();
    other->handleLoadMore();
    // Neither call is a sign of an answer: canLoadMore falls instead of rising, and hasMore only
    // repeats the true set by ready().
    other->setCanLoadMore(false);
    other->setHasMore(true);
    QTest::qWait(20);
    QVERIFY(other->loading());
}

void TstLoadMoreGuard::removalStopsEverything()
{
    auto guard = ready();
    guard->setGuardIntervalMs(20);
    QSignalSpy spy(guard.get(), &LoadMoreGuard::loadMoreRequested);
    // Two ways out are pending when the guard is detached: the 20 ms timer and the deferred end
    // caused by contentChanged(). The 50 ms wait outlasts both, so loading staying true proves
    // that neither ran.
    guard->handleLoadMore();
    guard->contentChanged();
    guard->detach();
    QTest::qWait(50);
    QVERIFY(guard->loading()); // late timer and turn changed nothing
    guard->onScroll(500, 500);
    QCOMPARE(spy.size(), 1);
}

// The order of precedence: a hidden indicator beats everything, then a running load shows its row,
// then more pages to come show nothing. Only at the end does emptiness choose between the two
// texts, and neither replaces the other: with rows present and only the empty text set, nothing is
// shown.
void TstLoadMoreGuard::indicator_data()
{
    using I = LoadMoreGuard::Indicator;
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<bool>("noMoreText");
    QTest::addColumn<bool>("emptyText");
    QTest::addColumn<int>("indicator");
    QTest::addRow("loading") << true << true << false << true << false << false << int(I::LoadingRow);
    QTest::addRow("indicator off while loading") << false << true << false << true << true << true
                                                 << int(I::NoIndicator);
    QTest::addRow("end of list with text") << true << false << false << false << true << false
                                           << int(I::NoMoreText);
    QTest::addRow("end of list without text") << true << false << false << false << false << true
                                              << int(I::NoIndicator);
    QTest::addRow("more to come") << true << false << false << true << true << true << int(I::NoIndicator);
    QTest::addRow("empty with text") << true << false << true << false << true << true << int(I::EmptyText);
    QTest::addRow("empty without text") << true << false << true << false << true << false << int(I::NoIndicator);
}

void TstLoadMoreGuard::indicator()
{
    QFETCH(bool, show);
    QFETCH(bool, loading);
    QFETCH(bool, empty);
    QFETCH(bool, hasMore);
    QFETCH(bool, noMoreText);
    QFETCH(bool, emptyText);
    QFETCH(int, indicator);
    LoadMoreGuard guard;
    guard.setShowIndicator(show);
    guard.setHasLoadMore(true);
    // Starts with more pages to come so that the load is requested under the usual conditions; the
    // end of the list is set only afterwards.
    guard.setHasMore(true);
    if (loading)
        guard.handleLoadMore();
    guard.setContentEmpty(empty);
    guard.setHasNoMoreText(noMoreText);
    guard.setHasEmptyText(emptyText);
    if (!hasMore) {
        guard.setHasMore(false);
        QTRY_VERIFY(!guard.loading());
    }
    QCOMPARE(int(guard.indicator()), indicator);
}

// maxExtent is the content height less the view height, so -300 means 300 short of filling it.
// Unlike in onScroll(), 0 counts as unfilled here, since such a view cannot be scrolled either,
// while 40 leaves the request to a scroll.
void TstLoadMoreGuard::unfilledViewAsksOnce_data()
{
    QTest::addColumn<bool>("pageArrived");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<bool>("contentEmpty");
    QTest::addColumn<double>("maxExtent");
    QTest::addColumn<int>("loads");
    QTest::addRow("short list after a page") << true << true << false << -300.0 << 1;
    QTest::addRow("exactly the view's height") << true << true << false << 0.0 << 1;
    QTest::addRow("filled view waits for a scroll") << true << true << false << 40.0 << 0;
    QTest::addRow("no page arrived yet") << false << true << false << -300.0 << 0;
    QTest::addRow("no more pages") << true << false << false << -300.0 << 0;
    QTest::addRow("no rows") << true << true << true << -300.0 << 0;
}

void TstLoadMoreGuard::unfilledViewAsksOnce()
{
    QFETCH(bool, pageArrived);
    QFETCH(bool, hasMore);
    QFETCH(bool, contentEmpty);
    QFETCH(double, maxExtent);
    QFETCH(int, loads);
    auto guard = ready();
    guard->setHasMore(hasMore);
    guard->setContentEmpty(contentEmpty);
    QSignalSpy asked(guard.get(), &LoadMoreGuard::loadMoreRequested);
    QSignalSpy measure(guard.get(), &LoadMoreGuard::fillCheckRequested);
    if (pageArrived) {
        // The arrival of a page only marks the check as pending; the request to measure follows
        // from the event loop, when wait() runs it. The test then plays the view's part and
        // answers through checkUnfilled().
        guard->contentChanged();
        QVERIFY(guard->fillCheckPending());
        QVERIFY(measure.wait());
    }
    guard->checkUnfilled(maxExtent);
    guard->checkUnfilled(maxExtent); // a second measure of the same page asks nothing more
    QCOMPARE(asked.size(), loads);
    // Asking because of an unfilled view turns loading on just as a scroll does.
    QCOMPARE(guard->loading(), loads > 0);
}

// No window is needed, but the core application is: its event loop drives the timers and deferred
// ends tested here.
QTEST_GUILESS_MAIN(TstLoadMoreGuard)
#include "tst_load_more_guard.moc"
