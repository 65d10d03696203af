/*
 * Drives the favourites page, with its episode tab and album tab, in the running app against a
 * local test server. A test prepares the server's store or a prepared reply, signs in, and calls
 * openPage() to get the page's view model; it then compares rows, toasts, the audio queue and the
 * requests the server recorded. Favourites have to be written before the page is opened, since the
 * page loads its episodes on opening. One rig and one store serve the whole run, so tests that
 * change seeded data put it back, while init() returns to the home page and signs in afresh.
 */
#include "base/GlobalLoader.h"
#include "playback/AudioServiceRig.h"
#include "support/AppSignIn.h"
#include "support/AudioAppRig.h"
#include "support/FailOnWarnings.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/mine/MyCollectViewModel.h"

#include <QQmlExpression>
#include <QtQml/qqml.h>

using namespace Qt::StringLiterals;

namespace {

const QString kEpisodeFavourites = u"/api/podcast-management/episode/flutter/favorite"_s;
const QString kAlbumFavourites = u"/api/podcast-management/album/flutter/favorite"_s;
// The two stems are completed with an id and /fav-unfav, the POST that flips a favourite on or
// off.
const QString kEpisodeStem = u"/api/podcast-management/episode/"_s;
const QString kAlbumStem = u"/api/podcast-management/album/"_s;

} // namespace

// Works with two accounts: the default sign-in, whose seeded four episodes and two albums the
// fixed counts rely on, and the newbie, whose episode favourites setFavourites() rewrites.
class TstMyCollectPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void tabsLoadEachListOnce();
    void albumsFirstPageThatRaisedIsAskedAgain();
    void playAll_data();
    void playAll();
    void tapStartsQueueAtTheTappedEpisode();
    void tappedEpisodeThatCannotPlayStartsNothing();
    void unfavouriteEpisode_data();
    void unfavouriteEpisode();
    void slideActionAsksForConfirmation();
    void unfavouriteAlbum_data();
    void unfavouriteAlbum();
    void grabs();

private:
    // Has to run before loadAll() or tab(), which search inside m_page. Opening again replaces
    // both the page and the view model, so an older pointer should not be used afterwards.
    MyCollectViewModel *openPage()
    {
        QQuickItem *page = m_rig.open(u"/mine/collect"_s);
        m_page = page;
        return PageRig::child<MyCollectViewModel>(page);
    }
    // The newbie's favourite episodes become `audio` audio and `video` video
    // episodes, the videos after the third audio one (latest favourite first).
    void setFavourites(int audio, int video)
    {
        const QString user = StandinServer::seedId(u"user/newbie"_s);
        // Having no favourites to delete is fine; a negative result alone counts as failure.
        QVERIFY(m_rig.server.execSql(u"DELETE FROM episode_favorites WHERE user_id = ?"_s, {user}) >= 0);
        QStringList order;
        for (int i = 0; i < audio; ++i)
            order << m_rig.server
                         .storeValue(u"SELECT id FROM episodes WHERE episode_type = 1 AND size_bytes > 0 "
                                     "ORDER BY id LIMIT 1 OFFSET ?"_s, {i})
                         .toString();
        // Both videos go in at index 3 when there are enough audio episodes, so the later one
        // lands before the earlier: a0 a1 a2 v1 v0 a3. Without audio the index is capped by the
        // list size, giving v0 v1.
        for (int i = 0; i < video; ++i)
            order.insert(qMin(3, int(order.size())),
                         m_rig.server
                             .storeValue(u"SELECT id FROM episodes WHERE episode_type = 2 ORDER BY id LIMIT 1 OFFSET ?"_s, {i})
                             .toString());
        for (int i = 0; i < order.size(); ++i) {
            // An empty id means the store had no episode at that offset, so the requested mix
            // cannot be built.
            QVERIFY(!order.at(i).isEmpty());
            // Each entry is a minute older than the one before: index 0 gets 2026-01-01T00:00:00
            // and index 1 gets 2025-12-31T23:59:00. Listed newest first, they come back in the
            // order built above.
            const QString at = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(-i * 60).toString(Qt::ISODate);
            QCOMPARE(m_rig.server.execSql(u"INSERT INTO episode_favorites (user_id, episode_id, created_at) VALUES (?, ?, ?)"_s,
                                          {user, order.at(i), at}),
                     1);
        }
        m_order = order;
    }
    // Keeps scrolling the episodes until the list has ended.
    bool loadAll(MyCollectViewModel *vm)
    {
        QQuickItem *list = PageRig::child<QQuickItem>(m_page, u"episodeList"_s);
        // NoItems has to end the scrolling too, because an empty list does not reach Completed.
        return PageRig::scrollUntil(list, [&] {
            return vm->episodes()->status() == PagedListModel::Completed || vm->episodes()->status() == PagedListModel::NoItems;
        });
    }
    // Gives null while the tab is not visible.
    QQuickItem *tab(int index) const
    {
        const QList<QQuickItem *> tabs = PageRig::visibleItems(m_page, u"collectTab"_s + QString::number(index));
        return tabs.isEmpty() ? nullptr : tabs.first();
    }
    QStringList queueIds() const
    {
        QStringList ids;
        for (const MediaItem &item : m_rig.audio->service->queue())
            ids << episodeIdOf(item);
        return ids;
    }
    // Pops one route at most, enough for the single player page a test opens. Waiting for the rig
    // to settle as well keeps the next step from starting during the page change.
    bool backToPage()
    {
        if (m_rig.currentRoute()->location() != u"/mine/collect"_s)
            NavigateUtils::instance().pop();
        return QTest::qWaitFor([&] { return m_rig.currentRoute()->location() == u"/mine/collect"_s && m_rig.settled(); });
    }

    AudioAppRig m_rig;
    QQuickItem *m_page = nullptr;
    // The ids setFavourites() wrote, newest favourite first; the expected play queue is derived
    // from them.
    QStringList m_order;
};

