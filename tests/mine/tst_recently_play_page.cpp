/*
 * Checks the play-history page at /mine/recently for two kinds of owner: a signed-in user, and a
 * signed-out device known by its id. signInDemo() and useDevice() switch between them through the
 * stored preferences, and must run before openPage() so that the first list request carries the
 * right identity. Tests then act through the view model or the page's controls and compare toasts,
 * rows and navigation with what the server logged. The server's history is shared between the
 * tests, so some counts depend on the order in which the slots run.
 */
#include "base/GlobalLoader.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "playback/AudioServiceRig.h"
#include "support/AppSignIn.h"
#include "support/AudioAppRig.h"
#include "support/FailOnWarnings.h"
#include "support/FakeUrlLauncher.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/mine/RecentlyPlayViewModel.h"

using namespace Qt::StringLiterals;

namespace {

const QString kList = u"/api/podcast-management/play-history/flutter"_s;
// Also a prefix of kList, so searches for deletions have to filter by method as well as by path.
const QString kHistory = u"/api/podcast-management/play-history"_s;

// An id the server takes as a path segment (8-4-4-4-12 hex digits).
const QString kNewUuidSql = u"lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) "
                             "|| '-a' || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))"_s;

} // namespace

class TstRecentlyPlayPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order declared, and that order matters. pageParameters()
    // counts 5 user rows and 2 device rows before later tests insert or delete history, and
    // deviceDeleteCarriesTheDeviceId() needs both device rows and leaves one for clearAll().
    // grabs() resets the server first, because clearAll() has emptied both histories by then.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pageParameters_data();
    void pageParameters();
    void deleteKeepsTheNextPageKey();
    void deviceDeleteCarriesTheDeviceId();
    void deleteFailures_data();
    void deleteFailures();
    void taps();
    void clearAll_data();
    void clearAll();
    void grabs();

private:
    RecentlyPlayViewModel *openPage()
    {
        m_page = m_rig.open(u"/mine/recently"_s);
        return PageRig::child<RecentlyPlayViewModel>(m_page);
    }
    QQuickItem *list() const { return PageRig::child<QQuickItem>(m_page, u"historyList"_s); }
    // Signing in is paired with storing the user id under PrefKeys::id, which useDevice() clears
    // again.
    void signInDemo()
    {
        signInAs(m_rig.server);
        UserData::getInstance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    }
    // Leaves the app signed out with the given device id. An empty id gives the case with neither
    // identity.
    void useDevice(const QString &deviceId)
    {
        signOutApp();
        UserData::getInstance().setStringValue(PrefKeys::id, QString());
        UserData::getInstance().setStringValue(PrefKeys::myDefId, deviceId);
    }
    // Matches by path prefix, so a search on kHistory finds deletions of one entry, of a device's
    // entry and of a whole history alike. Callers compare the full path afterwards.
    QList<QJsonObject> requests(const QString &method, const QString &pathPrefix, qint64 since)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &entry : m_rig.server.requests(since))
            if (entry[u"method"_s].toString() == method && entry[u"path"_s].toString().startsWith(pathPrefix))
                out << entry.toObject();
        return out;
    }
    bool backToPage()
    {
        // Pops until the history page is on top, and stops when nothing is left to pop so the loop
        // cannot run forever. A wrong end route then shows as a false result from the wait below.
        while (m_rig.currentRoute()->location() != u"/mine/recently"_s && NavigateUtils::instance().navigator()->canPop())
            NavigateUtils::instance().pop();
        return QTest::qWaitFor([&] { return m_rig.currentRoute()->location() == u"/mine/recently"_s && m_rig.settled(); });
    }

    AudioAppRig m_rig;
    QQuickItem *m_page = nullptr;
};

void TstRecentlyPlayPage::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstRecentlyPlayPage::init()
{
    failOnAnyWarning();
    signOutApp();
    QVERIFY(m_rig.home());
    // Tests such as pageParameters() leave a device id behind; clearing it keeps it from reaching
    // the next test.
    UserData::getInstance().setStringValue(PrefKeys::myDefId, QString());
    signInDemo();
}

void TstRecentlyPlayPage::cleanupTestCase()
{
    m_rig.stop();
}

void TstRecentlyPlayPage::pageParameters_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<QString>("sentDeviceId");
    QTest::addColumn<int>("rows");
    // The table's sentDeviceId is what the request should carry, with empty meaning the parameter
    // must be absent. A signed-in user with a device id therefore expects none to be sent.
    const QString device = StandinServer::seedId(u"device/seeded"_s);
    QTest::addRow("signed in with a device id: the user's history") << true << device << QString() << 5;
    QTest::addRow("signed out with a device id: the device's") << false << device << device << 2;
    QTest::addRow("neither: no device id sent") << false << QString() << QString() << 0;
}

