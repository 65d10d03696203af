// HomeRecommendViewModel against the stand-in server: the initial load, the
// error texts of the steps, the stale-request guard of the top tabs, the
// tags, the refresh and the automatic version check.
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "net/AppNet.h"
#include "support/LogCapture.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/UpdateDialog.h"
#include "vm/home/HomeRecommendViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Shared by path(), which puts it in front of an endpoint name, and requestsSince(), which cuts it
// off again. The trailing slash belongs to it: without it the logged names would start with a
// slash and match none of the expected lists.
const QString kRecommendDataStem = u"/api/podcast-management/flutter-home/"_s;
// Valid JSON with a number where the view model expects text. Sent with status 200, it makes the
// reading of the answer raise, which shows an error text; a request that fails with a 500 or 404
// shows none (see the last row of raises).
const QByteArray kMalformedList = R"({"items":[{"name":5}]})";
// The same wrong type one level deeper, in the category of a section. It serves both section
// endpoints, the one of the recommend tab and the one of the category tabs.
const QByteArray kMalformedCategories = R"({"items":[{"category":{"name":5},"albums":[]}]})";

QString path(const QString &name)
{
    return kRecommendDataStem + name;
}

// Gives a task without a result the value true, so that its end can be checked with QVERIFY. The
// co_return is reached only when the awaited task came back normally; an exception would leave
// through the co_await.
QCoro::Task<bool> recommendDataFinished(QCoro::Task<> task)
{
    co_await task;
    co_return true;
}

// Runs one step of a view model to its end, so the caller can look at the state right after. A
// QVERIFY that fails in here returns from this helper, not from the test that called it. The move
// is needed because a QCoro task cannot be copied.
void recommendDataRun(QCoro::Task<> task)
{
    QVERIFY(waitTask(recommendDataFinished(std::move(task))));
}

// The list answer of the endpoints. totalCount is taken from the array, so the two agree: two
// items give a totalCount of 2.
QByteArray itemsBody(const QJsonArray &items)
{
    return QJsonDocument(QJsonObject{{u"items"_s, items}, {u"totalCount"_s, items.size()}}).toJson(QJsonDocument::Compact);
}

// One entry of the server's log. For a path outside the stem, name holds the whole path, so a
// stray request still counts in the size checks. The query stays raw text for QUrlQuery.
struct Request
{
    QString name;  // the part after flutter-home/
    QString query;
};

} // namespace

class TstRecommendData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void initialLoadRequests();
    void twentyTopCategoriesGiveSixteenTabs();
    void shortDayAnswerKeepsLaterCovers();
    void raises_data();
    void raises();
    void raiseInInitialLoadEndsItQuietly();
    void staleGuard();
    void tags();
    void failedTagRequest();
    void refreshOnRecommend();
    void refreshOnCategoryTab();
    void version_data();
    void version();
    void ignoredVersionSurvives();

private:
    QList<Request> requestsSince(qint64 since);
    // Starts vm's first load and waits for its end and, after a start that
    // went well, for its version check at the server.
    void loadInitially(HomeRecommendViewModel &vm, bool startWentWell = true);
    QStringList tabIds(const HomeRecommendViewModel &vm) const;

    // The fixtures live for the whole run, except the navigator, which init() builds anew for each
    // case. Members are destroyed in reverse order, so the directories go last, after the server.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<Navigator> m_navigator;
};

// The order counts: the temporary directories exist before UserData is first asked for, and the
// base address is read only once the server has started. If the start fails, QVERIFY2 prints the
// server's output and Qt Test runs none of the cases.
void TstRecommendData::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::getInstance();
    AppRouter::initialize();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
}

// Runs before each case and each data row. An ignored version left by an earlier row would silence
// the dialog of the next one, so it is cleared here, and the running version goes back to 1.0.0.
// The version cases set their own values after this.
void TstRecommendData::init()
{
    QVERIFY(m_server->reset());
    UserData::instance().setStringValue(PrefKeys::ignoredUpdateVersion, QString());
    HomeRecommendViewModel::setRunningVersionProvider([] { return u"1.0.0"_s; });
    m_navigator = std::make_unique<Navigator>();
    m_navigator->attach();
    m_navigator->start();
}

// Runs after a failed case too, so a provider set by one case, such as the lambda of version(),
// does not reach the next.
void TstRecommendData::cleanup()
{
    m_navigator.reset();
    HomeRecommendViewModel::setRunningVersionProvider(nullptr);
}