void TstMyCollectPage::initTestCase()
{
    QVERIFY(m_rig.start());
}

// Signing out and going home first means that each test opens the page itself, under a known
// account, whatever the previous test left behind.
void TstMyCollectPage::init()
{
    failOnAnyWarning();
    signOutApp();
    QVERIFY(m_rig.home());
    signInAs(m_rig.server);
}

void TstMyCollectPage::cleanup()
{
    // A dialog a failed check left open.
    while (!NavigateUtils::instance().navigator()->overlays().isEmpty())
        NavigateUtils::instance().pop();
}

void TstMyCollectPage::cleanupTestCase()
{
    m_rig.stop();
}

void TstMyCollectPage::tabsLoadEachListOnce()
{
    // Taken before the page opens, so that its very first request is counted and those of earlier
    // tests are not.
    const qint64 since = m_rig.server.lastSequence();
    MyCollectViewModel *vm = openPage();
    QVERIFY(vm);
    QCOMPARE(vm->tabTitles(), (QStringList{u"单集"_s, u"合集"_s}));
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::Completed);
    QCOMPARE(vm->episodes()->rowCount(), 4);
    QList<QUrlQuery> asked = m_rig.queriesTo(kEpisodeFavourites, since);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(asked.first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    // Albums are loaded lazily: nothing is requested for them until their tab is chosen.
    QVERIFY(m_rig.queriesTo(kAlbumFavourites, since).isEmpty());
    QVERIFY(PageRig::child<QQuickItem>(m_page, u"playAllButton"_s)->isVisible());

    QSignalSpy tabChanges(vm, &MyCollectViewModel::checkedTabIndexChanged);
    m_rig.click(tab(1));
    QTRY_COMPARE(vm->albums()->status(), PagedListModel::Completed);
    QCOMPARE(vm->albums()->rowCount(), 2);
    QVERIFY(!PageRig::child<QQuickItem>(m_page, u"playAllButton"_s)->isVisible());
    m_rig.click(tab(0));
    QTRY_COMPARE(vm->checkedTabIndex(), 0);
    // Choosing the tab that is already current must not signal a change, so the spy ends at 3: to
    // albums, back to episodes, to albums again.
    vm->changeCheckedTabIndexValue(0);
    m_rig.click(tab(1));
    QTRY_COMPARE(vm->checkedTabIndex(), 1);
    // A few turns of the event loop let a surplus signal or request show itself before the counts
    // are compared.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(tabChanges.size(), 3);
    asked = m_rig.queriesTo(kAlbumFavourites, since);
    // Two visits to the album tab, one request: a list that has loaded is kept.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(m_rig.queriesTo(kEpisodeFavourites, since).size(), 1);
    QCOMPARE(vm->episodes()->rowCount(), 4);
}

