// Every page that loads a list or details from the server, with the server
// away (stopped), answering 5xx and answering something that is not JSON:
// its error view with 重试 (never an empty list, never a spinner that turns
// for ever), the failure told by its toast, and after the server is back and 重试 is
// tapped the same rows as a page opened with the server up.
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "play/AudioPageFixture.h"
#include "support/AudioAppRig.h"
#include "vm/common/PagedListModel.h"

using namespace Qt::StringLiterals;

// A page that loads from the server: how a listener opens it and the lists
// whose rows make its state.
struct LoadingPage
{
    QString location;
    QVariantMap args;
    bool signedIn = false;
    QStringList lists;
    // Items whose texts come from the server besides the lists (the message
    // tabs' counts): after recovery they read as on a page opened healthy.
    QStringList texts = {};
};
Q_DECLARE_METATYPE(LoadingPage)

namespace {

// The pages of the route table that load a list or details, by page name.
QMap<QString, LoadingPage> loadingPages()
{
    const auto id = &StandinServer::seedId;
    return {
        {u"MyCollectPage"_s, {u"/mine/collect"_s, {}, true, {u"episodeList"_s}}},
        {u"RecentlyPlayPage"_s, {u"/mine/recently"_s, {}, true, {u"historyList"_s}}},
        {u"MyMsgPage"_s, {u"/mine/msg"_s, {}, true, {u"feedbackList"_s}, {u"msgTab0"_s, u"msgTab1"_s}}},
        {u"FeedbackHistoryPage"_s, {u"/mine/feedbackHistory"_s, {}, true, {u"feedbackList"_s}}},
        {u"UpdateTodayPage"_s, {u"/home/updateToday"_s, {}, false, {u"todayList"_s}}},
        {u"MySubscriptionPage"_s, {u"/mine/subscription"_s, {}, true, {u"subscriptionList"_s}}},
        {u"CollectionRecPage"_s,
         {u"/program/collectionRec"_s, {{u"podcastName"_s, u"科技"_s}, {u"podcastId"_s, id(u"category/keji"_s)}}, false,
          {u"albumList"_s}}},
        {u"ZipCollectionContentPage"_s,
         {u"/program/zipCollection"_s, {{u"zipTitle"_s, u"ABC"_s}, {u"albumId"_s, id(u"album/abc/1"_s)}}, false,
          {u"episodeList"_s}}},
        {u"RecColDetailsPage"_s,
         {u"/collect/recDetails"_s, {{u"albumId"_s, id(u"album/abc/1"_s)}}, true, {u"episodeList"_s}}},
        {u"ProgramDetailsPage"_s,
         {u"/program/details"_s, {{u"CategoryId"_s, id(u"podcast/1"_s)}}, true, {u"program_details_episodes"_s}}},
    };
}

// The pages that ask the server for no list and no details of their own
// (forms, settings, local files, web content, the scanner).
const QSet<QString> kLoadsNothing{
    u"PodcastFeedbackPage"_s, u"ArticleViewerPage"_s, u"LoginPage"_s,       u"RegisterPage"_s,
    u"FindPwdPage"_s,         u"EditPwdPage"_s,       u"FinderFirstPage"_s, u"DownloadManagerPage"_s,
    u"SettingPage"_s,         u"MyServicePage"_s,     u"ShareAppPage"_s,    u"QuestionPage"_s,
    u"MyFeedbackPage"_s,      u"EditProfilePage"_s,   u"EditEmailPage"_s,   u"HandoutsPage"_s,
    u"WebPage"_s,             u"QRScannerPage"_s,     u"ImproveNetworkStabilityPage"_s,
    u"ImagePreviewPage"_s,    u"DeepLinkDemoPage"_s,
};

// Pages that load from the server whose failures this table does not drive
// yet (a search needs a typed keyword, the home frame's tabs and the players
// have tests of their own below or elsewhere).
const QSet<QString> kNotInTable{
    u"HomeParentPage"_s,   u"AudioPlayingPage"_s,  u"VideoPlayingPage"_s, u"SearchResultPage"_s,
    u"FavoriteTagsPage"_s, u"RecSubProgramPage"_s, u"HomeMePage"_s,       u"FeedChatPage"_s,
    u"AccountDeletionPage"_s, u"SearchMainPage"_s, u"SearchTypePage"_s,   u"SearchProgramCollectionPage"_s,
};

const QStringList kRetryNames{u"firstPageRetry"_s, u"retryButton"_s, u"errorRetry"_s};
const QStringList kSpinnerNames{u"firstPageSpinner"_s, u"listSpinner"_s};
const QString kAnyApi = u"/api/*"_s;
const QString kEpisodesPath = u"/api/podcast-management/episode/flutter"_s;

// A request sent without waiting for it, as a page sends its loads; `ended`
// is set once it has answered or failed.
QCoro::Task<> pageFailuresAskWithoutWaiting(QString path, std::shared_ptr<bool> ended)
{
    co_await AppNet::instance().get(std::move(path));
    *ended = true;
}

// How a row of a table makes the server fail one path.
// Away stops the whole server.
enum class Fault { ServerError, NotJson, Dropped, Redirect, Away };

} // namespace