// Asks the server for its log on each call, so inside a QTRY macro it sees requests that arrived
// in the meantime. The log's order is kept, which the version check's place in initialLoadRequests
// relies on. A logged path ending in flutter-home/get-hot-tags comes out as get-hot-tags.
QList<Request> TstRecommendData::requestsSince(qint64 since)
{
    QList<Request> out;
    for (const QJsonValue &v : m_server->requests(since)) {
        const QJsonObject entry = v.toObject();
        const QString p = entry.value(u"path"_s).toString();
        if (p.startsWith(kRecommendDataStem))
            out.append({p.mid(kRecommendDataStem.size()), entry.value(u"query"_s).toString()});
        else
            out.append({p, entry.value(u"query"_s).toString()});
    }
    return out;
}

// Index 0 is the recommend tab with its empty id, so the first category of the server is at index
// 1.
QStringList TstRecommendData::tabIds(const HomeRecommendViewModel &vm) const
{
    QStringList ids;
    for (const HomeTopBean &tab : vm.topTabList())
        ids << tab.idValue();
    return ids;
}

void TstRecommendData::loadInitially(HomeRecommendViewModel &vm, bool startWentWell)
{
    // The mark is set before the load starts, so the version check is found below however early it
    // arrives.
    const qint64 since = m_server->lastSequence();
    vm.requestPermission();
    // No event loop has run since requestPermission(), so the flag has to be up by the time the
    // call returns. Otherwise the wait below could pass before anything had loaded.
    QVERIFY(vm.isInitialLoading());
    // The tag's episodes have a loading flag of their own, so the end of the initial load alone
    // does not mean that they are in.
    QTRY_VERIFY(!vm.isInitialLoading() && !vm.isTagLoading());
    if (!startWentWell)
        return;
    // The start's own version check leaves in the turn that ends the initial
    // load and may reach the server after that: it is in the log before the
    // caller takes its next mark, or it would be counted after that mark.
    QTRY_VERIFY([&] {
        for (const Request &r : requestsSince(since))
            if (r.name == u"get-latest-version"_s)
                return true;
        return false;
    }());
}

