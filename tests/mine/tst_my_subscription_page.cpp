/*
 * Drives the page at /mine/subscription against a test server and compares three views of the same
 * state: the view model, the visible row items and the requests the server logged. init() brings
 * the app home and signs in before a test runs, then openPage() stores the page that list() and
 * rowOf() search. Tests prepare server answers before the action that triggers them, wait with the
 * QTRY macros because loading and toggling are asynchronous, and read logged queries from a
 * sequence number taken before the page opened.
 */
#include "bean/SubPodcastBean.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"
#include "vm/mine/MySubscriptionViewModel.h"

using namespace Qt::StringLiterals;

namespace {

const QString kMine = u"/api/subscription/flutter/mine"_s;
const QString kPodcastStem = u"/api/podcast-management/podcast/"_s;

} // namespace

class TstMySubscriptionPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pagesThroughTwentyThree();
    void twoRowsToggleAtOnce();
    void failedToggleKeepsTheControl();
    void listFailureShowsErrorAndRetry();
    void subscriptionWithoutProgramme();
    void grabs();

private:
    // Call this before list(), rowOf() or loaded(): m_page stays null until the first open and is
    // replaced on a later one.
    MySubscriptionViewModel *openPage()
    {
        m_page = m_rig.open(u"/mine/subscription"_s);
        return PageRig::child<MySubscriptionViewModel>(m_page);
    }
    QQuickItem *list() const { return PageRig::child<QQuickItem>(m_page, u"subscriptionList"_s); }
    // The visible row showing the programme.
    QQuickItem *rowOf(const QString &podcastId) const
    {
        // Matches on the record's podcast id, not on position. The view creates rows some time
        // after the model has loaded, so null can mean "not built yet"; callers wait with
        // QTRY_VERIFY before using the result.
        for (QQuickItem *row : PageRig::visibleItems(list(), u"subscriptionRow"_s))
            if (row->property("record").value<SubPodcastBean>().podcastIdValue() == podcastId)
                return row;
        return nullptr;
    }
    // Null means no visible item has that name, so the tests use the result both as a click target
    // and as a visibility check.
    static QQuickItem *visibleIn(QQuickItem *row, const QString &name)
    {
        const QList<QQuickItem *> items = PageRig::visibleItems(row, name);
        return items.isEmpty() ? nullptr : items.first();
    }
    // Reads the model anew on each call, so a call made after a toggle sees the changed
    // unSubscribed flag.
    QList<SubPodcastBean> loaded(MySubscriptionViewModel *vm) const
    {
        return vm->subscriptions()->recordsAs<SubPodcastBean>();
    }

    PageRig m_rig;
    QQuickItem *m_page = nullptr;
};

void TstMySubscriptionPage::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstMySubscriptionPage::init()
{
    failOnAnyWarning();
    signOutApp();
    QVERIFY(m_rig.home());
    signInAs(m_rig.server);
}

void TstMySubscriptionPage::cleanupTestCase()
{
    m_rig.stop();
}

void TstMySubscriptionPage::pagesThroughTwentyThree()
{
    const QString user = StandinServer::seedId(u"user/newbie"_s);
    // Podcast ids are distinct, so prefixing them gives 23 distinct subscription ids. Comparing
    // the affected rows with 23 stops the test early if there are too few podcasts to page
    // through.
    QCOMPARE(m_rig.server.execSql(u"INSERT INTO subscriptions (id, user_id, podcast_id, subscribed_at) "
                                  "SELECT 'sub-' || id, ?, id, '2026-01-01T00:00:00Z' FROM podcasts ORDER BY id LIMIT 23"_s,
                                  {user}),
             23);
    signInAs(m_rig.server, u"user/newbie"_s);
    // Taken before the page opens; taken afterwards, it could miss the request with SkipCount 0.
    const qint64 since = m_rig.server.lastSequence();
    MySubscriptionViewModel *vm = openPage();
    QVERIFY(vm);
    // Later pages are asked for as the list scrolls. With 10 per page, 23 rows need skips 0, 10
    // and 20, and the third page brings the last 3.
    QVERIFY(PageRig::scrollUntil(list(), [&] { return vm->subscriptions()->status() == PagedListModel::Completed; }));
    QCOMPARE(vm->subscriptions()->rowCount(), 23);
    QStringList skips;
    for (const QUrlQuery &q : m_rig.queriesTo(kMine, since)) {
        skips << q.queryItemValue(u"SkipCount"_s);
        QCOMPARE(q.queryItemValue(u"MaxResultCount"_s), u"10"_s);
    }
    QCOMPARE(skips, (QStringList{u"0"_s, u"10"_s, u"20"_s}));
    QTRY_VERIFY(PageRig::statusItem(list(), u"endText"_s)->isVisible());
}