Q_DECLARE_METATYPE(Fault)

class TstPageFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void everyLoadingPageIsInTheTable();
    void failuresShowTheErrorViewThenRecover_data();
    void failuresShowTheErrorViewThenRecover();
    void programmeKeepsItsSubscriptionAfterRecovery();
    void featuredMoreListsTheFeaturedAlbums();
    void offlineStartHomeTabsRecoverOnRetry();
    void subscriptionTimelineFailsThenRecovers_data();
    void subscriptionTimelineFailsThenRecovers();
    void meTabKeepsTheListenerWithoutProfile_data();
    void meTabKeepsTheListenerWithoutProfile();
    void categoryFailureToastsOnce_data();
    void categoryFailureToastsOnce();
    void slowAlbumShowsItsSpinnerAlone();
    void unknownSubscriptionIsNotDrawnAsNone_data();
    void unknownSubscriptionIsNotDrawnAsNone();
    void onePageLoadOneToast_data();
    void onePageLoadOneToast();
    void signInAfterA401LoadsThePageAgain();
    void homeWaitsOutRetryPauses();

private:
    void signIn(bool on);
    QQuickItem *retryItem(QQuickItem *page) const;
    // The error view is shown: 重试, or the first-page error text of a list
    // that retries by pull-to-refresh.
    bool errorShown(QQuickItem *page, const QStringList &lists) const;
    // 重试, or a pull where the list has no button.
    void retry(QQuickItem *page, const QStringList &lists);
    bool idle(QQuickItem *page) const;
    QList<int> rowCounts(QQuickItem *page, const QStringList &lists) const;
    QStringList texts(QQuickItem *page, const QStringList &names) const;
    // The error view is up and the page's requests have all ended.
    void expectErrorView(QQuickItem *page, const QStringList &lists, const ToastSpy &toasts);
    void retryUnder(QQuickItem *page, const QStringList &lists, const std::function<bool()> &fault);

    // Every request to `path` fails the way `fault` says until the next reset.
    bool failPath(const QString &path, Fault fault)
    {
        switch (fault) {
        case Fault::ServerError:
            return m_rig.server.failNext(QString(), path, 503, 1000);
        case Fault::NotJson:
            return m_rig.server.garbageNext(QString(), path, 1000);
        case Fault::Dropped:
            return m_rig.server.dropNext(QString(), path, 1000);
        case Fault::Redirect:
            // Away from the REST origin, which the client does not follow.
            return m_rig.server.addFault(
                {{u"mode"_s, u"status"_s}, {u"path"_s, path}, {u"count"_s, 1000}, {u"status"_s, 302},
                 {u"body"_s, u""_s},
                 {u"headers"_s, QJsonObject{{u"Location"_s, u"http://127.0.0.2:9/elsewhere"_s}}}});
        case Fault::Away:
            stopServer();
            return true;
        }
        return false;
    }
    // The server healthy again after failPath.
    bool heal(bool signedIn)
    {
        if (m_serverStopped && !startServer())
            return false;
        const bool reset = m_rig.server.reset();
        signIn(signedIn);
        return reset;
    }
    static void addFaultRows()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addRow("5xx") << Fault::ServerError;
        QTest::addRow("not JSON") << Fault::NotJson;
        QTest::addRow("connection dropped") << Fault::Dropped;
    }

    void stopServer()
    {
        m_rig.server.stop();
        m_serverStopped = true;
    }
    bool startServer()
    {
        m_serverStopped = !m_rig.server.start();
        return !m_serverStopped;
    }

    AudioAppRig m_rig;
    bool m_serverStopped = false;
};

void TstPageFailures::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstPageFailures::init()
{
    failOnAnyWarning();
    signIn(false);
    QVERIFY(m_rig.home());
}

void TstPageFailures::cleanup()
{
    // A row that failed half-way leaves the server up and without faults.
    if (m_serverStopped)
        QVERIFY(m_rig.server.start());
    m_serverStopped = false;
    // The row's requests end under its own faults and identity: one left in
    // its retry pause (a start with the server away) went out in the next
    // row, where it met that row's fault or, asked signed in and sent signed
    // out, a 401 with its sign-in page over the home, and added a toast.
    QTRY_VERIFY_WITH_TIMEOUT(AppNet::instance().requestsUnderWay() == 0, 20000);
    QVERIFY(m_rig.server.reset());
    ToastHost::instance().dismiss();
}