void TstRecommendData::initialLoadRequests()
{
    const qint64 since = m_server->lastSequence();
    HomeRecommendViewModel vm;
    QList<bool> loading;
    // The signal may come many times with the same flag, so only a change of value is noted. The
    // list {true, false} then means that the loading state went up once and came down once,
    // without a flicker between the steps.
    connect(&vm, &HomeRecommendViewModel::changed, this, [&] {
        if (loading.isEmpty() || loading.last() != vm.isInitialLoading())
            loading << vm.isInitialLoading();
    });
    loadInitially(vm);
    QCOMPARE(loading, (QList<bool>{true, false}));
    QTRY_COMPARE(requestsSince(since).size(), 9);
    const QList<Request> log = requestsSince(since);
    const QString firstTag = vm.hotTagList().first().idValue();
    // The map sorts by name, so the order of arrival does not matter for the key list. A repeated
    // name would overwrite its entry; nine requests and nine keys together show that no endpoint
    // was asked twice.
    QMap<QString, QString> byName;
    for (const Request &r : log)
        byName.insert(r.name, r.query);
    QCOMPARE(byName.keys(), (QStringList{u"get-comment-new-notifications-count"_s, u"get-home-banners"_s,
                                         u"get-home-category-albums"_s, u"get-home-tag-episodes"_s,
                                         u"get-hot-tags"_s, u"get-latest-version"_s,
                                         u"get-subscription-new-episodes-count"_s, u"get-today-episodes"_s,
                                         u"get-top-categories"_s}));
    QCOMPARE(QUrlQuery(byName.value(u"get-today-episodes"_s)).queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(QUrlQuery(byName.value(u"get-today-episodes"_s)).queryItemValue(u"MaxResultCount"_s), u"4"_s);
    QCOMPARE(QUrlQuery(byName.value(u"get-hot-tags"_s)).queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(QUrlQuery(byName.value(u"get-hot-tags"_s)).queryItemValue(u"MaxResultCount"_s), u"10"_s);
    const QUrlQuery tagQuery(byName.value(u"get-home-tag-episodes"_s));
    QCOMPARE(tagQuery.queryItemValue(u"TagId"_s), firstTag);
    QCOMPARE(tagQuery.queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(tagQuery.queryItemValue(u"MaxResultCount"_s), u"10"_s);
    QCOMPARE(byName.value(u"get-latest-version"_s), u"platformType=0"_s);
    // The version check starts only after the six steps: after each of their requests.
    qsizetype versionAt = -1;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log.at(i).name == u"get-latest-version"_s)
            versionAt = i;
    // Seven of the nine requests are held to the order. The tag's episodes are left out, as they
    // load under their own flag and may arrive on either side of the version check.
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log.at(i).name != u"get-home-tag-episodes"_s && log.at(i).name != u"get-latest-version"_s)
            QVERIFY2(i < versionAt, qPrintable(log.at(i).name));

    // What the answers filled in.
    QCOMPARE(vm.topTabList().first().nameValue(), u"推荐"_s);
    QCOMPARE(vm.topTabList().first().idValue(), QString());
    // The recommend tab, which the view model adds itself, and eight categories from the server.
    // With an empty answer that first tab is still there, as the last scenario of raises shows.
    QCOMPARE(vm.topTabList().size(), 9);
    QCOMPARE(vm.bannerList().size(), 5);
    QVERIFY(vm.hasFeaturedCategory());
    QVERIFY(!vm.categoryList().isEmpty());
    QCOMPARE(vm.hotTagList().size(), 10);
    QCOMPARE(vm.selectedTagId(), firstTag);
    QVERIFY(!vm.tagEpisodeList().isEmpty());
    for (const QString &cover : vm.todayCovers())
        QVERIFY(!cover.isEmpty());
    QCOMPARE(vm.monthStr(), QString::number(QDate::currentDate().month()));
    QCOMPARE(vm.dayStr(), QString::number(QDate::currentDate().day()));
    QVERIFY(!vm.isError());
}

// The tab bar is capped at 16 including the recommend tab. Of the ids c1 to c20, c1 to c15 follow
// it at indexes 1 to 15, and c16 to c20 are dropped from the end.
void TstRecommendData::twentyTopCategoriesGiveSixteenTabs()
{
    QJsonArray tabs;
    for (int i = 1; i <= 20; ++i)
        tabs.append(QJsonObject{{u"name"_s, u"分类%1"_s.arg(i)}, {u"id"_s, u"c%1"_s.arg(i)}});
    QVERIFY(m_server->canned(u"GET"_s, path(u"get-top-categories"_s), 200, itemsBody(tabs)));
    HomeRecommendViewModel vm;
    loadInitially(vm);
    QCOMPARE(vm.topTabList().size(), 16);
    QCOMPARE(vm.topTabList().first().nameValue(), u"推荐"_s);
    QCOMPARE(vm.topTabList().at(1).idValue(), u"c1"_s);
    QCOMPARE(vm.topTabList().last().idValue(), u"c15"_s);
}

void TstRecommendData::shortDayAnswerKeepsLaterCovers()
{
    HomeRecommendViewModel vm;
    recommendDataRun(vm.queryDayData());
    // A copy taken while the seeded answer fills all four covers. The short answer below is
    // compared with it.
    const std::array<QString, 4> before = vm.todayCovers();
    const QJsonArray two{
        QJsonObject{{u"id"_s, u"e1"_s}, {u"podcast"_s, QJsonObject{{u"logoFullUrl"_s, u"http://x/1.png"_s}}}},
        QJsonObject{{u"id"_s, u"e2"_s}}};
    QVERIFY(m_server->canned(u"GET"_s, path(u"get-today-episodes"_s), 200, itemsBody(two)));
    // Two episodes for four places: the first sets cover 1, the second has no podcast and blanks
    // cover 2, and places 3 and 4 are not reached by the answer and keep what they had.
    recommendDataRun(vm.queryDayData());
    QCOMPARE(vm.todayCover1(), u"http://x/1.png"_s);
    QCOMPARE(vm.todayCover2(), QString()); // an episode without a programme
    QCOMPARE(vm.todayCover3(), before[2]);
    QCOMPARE(vm.todayCover4(), before[3]);
    // Without this the comparison above would also hold for a cover that had been empty all along.
    QVERIFY(!before[3].isEmpty());
}

// The number picks the branch in raises(). An empty text means that the scenario has to end
// without an error, and raises() derives the expected isError() from it.
void TstRecommendData::raises_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("errorMsg");
    QTest::addRow("day") << 0 << u"加载每日推荐数据失败，请重试"_s;
    QTest::addRow("top tabs") << 1 << u"加载推荐数据失败，请重试"_s;
    QTest::addRow("home banners") << 2 << u"加载广告数据失败"_s;
    QTest::addRow("message count") << 3 << u"加载留言数量失败，请重试"_s;
    QTest::addRow("subscription count") << 4 << u"加载订阅数量失败，请重试"_s;
    QTest::addRow("a tab load whose section step raises ends without an error") << 5 << QString();
    QTest::addRow("a refresh of that tab keeps the section text") << 6 << u"加载频道数据失败，请重试"_s;
    QTest::addRow("switching back to 推荐 with a raising category step") << 7 << u"加载标签页数据失败，请重试"_s;
    QTest::addRow("a failed request is no raise") << 8 << QString();
}

