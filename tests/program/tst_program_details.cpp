#include "../playback/AudioServiceRig.h"
#include "ProgrammeShapes.h"
#include "base/EventBus.h"
#include "bean/MediaItem.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "support/AppSignIn.h"
#include "support/LogCapture.h"
#include "support/Recorders.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"
#include "vm/common/LoginCheckUtils.h"
#include "vm/program/ProgramDetailsViewModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The episode and album paths are the same for all programmes, which are told apart by the
// PodcastId query. A failure or delay set on such a path therefore hits the next request whichever
// programme it is for. The details path carries the id at its end.
const QString kEpisodePath = u"/api/podcast-management/episode/flutter"_s;
const QString kAlbumPath = u"/api/podcast-management/album/flutter"_s;
const QString kDetailsPrefix = u"/api/podcast-management/podcast/flutter/"_s;

QString subscribedPath(const QString &id)
{
    return u"/api/podcast-management/podcast/"_s + id + u"/is-subscribed"_s;
}
} // namespace

// The programme page's view model against the stand-in server, with a
// navigator of its own and a fake player behind the audio service.
class TstProgramDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void barAlpha_data();
    void barAlpha();
    void switchRule_data();
    void switchRule();
    void tabSwitchBack_data();
    void tabSwitchBack();
    void albumPages();
    void shortFirstPageEnds();
    void failedPageEndsTheList();
    void subscribeSignedIn();
    void subscribeFailureKeepsTheState();
    void subscribeSignedOut_data();
    void subscribeSignedOut();
    void loginEventAsksAgain();
    void episodeTaps();
    void withoutDetails();
    void feedbackSignedIn();
    void closedWhileRequestsRun();

private:
    std::unique_ptr<ProgramDetailsViewModel> started(const QString &programmeId);
    QList<QUrlQuery> queriesTo(const QString &path, qint64 since);
    int requestsTo(const QString &path, qint64 since, const QString &method = u"GET"_s);
    void signIn();

    // Declared before the server, so it is destroyed after it.
    std::unique_ptr<TempAppDirs> m_dirs;
    StandinServer m_server;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<AudioServiceRig> m_rig;
    // Holds the testers made by started(), so that they keep checking the models' signals until
    // the test ends.
    QList<std::shared_ptr<QAbstractItemModelTester>> m_testers;
    QString m_p9, m_p10, m_p25, m_albums31;
};

void TstProgramDetails::initTestCase()
{
    m_dirs = std::make_unique<TempAppDirs>();
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    AppNet::instance().setBaseUrl(m_server.baseUrl().toString());
    AppRouter::initialize();
    // The two numbers are episodes and albums, chosen around the page sizes of 10 and 30: 9 is a
    // short page, 10 exactly a full one, 25 ends on a half page, and 31 albums are one more than a
    // page.
    m_p9 = makeProgramme(m_server, u"test-programme/9"_s, 9);
    m_p10 = makeProgramme(m_server, u"test-programme/10"_s, 10);
    m_p25 = makeProgramme(m_server, u"test-programme/25"_s, 25, 2);
    m_albums31 = makeProgramme(m_server, u"test-programme/albums"_s, 1, 31);
}

void TstProgramDetails::init()
{
    m_navigator = std::make_unique<Navigator>();
    m_navigator->attach();
    m_navigator->start();
    m_rig = std::make_unique<AudioServiceRig>();
    m_rig->player->setAutoCompleteLoads(600000);
    AppUtils::instance().audioService = m_rig->service;
    // signIn() changes the stored token and id, and the store outlives the test, so both are
    // emptied before the next one starts.
    UserData::getInstance().setStringValue(PrefKeys::token, QString());
    UserData::getInstance().setStringValue(PrefKeys::id, QString());
    signOutApp();
}

void TstProgramDetails::cleanup()
{
    m_testers.clear();
    // The application-wide pointer is cleared before the rig goes, so AppUtils does not keep the
    // service of a finished test.
    AppUtils::instance().audioService = nullptr;
    m_rig.reset();
    m_navigator->detach();
    m_navigator.reset();
}