void TstRecentlyPlayPage::pageParameters()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, deviceId);
    QFETCH(QString, sentDeviceId);
    QFETCH(int, rows);
    if (signedIn) {
        signInDemo();
        UserData::getInstance().setStringValue(PrefKeys::myDefId, deviceId);
    } else {
        // init() has already signed in, so the signed-out rows have to undo that here.
        useDevice(deviceId);
    }
    const qint64 since = m_rig.server.lastSequence();
    RecentlyPlayViewModel *vm = openPage();
    QVERIFY(vm);
    // An empty history ends in NoItems instead of Completed, so the wait accepts either.
    QTRY_VERIFY(vm->history()->status() == PagedListModel::Completed || vm->history()->status() == PagedListModel::NoItems);
    QCOMPARE(vm->history()->rowCount(), rows);
    const QList<QUrlQuery> asked = m_rig.queriesTo(kList, since);
    // At most 5 rows fit in a page of 10, so one request is enough.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(asked.first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    // queryItemValue() returns an empty string both for a missing parameter and for an empty one;
    // hasQueryItem() tells the two apart.
    QCOMPARE(asked.first().hasQueryItem(u"deviceId"_s), !sentDeviceId.isEmpty());
    QCOMPARE(asked.first().queryItemValue(u"deviceId"_s), sentDeviceId);
    if (rows == 0)
        QTRY_COMPARE(PageRig::statusText(list()), u"暂无播放历史"_s);
}

void TstRecentlyPlayPage::deleteKeepsTheNextPageKey()
{
    const QString demo = StandinServer::seedId(u"user/demo"_s);
    // Adds 8 entries to the user's 5, giving 13: a full first page and 3 more. The NOT IN clause
    // skips episodes the user already has in the history, and the two bound values fill the owner
    // id in the insert and in that clause.
    QCOMPARE(m_rig.server.execSql(
                 u"INSERT INTO play_history (id, owner_kind, owner_id, episode_id, current_duration, last_played_at) "
                 "SELECT "_s + kNewUuidSql
                     + u", 'user', ?, id, 5, '2020-01-01T00:00:00Z' FROM episodes WHERE episode_type = 1 AND id NOT IN "
                       "(SELECT episode_id FROM play_history WHERE owner_id = ?) ORDER BY id LIMIT 8"_s,
                 {demo, demo}),
             8);
    // A short window: page 1 is asked only when the list is scrolled.
    m_rig.window()->resize(390, 400);
    // The resize has to take effect before the page opens, or a taller list could ask for page 1
    // by itself.
    QTRY_COMPARE(m_rig.window()->height(), 400);
    const qint64 since = m_rig.server.lastSequence();
    RecentlyPlayViewModel *vm = openPage();
    QTRY_COMPARE(vm->history()->rowCount(), 10);
    // Confirms that page 1 is still to come; the delete must happen between the two page loads.
    QCOMPARE(vm->history()->status(), PagedListModel::Ongoing);
    const QList<PlayHistoryBean> before = vm->history()->recordsAs<PlayHistoryBean>();

    // Created before the delete so that its toast is not missed.
    ToastSpy toasts;
    vm->deleteEntry(3);
    QTRY_VERIFY(toasts.texts().contains(u"删除成功"_s));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    QCOMPARE(vm->history()->rowCount(), 9);
    for (const PlayHistoryBean &entry : vm->history()->recordsAs<PlayHistoryBean>())
        QVERIFY(entry.idValue() != before.at(3).idValue());
    const QList<QJsonObject> deletes = requests(u"DELETE"_s, kHistory, since);
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first()[u"path"_s].toString(), kHistory + u'/' + before.at(3).idValue());
    // Removing a row locally must not move the key. Page key 1 at 10 per page gives SkipCount 10,
    // although 9 rows are left in the list.
    QCOMPARE(vm->history()->nextPageKey(), std::optional<int>(1));

    QVERIFY(PageRig::scrollUntil(list(), [&] { return vm->history()->status() == PagedListModel::Completed; }));
    const QList<QUrlQuery> asked = m_rig.queriesTo(kList, since);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(1).queryItemValue(u"SkipCount"_s), u"10"_s);
    // The server counts from its own 12 entries: one of them moved into page 0's
    // range and is not listed until a refresh (9 + 2).
    QCOMPARE(vm->history()->rowCount(), 11);
    // The window is shared by later tests, so its height is put back.
    m_rig.window()->resize(390, 844);
}