// A first page that raised is asked again on the next visit to its tab; so is
// one whose request failed (a failure, never "暂无收藏的合集").
void TstMyCollectPage::albumsFirstPageThatRaisedIsAskedAgain()
{
    MyCollectViewModel *vm = openPage();
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::Completed);
    // The status is 200, but the name is a list where text is expected, so the failure arises
    // while the reply is read and not in the transfer.
    QVERIFY(m_rig.server.canned(u"GET"_s, kAlbumFavourites, 200, R"({"items":[{"id":"a","name":["x"]}]})"));
    const qint64 since = m_rig.server.lastSequence();
    vm->changeCheckedTabIndexValue(1);
    QTRY_COMPARE(vm->albums()->status(), PagedListModel::FirstPageError);
    vm->changeCheckedTabIndexValue(0);
    // The second visit fails in the other way, with a 500 from the server.
    QVERIFY(m_rig.server.failNext(u"GET"_s, kAlbumFavourites, 500));
    vm->changeCheckedTabIndexValue(1);
    QTRY_COMPARE(vm->albums()->status(), PagedListModel::FirstPageError);
    QQuickItem *list = PageRig::child<QQuickItem>(m_page, u"albumList"_s);
    QTRY_COMPARE(PageRig::statusText(list), u"加载失败，请重试"_s);
    vm->changeCheckedTabIndexValue(0);
    vm->changeCheckedTabIndexValue(1);
    // One request for each visit to the tab: the malformed reply, the 500, and the one that is
    // answered properly.
    QTRY_COMPARE(m_rig.queriesTo(kAlbumFavourites, since).size(), 3);
    QTRY_VERIFY(vm->albums()->status() == PagedListModel::Completed || vm->albums()->status() == PagedListModel::NoItems);
}

void TstMyCollectPage::playAll_data()
{
    QTest::addColumn<int>("audio");
    QTest::addColumn<int>("video");
    // Twelve rows exceed the page size of 10, so loadAll() has to fetch a second page before
    // everything can be played.
    QTest::addRow("12 loaded, 2 of them videos") << 10 << 2;
    QTest::addRow("videos only") << 0 << 2;
}

void TstMyCollectPage::playAll()
{
    QFETCH(int, audio);
    QFETCH(int, video);
    setFavourites(audio, video);
    signInAs(m_rig.server, u"user/newbie"_s);
    MyCollectViewModel *vm = openPage();
    QVERIFY(loadAll(vm));
    QCOMPARE(vm->episodes()->rowCount(), audio + video);

    ToastSpy toasts;
    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    m_rig.click(PageRig::child<QQuickItem>(m_page, u"playAllButton"_s));
    // With nothing but videos the button answers with a toast, and the player must stay closed;
    // the event loop turns give a wrong push the chance to appear.
    if (audio == 0) {
        QTRY_COMPARE(toasts.texts(), QStringList{u"没有可播放的音频节目"_s});
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(pushed.size(), 0);
        return;
    }
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed.size(), 1);
    // Play all keeps the list order and leaves the videos out: from 10 audio and 2 video episodes,
    // 10 ids remain.
    QStringList expected = m_order;
    for (const AudioBean &episode : vm->episodes()->recordsAs<AudioBean>())
        if (episode.episodeType == EpisodeTypeEnum::video)
            expected.removeAll(episode.idValue());
    // Catches videos that were not recognised by type, which would otherwise weaken the comparison
    // of the queue.
    QCOMPARE(expected.size(), audio);
    QTRY_COMPARE(queueIds(), expected);
    QTRY_COMPARE(episodeIdOf(m_rig.audio->service->currentMediaItem().value_or(MediaItem{})), expected.first());
    QVERIFY(backToPage());
}

