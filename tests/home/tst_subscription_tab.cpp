// The subscription tab: the strip's selection and badges, the episode pages
// of the selected programme, day headers, strip geometry and the end toast
// against the stand-in server; sign-in states, taps and pictures in the
// app window.
#include "base/EventBus.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MediaSession.h"
#include "support/FailOnWarnings.h"
#include "support/FakeMediaPlayer.h"
#include "support/LogCapture.h"
#include "support/PageRig.h"
#include "support/Recorders.h"
#include "support/TaskWait.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeItemStyle.h"
#include "vm/common/PagedListModel.h"
#include "vm/home/HomeParentViewModel.h"
#include "vm/home/HomeSubscriptionViewModel.h"
#include "vm/home/StateHomeSubscriptionPage.h"
#include "vm/home/SubscriptionTimeline.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
const QString kSubscriptionMinePath = u"/api/subscription/flutter/mine"_s;
const QString kEpisodesPath = u"/api/podcast-management/episode/flutter"_s;

// Wraps a task without a value in one that yields true, so that waitTask has a result to hand to
// QVERIFY. The task is taken by value and moved into the co_await, so this coroutine's own frame
// keeps it alive until it has finished.
QCoro::Task<bool> subscriptionFinished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// A failing QVERIFY returns from this helper alone: the failure is recorded, but the calling test
// goes on with its next line.
void subscriptionRun(QCoro::Task<> task)
{
    QVERIFY(waitTask(subscriptionFinished(std::move(task))));
}

// A value that is neither an array nor an object goes through toObject() and is written as an
// empty object.
QByteArray subscriptionJson(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The entry's own id differs from the programme's: subscription("A") has the id "s-A" and the
// podcastId "A". A model that took the wrong one of the two would fail the checks on
// checkedPodcastId().
QJsonObject subscription(const QString &podcastId, int badge = 0)
{
    return {{u"podcastId"_s, podcastId},
            {u"podcast"_s, QJsonObject{{u"id"_s, podcastId}, {u"name"_s, QString(u"节目 "_s + podcastId)}}},
            {u"episodeRecentUpdatedCount"_s, badge},
            {u"id"_s, QString(u"s-"_s + podcastId)}};
}

// The total is the length of this very list, so a canned page does not promise further rows. An
// empty list gives an empty items array and a total of 0.
QByteArray items(const QJsonArray &list)
{
    return subscriptionJson(QJsonObject{{u"items"_s, list}, {u"totalCount"_s, list.size()}});
}

// A nullopt stays a missing date, which is a different input from an empty string.
AudioBean dated(const std::optional<QString> &date)
{
    AudioBean bean;
    bean.publishDate = date;
    return bean;
}
} // namespace

// Qt Test runs the private slots in the order they are declared and calls init() and cleanup()
// around each data row too. The two window tests come last, and both start the app and stop it
// again at their end. The helpers stand in a plain private section because as slots they would be
// run as tests.
class TstSubscriptionTab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void selectionAfterReload_data();
    void selectionAfterReload();
    void failedListChangesNothing();
    void badges();
    void paging_data();
    void paging();
    void staleAnswersNeverShow();
    void dayHeaders_data();
    void dayHeaders();
    void stripOffsets_data();
    void stripOffsets();
    void endToast();
    void events();

    void pageInTheWindow();
    void expiredSignInAtStart();

private:
    void signIn();
    QJsonArray requestsTo(qint64 since, const QString &path);
    QJsonArray seededEpisodes(const QString &podcastSlug, int count);

    // The app is started by the one row that needs the window.
    PageRig m_rig;
};

// A failure here makes Qt Test skip the test functions, so none of them runs without a server; the
// server's output becomes the failure message.
void TstSubscriptionTab::initTestCase()
{
    QVERIFY2(m_rig.startServer(), qPrintable(m_rig.server.output()));
}

// The order matters: the settings store is unloaded before its file is removed, and fetched again
// after that, so a row does not start with what a former one stored. The empty token replaces the
// one signIn() may have given to the network client, which outlives the single test.
void TstSubscriptionTab::init()
{
    QVERIFY(m_rig.server.reset());
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    UserData::getInstance();
    AppNet::instance().addTokenToHead(QString());
}

// Runs after a failed test as well. AppUtils lets go of its pointer first, so that it does not
// refer to the service while that is being reset.
void TstSubscriptionTab::cleanup()
{
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
}

void TstSubscriptionTab::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_rig.stop();
}

// The sign-in has to be in two places: the stored token and user id, which the app reads, and the
// header of the network client, which the requests carry. No event is published here; a test whose
// page is already running must publish LoginStateChangedEvent itself.
void TstSubscriptionTab::signIn()
{
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    UserData::instance().setStringValue(PrefKeys::token, token);
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    AppNet::instance().addTokenToHead(token);
}