// Returns as soon as the first requests are on their way. The caller has to wait for the part it
// needs, such as the episode count or hasProgramme(), before it reads the model.
std::unique_ptr<ProgramDetailsViewModel> TstProgramDetails::started(const QString &programmeId)
{
    auto vm = std::make_unique<ProgramDetailsViewModel>();
    // The testers are attached before start(), so that they also see the first rows being
    // inserted.
    m_testers << std::make_shared<QAbstractItemModelTester>(vm->episodes(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest)
              << std::make_shared<QAbstractItemModelTester>(vm->albums(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    vm->start({{u"CategoryId"_s, programmeId}});
    return vm;
}

// Returns the queries in the order of the server's log. The method is not looked at, and an empty
// list means that nothing was asked.
QList<QUrlQuery> TstProgramDetails::queriesTo(const QString &path, qint64 since)
{
    QList<QUrlQuery> out;
    for (const QJsonValue &value : m_server.requests(since)) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"path"_s).toString() == path)
            out << QUrlQuery(entry.value(u"query"_s).toString());
    }
    return out;
}

// Counts by method as well, so that a POST which changes the subscription is not mixed up with a
// GET.
int TstProgramDetails::requestsTo(const QString &path, qint64 since, const QString &method)
{
    int n = 0;
    for (const QJsonValue &value : m_server.requests(since)) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"path"_s).toString() == path && entry.value(u"method"_s).toString() == method)
            ++n;
    }
    return n;
}

// Stores what a sign-in leaves behind but publishes no event, so a running model does not learn of
// it from here. A failing QVERIFY returns from this helper alone, and the calling test goes on.
void TstProgramDetails::signIn()
{
    const QString token = m_server.tokenFor(u"user/demo"_s);
    QVERIFY(!token.isEmpty());
    UserData::getInstance().setStringValue(PrefKeys::token, token);
    UserData::getInstance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    // The stored token serves the login check; requests take theirs from the header set here, so
    // both have to be set.
    AppNet::instance().addTokenToHead(token);
}

// ---- tables ----

void TstProgramDetails::barAlpha_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("alpha");
    QTest::addRow("0") << 0.0 << 0;
    // The alpha is the offset's share of 200, scaled to 255: 100 gives 127.5 and rounds to 128,
    // and 1 gives 1.275 and rounds to 1.
    QTest::addRow("100, a half rounds up") << 100.0 << 128;
    QTest::addRow("200") << 200.0 << 255;
    QTest::addRow("300 clamps") << 300.0 << 255;
    QTest::addRow("negative clamps") << -40.0 << 0;
    QTest::addRow("1") << 1.0 << 1;
}

void TstProgramDetails::barAlpha()
{
    QFETCH(double, offset);
    QFETCH(int, alpha);
    QCOMPARE(ProgramDetailsViewModel::barAlphaFor(offset), alpha);
    ProgramDetailsViewModel vm;
    QSignalSpy changes(&vm, &ProgramDetailsViewModel::barAlphaChanged);
    vm.changeBarBackground(offset);
    vm.changeBarBackground(offset); // the same alpha again notifies nothing
    QCOMPARE(vm.barAlpha(), alpha);
    // A new model starts at alpha 0, so the rows for 0 and -40 change nothing. The other rows
    // notify once for two calls.
    QCOMPARE(changes.size(), alpha == 0 ? 0 : 1);
}

void TstProgramDetails::switchRule_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("more");
    // More is expected when the count is a whole number of pages and not zero: 20 of 10 leaves no
    // remainder, 25 of 10 leaves 5, and 31 of 30 leaves 1.
    QTest::addRow("empty") << 0 << 10 << false;
    QTest::addRow("20 of 10") << 20 << 10 << true;
    QTest::addRow("25 of 10") << 25 << 10 << false;
    QTest::addRow("30 of 30") << 30 << 30 << true;
    QTest::addRow("31 of 30") << 31 << 30 << false;
}

void TstProgramDetails::switchRule()
{
    QFETCH(int, count);
    QFETCH(int, pageSize);
    QFETCH(bool, more);
    QCOMPARE(ProgramDetailsViewModel::moreAfterSwitch(count, pageSize), more);
}

// ---- paging ----

void TstProgramDetails::tabSwitchBack_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<bool>("canMore");
    // The pages include the one loaded by start(): two full pages give 20, and the third adds the
    // last 5 for 25.
    QTest::addRow("20 loaded") << 2 << 20 << true;
    QTest::addRow("25 loaded") << 3 << 25 << false;
}