void TstMySubscriptionPage::twoRowsToggleAtOnce()
{
    MySubscriptionViewModel *vm = openPage();
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::Completed);
    // Guards the at(0) and at(1) reads below.
    QVERIFY(vm->subscriptions()->rowCount() >= 2);
    const QString a = loaded(vm).at(0).podcastIdValue();
    const QString b = loaded(vm).at(1).podcastIdValue();
    QTRY_VERIFY(rowOf(a) && rowOf(b));

    // Unsubscribe both, answers held back: two spinners at once.
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kPodcastStem + a + u"/unsubscribe"_s, 600));
    // Holding both answers for 600 ms keeps the first toggle pending while the second row is
    // clicked. If one pending toggle blocked the other, inProgress() would never reach 2.
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kPodcastStem + b + u"/unsubscribe"_s, 600));
    m_rig.click(visibleIn(rowOf(a), u"unsubscribePill"_s));
    m_rig.click(visibleIn(rowOf(b), u"unsubscribePill"_s));
    QTRY_COMPARE(vm->inProgress().size(), 2);
    QVERIFY(visibleIn(rowOf(a), u"subscribeSpinner"_s));
    QVERIFY(visibleIn(rowOf(b), u"subscribeSpinner"_s));
    QTRY_VERIFY(vm->inProgress().isEmpty());
    // The pill is a separate item from the flag in the record, so both are checked: the row's
    // control here, the model's data next.
    QTRY_VERIFY(visibleIn(rowOf(a), u"subscribePill"_s) && visibleIn(rowOf(b), u"subscribePill"_s));
    QVERIFY(loaded(vm).at(0).unSubscribed && loaded(vm).at(1).unSubscribed);
    // The rows stay where they were.
    QCOMPARE(loaded(vm).at(0).podcastIdValue(), a);
    QVERIFY(!visibleIn(rowOf(a), u"subscribeSpinner"_s));

    // And subscribe again.
    m_rig.click(visibleIn(rowOf(a), u"subscribePill"_s));
    QTRY_VERIFY(visibleIn(rowOf(a), u"unsubscribePill"_s));
    QVERIFY(!loaded(vm).at(0).unSubscribed);
    // The second row is subscribed through the view model directly, which covers the call without
    // a click; the task is awaited before the flag is read.
    auto task = vm->addSubPodcast(b);
    QVERIFY(waitTask(std::move(task)));
    QVERIFY(!loaded(vm).at(1).unSubscribed);
}

void TstMySubscriptionPage::failedToggleKeepsTheControl()
{
    MySubscriptionViewModel *vm = openPage();
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::Completed);
    const QString a = loaded(vm).at(0).podcastIdValue();
    QTRY_VERIFY(rowOf(a));
    // Both settings target the same request: it fails with 500, but after 300 ms, which leaves
    // time to observe the spinner before the control returns.
    QVERIFY(m_rig.server.failNext(u"POST"_s, kPodcastStem + a + u"/unsubscribe"_s, 500));
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kPodcastStem + a + u"/unsubscribe"_s, 300));
    m_rig.click(visibleIn(rowOf(a), u"unsubscribePill"_s));
    QTRY_VERIFY(visibleIn(rowOf(a), u"subscribeSpinner"_s));
    QTRY_VERIFY(vm->inProgress().isEmpty());
    QVERIFY(visibleIn(rowOf(a), u"unsubscribePill"_s));
    QVERIFY(!loaded(vm).at(0).unSubscribed);
    // The store is checked as well as the page: a refused request must leave the subscription's
    // unsubscribed column at 0.
    QCOMPARE(m_rig.server.storeValue(u"SELECT unsubscribed FROM subscriptions WHERE user_id = ? AND podcast_id = ?"_s,
                                     {StandinServer::seedId(u"user/demo"_s), a})
                 .toInt(),
             0);
}

void TstMySubscriptionPage::listFailureShowsErrorAndRetry()
{
    // Set before opening, because the opening itself sends the first list request.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kMine, 500));
    const qint64 since = m_rig.server.lastSequence();
    MySubscriptionViewModel *vm = openPage();
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::FirstPageError);
    QTRY_COMPARE(PageRig::statusText(list()), u"加载失败，请重试"_s);
    QQuickItem *retry = PageRig::statusItem(list(), u"firstPageRetry"_s);
    QVERIFY(retry && retry->isVisible());
    m_rig.click(retry);
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::Completed);
    const QList<QUrlQuery> asked = m_rig.queriesTo(kMine, since);
    // One failed request plus one retry. The retry starts from skip 0 again, since no page was
    // loaded.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(1).queryItemValue(u"SkipCount"_s), u"0"_s);
}

void TstMySubscriptionPage::subscriptionWithoutProgramme()
{
    const QString podcast = StandinServer::seedId(u"podcast/2"_s);
    // The item carries a podcastId and an update count but no podcast details, so the row has to
    // show empty texts and the badge 12.
    const QByteArray body = R"({"items":[{"id":"s1","podcastId":")" + podcast.toUtf8()
                            + R"(","episodeRecentUpdatedCount":12}],"totalCount":1})";
    QVERIFY(m_rig.server.canned(u"GET"_s, kMine, 200, body));
    MySubscriptionViewModel *vm = openPage();
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::Completed);
    QQuickItem *row = nullptr;
    // The assignment inside the condition keeps the row that the last attempt found.
    QTRY_VERIFY((row = rowOf(podcast)));
    QCOMPARE(visibleIn(row, u"podcastName"_s)->property("text").toString(), QString());
    // Uses child() because visibleIn() returns null for a hidden item, and property() would then
    // be called on a null pointer.
    QCOMPARE(PageRig::child<QQuickItem>(row, u"podcastOneWord"_s)->property("text").toString(), QString());
    QCOMPARE(visibleIn(row, u"updateBadgeText"_s)->property("text").toString(), u"12"_s);
    // Navigation must still work from podcastId alone.
    m_rig.click(row);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/program/details"_s);
    QCOMPARE(m_rig.currentRoute()->argument().toMap().value(u"CategoryId"_s).toString(), podcast);
}

void TstMySubscriptionPage::grabs()
{
    MySubscriptionViewModel *vm = openPage();
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::Completed);
    QVERIFY(m_rig.grab(u"my-subscription"_s));
    QVERIFY(m_rig.grab(u"my-subscription-wide"_s, 1280, 800));
    // Set after the first load succeeded, so it is the refresh that fails.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kMine, 500));
    vm->subscriptions()->refresh();
    QTRY_COMPARE(vm->subscriptions()->status(), PagedListModel::FirstPageError);
    QVERIFY(m_rig.grab(u"my-subscription-error"_s));
}

QTEST_MAIN(TstMySubscriptionPage)
#include "tst_my_subscription_page.moc"