// Takes the requests logged after the sequence number `since`, in the order of the log; 0 takes
// the whole log. The path is compared whole, and the query is a field of its own, so different
// parameters do not matter here.
QJsonArray TstSubscriptionTab::requestsTo(qint64 since, const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &request : m_rig.server.requests(since))
        if (request.toObject().value(u"path"_s).toString() == path)
            matching.append(request);
    return matching;
}

// The first `count` episodes the server lists for a seeded programme.
QJsonArray TstSubscriptionTab::seededEpisodes(const QString &podcastSlug, int count)
{
    // This is a real request and appears in the server's log under the same path the page uses. A
    // test that counts episode requests must take its lastSequence() after calling this, as
    // paging() does.
    const StandinServer::Reply reply =
        m_rig.server.get(kEpisodesPath + u"?PodcastId="_s + StandinServer::seedId(podcastSlug)
                     + u"&SkipCount=0&MaxResultCount="_s + QString::number(count));
    // An answer without an items array gives an empty list here, not a failure.
    return reply.json().toObject().value(u"items"_s).toArray();
}

// ---- Selection ----

void TstSubscriptionTab::selectionAfterReload_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("podcastId");
    // Each row starts from A, B with B selected at index 1. In X, Y, B the programme is found
    // again at index 2. A, C no longer has it, so the selection falls back to index 0 and A. An
    // empty answer offers nothing to fall back to, and both index 1 and B stay.
    QTest::addRow("kept at its new place") << QStringList{u"X"_s, u"Y"_s, u"B"_s} << 2 << u"B"_s;
    QTest::addRow("gone: the first") << QStringList{u"A"_s, u"C"_s} << 0 << u"A"_s;
    QTest::addRow("empty: unchanged") << QStringList{} << 1 << u"B"_s;
}