void TstProgramDetails::tabSwitchBack()
{
    QFETCH(int, pages);
    QFETCH(int, loaded);
    QFETCH(bool, canMore);
    const qint64 before = m_server.lastSequence();
    auto vm = started(m_p25);
    QTRY_COMPARE(vm->episodes()->count(), 10);
    QVERIFY(vm->canMore());
    // start() has loaded the first page already, so the loop runs once for two pages and twice for
    // three.
    for (int page = 1; page < pages; ++page)
        waitTask(vm->loadMoreSomething());
    QCOMPARE(vm->episodes()->count(), loaded);
    QStringList skips;
    for (const QUrlQuery &q : queriesTo(kEpisodePath, before)) {
        QCOMPARE(q.queryItemValue(u"MaxResultCount"_s), u"10"_s);
        QCOMPARE(q.queryItemValue(u"PodcastId"_s), m_p25);
        skips << q.queryItemValue(u"SkipCount"_s);
    }
    // SkipCount is the page index times 10, so three pages skip 0, 10 and 20. The exact list also
    // rules out a page asked twice.
    QCOMPARE(skips, pages == 2 ? QStringList({u"0"_s, u"10"_s}) : QStringList({u"0"_s, u"10"_s, u"20"_s}));

    // The first switch to the albums asks their first page, 30 at most.
    const qint64 beforeAlbums = m_server.lastSequence();
    QVERIFY(vm->albums()->count() == 0);
    waitTask(vm->changeIsProgramValue());
    QVERIFY(!vm->isProgram());
    const QList<QUrlQuery> albumQueries = queriesTo(kAlbumPath, beforeAlbums);
    QCOMPARE(albumQueries.size(), 1);
    QCOMPARE(albumQueries.first().queryItemValue(u"MaxResultCount"_s), u"30"_s);
    QCOMPARE(albumQueries.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(vm->albums()->count(), 2);
    // Two albums are fewer than the 30 asked for, so the list has ended.
    QVERIFY(!vm->canMoreAlbums());

    // Back to the episodes: nothing is asked, the flag follows the count alone.
    const qint64 beforeBack = m_server.lastSequence();
    waitTask(vm->changeIsProgramValue());
    QVERIFY(vm->isProgram());
    // The flag is worked out from the loaded count: 20 is two full pages and gives true, 25 is not
    // and gives false.
    QCOMPARE(vm->canMore(), canMore);
    QCOMPARE(queriesTo(kEpisodePath, beforeBack).size(), 0);
    QCOMPARE(queriesTo(kAlbumPath, beforeBack).size(), 0);
    QVERIFY(!vm->loadMoreBusy());
}

void TstProgramDetails::albumPages()
{
    auto vm = started(m_albums31);
    QTRY_COMPARE(vm->episodes()->count(), 1);
    waitTask(vm->changeIsProgramValue());
    QCOMPARE(vm->albums()->count(), 30);
    QVERIFY(vm->canMoreAlbums());
    // The programme has a single episode, so its episode list has ended. True can come only from
    // the albums, the tab now shown.
    QVERIFY(vm->shownCanLoadMore());
    const qint64 before = m_server.lastSequence();
    waitTask(vm->loadMoreSomething());
    const QList<QUrlQuery> queries = queriesTo(kAlbumPath, before);
    QCOMPARE(queries.size(), 1);
    // loadMoreSomething() works on the tab shown. The next album page is index 1, which skips 1
    // times 30.
    QCOMPARE(queries.first().queryItemValue(u"SkipCount"_s), u"30"_s);
    QCOMPARE(vm->albums()->count(), 31);
    QVERIFY(!vm->canMoreAlbums());
    QCOMPARE(vm->albumPage(), 1);
    // The episode tab kept its own page.
    QCOMPARE(vm->episodePage(), 0);
}

void TstProgramDetails::shortFirstPageEnds()
{
    const qint64 before = m_server.lastSequence();
    auto vm = started(m_p9);
    QTRY_COMPARE(vm->episodes()->count(), 9);
    // The rows may be in before the loading flag falls, so canMore() is read after both.
    QTRY_VERIFY(!vm->episodesLoading());
    QVERIFY(!vm->canMore());
    QVERIFY(!vm->shownCanLoadMore());
    QCOMPARE(queriesTo(kEpisodePath, before).size(), 1);
    // The newest first, as the server lists them.
    QCOMPARE(vm->episodeList().first().idValue(), shapedEpisodeId(u"test-programme/9"_s, 9));
}

void TstProgramDetails::failedPageEndsTheList()
{
    // Set before started(), because start() sends the episodes request at once.
    QVERIFY(m_server.failNext(u"GET"_s, kEpisodePath, 500));
    auto vm = started(m_p10);
    QTRY_VERIFY(vm->hasProgramme());
    QTRY_VERIFY(!vm->episodesLoading());
    QCOMPARE(vm->episodes()->count(), 0);
    // This programme has exactly a full page, so false here comes from the failed request and not
    // from a short answer.
    QVERIFY(!vm->canMore());
}

// ---- subscription ----

void TstProgramDetails::subscribeSignedIn()
{
    signIn();
    const qint64 before = m_server.lastSequence();
    auto vm = started(m_p10);
    // Signed in, the model asks for the subscription state by itself; no call from the test is
    // needed.
    QTRY_COMPARE(requestsTo(subscribedPath(m_p10), before), 1);
    QTRY_VERIFY(!vm->subscribeStateLoading());
    QVERIFY(!vm->subscribed());

    vm->tapSubscribe();
    // The busy flag is set before tapSubscribe() returns. That is what lets the second tap be
    // dropped, and the single POST counted below proves it sent nothing.
    QVERIFY(vm->subscribeBusy());
    vm->tapSubscribe(); // ignored while busy
    QTRY_VERIFY(!vm->subscribeBusy());
    QVERIFY(vm->subscribed());
    QCOMPARE(requestsTo(u"/api/podcast-management/podcast/"_s + m_p10 + u"/subscribe"_s, before, u"POST"_s), 1);

    // The same call subscribes or unsubscribes depending on the current state. Here it also leaves
    // the shared server as the test found it.
    waitTask(vm->addOrCancelSubscribedThisPodcast());
    QVERIFY(!vm->subscribed());
    QCOMPARE(requestsTo(u"/api/podcast-management/podcast/"_s + m_p10 + u"/unsubscribe"_s, before, u"POST"_s), 1);
}

void TstProgramDetails::subscribeFailureKeepsTheState()
{
    signIn();
    auto vm = started(m_p9);
    QTRY_VERIFY(!vm->subscribeStateLoading());
    QVERIFY(!vm->subscribed());
    // The failure is used up by the first matching request. The first toggle fails and changes
    // nothing, and the same call further down then goes through.
    QVERIFY(m_server.failNext(u"POST"_s, u"/api/podcast-management/podcast/"_s + m_p9 + u"/subscribe"_s, 500));
    waitTask(vm->addOrCancelSubscribedThisPodcast());
    QVERIFY(!vm->subscribed());
    QVERIFY(!vm->subscribeBusy());

    // A failed state question leaves the value as it was.
    waitTask(vm->addOrCancelSubscribedThisPodcast());
    QVERIFY(vm->subscribed());
    QVERIFY(m_server.failNext(u"GET"_s, subscribedPath(m_p9), 500));
    waitTask(vm->queryPodcastSubscribedState());
    QVERIFY(vm->subscribed()); // no answer is no "not subscribed"
    waitTask(vm->queryPodcastSubscribedState());
    QVERIFY(vm->subscribed());
    // The demo user's subscription stays on the server after this test, so it is taken back.
    waitTask(vm->addOrCancelSubscribedThisPodcast());
    QVERIFY(!vm->subscribed());
}

void TstProgramDetails::subscribeSignedOut_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("asks");
    // The result is what the login page hands back as it closes. A missing result and false are
    // treated alike: the subscription state is not asked.
    QTest::addRow("signed in") << QVariant(true) << true;
    QTest::addRow("closed without a result") << QVariant() << false;
    QTest::addRow("closed with false") << QVariant(false) << false;
}