void TstMyCollectPage::tapStartsQueueAtTheTappedEpisode()
{
    setFavourites(5, 0);
    signInAs(m_rig.server, u"user/newbie"_s);
    // An empty queue forces the first tap down the path that builds one.
    Hook::setQueue(m_rig.audio->service, {});
    MyCollectViewModel *vm = openPage();
    QTRY_COMPARE(vm->episodes()->rowCount(), 5);

    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    // The tap queues the whole list, not the tail from the tapped row: all five ids are expected,
    // with playback at index 2.
    vm->tapEpisode(2);
    QTRY_COMPARE(queueIds(), m_order);
    QTRY_COMPARE(episodeIdOf(m_rig.audio->service->currentMediaItem().value_or(MediaItem{})), m_order.at(2));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed.size(), 1);
    QVERIFY(backToPage());

    // Queued already: played where it is, the player opens once more.
    pushed.clear();
    vm->tapEpisode(4);
    QTRY_COMPARE(episodeIdOf(m_rig.audio->service->currentMediaItem().value_or(MediaItem{})), m_order.at(4));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(pushed.size(), 1);
    // The second tap moved playback to index 4 and left the queue as it was.
    QCOMPARE(queueIds(), m_order);
    QVERIFY(backToPage());
}

void TstMyCollectPage::tappedEpisodeThatCannotPlayStartsNothing()
{
    setFavourites(3, 0);
    // The middle of three, so there are playable episodes on both sides that must not be started
    // in its place.
    const QString silent = m_order.at(1);
    const qint64 size = m_rig.server.storeValue(u"SELECT size_bytes FROM episodes WHERE id = ?"_s, {silent}).toLongLong();
    // A size of 0 is what makes the episode unplayable. The old size is kept because the store
    // outlives this test.
    QCOMPARE(m_rig.server.execSql(u"UPDATE episodes SET size_bytes = 0 WHERE id = ?"_s, {silent}), 1);
    signInAs(m_rig.server, u"user/newbie"_s);
    Hook::setQueue(m_rig.audio->service, {});
    MyCollectViewModel *vm = openPage();
    QTRY_COMPARE(vm->episodes()->rowCount(), 3);
    ToastSpy toasts;
    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    vm->tapEpisode(1);
    const QString name = vm->episodes()->recordsAs<AudioBean>().at(1).nameValue();
    QTRY_COMPARE(toasts.texts(), QStringList{name + u"当前资源不可播放"_s});
    // The toast may come before a wrongly started player would, so the loop turns a little before
    // the absence is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(pushed.size(), 0);
    QVERIFY(m_rig.audio->service->queue().isEmpty());
    // Without this, setFavourites() would pass over the episode in later tests, as it picks only
    // audio with a size above 0.
    QCOMPARE(m_rig.server.execSql(u"UPDATE episodes SET size_bytes = ? WHERE id = ?"_s, {size, silent}), 1);
}

void TstMyCollectPage::unfavouriteEpisode_data()
{
    QTest::addColumn<QString>("shape");
    // True and false are the dialog's two answers; an invalid QVariant stands for closing it
    // without choosing.
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("rowsAfter");
    // The number of POST requests expected on the toggle address: a failed attempt counts, a
    // cancelled one does not.
    QTest::addColumn<int>("toggles");
    QTest::addColumn<QStringList>("toastTexts");
    // Page 0 holds the first favourite twice, then the second one.
    QTest::addRow("confirmed: every row of the episode goes") << u"twice"_s << QVariant(true) << 1 << 1
                                                              << QStringList{u"取消收藏成功"_s};
    QTest::addRow("cancelled") << u"twice"_s << QVariant(false) << 3 << 0 << QStringList{};
    QTest::addRow("closed outside") << u"twice"_s << QVariant() << 3 << 0 << QStringList{};
    QTest::addRow("episode without id") << u"noId"_s << QVariant(true) << 3 << 0 << QStringList{u"无效的节目ID"_s};
    QTest::addRow("server fails: the row stays") << u"fail"_s << QVariant(true) << 3 << 1
                                                 << QStringList{u"取消收藏失败，请重试"_s};
}