void TstPageFailures::cleanupTestCase()
{
    m_rig.stop();
}

void TstPageFailures::signIn(bool on)
{
    const QString token = on ? m_rig.server.tokenFor(u"user/demo"_s) : QString();
    UserData::getInstance().setStringValue(PrefKeys::token, token);
    UserData::getInstance().setStringValue(PrefKeys::id, on ? StandinServer::seedId(u"user/demo"_s) : QString());
    AppNet::instance().addTokenToHead(token);
}

QQuickItem *TstPageFailures::retryItem(QQuickItem *page) const
{
    for (const QString &name : kRetryNames)
        if (QQuickItem *item = PageRig::visibleItem(page, name))
            return item;
    return nullptr;
}

bool TstPageFailures::errorShown(QQuickItem *page, const QStringList &lists) const
{
    if (retryItem(page))
        return true;
    for (const QString &name : lists) {
        QQuickItem *list = PageRig::visibleItem(page, name);
        auto *paged = list ? list->property("paged").value<PagedListModel *>() : nullptr;
        if (paged && paged->status() == PagedListModel::FirstPageError
            && PageRig::statusText(list) == list->property("errorText").toString())
            return true;
    }
    return false;
}

void TstPageFailures::retry(QQuickItem *page, const QStringList &lists)
{
    if (QQuickItem *button = retryItem(page)) {
        m_rig.click(button);
        return;
    }
    QQuickItem *list = PageRig::visibleItem(page, lists.value(0));
    QVERIFY(list);
    QVERIFY(m_rig.pull(list));
}

bool TstPageFailures::idle(QQuickItem *page) const
{
    if (AppNet::instance().requestsUnderWay() != 0)
        return false;
    for (const QString &name : kSpinnerNames)
        if (PageRig::visibleItem(page, name))
            return false;
    return true;
}

QList<int> TstPageFailures::rowCounts(QQuickItem *page, const QStringList &lists) const
{
    QList<int> counts;
    for (const QString &name : lists) {
        QQuickItem *list = PageRig::visibleItem(page, name);
        counts << (list ? list->property("count").toInt() : -1);
    }
    return counts;
}

QStringList TstPageFailures::texts(QQuickItem *page, const QStringList &names) const
{
    QStringList out;
    for (const QString &name : names) {
        QQuickItem *item = PageRig::visibleItem(page, name);
        out << (item ? item->property("text").toString() : u"<none>"_s);
    }
    return out;
}

void TstPageFailures::expectErrorView(QQuickItem *page, const QStringList &lists, const ToastSpy &toasts)
{
    QTRY_VERIFY_WITH_TIMEOUT(errorShown(page, lists) && idle(page), 20000);
    for (const QString &name : lists) {
        QQuickItem *list = PageRig::visibleItem(page, name);
        if (!list)
            continue;
        QCOMPARE(list->property("count").toInt(), 0);
        // A paged list's status row shows the error, never its empty text.
        if (auto *paged = list->property("paged").value<PagedListModel *>())
            QCOMPARE(paged->status(), PagedListModel::FirstPageError);
    }
    // The failure is told by one toast, however many requests the page had
    // under way when it happened.
    QCOMPARE(toasts.texts().size(), 1);
}

void TstPageFailures::retryUnder(QQuickItem *page, const QStringList &lists, const std::function<bool()> &fault)
{
    QVERIFY(fault());
    ToastHost::instance().dismiss();
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    retry(page, lists);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(m_rig.server.lastSequence() > since);
    expectErrorView(page, lists, toasts);
}

// A new page that loads from the server has to be placed in the table (or
// named as left out), so none escapes it.
void TstPageFailures::everyLoadingPageIsInTheTable()
{
    const QMap<QString, LoadingPage> pages = loadingPages();
    for (const RouteDef &route : AppRouter::routes()) {
        const int places = int(pages.contains(route.pageName)) + int(kLoadsNothing.contains(route.pageName))
                           + int(kNotInTable.contains(route.pageName));
        QVERIFY2(places == 1, qPrintable(route.pageName));
    }
}

void TstPageFailures::failuresShowTheErrorViewThenRecover_data()
{
    QTest::addColumn<LoadingPage>("page");
    const QMap<QString, LoadingPage> pages = loadingPages();
    QSet<QString> seen;
    for (const RouteDef &route : AppRouter::routes()) {
        if (!pages.contains(route.pageName) || seen.contains(route.pageName))
            continue;
        seen << route.pageName;
        QTest::addRow("%s", qPrintable(route.pageName)) << pages.value(route.pageName);
    }
}