void TstRecentlyPlayPage::deviceDeleteCarriesTheDeviceId()
{
    const QString device = StandinServer::seedId(u"device/seeded"_s);
    useDevice(device);
    RecentlyPlayViewModel *vm = openPage();
    QTRY_COMPARE(vm->history()->rowCount(), 2);
    const QString id = vm->history()->recordsAs<PlayHistoryBean>().first().idValue();
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    // Through the row's menu entry.
    QList<QQuickItem *> rows;
    QTRY_VERIFY(!(rows = PageRig::visibleItems(list(), u"historyRow"_s)).isEmpty());
    // Invokes the row's own menu handler with action 1, so the path from the row to the delete
    // request is covered too.
    QMetaObject::invokeMethod(rows.first(), "menuAction", Q_ARG(int, 1));
    QTRY_VERIFY(toasts.texts().contains(u"删除成功"_s));
    const QList<QJsonObject> deletes = requests(u"DELETE"_s, kHistory, since);
    QCOMPARE(deletes.size(), 1);
    // A device's entry is deleted under /device/ followed by the entry id, and the device id
    // travels with the request. A user's entry has its id directly under kHistory.
    QCOMPARE(deletes.first()[u"path"_s].toString(), kHistory + u"/device/"_s + id);
    QCOMPARE(deletes.first()[u"deviceId"_s].toString(), device);
    QCOMPARE(vm->history()->rowCount(), 1);
}

void TstRecentlyPlayPage::deleteFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("deletes");
    QTest::addRow("entry without id: nothing sent") << u"noId"_s << 0;
    QTest::addRow("server refuses") << u"fail"_s << 1;
}

void TstRecentlyPlayPage::deleteFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, deletes);
    if (fault == u"noId"_s) {
        // Starts from a real list answer and strips just the id, so the entry is otherwise one the
        // page can show.
        const QJsonArray items = m_rig.server.get(kList + u"?SkipCount=0&MaxResultCount=10"_s, m_rig.server.tokenFor())
                                     .json()[u"items"_s].toArray();
        QJsonObject entry = items.first().toObject();
        entry.remove(u"id"_s);
        const QJsonObject page{{u"items"_s, QJsonArray{entry}}, {u"totalCount"_s, 1}};
        QVERIFY(m_rig.server.canned(u"GET"_s, kList, 200, QJsonDocument(page).toJson(QJsonDocument::Compact)));
    } else {
        // The wildcard covers whichever entry comes first, since its id is not known before the
        // page loads.
        QVERIFY(m_rig.server.failNext(u"DELETE"_s, kHistory + u"/*"_s, 500));
    }
    RecentlyPlayViewModel *vm = openPage();
    // Every page in first: a page arriving later would change the count.
    QVERIFY(PageRig::scrollUntil(list(), [&] { return vm->history()->status() == PagedListModel::Completed; }));
    const int rows = vm->history()->rowCount();
    ToastSpy toasts;
    // Taken after loading, so the count below covers the delete attempt: 0 requests without an id,
    // 1 when the server refuses.
    const qint64 since = m_rig.server.lastSequence();
    vm->deleteEntry(0);
    QTRY_VERIFY(toasts.texts().contains(u"删除失败，请重试"_s));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    QVERIFY(!toasts.texts().contains(u"删除成功"_s));
    // The row must stay in both cases, because nothing was deleted on the server.
    QCOMPARE(vm->history()->rowCount(), rows);
    QCOMPARE(requests(u"DELETE"_s, kHistory, since).size(), deletes);
}