void TstRecommendData::raises()
{
    QFETCH(int, scenario);
    QFETCH(QString, errorMsg);
    HomeRecommendViewModel vm;
    const QString tab = StandinServer::seedId(u"category/keji"_s);
    QStringList seen;
    // Notes each distinct text as it appears. The final errorMsg() cannot show a text that was set
    // and then cleared, which is what scenario 5 has to prove.
    connect(&vm, &HomeRecommendViewModel::changed, this, [&] {
        if (!vm.errorMsg().isEmpty() && !seen.contains(vm.errorMsg()))
            seen << vm.errorMsg();
    });
    switch (scenario) {
    case 0:
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-today-episodes"_s), 200, R"({"items":[{"id":5}]})"));
        recommendDataRun(vm.queryDayData());
        break;
    case 1:
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-top-categories"_s), 200, kMalformedList));
        recommendDataRun(vm.queryHomeTopTabData());
        break;
    case 2:
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-home-banners"_s), 200, R"({"items":[{"title":5}]})"));
        recommendDataRun(vm.queryBannerData());
        break;
    case 3:
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-comment-new-notifications-count"_s), 200, R"({"count":"many"})"));
        recommendDataRun(vm.queryMsgCount());
        break;
    case 4:
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-subscription-new-episodes-count"_s), 200, R"({"count":"many"})"));
        recommendDataRun(vm.querySubscribeCount());
        break;
    case 5:
    case 6:
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-top-category-albums"_s), 200, kMalformedCategories));
        vm.changeCheckedTabIndexValue(tab);
        QTRY_VERIFY(!vm.isInitialLoading() && !vm.isCategoryLoading());
        // The section step did raise; the tab load then cleared its text.
        QCOMPARE(seen, QStringList{u"加载频道数据失败，请重试"_s});
        // The tab is the same, but a refresh leaves the section's text in place where the tab load
        // cleared it. The answer is posted to the canned endpoint directly so that delayMs can go
        // with it; the 300 ms keep the sections behind the banners.
        if (scenario == 6) {
            // The banners answer first; the last step to finish decides what is shown.
            const QJsonObject lateMalformed{{u"method"_s, u"GET"_s}, {u"path"_s, path(u"get-top-category-albums"_s)},
                                            {u"status"_s, 200}, {u"body"_s, QString::fromUtf8(kMalformedCategories)},
                                            {u"delayMs"_s, 300}};
            QCOMPARE(m_server->send("POST", u"/_standin/canned"_s, QJsonDocument(lateMalformed).toJson()).status, 200);
            vm.refreshDoSomething();
            // The loading flag alone could be read as down before the text is set, so both
            // conditions have to hold at once.
            QTRY_VERIFY(!vm.isCategoryLoading() && vm.isError());
        }
        break;
    case 7:
        // A category tab has to be chosen first: choosing the tab that is already selected starts
        // nothing, as staleGuard shows. The malformed answer is put in place only after this load,
        // for the way back.
        vm.changeCheckedTabIndexValue(tab);
        QTRY_VERIFY(!vm.isInitialLoading());
        QVERIFY(m_server->canned(u"GET"_s, path(u"get-home-category-albums"_s), 200, kMalformedCategories));
        vm.changeCheckedTabIndexValue(QString());
        QTRY_VERIFY(!vm.isInitialLoading());
        break;
    case 8:
        // Error statuses instead of malformed bodies. Both steps end normally and leave the error
        // text empty.
        QVERIFY(m_server->failNext(u"GET"_s, path(u"get-top-categories"_s), 500));
        QVERIFY(m_server->failNext(u"GET"_s, path(u"get-today-episodes"_s), 404));
        recommendDataRun(vm.queryHomeTopTabData());
        recommendDataRun(vm.queryDayData());
        QCOMPARE(vm.topTabList().size(), 1); // "推荐" over an empty answer
        break;
    }
    QCOMPARE(vm.errorMsg(), errorMsg);
    QCOMPARE(vm.isError(), !errorMsg.isEmpty());
}