void TstPageFailures::failuresShowTheErrorViewThenRecover()
{
    QFETCH(LoadingPage, page);
    // A fresh app: a request of the row before (waiting to be sent again)
    // cannot add its toast to this row's.
    m_rig.stopApp();
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    signIn(page.signedIn);

    // What the listener sees with the server up.
    QQuickItem *shown = m_rig.open(page.location, page.args);
    QVERIFY(shown);
    QTRY_VERIFY_WITH_TIMEOUT(idle(shown) && !rowCounts(shown, page.lists).contains(-1), 15000);
    const QList<int> reference = rowCounts(shown, page.lists);
    QTRY_VERIFY(!texts(shown, page.texts).contains(u"<none>"_s));
    const QStringList referenceTexts = texts(shown, page.texts);
    QVERIFY(!errorShown(shown, page.lists));
    QVERIFY(m_rig.home());

    // The server stopped: connections refused.
    stopServer();
    {
        ToastHost::instance().dismiss();
        ToastSpy toasts;
        shown = m_rig.open(page.location, page.args);
        QVERIFY(shown);
        expectErrorView(shown, page.lists, toasts);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(m_rig.grab(u"failure-"_s + QString::fromLatin1(QTest::currentDataTag()) + u"-390x844"_s));

    // Back, but answering 5xx; then answering something that is not JSON.
    QVERIFY(startServer());
    retryUnder(shown, page.lists, [this] { return m_rig.server.failNext(QString(), kAnyApi, 503, 1000); });
    if (QTest::currentTestFailed())
        return;
    retryUnder(shown, page.lists, [&] {
        const bool reset = m_rig.server.reset();
        signIn(page.signedIn);
        return reset && m_rig.server.garbageNext(QString(), kAnyApi, 1000);
    });
    if (QTest::currentTestFailed())
        return;

    // Recovered: 重试 brings the page's whole state back.
    QVERIFY(m_rig.server.reset());
    signIn(page.signedIn);
    ToastHost::instance().dismiss();
    ToastSpy toasts;
    retry(shown, page.lists);
    QTRY_VERIFY_WITH_TIMEOUT(idle(shown) && !errorShown(shown, page.lists) && rowCounts(shown, page.lists) == reference, 15000);
    QCOMPARE(texts(shown, page.texts), referenceTexts);
    QCOMPARE(toasts.texts(), QStringList());
}

// The programme's subscription state is asked again with 重试: a subscribed
// programme shows "已订阅", not the "订阅" of a failed ask.
void TstPageFailures::programmeKeepsItsSubscriptionAfterRecovery()
{
    signIn(true);
    stopServer();
    QQuickItem *page
        = m_rig.open(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, StandinServer::seedId(u"podcast/1"_s)}});
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(retryItem(page) && idle(page), 20000);
    QVERIFY(startServer());
    signIn(true);
    m_rig.click(retryItem(page));
    QTRY_VERIFY_WITH_TIMEOUT(idle(page) && !retryItem(page), 15000);
    QTRY_COMPARE(PageRig::visibleItem(page, u"subscribeText"_s)->property("text").toString(), u"已订阅"_s);
}

// "查看更多" of the home's featured section lists the featured albums.
void TstPageFailures::featuredMoreListsTheFeaturedAlbums()
{
    QQuickItem *root = m_rig.window()->contentItem();
    QQuickItem *featured = nullptr;
    QTRY_VERIFY((featured = PageRig::visibleItem(root, u"featuredSection"_s)));
    QQuickItem *more = PageRig::visibleItem(featured, u"sectionMore"_s);
    QVERIFY(more);
    m_rig.click(more);
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/program/collectionRec"_s);
    QQuickItem *list = PageRig::visibleItem(m_rig.currentPage(), u"albumList"_s);
    QVERIFY(list);
    auto *paged = list->property("paged").value<PagedListModel *>();
    QVERIFY(paged);
    QTRY_VERIFY(paged->status() == PagedListModel::Ongoing || paged->status() == PagedListModel::Completed);
    // The first page is the featured block's albums, most played first.
    const QList<QVariant> rows = paged->records();
    QVERIFY(rows.size() >= 6);
}