void TstRecentlyPlayPage::taps()
{
    const QJsonArray items = m_rig.server.get(kList + u"?SkipCount=0&MaxResultCount=10"_s, m_rig.server.tokenFor())
                                 .json()[u"items"_s].toArray();
    QVERIFY(items.size() >= 2);
    // Builds three entries from real ones: index 0 keeps its episode as it came, index 1 becomes
    // an article, index 2 loses its episode. The calls to tapEntry() below use these positions.
    QJsonObject audio = items.at(0).toObject();
    QJsonObject article = items.at(1).toObject();
    QJsonObject articleEpisode = article[u"episode"_s].toObject();
    articleEpisode[u"episodeType"_s] = 3;
    articleEpisode[u"fullUrl"_s] = m_rig.server.url(u"/web/article-1.html"_s).toString();
    // QJsonObject has value semantics, so the changed episode has to be written back into the
    // article.
    article[u"episode"_s] = articleEpisode;
    QJsonObject bare = items.at(0).toObject();
    bare.remove(u"episode"_s);
    const QJsonObject page{{u"items"_s, QJsonArray{audio, article, bare}}, {u"totalCount"_s, 3}};
    QVERIFY(m_rig.server.canned(u"GET"_s, kList, 200, QJsonDocument(page).toJson(QJsonDocument::Compact)));
    // Records launches instead of opening a browser, which lets the test compare the address
    // handed over.
    auto launcher = std::make_shared<FakeUrlLauncher>();
    UrlLauncherUtils::setLauncher(launcher);
    RecentlyPlayViewModel *vm = openPage();
    QTRY_COMPARE(vm->history()->rowCount(), 3);
    QStringList pushed;
    // The lambda holds a reference to the local list, so the connection must be cut before this
    // function returns.
    const QMetaObject::Connection watch = QObject::connect(NavigateUtils::instance().navigator(), &Navigator::pushed,
                                                           [&pushed](RouteEntry *entry) { pushed << entry->location(); });

    // No episode: nothing at all.
    vm->tapEntry(2);
    // No signal announces that nothing happened, so the event loop is run several times to let a
    // queued navigation show up before the count is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(pushed.size(), 0);

    // An article opens the web page (which hands it to the browser), not the player.
    vm->tapEntry(1);
    QTRY_COMPARE(pushed, QStringList{u"/web"_s});
    QTRY_COMPARE(launcher->launches.size(), 1);
    QCOMPARE(launcher->launches.first().first.toString(), articleEpisode[u"fullUrl"_s].toString());
    QVERIFY(backToPage());

    // Audio: the player, and the entry resumes.
    pushed.clear();
    vm->tapEntry(0);
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    // There may be no current item yet while the player starts; value_or() supplies an empty one
    // so the comparison can be retried.
    QTRY_COMPARE(episodeIdOf(m_rig.audio->service->currentMediaItem().value_or(MediaItem{})),
                 audio[u"episode"_s][u"id"_s].toString());
    // Waits for the transition to finish first, so that a second push would be seen by the next
    // check.
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed, QStringList{u"/play/audio"_s});
    QVERIFY(backToPage());
    QObject::disconnect(watch);
    // Removes the fake, which would otherwise stay installed for later tests.
    UrlLauncherUtils::setLauncher(nullptr);
}

void TstRecentlyPlayPage::clearAll_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("path");
    // An empty path means no delete is expected. This row comes before the signed-in clearing
    // because it needs user history to still be there; the device row empties a different owner's
    // history.
    QTest::addRow("cancelled: nothing sent") << true << QVariant(false) << QString();
    QTest::addRow("device") << false << QVariant(true) << kHistory + u"/device/all"_s;
    QTest::addRow("signed in") << true << QVariant(true) << kHistory;
}

void TstRecentlyPlayPage::clearAll()
{
    QFETCH(bool, signedIn);
    QFETCH(QVariant, answer);
    QFETCH(QString, path);
    const QString device = StandinServer::seedId(u"device/seeded"_s);
    if (!signedIn)
        useDevice(device);
    RecentlyPlayViewModel *vm = openPage();
    QTRY_VERIFY(vm->history()->rowCount() > 0);
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"clearHistoryAction"_s));
    // The click opens a confirmation dialog, and its answer decides whether a request is sent.
    QVERIFY(PageRig::answerDialog(ConfirmDialogs::kCleanTipsQml, answer));
    if (path.isEmpty()) {
        // Gives a wrongly sent request a chance to appear before its absence is checked.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(requests(u"DELETE"_s, kHistory, since).isEmpty());
        QVERIFY(vm->history()->rowCount() > 0);
        return;
    }
    // Clearing ends with a new list request, so this waits for the empty answer and not just for
    // the delete.
    QTRY_COMPARE(vm->history()->status(), PagedListModel::NoItems);
    QVERIFY(toasts.texts().contains(u"删除成功"_s));
    const QList<QJsonObject> deletes = requests(u"DELETE"_s, kHistory, since);
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first()[u"path"_s].toString(), path);
    if (!signedIn)
        QCOMPARE(deletes.first()[u"deviceId"_s].toString(), device);
    // The list was asked again from page 0 after the clearing.
    const QList<QUrlQuery> asked = m_rig.queriesTo(kList, deletes.first()[u"sequence"_s].toInteger());
    // Counting from the delete's own sequence number leaves out the load made when the page
    // opened.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
}

void TstRecentlyPlayPage::grabs()
{
    QVERIFY(m_rig.server.reset());
    signInDemo();
    RecentlyPlayViewModel *vm = openPage();
    QTRY_COMPARE(vm->history()->rowCount(), 5);
    QVERIFY(m_rig.grab(u"recently-play"_s));
    QVERIFY(m_rig.grab(u"recently-play-wide"_s, 1280, 800));
    // With neither a user nor a device id the history is empty, which gives the picture of the
    // empty state without deleting anything.
    useDevice(QString());
    vm = openPage();
    QTRY_COMPARE(vm->history()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"recently-play-empty"_s));
}

QTEST_MAIN(TstRecentlyPlayPage)
#include "tst_recently_play_page.moc"