void TstSubscriptionTab::selectionAfterReload()
{
    QFETCH(QStringList, answer);
    QFETCH(int, index);
    QFETCH(QString, podcastId);

    signIn();
    HomeSubscriptionViewModel vm;
    QVERIFY(m_rig.server.canned(u"GET"_s, kSubscriptionMinePath, 200, items({subscription(u"A"_s), subscription(u"B"_s)})));
    subscriptionRun(vm.queryMySubPodcastList());
    // Index 1 is chosen because 0 is also the fallback: from 0 a kept selection and a reset one
    // would look the same.
    vm.changeSubIndexValue(1);
    QCOMPARE(vm.checkedPodcastId(), u"B"_s);

    QJsonArray list;
    for (const QString &id : answer)
        list.append(subscription(id));
    QVERIFY(m_rig.server.canned(u"GET"_s, kSubscriptionMinePath, 200, items(list)));
    // Made after the first load and the selection, so it counts the notices of the reload alone.
    QSignalSpy notified(&vm, &HomeSubscriptionViewModel::changed);
    const qint64 since = m_rig.server.lastSequence();
    // A QCoro task runs at once up to its first suspension. The list is therefore already emptied
    // and the loading flag set when the call returns, and both can be checked before the event
    // loop turns. The same task is then moved into the wait, so there is one reload and not two.
    auto reload = vm.queryMySubPodcastList();
    QVERIFY(vm.isLoading());
    QCOMPARE(vm.subCount(), 0);
    subscriptionRun(std::move(reload));
    QVERIFY(!vm.isLoading());
    QCOMPARE(vm.checkSubIndex(), index);
    QCOMPARE(vm.checkedPodcastId(), podcastId);
    QCOMPARE(vm.subCount(), answer.size());
    // Two notices cover the whole reload, from the full list to an empty loading one and on to the
    // answer.
    QCOMPARE(notified.size(), 2);
    const QJsonArray sent = requestsTo(since, kSubscriptionMinePath);
    QCOMPARE(sent.size(), 1);
    // Reloading starts again from the first page: SkipCount is 0 whatever was loaded or selected
    // before.
    const QUrlQuery query(sent.first().toObject().value(u"query"_s).toString());
    QCOMPARE(query.queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(query.queryItemValue(u"MaxResultCount"_s), u"20"_s);
}

void TstSubscriptionTab::failedListChangesNothing()
{
    signIn();
    HomeSubscriptionViewModel vm;
    QVERIFY(m_rig.server.canned(u"GET"_s, kSubscriptionMinePath, 200, items({subscription(u"A"_s), subscription(u"B"_s)})));
    subscriptionRun(vm.queryMySubPodcastList());
    vm.changeSubIndexValue(1);
    // Set up after the first load, so that it is the reload that fails.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kSubscriptionMinePath, 500));
    ToastRecorder toasts;
    QSignalSpy notified(&vm, &HomeSubscriptionViewModel::changed);
    subscriptionRun(vm.queryMySubPodcastList());
    QVERIFY(!vm.isLoading());
    // The strip is empty after a failed reload, yet index 1 and B are kept. The selected id
    // therefore cannot be looked up in the list at this point; it has to be held apart from it.
    QCOMPARE(vm.subCount(), 0);
    QCOMPARE(vm.checkSubIndex(), 1);
    QCOMPARE(vm.checkedPodcastId(), u"B"_s);
    QCOMPARE(notified.size(), 2);
    QCOMPARE(toasts.texts.size(), 1); // the REST client's own
}

void TstSubscriptionTab::badges()
{
    signIn();
    HomeSubscriptionViewModel vm;
    QVERIFY(m_rig.server.canned(u"GET"_s, kSubscriptionMinePath, 200,
                            items({subscription(u"A"_s, 4), subscription(u"B"_s, 10), subscription(u"C"_s, 3)})));
    subscriptionRun(vm.queryMySubPodcastList());
    vm.changeSubIndexValue(1); // A's badge goes
    // The spy starts after the first change, so the next change must bring its count to exactly 1.
    QSignalSpy notified(&vm, &HomeSubscriptionViewModel::changed);
    // Leaving a programme clears its badge, arriving does not. Moving from 1 to 2 takes B from 10
    // to 0, while C, now selected, still shows its 3.
    vm.changeSubIndexValue(2);
    QCOMPARE(notified.size(), 1);
    QCOMPARE(vm.subList().at(0).episodeRecentUpdatedCount, 0);
    QCOMPARE(vm.subList().at(1).episodeRecentUpdatedCount, 0);
    QCOMPARE(vm.subList().at(2).episodeRecentUpdatedCount, 3);
    QCOMPARE(vm.checkedPodcastId(), u"C"_s);
    // Selecting the selected programme again gives no notice, so the count stays at 1.
    vm.changeSubIndexValue(2);
    QCOMPARE(notified.size(), 1);
}

// ---- Pages ----

void TstSubscriptionTab::paging_data()
{
    QTest::addColumn<int>("firstPage"); // rows of page 0 (canned from the seed); 0 = the seed itself
    QTest::addColumn<QStringList>("skipCounts");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    // The page size is 10. Of 14 episodes the first page is full, so SkipCount 10 is asked for;
    // that page brings 4, fewer than 10, and ends the list at 14 rows. With 9 the first page is
    // already short, and no second request may follow.
    QTest::addRow("14 episodes: 10, then 4 and the end")
        << 0 << QStringList{u"0"_s, u"10"_s} << int(PagedListModel::Completed) << 14;
    QTest::addRow("9 episodes: the end at once") << 9 << QStringList{u"0"_s} << int(PagedListModel::Completed) << 9;
}

void TstSubscriptionTab::paging()
{
    QFETCH(int, firstPage);
    QFETCH(QStringList, skipCounts);
    QFETCH(int, status);
    QFETCH(int, rows);

    signIn();
    const QString podcastId = StandinServer::seedId(u"podcast/2"_s);
    // With one subscription in the strip, index 0 is this programme and no selection has to be
    // made.
    QVERIFY(m_rig.server.canned(u"GET"_s, kSubscriptionMinePath, 200, items({subscription(podcastId)})));
    // The argument is evaluated before canned() is called, so seededEpisodes() still gets the
    // server's own rows. The canned page is limited to one answer for SkipCount 0; a wrongly sent
    // second request would reach the seeded data and show up in the row count.
    if (firstPage > 0)
        QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodesPath, 200, items(seededEpisodes(u"podcast/2"_s, firstPage)),
                                u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, u"0"_s}}));
    // Declared before the page state, which keeps using it: locals are destroyed in reverse order,
    // so the view model outlives the state.
    HomeSubscriptionViewModel vm;
    StateHomeSubscriptionPage state;
    PagedListModel *paged = state.pagingController();
    // Follows the model through every change and reports broken row signals as failures of this
    // test.
    QAbstractItemModelTester tester(paged);
    state.setViewModel(&vm);
    const qint64 since = m_rig.server.lastSequence();
    // No QML engine creates the state here, so the test makes this call itself. The view model
    // must be set first, and the sequence number taken before it, because this starts the loading.
    state.componentComplete();
    paged->setActive(true);
    QTRY_COMPARE(vm.checkedPodcastId(), podcastId);
    // Rows must be there before the next step: with an empty model it would report row -1 as
    // shown.
    QTRY_VERIFY(paged->count() > 0);
    // The view shows rows down to the end each time a page arrives.
    QTRY_VERIFY((paged->rowShown(paged->count() - 1), paged->status() == PagedListModel::Status(status)));
    QCOMPARE(paged->count(), rows);

    QStringList sent;
    // The offsets are collected in the order they were sent and compared as a whole list, so a
    // repeated, missing or extra request fails as well as a wrong one.
    for (const QJsonValue &request : requestsTo(since, kEpisodesPath)) {
        const QUrlQuery query(request.toObject().value(u"query"_s).toString());
        QCOMPARE(query.queryItemValue(u"PodcastId"_s), podcastId);
        QCOMPARE(query.queryItemValue(u"MaxResultCount"_s), u"10"_s);
        sent.append(query.queryItemValue(u"SkipCount"_s));
    }
    QCOMPARE(sent, skipCounts);
}