// One malformed section answer makes a step of the first load raise. The load still ends, the
// exception goes to the log as mainErr and the page shows no error. Eight requests are the nine of
// a good start less the version check.
void TstRecommendData::raiseInInitialLoadEndsItQuietly()
{
    LogCapture log;
    QVERIFY(m_server->canned(u"GET"_s, path(u"get-home-category-albums"_s), 200, kMalformedCategories));
    const qint64 since = m_server->lastSequence();
    HomeRecommendViewModel vm;
    // With false the helper does not wait for the version check, which would never arrive here and
    // would run into the timeout.
    loadInitially(vm, false);
    QTRY_VERIFY(log.containsPart(u"mainErr:"_s));
    QVERIFY(!vm.isError());
    QCOMPARE(vm.errorMsg(), QString());
    // No version check after a failed start.
    QTRY_COMPARE(requestsSince(since).size(), 8);
    for (const Request &r : requestsSince(since))
        QVERIFY(r.name != u"get-latest-version"_s);
}

// Switches A, B, A in quick succession. Each switch takes the next request id, and an answer whose
// id is no longer the current one must change nothing. With a counter of 1 before, the switches
// are 2, 3 and 4, and the log says that the sections of request 3 were dropped while 4 was
// current.
void TstRecommendData::staleGuard()
{
    HomeRecommendViewModel vm;
    loadInitially(vm);
    const QString a = tabIds(vm).at(1);
    const QString b = tabIds(vm).at(2);
    LogCapture log;
    const int before = vm.requestCounter();
    // B's sections take long enough for the switch back to come first.
    QVERIFY(m_server->delayNext(u"GET"_s, path(u"get-top-category-albums"_s), 300, 1,
                                QJsonObject{{u"CategoryId"_s, b}}));
    vm.changeCheckedTabIndexValue(a);
    vm.changeCheckedTabIndexValue(b);
    // B's sections are asked for; then back to A, whose sections answer 400 ms late.
    QTRY_VERIFY([&] {
        // Switching back before B's request is at the server could stop B as early as the first
        // switch was stopped, and there would be no late answer left to drop.
        for (const Request &r : requestsSince(0))
            if (r.name == u"get-top-category-albums"_s && QUrlQuery(r.query).queryItemValue(u"CategoryId"_s) == b)
                return true;
        return false;
    }());
    QVERIFY(m_server->delayNext(u"GET"_s, path(u"get-top-category-albums"_s), 400, 1,
                                QJsonObject{{u"CategoryId"_s, a}}));
    vm.changeCheckedTabIndexValue(a);
    QCOMPARE(vm.requestCounter(), before + 3);
    QCOMPARE(vm.currentRequestId(), vm.requestCounter());
    // The first switch stopped after its banners; B's answer arrives and is dropped,
    // and the whole-tab loading state waits for the last load.
    QTRY_VERIFY(log.containsPart(u"请求已过期，忽略 (requestId: %1, currentRequestId: "_s.arg(before + 1)));
    QTRY_VERIFY(log.containsPart(u"请求已过期，忽略频道数据结果 (requestId: %1, currentRequestId: %2)"_s
                                     .arg(before + 2)
                                     .arg(before + 3)));
    // B's answer has been dropped and A's is still held back. The loading state is up and no
    // section shows, so the dropped answer neither ended the loading nor filled the lists.
    QVERIFY(vm.isInitialLoading());
    QVERIFY(!vm.hasFeaturedCategory());
    QVERIFY(vm.categoryList().isEmpty());
    QTRY_VERIFY(!vm.isInitialLoading());
    QCOMPARE(vm.selectedTabId(), a);
    QCOMPARE(vm.currentRequestId(), vm.requestCounter());
    QVERIFY(log.contains(u"=== 标签页切换 START ==="_s));
    QVERIFY(log.contains(u"重置全局loading状态: false"_s));
    QVERIFY(log.contains(u"频道数据loading状态结束: false"_s));
    // Exactly A's sections.
    HomeRecommendViewModel reference;
    // A second view model loads A alone, without any switching. Equal lists show that nothing of B
    // got mixed in.
    recommendDataRun(reference.queryCategoryAndAlbumListByTab(a));
    QCOMPARE(vm.categoryList(), reference.categoryList());
    QCOMPARE(vm.featuredCategory(), reference.featuredCategory());
    QVERIFY(vm.hasFeaturedCategory());

    // Tapping the selected tab: nothing.
    const qint64 since = m_server->lastSequence();
    const int counter = vm.requestCounter();
    vm.changeCheckedTabIndexValue(a);
    QCOMPARE(vm.requestCounter(), counter);
    QVERIFY(!vm.isInitialLoading());
    QCOMPARE(requestsSince(since).size(), 0);
}