// Serves a prepared page of three rows, the first favourite twice and then the second, and asks to
// remove row 1, which is the repeated one. Success must take both copies and leave one row, which
// shows that rows are matched by episode id and not by position.
void TstMyCollectPage::unfavouriteEpisode()
{
    QFETCH(QString, shape);
    QFETCH(QVariant, answer);
    QFETCH(int, rowsAfter);
    QFETCH(int, toggles);
    QFETCH(QStringList, toastTexts);

    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    const QJsonArray items = m_rig.server.get(kEpisodeFavourites + u"?SkipCount=0&MaxResultCount=10"_s, token)
                                 .json()[u"items"_s].toArray();
    QVERIFY(items.size() >= 2);
    QJsonObject first = items.at(0).toObject();
    // Changed before the page is put together, so both copies lack the id.
    if (shape == u"noId"_s)
        first[u"id"_s] = QString();
    const QJsonObject page{{u"items"_s, QJsonArray{first, first, items.at(1)}}, {u"totalCount"_s, 3}};
    QVERIFY(m_rig.server.canned(u"GET"_s, kEpisodeFavourites, 200, QJsonDocument(page).toJson(QJsonDocument::Compact)));
    MyCollectViewModel *vm = openPage();
    QTRY_COMPARE(vm->episodes()->rowCount(), 3);
    const QString id = items.at(0)[u"id"_s].toString();
    const QString toggle = kEpisodeStem + id + u"/fav-unfav"_s;
    if (shape == u"fail"_s)
        QVERIFY(m_rig.server.failNext(u"POST"_s, toggle, 500));

    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    vm->unfavoriteEpisode(1);
    // The dialog is expected in each case, including the episode without an id.
    QVERIFY(PageRig::answerDialog(ConfirmDialogs::kCancelCollectionQml, answer));
    for (const QString &text : toastTexts)
        QTRY_VERIFY2(toasts.texts().contains(text), qPrintable(toasts.texts().join(u'|')));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    if (toastTexts.isEmpty())
        QCOMPARE(toasts.texts(), QStringList{});
    // A success toast beside the expected failure would pass the loop above, so it is ruled out
    // separately.
    if (!toastTexts.contains(u"取消收藏成功"_s))
        QVERIFY(!toasts.texts().contains(u"取消收藏成功"_s));
    QCOMPARE(vm->episodes()->rowCount(), rowsAfter);
    QCOMPARE(m_rig.requestCount(toggle, since, u"POST"_s), toggles);
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    // One remaining row means the removal went through to the server's store.
    if (rowsAfter == 1) {
        QCOMPARE(vm->episodes()->recordsAs<AudioBean>().first().idValue(), items.at(1)[u"id"_s].toString());
        // Favoured again, for the cases after this one.
        m_rig.server.send("POST", toggle, {}, {{"Authorization", "Bearer " + token.toUtf8()}});
    }
}

void TstMyCollectPage::slideActionAsksForConfirmation()
{
    MyCollectViewModel *vm = openPage();
    QTRY_COMPARE(vm->episodes()->rowCount(), 4);
    QQuickItem *list = PageRig::child<QQuickItem>(m_page, u"episodeList"_s);
    QList<QQuickItem *> rows;
    // The assignment sits inside the check so that the rows are looked up again on each retry,
    // until the list has built some.
    QTRY_VERIFY(!(rows = PageRig::visibleItems(list, u"collectEpisodeRow"_s)).isEmpty());
    QQuickItem *row = rows.first();
    QObject *swipe = row->property("swipe").value<QObject *>();
    // Slid open towards the start (the gesture itself is the control's own).
    QQmlExpression open(qmlContext(row), row, u"swipe.open(SwipeDelegate.Right)"_s);
    open.evaluate();
    QVERIFY(!open.hasError());
    // The action is looked for once the row is fully open; until then it may still be moving.
    QTRY_VERIFY2(swipe->property("complete").toBool(), qPrintable(swipe->property("position").toString()));
    QQuickItem *action = nullptr;
    QTRY_VERIFY(!PageRig::visibleItems(row, u"swipeDeleteAction"_s).isEmpty());
    action = PageRig::visibleItems(row, u"swipeDeleteAction"_s).first();
    QCOMPARE(action->width(), row->width() / 2);
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(action);
    // Declining has to slide the row shut and send nothing at all, so the last check counts
    // requests to any address.
    QVERIFY(PageRig::answerDialog(ConfirmDialogs::kCancelCollectionQml, false));
    QTRY_COMPARE(swipe->property("position").toDouble(), 0.0);
    QCOMPARE(vm->episodes()->rowCount(), 4);
    QCOMPARE(m_rig.server.requests(since).size(), 0);
}