void TstSubscriptionTab::staleAnswersNeverShow()
{
    signIn();
    const QString slow = StandinServer::seedId(u"podcast/1"_s), other = StandinServer::seedId(u"podcast/3"_s);
    QVERIFY(m_rig.server.canned(u"GET"_s, kSubscriptionMinePath, 200, items({subscription(slow), subscription(other)})));
    // Only the slow programme's first answer is held back, for 800 ms. The other programme's page
    // can overtake it, which is the order of arrival this test needs.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kEpisodesPath, 800, 1, {{u"PodcastId"_s, slow}}));
    // Started before the page, so that the log lines of both episode answers are caught.
    LogCapture log;
    HomeSubscriptionViewModel vm;
    StateHomeSubscriptionPage state;
    PagedListModel *paged = state.pagingController();
    QAbstractItemModelTester tester(paged);
    state.setViewModel(&vm);
    const qint64 since = m_rig.server.lastSequence();
    state.componentComplete();
    paged->setActive(true);
    // The slow request must be on its way before the selection moves. A change made earlier might
    // leave no outdated answer to arrive.
    QTRY_COMPARE(requestsTo(since, kEpisodesPath).size(), 1);
    vm.changeSubIndexValue(1);
    // From here the new programme's first page is loaded while the old answer is normally still
    // held back by its delay.
    QTRY_COMPARE(paged->status(), PagedListModel::Ongoing);
    const QList<AudioBean> loaded = paged->recordsAs<AudioBean>();
    for (const AudioBean &episode : loaded)
        QCOMPARE(episode.podcastIdValue(), other);
    // The slow programme's answer arrives and is dropped.
    const auto answers = [&log] {
        // The line is logged for either programme, as it carries no query, so the count reaches 2
        // when both answers are in.
        return log.lines().filter(u"NETWORK: GET /api/podcast-management/episode/flutter -> 200"_s).size();
    };
    // Without this wait the checks below could pass simply because the late answer had not come
    // yet.
    QTRY_COMPARE(answers(), 2);
    for (const AudioBean &episode : paged->recordsAs<AudioBean>())
        QCOMPARE(episode.podcastIdValue(), other);
    // Ten rows are one page of the selected programme. A late page that was appended would raise
    // the count even if the ids happened to match.
    QCOMPARE(paged->count(), 10);
}

// ---- Pure rules ----

void TstSubscriptionTab::dayHeaders_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("dates");
    QTest::addColumn<QStringList>("headers");
    using D = std::optional<QString>;
    // A row gets a header when its day differs from that of the row before. The first two share
    // 2024-03-05, so the second is empty; 2024-03-04 is a new day. The header is the row's
    // complete date string, with its time, not the part that was compared.
    QTest::addRow("same day shares one header")
        << QList<D>{u"2024-03-05T08:00:00"_s, u"2024-03-05T06:00:00"_s, u"2024-03-04T09:00:00"_s}
        << QStringList{u"2024-03-05T08:00:00"_s, u""_s, u"2024-03-04T09:00:00"_s};
    // A missing date silences two rows: its own, and the next one, which has no day to compare
    // with. The fourth row compares with the third again, and February against March gives a
    // header.
    QTest::addRow("no date, and the row after it")
        << QList<D>{u"2024-03-05T08:00:00"_s, D(), u"2024-03-01T08:00:00"_s, u"2024-02-01T08:00:00"_s}
        << QStringList{u"2024-03-05T08:00:00"_s, u""_s, u""_s, u"2024-02-01T08:00:00"_s};
    // The first row has no predecessor and would get a header for its date; without one it stays
    // empty, and so does the dated row after it.
    QTest::addRow("first row without a date") << QList<D>{D(), u"2024-03-05"_s} << QStringList{u""_s, u""_s};
    // Strings shorter than a full day must not fail: "2024-03" equals "2024-03" and shares a
    // header, "2024-04" differs and gets its own.
    QTest::addRow("short dates compare what they have")
        << QList<D>{u"2024-03"_s, u"2024-03"_s, u"2024-04"_s} << QStringList{u"2024-03"_s, u""_s, u"2024-04"_s};
}

void TstSubscriptionTab::dayHeaders()
{
    QFETCH(QList<std::optional<QString>>, dates);
    QFETCH(QStringList, headers);
    QList<AudioBean> rows;
    for (const auto &date : dates)
        rows.append(dated(date));
    QStringList got;
    // dayHeader() takes the whole list and an index because the result depends on the row before
    // as well. A null string also passes where an empty one is expected, since QString compares
    // the two as equal.
    for (int i = 0; i < rows.size(); ++i)
        got.append(SubscriptionTimeline::dayHeader(rows, i));
    QCOMPARE(got, headers);
}