// Started with the server away, the category tab and the subscription tab show
// their error views (not "推荐节目" alone, not "暂无数据"); 重试 with the server
// back brings the categories and the subscribed programmes' episodes.
void TstPageFailures::offlineStartHomeTabsRecoverOnRetry()
{
    signIn(true);
    m_rig.stopApp();
    stopServer();
    QVERIFY(m_rig.startApp());
    QQuickItem *root = m_rig.window()->contentItem();

    m_rig.click(PageRig::visibleItem(root, u"tabSort"_s));
    QQuickItem *sort = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sort = PageRig::visibleItem(root, u"HomeSortPage"_s)), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(sort, u"firstPageRetry"_s) && idle(sort), 20000);
    QVERIFY(!PageRig::visibleItem(sort, u"category1"_s));

    m_rig.click(PageRig::visibleItem(root, u"tabSubscription"_s));
    QQuickItem *subscriptions = nullptr;
    QTRY_VERIFY((subscriptions = PageRig::visibleItem(root, u"HomeSubscriptionPage"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(subscriptions, u"firstPageRetry"_s) && idle(subscriptions), 20000);
    auto *timeline = PageRig::visibleItem(subscriptions, u"episodeList"_s)->property("paged").value<PagedListModel *>();
    QVERIFY(timeline);
    QCOMPARE(timeline->status(), PagedListModel::FirstPageError);

    QVERIFY(startServer());
    m_rig.click(PageRig::visibleItem(subscriptions, u"firstPageRetry"_s));
    QTRY_VERIFY_WITH_TIMEOUT(idle(subscriptions) && timeline->count() > 0, 15000);

    m_rig.click(PageRig::visibleItem(root, u"tabSort"_s));
    QTRY_VERIFY(PageRig::visibleItem(sort, u"firstPageRetry"_s));
    m_rig.click(PageRig::visibleItem(sort, u"firstPageRetry"_s));
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(sort, u"category1"_s), 15000);
    QTRY_VERIFY(PageRig::visibleItem(sort, u"programmeGrid"_s)->property("count").toInt() > 0);
    m_rig.click(PageRig::visibleItem(root, u"tabRecommend"_s));
}

void TstPageFailures::subscriptionTimelineFailsThenRecovers_data()
{
    addFaultRows();
}

// The subscription tab's timeline whose episodes fail: the error view with
// 重试 and one toast (never "暂无数据"); tapping the selected programme and
// coming back to the tab ask again; with the server healthy the timeline
// fills.
void TstPageFailures::subscriptionTimelineFailsThenRecovers()
{
    QFETCH(Fault, fault);
    signIn(true);
    m_rig.stopApp();
    QVERIFY(m_rig.startApp());
    // The start's own loads (the strip's among them) are over.
    QVERIFY(m_rig.home());
    QQuickItem *root = m_rig.window()->contentItem();
    m_rig.click(PageRig::visibleItem(root, u"tabSubscription"_s));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = PageRig::visibleItem(root, u"HomeSubscriptionPage"_s)));
    QQuickItem *list = PageRig::visibleItem(page, u"episodeList"_s);
    QVERIFY(list);
    auto *timeline = list->property("paged").value<PagedListModel *>();
    QTRY_VERIFY_WITH_TIMEOUT(idle(page) && timeline->count() > 0, 15000);
    QList<QQuickItem *> programmes;
    QTRY_VERIFY((programmes = PageRig::visibleItems(page, u"stripProgramme"_s)).size() >= 2);

    const auto episodeAsks = [this](qint64 since) { return m_rig.server.requestCount(kEpisodesPath, since); };
    const auto expectError = [&](const ToastSpy &toasts) {
        QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(page, u"firstPageRetry"_s) && idle(page), 20000);
        QCOMPARE(timeline->status(), PagedListModel::FirstPageError);
        QCOMPARE(PageRig::statusText(list), u"加载失败，请重试"_s);
        QCOMPARE(timeline->count(), 0);
        QVERIFY(!toasts.texts().isEmpty());
    };

    // Another programme whose episodes fail.
    QVERIFY(failPath(kEpisodesPath, fault));
    {
        ToastHost::instance().dismiss();
        ToastSpy toasts;
        m_rig.click(programmes.at(1));
        expectError(toasts);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(m_rig.grab(u"failure-subscription-timeline-"_s + QString::fromLatin1(QTest::currentDataTag())));

    // The selected programme tapped again asks again.
    {
        ToastHost::instance().dismiss();
        ToastSpy toasts;
        const qint64 since = m_rig.server.lastSequence();
        m_rig.click(PageRig::visibleItems(page, u"stripProgramme"_s).at(1));
        QTRY_VERIFY(episodeAsks(since) > 0);
        expectError(toasts);
        if (QTest::currentTestFailed())
            return;
    }

    // Leaving the tab and coming back asks again.
    {
        m_rig.click(PageRig::visibleItem(root, u"tabRecommend"_s));
        QTRY_VERIFY(!page->isVisible());
        ToastHost::instance().dismiss();
        ToastSpy toasts;
        const qint64 since = m_rig.server.lastSequence();
        m_rig.click(PageRig::visibleItem(root, u"tabSubscription"_s));
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY(episodeAsks(since) > 0);
        expectError(toasts);
        if (QTest::currentTestFailed())
            return;
    }

    // Healthy again: 重试 fills the timeline.
    QVERIFY(heal(true));
    ToastHost::instance().dismiss();
    ToastSpy toasts;
    m_rig.click(PageRig::visibleItem(page, u"firstPageRetry"_s));
    QTRY_VERIFY_WITH_TIMEOUT(idle(page) && timeline->count() > 0, 15000);
    QVERIFY(!PageRig::visibleItem(page, u"firstPageRetry"_s));
    QCOMPARE(toasts.texts(), QStringList());
    m_rig.click(PageRig::visibleItem(root, u"tabRecommend"_s));
}