void TstProgramDetails::subscribeSignedOut()
{
    QFETCH(QVariant, result);
    QFETCH(bool, asks);
    auto vm = started(m_p10);
    QTRY_VERIFY(vm->hasProgramme());
    const qint64 before = m_server.lastSequence();
    vm->tapSubscribe();
    // The push completes later, and there may be no current route for a moment, hence the null
    // check inside the wait.
    QTRY_VERIFY(m_navigator->current() && m_navigator->current()->location() == u"/login/main"_s);
    if (asks)
        signIn(); // what the sign-in page stores before it closes
    // The sign-in has to be stored before the page closes, because closing with true is what makes
    // the model take up the user and ask the state.
    NavigateUtils::instance().pop(result);
    if (asks) {
        // Waits for the loading to begin before waiting for its end. The flag is false beforehand,
        // so the second wait alone could pass before the question was sent.
        QTRY_VERIFY(vm->subscribeStateLoading());
        QTRY_VERIFY(!vm->subscribeStateLoading());
        QCOMPARE(vm->userId(), StandinServer::seedId(u"user/demo"_s));
        QCOMPARE(requestsTo(subscribedPath(m_p10), before), 1);
    } else {
        // Let any answer that might come arrive: the details ask again meanwhile.
        waitTask(vm->queryPodcastDetailsData());
        QCOMPARE(requestsTo(subscribedPath(m_p10), before), 0);
        QVERIFY(vm->userId().isEmpty());
    }
    // The subscription itself is never sent from here.
    QCOMPARE(requestsTo(u"/api/podcast-management/podcast/"_s + m_p10 + u"/subscribe"_s, before, u"POST"_s), 0);
}