void TstSubscriptionTab::stripOffsets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<double>("maxExtent");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("tap"); // -1: the strip stays
    // The rows fit a step of 75 per item with its centre at 75 * index + 37.5. Centring subtracts
    // half the viewport and clamps to 0..maxExtent: item 0 gives 37.5 - 195 = -157.5, so 0. It
    // lies fully in view, and a tap does not move the strip.
    QTest::addRow("first item") << 0 << 390.0 << 1000.0 << 0.0 << 0.0 << -1.0;
    // 4 * 75 + 37.5 - 195 = 142.5. The item covers 300 to 375, inside a view from 0 to 390, so a
    // tap leaves the strip where it is although it is not centred.
    QTest::addRow("item 4 of a 390 viewport") << 4 << 390.0 << 1000.0 << 0.0 << 142.5 << -1.0;
    // The item covers 600 to 675, beyond 390, so the tap moves the strip to the centred offset 600
    // + 37.5 - 195 = 442.5.
    QTest::addRow("item 8, off screen") << 8 << 390.0 << 1000.0 << 0.0 << 442.5 << 442.5;
    // 19 * 75 + 37.5 - 195 = 1267.5 lies past the extent and is cut to 1000.
    QTest::addRow("clamped at the end") << 19 << 390.0 << 1000.0 << 0.0 << 1000.0 << 1000.0;
    // Item 1 covers 75 to 150, left of the view that begins at 200. Its centred offset, 112.5 -
    // 195, is negative and becomes 0.
    QTest::addRow("left of the offset") << 1 << 390.0 << 1000.0 << 200.0 << 0.0 << 0.0;
}

void TstSubscriptionTab::stripOffsets()
{
    QFETCH(int, index);
    QFETCH(double, viewport);
    QFETCH(double, maxExtent);
    QFETCH(double, current);
    QFETCH(double, centre);
    QFETCH(double, tap);
    QCOMPARE(SubscriptionTimeline::centreOffset(index, viewport, maxExtent), centre);
    // tapOffset() returns no value when the strip should stay. Offsets are clamped to 0 or more,
    // so -1 cannot be mistaken for a real one.
    QCOMPARE(SubscriptionTimeline::tapOffset(index, current, viewport, maxExtent).value_or(-1), tap);
}

void TstSubscriptionTab::endToast()
{
    StateHomeSubscriptionPage state;
    // The window in which the toast is not repeated is cut to 300 ms to keep the test short.
    state.setEndToastWindowMs(300);
    ToastRecorder toasts;
    const QString text = u"点击右上角“订阅列表”查看更多订阅内容"_s;
    // A position of 100 out of 400 is not the end and shows nothing; at 400 of 400 the toast
    // appears.
    state.stripScrolled(100, 400);
    QCOMPARE(toasts.texts, QStringList());
    state.stripScrolled(400, 400);
    QCOMPARE(toasts.texts, QStringList{text});
    // A second arrival within the window is swallowed. It must not prolong the window either: the
    // retry below scrolls again on each poll and would otherwise wait in vain.
    state.stripScrolled(400, 400);
    QCOMPARE(toasts.texts.size(), 1);
    // After the window it shows again.
    QTRY_VERIFY((state.stripScrolled(400, 400), toasts.texts.size() == 2));
    QCOMPARE(toasts.texts.last(), text);
}

void TstSubscriptionTab::events()
{
    HomeSubscriptionViewModel vm;
    StateHomeSubscriptionPage state;
    // Listens before the view model is handed over, so no notice of the start is missed.
    QSignalSpy started(&vm, &HomeSubscriptionViewModel::changed);
    state.setViewModel(&vm);
    state.componentComplete();
    // The login check and the strip's first load: signed out, the tab asks
    // nothing that needs a sign-in.
    QTRY_VERIFY(started.size() >= 2);
    QVERIFY(!vm.isLoading());
    QCOMPARE(vm.userId(), QString());
    QCOMPARE(requestsTo(0, kSubscriptionMinePath).size(), 0);

    // Sign-in: the strip loads.
    signIn();
    // Taken after signIn() and before the event, so that the one request counted below is the one
    // the event caused.
    qint64 since = m_rig.server.lastSequence();
    EventBus::instance().publish(LoginStateChangedEvent{true});
    // There is no canned answer in this test; 4 is what the server itself lists for the demo user.
    QTRY_COMPARE(vm.subCount(), 4);
    QCOMPARE(vm.userId(), StandinServer::seedId(u"user/demo"_s));
    QCOMPARE(requestsTo(since, kSubscriptionMinePath).size(), 1);

    // Logout: the signed-out view, no request.
    UserData::instance().setStringValue(PrefKeys::token, QString());
    since = m_rig.server.lastSequence();
    // The token is emptied before the event goes out, so a handler that looks at the store finds
    // the user signed out.
    EventBus::instance().publish(LogoutEvent{});
    // The test does not remove the stored PrefKeys::id, so the view model may not go on showing it
    // once the token is gone.
    QTRY_COMPARE(vm.userId(), QString());
    QCOMPARE(vm.subCount(), 0);
    QCOMPARE(requestsTo(since, kSubscriptionMinePath).size(), 0);
}