void TstPageFailures::meTabKeepsTheListenerWithoutProfile_data()
{
    addFaultRows();
    QTest::addRow("refused redirect") << Fault::Redirect;
    QTest::addRow("server away at start") << Fault::Away;
}

// Signed in, with the profile failing from the start: the me tab shows the
// stored name with an error and 重试 (not "立即登录"), a tap on the head does
// not open the sign-in page and the token stays; 重试 with the server healthy
// shows the server's profile.
void TstPageFailures::meTabKeepsTheListenerWithoutProfile()
{
    QFETCH(Fault, fault);
    const QString infoPath = u"/api/podcast-management/account/get-mine-info"_s;
    signIn(true);
    UserData::getInstance().setStringValue(PrefKeys::displayId, u"上次的名字"_s);
    m_rig.stopApp();
    QVERIFY(failPath(infoPath, fault));
    QVERIFY(m_rig.startApp());
    QQuickItem *root = m_rig.window()->contentItem();
    m_rig.click(PageRig::visibleItem(root, u"tabMe"_s));
    QQuickItem *me = nullptr;
    const auto meTab = [this] {
        QQuickItem *tab = m_rig.currentPage()->findChild<QQuickItem *>(u"slot4"_s);
        return tab && tab->isVisible() ? tab : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT((me = meTab()), 15000);
    const auto text = [&](const QString &name) {
        QQuickItem *item = PageRig::visibleItem(me, name);
        return item ? item->property("text").toString() : u"<none>"_s;
    };
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(me, u"profileRetry"_s) && idle(me), 20000);
    QCOMPARE(text(u"headTitle"_s), u"上次的名字"_s);
    QCOMPARE(text(u"headSubtitle"_s), u"资料加载失败"_s);
    QVERIFY(!PageRig::visibleItem(me, u"defaultUserIcon"_s));
    QVERIFY(!UserData::getInstance().getStringValue(PrefKeys::token).isEmpty());
    QVERIFY(m_rig.grab(u"failure-me-tab-"_s + QString::fromLatin1(QTest::currentDataTag())));

    // The head opens the profile, not the sign-in page.
    m_rig.click(PageRig::visibleItem(me, u"headTitle"_s));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() != u"/"_s);
    QCOMPARE(m_rig.currentRoute()->location(), u"/mine/editProfile"_s);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/"_s);
    QTRY_VERIFY_WITH_TIMEOUT((me = meTab()), 15000);
    // Back on the tab, it asks for the profile again: that request has
    // failed too before the server heals, or it would bring the profile.
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(me, u"profileRetry"_s) && idle(me), 20000);

    // Healthy again: 重试 brings the server's profile.
    QVERIFY(heal(true));
    const qint64 since = m_rig.server.lastSequence();
    QQuickItem *retry = PageRig::visibleItem(me, u"profileRetry"_s);
    QVERIFY(retry);
    m_rig.click(retry);
    QTRY_VERIFY(m_rig.server.requestCount(infoPath, since) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!PageRig::visibleItem(me, u"profileRetry"_s) && idle(me), 15000);
    QVERIFY(text(u"headSubtitle"_s) != u"资料加载失败"_s);
    QVERIFY(text(u"headTitle"_s) != u"上次的名字"_s);
    QCOMPARE(text(u"headTitle"_s), UserData::getInstance().getStringValue(PrefKeys::displayId));
    m_rig.click(PageRig::visibleItem(root, u"tabRecommend"_s));
}

void TstPageFailures::categoryFailureToastsOnce_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addRow("5xx") << Fault::ServerError;
    QTest::addRow("not JSON") << Fault::NotJson;
}