// Three choices: the selected tag, another tag and an empty id. Only the second may ask the
// server, once and with its TagId. The flag is checked right after each call, since a real choice
// raises it before the call returns.
void TstRecommendData::tags()
{
    HomeRecommendViewModel vm;
    loadInitially(vm);
    const QString selected = vm.selectedTagId();
    qint64 since = m_server->lastSequence();
    vm.changeMineRecTabIndexValue(selected);
    QVERIFY(!vm.isTagLoading());
    QCOMPARE(requestsSince(since).size(), 0);

    const QString other = vm.hotTagList().at(3).idValue();
    vm.changeMineRecTabIndexValue(other);
    QVERIFY(vm.isTagLoading());
    QTRY_VERIFY(!vm.isTagLoading());
    QCOMPARE(requestsSince(since).size(), 1);
    QCOMPARE(QUrlQuery(requestsSince(since).first().query).queryItemValue(u"TagId"_s), other);
    QCOMPARE(vm.selectedTagId(), other);
    QVERIFY(!vm.tagEpisodeList().isEmpty());

    since = m_server->lastSequence();
    vm.changeMineRecTabIndexValue(QString());
    QVERIFY(!vm.isTagLoading());
    QCOMPARE(requestsSince(since).size(), 0);
}

void TstRecommendData::failedTagRequest()
{
    HomeRecommendViewModel vm;
    loadInitially(vm);
    QVERIFY(m_server->failNext(u"GET"_s, path(u"get-home-tag-episodes"_s), 500));
    // Index 2, because the first tag is already selected and choosing it again would send no
    // request. After the 500 the list is empty: the episodes of the earlier tag do not stay under
    // the new one.
    vm.changeMineRecTabIndexValue(vm.hotTagList().at(2).idValue());
    QTRY_VERIFY(!vm.isTagLoading());
    QVERIFY(vm.tagEpisodeList().isEmpty());
    QVERIFY(!vm.isError());
}

void TstRecommendData::refreshOnRecommend()
{
    HomeRecommendViewModel vm;
    loadInitially(vm);
    QTRY_VERIFY(!vm.isTagLoading());
    // Moves the skip count to 2 so that its return to 0 after the refresh can be seen. The wait
    // after it lets this tag request finish before the mark is taken, or it would be counted with
    // those of the refresh.
    vm.applyTagSheetResult(QVariantMap{{u"id"_s, vm.hotTagList().at(1).idValue()},
                                       {u"data"_s, vm.hotTagListVariant()},
                                       {u"SkipCount"_s, 2}});
    QCOMPARE(vm.tagSkipCount(), 2);
    QTRY_VERIFY(!vm.isTagLoading());
    const qint64 since = m_server->lastSequence();
    const int tabs = vm.topTabList().size();
    vm.refreshDoSomething();
    QVERIFY(!vm.isInitialLoading());
    // Every part the first load loads, so that a home that started without
    // the server comes back whole: the tabs, the banners and today's covers too.
    QTRY_VERIFY_WITH_TIMEOUT(requestsSince(since).size() >= 8 && !vm.isTagLoading(), 10000);
    QStringList names;
    for (const Request &r : requestsSince(since))
        names << r.name;
    // The requests arrive in no fixed order, so the names are sorted before they are compared. The
    // wait above accepts eight or more; this exact list is what catches a ninth or a doubled one.
    names.sort();
    QCOMPARE(names, (QStringList{u"get-comment-new-notifications-count"_s, u"get-home-banners"_s,
                                 u"get-home-category-albums"_s, u"get-home-tag-episodes"_s, u"get-hot-tags"_s,
                                 u"get-subscription-new-episodes-count"_s, u"get-today-episodes"_s,
                                 u"get-top-categories"_s}));
    QCOMPARE(vm.topTabList().size(), tabs); // built afresh, not a second set
    QCOMPARE(vm.tagSkipCount(), 0);
    QCOMPARE(vm.hotTagList().size(), 10);
}