// ---- The page in the window ----

void TstSubscriptionTab::pageInTheWindow()
{
    auto *player = new FakeMediaPlayer;
    player->setAutoCompleteLoads(1800'000);
    AudioPlayerService *service = AudioPlayerService::createForTest(player, &QtClock::instance(), new NullMediaSession);
    // The probe answers yes at once, so playback does not depend on the real network of the
    // machine.
    service->setNetworkProbeForTest([] { return true; });
    // Set before startApp(), so that the app comes up with this service; cleanup() takes it out
    // again.
    AppUtils::instance().audioService = service;

    QVERIFY(m_rig.startApp());
    QQuickWindow *window = m_rig.window();
    // The minimum size is lifted first, as it could otherwise keep the window wider than the 390
    // the portrait checks expect.
    window->setMinimumSize(QSize(0, 0));
    window->resize(390, 844);
    QTRY_COMPARE(window->contentItem()->width(), 390.0);
    failOnAnyWarning();
    QQuickItem *stack = m_rig.stack();
    QQuickItem *frame = nullptr;
    // The assignment stands inside the condition, so the page is looked up anew on each poll and
    // the variable holds the one that was found.
    QTRY_VERIFY((frame = m_rig.currentPage()));
    auto *page = frame->findChild<QQuickItem *>(u"slot1"_s);
    QVERIFY(page);
    // A null item fails the check inside the lambda and is not clicked. The failure is recorded,
    // but the test itself goes on.
    const auto click = [this](QQuickItem *item) {
        QVERIFY(item);
        m_rig.click(item);
    };
    PushRecorder pushes;
    // A signed-out start asks nothing that needs a sign-in (the "me" tab's
    // settings come after the strip's first load would have gone; a question
    // of our own is logged after anything the app sent before it).
    auto *stripModel = page->property("viewModel").value<HomeSubscriptionViewModel *>();
    QVERIFY(stripModel);
    QTRY_VERIFY(!requestsTo(0, u"/api/podcast-management/flutter-setting/get"_s).isEmpty());
    QVERIFY(m_rig.server.get(u"/api/podcast-management/flutter-setting/get"_s).status == 200);
    QCOMPARE(requestsTo(0, kSubscriptionMinePath).size(), 0);
    QVERIFY(!stripModel->isLoading());
    QCOMPARE(pushes.locations(), QStringList{});
    // Both parts are needed: the depth alone may already be right while a transition is still
    // running, and a click in that time can miss.
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);

    // Signed out: only "去登录"; "订阅列表" still opens the list page.
    frame->property("homeState").value<QObject *>()->metaObject()->invokeMethod(
        frame->property("homeState").value<QObject *>(), "selectSlot", Q_ARG(int, 1));
    QTRY_VERIFY(page->isVisible());
    auto *login = page->findChild<QQuickItem *>(u"loginButton"_s);
    auto *strip = page->findChild<QQuickItem *>(u"subscriptionStrip"_s);
    QVERIFY(login && strip);
    QVERIFY(login->isVisible());
    QVERIFY(!strip->isVisible());
    QVERIFY(m_rig.grabAsIs(u"subscription_signed_out"_s));
    click(page->findChild<QQuickItem *>(u"subscriptionListButton"_s));
    QTRY_COMPARE(pushes.locations(), QStringList{u"/mine/subscription"_s});
    QTRY_VERIFY(!stack->property("busy").toBool());
    // The list page asks its own first page.
    QTRY_COMPARE(requestsTo(0, kSubscriptionMinePath).size(), 1);
    const qint64 beforeClosing = m_rig.server.lastSequence();
    // The context object of the connection. When it is destroyed, also on the early return of a
    // failed check, the connection goes with it, and the lambda is not called with references to
    // dead locals.
    QObject watcher;
    int reloads = 0;
    connect(stripModel, &HomeSubscriptionViewModel::changed, &watcher, [&] { ++reloads; });
    NavigateUtils::instance().pop();
    // Its closing reloads the strip: signed out, without a request and
    // without a sign-in page.
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);
    QTRY_VERIFY(reloads > 0);
    // Checked after the reload was seen to run; before it, an idle model and a missing request
    // would prove nothing.
    QVERIFY(!stripModel->isLoading());
    QCOMPARE(requestsTo(beforeClosing, kSubscriptionMinePath).size(), 0);
    QCOMPARE(pushes.locations(), QStringList{u"/mine/subscription"_s});

    // Signed in with a slow first page: the first-page spinner.
    signIn();
    // Must come before the event, which starts the requests. The delay of 1500 ms leaves time to
    // see the spinner and take the picture.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kEpisodesPath, 1500));
    EventBus::instance().publish(LoginStateChangedEvent{true});
    QTRY_VERIFY(strip->isVisible());
    auto *list = page->findChild<QQuickItem *>(u"episodeList"_s);
    QVERIFY(list);
    auto *paged = list->property("paged").value<PagedListModel *>();
    QTRY_COMPARE(paged->status(), PagedListModel::LoadingFirstPage);
    // The spinner is looked up on each poll because it may not exist yet when the status changes.
    QTRY_VERIFY(page->findChild<QQuickItem *>(u"firstPageSpinner"_s)
                && page->findChild<QQuickItem *>(u"firstPageSpinner"_s)->isVisible());
    QVERIFY(m_rig.grabAsIs(u"subscription_loading"_s));
    QTRY_COMPARE(paged->status(), PagedListModel::Ongoing);

    // The rows are the shared episode row in its timeline style: duration,
    // play count, size and date under the title and programme, and a kind
    // badge for what is not audio.
    const QList<AudioBean> shown = paged->recordsAs<AudioBean>();
    QTRY_VERIFY(!PageRig::visibleItems(list, u"episodeRow"_s).isEmpty());
    QQuickItem *firstRow = PageRig::visibleItems(list, u"episodeRow"_s).first();
    QCOMPARE(firstRow->property("style").toInt(), int(EpisodeItemStyle::Timeline));
    const auto textIn = [](QQuickItem *row, const QString &name) {
        const QList<QQuickItem *> found = PageRig::visibleItems(row, name);
        // The marker tells an item that is not visible apart from one that is visible with an
        // empty text.
        return found.isEmpty() ? u"<none>"_s : found.first()->property("text").toString();
    };
    // The expected texts go through the same formatting helpers as the row, so these lines check
    // which value is shown where, not the formatting.
    QCOMPARE(textIn(firstRow, u"durationText"_s), AppUtils::formatDuration(shown.first().duration));
    QCOMPARE(textIn(firstRow, u"playedCountText"_s), shown.first().playedCountStrValue());
    QCOMPARE(textIn(firstRow, u"dateText"_s), AppUtils::convertTimeStrWithT(shown.first().publishDate.value_or(QString())));
    // The first row has no row before it, so a dated episode there carries the day header.
    QCOMPARE(textIn(firstRow, u"timelineDate"_s), AppUtils::convertTimeStrWithT(shown.first().publishDate.value_or(QString())));
    QCOMPARE(textIn(firstRow, u"podcastName"_s), shown.first().podcastValue().nameValue());
    // Checks the first row that is neither audio nor of unknown kind and then stops. A page
    // without such a row passes without a check.
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).episodeType == EpisodeTypeEnum::audio || shown.at(i).episodeType == EpisodeTypeEnum::unknown)
            continue;
        // A list view creates rows only near its visible part, so the row has to be scrolled into
        // view before it can be found.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 0 /* Beginning */));
        QQuickItem *row = nullptr;
        // The row is recognised by its episode id, because its place among the visible items says
        // nothing about its index in the model.
        QTRY_VERIFY([&] {
            for (QQuickItem *candidate : PageRig::visibleItems(list, u"episodeRow"_s))
                if (candidate->property("episode").value<AudioBean>().idValue() == shown.at(i).idValue())
                    row = candidate;
            return row != nullptr;
        }());
        QVERIFY2(textIn(row, u"kindText"_s) != u"<none>"_s, qPrintable(shown.at(i).name.value_or(QString())));
        break;
    }
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QVERIFY(m_rig.grabAsIs(u"subscription_portrait"_s));
    window->resize(1280, 800);
    // Beside the home's 80-wide rail on a window this wide.
    QTRY_COMPARE(page->width(), 1280.0 - 80);
    QVERIFY(m_rig.grabAsIs(u"subscription_landscape"_s));
    window->resize(390, 844);
    QTRY_COMPARE(page->width(), 390.0);

    // An audio row: a new queue of the loaded playable rows from that row.
    const QList<AudioBean> rows = paged->recordsAs<AudioBean>();
    // -1 means not found; the comparison with it below keeps the first match of each kind.
    int audioRow = -1, videoRow = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (audioRow < 0 && rows[i].episodeType == EpisodeTypeEnum::audio)
            audioRow = i;
        if (videoRow < 0 && rows[i].episodeType == EpisodeTypeEnum::video)
            videoRow = i;
    }
    // An audio row is required. The video part further down is skipped when the loaded rows have
    // none.
    QVERIFY(audioRow >= 0);
    auto *state = page->property("pageState").value<StateHomeSubscriptionPage *>();
    QVERIFY(state);
    // Empties the record so that the comparison after the tap sees just the page this tap opens.
    pushes.pushes.clear();
    state->tapEpisode(audioRow);
    QTRY_VERIFY(!service->queue().isEmpty());
    // The current item is optional and may come later than the queue; it must have a value before
    // it is dereferenced.
    QTRY_VERIFY(service->currentMediaItem().has_value());
    QCOMPARE(episodeIdOf(*service->currentMediaItem()), rows[audioRow].idValue());
    QTRY_COMPARE(pushes.locations(), QStringList{u"/play/audio"_s});
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);

    // A video row opens the video page and leaves the queue.
    if (videoRow >= 0) {
        // A copy from before the tap, to show that the queue is the same afterwards, item by item.
        const QList<MediaItem> queue = service->queue();
        pushes.pushes.clear();
        state->tapEpisode(videoRow);
        QTRY_COMPARE(pushes.locations(), QStringList{u"/play/video"_s});
        QCOMPARE(service->queue(), queue);
        NavigateUtils::instance().pop();
        QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);
    }

    // A first page that raises (an answer of the wrong shape): the error view
    // with "重试", as a failed request or an answer that is not JSON gives.
    QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodesPath, 200, R"({"items":[{"id":5,"name":7}]})"));
    paged->refresh();
    QTRY_COMPARE(paged->status(), PagedListModel::FirstPageError);
    QTRY_VERIFY(page->findChild<QQuickItem *>(u"firstPageRetry"_s)->isVisible());
    QVERIFY(m_rig.grabAsIs(u"subscription_failed"_s));
    // The malformed answer was used up by the first refresh, so this one gets the server's own
    // list and the page recovers from the error.
    paged->refresh();
    QTRY_COMPARE(paged->status(), PagedListModel::Ongoing);
    m_rig.stopApp();
}