void TstMyCollectPage::unfavouriteAlbum_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("toast");
    QTest::addRow("removed") << false << 1 << u"取消收藏成功"_s;
    QTest::addRow("server fails: the row stays") << true << 2 << u"取消收藏失败"_s;
}

void TstMyCollectPage::unfavouriteAlbum()
{
    QFETCH(bool, fail);
    QFETCH(int, rowsAfter);
    QFETCH(QString, toast);
    MyCollectViewModel *vm = openPage();
    vm->changeCheckedTabIndexValue(1);
    // Waits for the albums before the first one's id is read and its toggle address built.
    QTRY_COMPARE(vm->albums()->rowCount(), 2);
    const QString id = vm->albums()->recordsAs<AlbumBean>().first().idValue();
    const QString toggle = kAlbumStem + id + u"/fav-unfav"_s;
    if (fail)
        QVERIFY(m_rig.server.failNext(u"POST"_s, toggle, 500));
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    // Through the row's menu.
    QQuickItem *list = PageRig::child<QQuickItem>(m_page, u"albumList"_s);
    QList<QQuickItem *> buttons;
    QTRY_VERIFY(!(buttons = PageRig::visibleItems(list, u"albumMoreButton"_s)).isEmpty());
    // Picks the menu entry at index 1 directly on the button. The argument is a QVariant because
    // that is how QML functions take untyped parameters.
    QMetaObject::invokeMethod(buttons.first(), "choose", Q_ARG(QVariant, 1));
    QVERIFY(PageRig::answerDialog(ConfirmDialogs::kCancelCollectionQml, true));
    QTRY_VERIFY(toasts.texts().contains(toast));
    // The two texts exclude each other, so the opposite one must be absent.
    QVERIFY(!toasts.texts().contains(fail ? u"取消收藏成功"_s : u"取消收藏失败"_s));
    QCOMPARE(vm->albums()->rowCount(), rowsAfter);
    QCOMPARE(m_rig.requestCount(toggle, since, u"POST"_s), 1);
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    if (!fail) {
        // Guards the next line, which takes the first record and needs a list that is not empty.
        QVERIFY(!vm->albums()->recordsAs<AlbumBean>().isEmpty());
        QVERIFY(vm->albums()->recordsAs<AlbumBean>().first().idValue() != id);
        // Toggles the album back, so that the next data row finds two favourites again.
        m_rig.server.send("POST", toggle, {}, {{"Authorization", "Bearer " + m_rig.server.tokenFor().toUtf8()}});
    }
}

void TstMyCollectPage::grabs()
{
    MyCollectViewModel *vm = openPage();
    QTRY_COMPARE(vm->episodes()->rowCount(), 4);
    QVERIFY(m_rig.grab(u"my-collect-episodes"_s));
    QVERIFY(m_rig.grab(u"my-collect-episodes-wide"_s, 1280, 800));
    vm->changeCheckedTabIndexValue(1);
    QTRY_COMPARE(vm->albums()->rowCount(), 2);
    QVERIFY(m_rig.grab(u"my-collect-albums"_s));
    QVERIFY(m_rig.grab(u"my-collect-albums-wide"_s, 1280, 800));
    // Empties the newbie's favourites; the page has to be opened again under that account to show
    // the empty view.
    setFavourites(0, 0);
    signInAs(m_rig.server, u"user/newbie"_s);
    vm = openPage();
    QTRY_COMPARE(vm->episodes()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"my-collect-empty"_s));
}

QTEST_MAIN(TstMyCollectPage)
#include "tst_my_collect_page.moc"