void TstRecommendData::refreshOnCategoryTab()
{
    HomeRecommendViewModel vm;
    loadInitially(vm);
    const QString tab = tabIds(vm).at(1);
    vm.changeCheckedTabIndexValue(tab);
    QTRY_VERIFY(!vm.isInitialLoading() && !vm.isCategoryLoading());
    const int counter = vm.requestCounter();
    const qint64 since = m_server->lastSequence();
    vm.refreshDoSomething();
    // A refresh takes a new request id just as a tab switch does, so answers still on their way
    // for the old id are treated as stale.
    QCOMPARE(vm.requestCounter(), counter + 1);
    QCOMPARE(vm.currentRequestId(), counter + 1);
    QTRY_VERIFY(!vm.isCategoryLoading() && requestsSince(since).size() == 2);
    QStringList names;
    for (const Request &r : requestsSince(since)) {
        names << r.name;
        // Both requests carry the id of the selected tab, and the list below shows that the
        // refresh of a category tab leaves the tabs, the tags and the counts alone.
        QCOMPARE(QUrlQuery(r.query).queryItemValue(u"CategoryId"_s), tab);
    }
    names.sort();
    QCOMPARE(names, (QStringList{u"get-top-category-albums"_s, u"get-top-category-banners"_s}));
    QVERIFY(!vm.categoryList().isEmpty());
    QVERIFY(!vm.bannerList().isEmpty());
}

// running is the installed version and ignored the stored choice; code, number and force make up
// the server's answer. pending and ignoreOption are what the view model and the dialog must show,
// and an empty log means that no line is checked.
void TstRecommendData::version_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("ignored");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("ignoreOption");
    QTest::addColumn<QString>("log");

    QTest::addRow("newer") << u"1.4.4"_s << 145 << u"1.4.5"_s << false << QString() << true << true
                           << u"显示更新对话框 - 强制更新: false"_s;
    QTest::addRow("same") << u"1.4.4"_s << 144 << u"1.4.4"_s << false << QString() << false << false << QString();
    // The dots are dropped rather than the parts compared: 2.0 becomes 20, which is below 144, so
    // the dialog comes although 2.0 reads as the higher version.
    QTest::addRow("only digits compared") << u"2.0"_s << 144 << u"1.4.4"_s << false << QString() << true << true
                                          << QString();
    // The stored choice is matched by the version number, not the code: 146 is above 144, but
    // 1.4.5 was ignored. In the next row forceUpdate overrides the choice and takes the ignore
    // option away.
    QTest::addRow("ignored") << u"1.4.4"_s << 146 << u"1.4.5"_s << false << u"1.4.5"_s << false << false
                             << u"版本 1.4.5 已被忽略"_s;
    QTest::addRow("ignored but forced") << u"1.4.4"_s << 146 << u"1.4.5"_s << true << u"1.4.5"_s << true << false
                                        << u"显示更新对话框 - 强制更新: true"_s;
    QTest::addRow("no version data") << u"1.4.4"_s << 0 << u"9.9.9"_s << false << QString() << false << false
                                     << QString();
    QTest::addRow("running version unknown") << QString() << 145 << u"1.4.5"_s << false << QString() << false
                                             << false << QString();
    // The suffix makes the version unreadable instead of being cut off. Read as 144 it would be
    // above the code 1 and no dialog would follow.
    QTest::addRow("unreadable running version") << u"1.4.4-beta"_s << 1 << u"0.0.1"_s << false << QString() << true
                                                << true << QString();
}