// A stored sign-in that the server no longer takes: the strip's load at
// start meets a 401. Nobody asked for that load, so no sign-in page opens
// over the home; the tab shows its signed-out view.
void TstSubscriptionTab::expiredSignInAtStart()
{
    // Signed in before the app starts, so that it finds a stored token and tries to load the
    // strip.
    signIn();
    QVERIFY(m_rig.server.failNext(u"GET"_s, kSubscriptionMinePath, 401, 1,
                                  R"({"error":{"code":"Unauthorized","message":"登录已过期，请重新登录"}})"));
    // Made before the start, so that a request for the sign-in page during the start would be
    // counted.
    QSignalSpy loginAsked(&AppNet::instance(), &AppNet::loginPageRequested);
    LogCapture log;
    QVERIFY(m_rig.startApp());
    QQuickWindow *window = m_rig.window();
    window->setMinimumSize(QSize(0, 0));
    window->resize(390, 844);
    QTRY_COMPARE(window->contentItem()->width(), 390.0);
    QQuickItem *frame = nullptr;
    QTRY_VERIFY((frame = m_rig.currentPage()));
    auto *page = frame->findChild<QQuickItem *>(u"slot1"_s);
    QVERIFY(page);
    auto *stripModel = page->property("viewModel").value<HomeSubscriptionViewModel *>();
    QVERIFY(stripModel);
    // The logged failure is awaited first: the model is also idle before its load begins, so the
    // loading flag alone could pass too early.
    QTRY_VERIFY(log.containsPart(u"NETWORK: GET /api/subscription/flutter/mine failed"_s));
    QTRY_VERIFY(!stripModel->isLoading());
    // One request in all: the 401 does not lead to a second try.
    QCOMPARE(requestsTo(0, kSubscriptionMinePath).size(), 1);

    QQuickItem *stack = m_rig.stack();
    // The stack must be at rest before its depth is read, or a page on its way in could be
    // overlooked.
    QTRY_VERIFY(!stack->property("busy").toBool());
    QCOMPARE(loginAsked.size(), 0);
    QCOMPARE(stack->property("depth").toInt(), 1);
    QCOMPARE(m_rig.currentRoute()->location(), u"/"_s);

    frame->property("homeState").value<QObject *>()->metaObject()->invokeMethod(
        frame->property("homeState").value<QObject *>(), "selectSlot", Q_ARG(int, 1));
    QTRY_VERIFY(page->isVisible());
    // signIn() stored a user id, yet the model reports none once the server has refused the token.
    QCOMPARE(stripModel->userId(), QString());
    QTRY_VERIFY(page->findChild<QQuickItem *>(u"loginButton"_s)->isVisible());
    QVERIFY(!page->findChild<QQuickItem *>(u"subscriptionStrip"_s)->isVisible());
    QVERIFY(m_rig.grabAsIs(u"subscription_expired_sign_in"_s));

    // Asked by the listener ("订阅" of the frame), a 401 still opens the sign-in page.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kSubscriptionMinePath, 401));
    PushRecorder pushes;
    // Sends the same request as the load at start; what differs is that this call counts as the
    // user's own wish, so the same 401 now leads to the sign-in page.
    stripModel->startQueryMySubPodcastList();
    QTRY_COMPARE(pushes.locations(), QStringList{u"/login/main"_s});
    // Still 1 in total, which shows again that the load at start did not ask for it.
    QCOMPARE(loginAsked.size(), 1);
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!stack->property("busy").toBool() && stack->property("depth").toInt() == 1);
    m_rig.stopApp();
}

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output has to
// be included here, after the complete class.
QTEST_MAIN(TstSubscriptionTab)
#include "tst_subscription_tab.moc"