void TstProgramDetails::loginEventAsksAgain()
{
    auto vm = started(m_p9);
    QTRY_VERIFY(vm->hasProgramme());
    const qint64 before = m_server.lastSequence();
    signIn();
    // signIn() announced nothing, so the event alone leads the model to read the user again. Its
    // value is false here, and the state is asked once all the same.
    EventBus::instance().publish(LoginStateChangedEvent{false});
    QTRY_COMPARE(requestsTo(subscribedPath(m_p9), before), 1);
    QTRY_VERIFY(!vm->subscribeStateLoading());
    QCOMPARE(vm->userId(), StandinServer::seedId(u"user/demo"_s));
}

// ---- taps ----

void TstProgramDetails::episodeTaps()
{
    const QString slug = u"test-programme/10"_s;
    auto vm = started(m_p10);
    QTRY_COMPARE(vm->episodes()->count(), 10);
    const QList<AudioBean> list = vm->episodeList();
    // Maps an episode's number to its row by id, since the newest is listed first and numbers and
    // rows run in opposite directions. Gives -1 when the episode is not loaded.
    auto rowOf = [&](int n) {
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i).idValue() == shapedEpisodeId(slug, n))
                return i;
        return -1;
    };
    PushRecorder pushes(m_navigator.get());

    // An article opens the web page, never the queue.
    vm->tapEpisode(rowOf(3));
    QTRY_COMPARE(pushes.locations(), QStringList{u"/web"_s});
    QVERIFY(m_rig->service->queue().isEmpty());

    // An audio episode not queued yet starts a new queue of the loaded audio episodes.
    vm->tapEpisode(rowOf(10));
    // The current item is an optional. It has to hold a value before the next line dereferences
    // it.
    QTRY_VERIFY(m_rig->service->currentMediaItem());
    QCOMPARE(episodeIdOf(*m_rig->service->currentMediaItem()), shapedEpisodeId(slug, 10));
    const int queued = int(m_rig->service->queue().size());
    QCOMPARE(queued, 8); // ten less the article and the video
    QCOMPARE(vm->currentEpisodeId(), shapedEpisodeId(slug, 10));

    // A queued one plays in place: the queue stays.
    vm->tapEpisode(rowOf(5));
    // value_or() gives an empty item while none is current, so the polling compares unequal
    // instead of dereferencing an empty optional.
    QTRY_COMPARE(episodeIdOf(m_rig->service->currentMediaItem().value_or(MediaItem{})), shapedEpisodeId(slug, 5));
    QCOMPARE(int(m_rig->service->queue().size()), queued);
    // Episode 10 is still first. A queue rebuilt for the second tap would not have kept both this
    // and the size.
    QCOMPARE(episodeIdOf(m_rig->service->queue().first()), shapedEpisodeId(slug, 10));
}