void TstRecommendData::version()
{
    QFETCH(QString, running);
    QFETCH(int, code);
    QFETCH(QString, number);
    QFETCH(bool, force);
    QFETCH(QString, ignored);
    QFETCH(bool, pending);
    QFETCH(bool, ignoreOption);
    QFETCH(QString, log);

    HomeRecommendViewModel::setRunningVersionProvider([running] { return running; });
    UserData::instance().setStringValue(PrefKeys::ignoredUpdateVersion, ignored);
    HomeRecommendViewModel fresh;
    // Code 100 lies below the running 144, so this first answer leaves no dialog waiting. The
    // answer with code 0 that follows must neither replace it nor raise one.
    if (code == 0) {
        // A version known from an earlier answer, which a code of 0 leaves in place.
        QVERIFY(m_server->setLatestVersion(QJsonObject{{u"versionCode"_s, 100}, {u"versionNumber"_s, u"1.0.0"_s}}));
        recommendDataRun(fresh.queryNewAppVersion());
        QCOMPARE(fresh.latestVersion()->versionCode, 100);
    }
    QVERIFY(m_server->setLatestVersion(
        QJsonObject{{u"versionCode"_s, code}, {u"versionNumber"_s, number}, {u"forceUpdate"_s, force},
                    {u"releaseNotes"_s, u"修复问题"_s}, {u"platformType"_s, 0}}));
    // Starts capturing after the preparing query above, so that the lines checked below come from
    // the query under test.
    LogCapture logs;
    recommendDataRun(fresh.queryNewAppVersion());
    QCOMPARE(fresh.pendingUpdateDialog(), pending);
    if (code == 0) {
        QVERIFY(fresh.latestVersion());
        QCOMPARE(fresh.latestVersion()->versionCode, 100);
    }
    if (!log.isEmpty())
        QVERIFY2(logs.contains(log), qPrintable(logs.lines().join(u'\n')));
    if (!pending)
        return;
    // The page asks on every build: one dialog, with or without the ignore option.
    for (int i = 0; i < 5; ++i)
        fresh.displayUpdateDialog();
    // Five calls, one overlay. After the dialog is closed the pending flag falls, and a further
    // call opens nothing.
    QTRY_COMPARE(m_navigator->overlays().size(), 1);
    RouteEntry *dialog = m_navigator->overlays().first();
    QCOMPARE(dialog->qmlFile(), UpdateDialog::kDialogQml);
    QCOMPARE(dialog->argument().toMap().value(u"showIgnoreOption"_s).toBool(), ignoreOption);
    m_navigator->pop(u"dismiss"_s);
    QTRY_VERIFY(!fresh.pendingUpdateDialog());
    QVERIFY(m_navigator->overlays().isEmpty());
    fresh.displayUpdateDialog();
    QVERIFY(m_navigator->overlays().isEmpty());
}

// Follows the ignore choice through several view models, each standing for one start of the app:
// the first makes the choice, the next finds 1.4.5 silenced, and the one after it gets a dialog
// again because the server now offers 1.4.6.
void TstRecommendData::ignoredVersionSurvives()
{
    HomeRecommendViewModel::setRunningVersionProvider([] { return u"1.4.4"_s; });
    QVERIFY(m_server->setLatestVersion(QJsonObject{{u"versionCode"_s, 145}, {u"versionNumber"_s, u"1.4.5"_s},
                                                   {u"platformType"_s, 0}}));
    {
        HomeRecommendViewModel vm;
        recommendDataRun(vm.queryNewAppVersion());
        QVERIFY(vm.pendingUpdateDialog());
        vm.displayUpdateDialog();
        QTRY_COMPARE(m_navigator->overlays().size(), 1);
        m_navigator->pop(u"ignore"_s);
        QTRY_VERIFY(!vm.pendingUpdateDialog());
        QCOMPARE(vm.ignoredVersion(), std::optional<QString>(u"1.4.5"_s));
    }
    // The preferences file holds the choice.
    QSettings file(UserData::storeFilePath(), QSettings::IniFormat);
    // Read from the file with a separate QSettings object, so the check does not depend on what
    // UserData holds in memory.
    QCOMPARE(file.value(u"ignored_update_version"_s).toString(), u"1.4.5"_s);
    // A new view model (the next start) reads it once: no dialog for 1.4.5, one for 1.4.6.
    HomeRecommendViewModel next;
    recommendDataRun(next.queryNewAppVersion());
    QVERIFY(!next.pendingUpdateDialog());
    QVERIFY(m_server->setLatestVersion(QJsonObject{{u"versionCode"_s, 147}, {u"versionNumber"_s, u"1.4.6"_s},
                                                   {u"platformType"_s, 0}}));
    HomeRecommendViewModel later;
    recommendDataRun(later.queryNewAppVersion());
    QVERIFY(later.pendingUpdateDialog());

    // Neither a refresh nor a tab switch checks again.
    HomeRecommendViewModel vm;
    loadInitially(vm);
    // loadInitially() has waited until the start's own version check is in the log, so whatever is
    // counted after this mark comes from the refresh or the tab switch.
    const qint64 afterStart = m_server->lastSequence();
    vm.refreshDoSomething();
    vm.changeCheckedTabIndexValue(tabIds(vm).at(1));
    QTRY_VERIFY(!vm.isInitialLoading() && !vm.isCategoryLoading() && !vm.isTagLoading());
    for (const Request &r : requestsSince(afterStart))
        QVERIFY(r.name != u"get-latest-version"_s);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc file has to be included here, after the
// definition.
QTEST_MAIN(TstRecommendData)
#include "tst_recommend_data.moc"