// A category of the 分类 tab whose programmes fail: its error view and one
// toast, for an answer that is not JSON as for a 5xx; 重试 with the server
// healthy shows the programmes.
void TstPageFailures::categoryFailureToastsOnce()
{
    QFETCH(Fault, fault);
    QQuickItem *root = m_rig.window()->contentItem();
    // On a busy machine the signed-out home may still be coming in (or a
    // sign-in page its 401 opened going again) when the row starts, and the
    // page stack takes no click while it moves: 分类 is tapped again then.
    QQuickItem *sort = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if ((sort = PageRig::visibleItem(root, u"HomeSortPage"_s)))
                return true;
            if (QQuickItem *tab = PageRig::visibleItem(root, u"tabSort"_s); tab && m_rig.settled())
                m_rig.click(tab);
            return false;
        }(),
        15000);
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(sort, u"category1"_s) && idle(sort), 15000);
    QVERIFY(failPath(kAnyApi, fault));
    ToastHost::instance().dismiss();
    ToastSpy toasts;
    m_rig.click(PageRig::visibleItem(sort, u"category1"_s));
    QTRY_VERIFY_WITH_TIMEOUT(PageRig::visibleItem(sort, u"firstPageRetry"_s) && idle(sort), 20000);
    QCOMPARE(toasts.texts().size(), 1);

    QVERIFY(heal(false));
    ToastSpy none;
    m_rig.click(PageRig::visibleItem(sort, u"firstPageRetry"_s));
    QTRY_VERIFY_WITH_TIMEOUT(idle(sort) && PageRig::visibleItem(sort, u"programmeGrid"_s)->property("count").toInt() > 0,
                             15000);
    QCOMPARE(none.texts(), QStringList());
    m_rig.click(PageRig::visibleItem(root, u"tabRecommend"_s));
}

// An album whose answers are slow: its spinner alone while they are out,
// never with "暂无数据" under it.
void TstPageFailures::slowAlbumShowsItsSpinnerAlone()
{
    signIn(true);
    QVERIFY(m_rig.server.delayNext(QString(), kAnyApi, 2500, 1000));
    QQuickItem *page
        = m_rig.open(u"/collect/recDetails"_s, QVariantMap{{u"albumId"_s, StandinServer::seedId(u"album/abc/1"_s)}});
    QVERIFY(page);
    QTRY_VERIFY(PageRig::visibleItem(page, u"listSpinner"_s));
    const auto emptyTexts = [&] {
        QStringList shown;
        for (QQuickItem *item : PageRig::visibleItems(page, u"endText"_s))
            shown << item->property("text").toString();
        if (PageRig::visibleItem(page, u"noContentText"_s))
            shown << u"noContentText"_s;
        return shown;
    };
    // Every frame while it loads.
    while (PageRig::visibleItem(page, u"listSpinner"_s)) {
        QCOMPARE(emptyTexts(), QStringList());
        QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(idle(page) && PageRig::visibleItem(page, u"episodeList"_s)->property("count").toInt() > 0,
                             15000);
}

void TstPageFailures::unknownSubscriptionIsNotDrawnAsNone_data()
{
    QTest::addColumn<bool>("player");
    QTest::addColumn<Fault>("fault");
    for (const bool player : {false, true}) {
        const char *page = player ? "player" : "programme";
        QTest::addRow("%s, 5xx", page) << player << Fault::ServerError;
        QTest::addRow("%s, not JSON", page) << player << Fault::NotJson;
    }
}

// The subscription state of a programme the listener subscribed to cannot
// be had: no "订阅" / "+ 订阅" that would subscribe again, one toast; asked
// again (a tap on the programme's chip, the player's 重试) with the server
// healthy it reads "已订阅".
void TstPageFailures::unknownSubscriptionIsNotDrawnAsNone()
{
    QFETCH(bool, player);
    QFETCH(Fault, fault);
    signIn(true);
    const QString programme = StandinServer::seedId(u"podcast/1"_s);
    const QString path = u"/api/podcast-management/podcast/"_s + programme + u"/is-subscribed"_s;
    QVERIFY(failPath(path, fault));
    ToastHost::instance().dismiss();
    ToastSpy toasts;
    QQuickItem *page = nullptr;
    if (player) {
        AudioPage::setPlaying(*m_rig.audio, AudioPage::seededItem(u"episode/1/1"_s, u"podcast/1"_s));
        page = m_rig.open(u"/play/audio"_s);
    } else {
        page = m_rig.open(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, programme}});
    }
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.server.requestCount(path) > 0 && idle(page), 20000);
    const auto subscribeText = [&] {
        QQuickItem *text = PageRig::visibleItem(page, u"subscribeText"_s);
        return text ? text->property("text").toString() : u"<none>"_s;
    };
    QTRY_VERIFY(subscribeText() != u"加载中"_s);
    QVERIFY2(subscribeText() != u"订阅"_s && subscribeText() != u"+ 订阅"_s, qPrintable(subscribeText()));
    QCOMPARE(toasts.texts().size(), 1);
    QVERIFY(m_rig.grab(u"failure-subscribe-state-"_s + QString::fromLatin1(QTest::currentDataTag())));

    QVERIFY(heal(true));
    const qint64 since = m_rig.server.lastSequence();
    if (player) {
        QVERIFY(PageRig::visibleItem(page, u"loadFailedArea"_s));
        m_rig.click(PageRig::visibleItem(PageRig::visibleItem(page, u"loadFailedArea"_s), u"retryButton"_s));
    } else {
        QCOMPARE(subscribeText(), u"重试"_s);
        m_rig.click(PageRig::visibleItem(page, u"subscribeChip"_s));
    }
    QTRY_VERIFY(m_rig.server.requestCount(path, since) > 0);
    QTRY_COMPARE(subscribeText(), u"已订阅"_s);
    // Asking again subscribed nothing.
    QCOMPARE(m_rig.server.requestCount(u"/api/podcast-management/podcast/"_s + programme + u"/subscribe"_s, since), 0);
}