void TstProgramDetails::withoutDetails()
{
    // Only the details request fails. The episodes load on their own and all ten still arrive.
    QVERIFY(m_server.failNext(u"GET"_s, kDetailsPrefix + m_p10, 500));
    ToastRecorder toasts;
    auto vm = started(m_p10);
    QTRY_VERIFY(!vm->episodesLoading() && vm->episodes()->count() == 10);
    waitTask(vm->queryPodcastSubscribedState()); // nothing to ask while signed out
    QVERIFY(!vm->hasProgramme());
    // Without details the programme reads as an empty bean, so its name can be asked for without a
    // check.
    QCOMPARE(vm->programmeValue().nameValue(), QString());
    QCOMPARE(vm->descriptionText(), u"暂无介绍内容"_s);
    // The failed load may have shown toasts of its own. Only those after this count are compared:
    // one for the share tap, then one for the feedback tap.
    const int shown = int(toasts.texts.size());
    vm->tapShare(nullptr);
    vm->tapFeedback();
    QCOMPARE(toasts.texts.mid(shown),
             (QStringList{u"播客信息加载中，请稍后重试"_s, u"播客信息未加载，请稍后重试"_s}));
    QVERIFY(m_navigator->overlays().isEmpty());
}

void TstProgramDetails::feedbackSignedIn()
{
    auto vm = started(m_p9);
    QTRY_VERIFY(vm->hasProgramme());
    // Signed out: the gate's choice, no feedback page.
    PushRecorder pushes(m_navigator.get());
    vm->tapFeedback();
    // The choice is a dialog over the page and not a route, so it shows up as an overlay while the
    // recorder sees no push.
    QTRY_VERIFY(m_navigator->topOverlay());
    QCOMPARE(m_navigator->topOverlay()->qmlFile(), LoginCheckUtils::kChoiceDialogQml);
    QVERIFY(pushes.locations().isEmpty());
    NavigateUtils::instance().pop();
    // The dialog must be gone before the next tap, or it could be taken for the answer to that
    // tap.
    QTRY_VERIFY(!m_navigator->topOverlay());

    signIn();
    vm->tapFeedback();
    QTRY_COMPARE(pushes.locations(), QStringList{u"/podcast/feedback"_s});
    // The value under "EpisodeId" is the whole programme bean, not an id string.
    const QVariant given = pushes.pushes.first().argument.toMap().value(u"EpisodeId"_s);
    QCOMPARE(given.value<PodcastBean>().idValue(), m_p9);

    vm->openSearch();
    QTRY_COMPARE(pushes.locations().size(), 2);
    QCOMPARE(pushes.locations().last(), u"/search/programCollection"_s);
    const QVariantMap search = pushes.pushes.last().argument.toMap();
    // isAlbumTab is passed as true although this test never switched to the albums tab.
    QCOMPARE(search.value(u"isAlbumTab"_s), QVariant(true));
    QCOMPARE(search.value(u"PodcastId"_s).toString(), m_p9);
}

void TstProgramDetails::closedWhileRequestsRun()
{
    signIn();
    const QString details = kDetailsPrefix + m_p10;
    // Two requests are held back on each path: one for the page about to close and one for the
    // page opened after it.
    QVERIFY(m_server.delayNext(u"GET"_s, details, 300, 2));
    QVERIFY(m_server.delayNext(u"GET"_s, kEpisodePath, 300, 2));
    QVERIFY(m_server.delayNext(u"GET"_s, subscribedPath(m_p10), 300, 2));
    auto closing = started(m_p10);
    // The page goes while its three requests wait for their answers.
    closing.reset();
    m_testers.clear();
    // A second page asked the same after it; once its answers are in, so are
    // the closed page's.
    auto second = started(m_p10);
    // Nothing is asserted about the closed model itself. These waits keep the event loop running
    // while its late answers arrive, so an answer that touched the destroyed object would show up
    // as a crash.
    QTRY_VERIFY(second->hasProgramme());
    QTRY_COMPARE(second->episodes()->count(), 10);
    QTRY_VERIFY(!second->subscribeStateLoading());
}

QTEST_MAIN(TstProgramDetails)
#include "tst_program_details.moc"