void TstPageFailures::onePageLoadOneToast_data()
{
    QTest::addColumn<QString>("page");
    QTest::addRow("messages") << u"/mine/msg"_s;
    QTest::addRow("audio player") << u"/play/audio"_s;
}

// A page opened while the server answers 5xx tells the failure by one toast,
// however many requests its load makes.
void TstPageFailures::onePageLoadOneToast()
{
    QFETCH(QString, page);
    m_rig.stopApp();
    QVERIFY(m_rig.startApp());
    QVERIFY(m_rig.home());
    signIn(true);
    if (page == u"/play/audio"_s)
        AudioPage::setPlaying(*m_rig.audio, AudioPage::seededItem(u"episode/1/1"_s, u"podcast/1"_s));
    QVERIFY(failPath(kAnyApi, Fault::ServerError));
    ToastHost::instance().dismiss();
    ToastSpy toasts;
    QQuickItem *shown = m_rig.open(page);
    QVERIFY(shown);
    QTRY_VERIFY_WITH_TIMEOUT(errorShown(shown, {u"feedbackList"_s}) && idle(shown), 20000);
    QCOMPARE(toasts.texts().size(), 1);
}

// A list page that met a 401 opened the sign-in page over itself; once the
// listener has signed in there, the page loads again by itself (no 重试).
void TstPageFailures::signInAfterA401LoadsThePageAgain()
{
    signIn(true);
    const QString path = u"/api/podcast-management/episode/flutter/favorite"_s;
    QVERIFY(m_rig.server.failNext(u"GET"_s, path, 401, 1,
                                  R"({"error":{"code":"Unauthorized","message":"登录已过期，请重新登录"}})"));
    // Opened as a listener opens it; the sign-in page comes over it at once.
    QMetaObject::invokeMethod(m_rig.window(), "openRoute", Q_ARG(QVariant, u"/mine/collect"_s), Q_ARG(QVariant, QVariant()));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/login/main"_s, 15000);
    QTRY_VERIFY(m_rig.settled());
    QQuickItem *login = m_rig.currentPage();
    m_rig.typeInto(PageRig::visibleItem(login, u"userNameField"_s), u"demo"_s);
    m_rig.typeInto(PageRig::visibleItem(login, u"passwordField"_s), StandinServer::demoPassword());
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItem(login, u"loginButton"_s));
    // The sign-in is the stand-in's slowest answer (it derives the password's
    // key and stores a session): against the sanitized stand-in on a busy
    // machine it came after the 15 s the page gets below. The page comes back
    // with the answer.
    const auto signInAnswered = [&] {
        for (const QJsonValue &entry : m_rig.server.requests(since)) {
            const QJsonObject request = entry.toObject();
            if (request.value(u"path"_s).toString() == u"/api/podcast-management/account/login-by-name"_s
                && request.value(u"status"_s).toInt() != 0)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(signInAnswered(), slowBuildMs(30000));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/mine/collect"_s, 15000);
    QQuickItem *page = m_rig.currentPage();
    QTRY_VERIFY(m_rig.server.requestCount(path, since) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(idle(page) && !errorShown(page, {u"episodeList"_s})
                                 && PageRig::visibleItem(page, u"episodeList"_s)->property("count").toInt() > 0,
                             15000);
}

// A request refused while the server is away waits out its pause before it
// is sent again; the rig's way back home waits for it as for a request in
// flight. Sent again seconds later, in the next row, it met that row's fault
// (a second toast for one failure of the category page) or, asked signed in
// and sent signed out, a 401 with the sign-in page over the home.
void TstPageFailures::homeWaitsOutRetryPauses()
{
    signIn(true);
    stopServer();
    auto ended = std::make_shared<bool>(false);
    AppZone::spawn(pageFailuresAskWithoutWaiting(u"/api/podcast-management/account/get-mine-info"_s, ended));
    QVERIFY(m_rig.home());
    QVERIFY(*ended);
}

QTEST_MAIN(TstPageFailures)
#include "tst_page_failures.moc"
