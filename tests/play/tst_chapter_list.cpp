// The play-list sheet in the running app on the stand-in: the queue tab with
// its scroll to the playing row, the history tab's states and identity rules,
// and what a tap on a row of either tab does.
#include "support/AudioAppRig.h"
#include "playback/AudioServiceRig.h"
#include "support/AppSignIn.h"
#include "support/FailOnWarnings.h"
#include "support/FakeVideoPlayer.h"
#include "support/LogCapture.h"

#include "bean/AudioBean.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "ui/SnackBarHost.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeItemStyle.h"
#include "vm/dialog/ChapterListViewModel.h"
#include "vm/play/PlayerControls.h"

using namespace Qt::StringLiterals;

namespace {

const QString kHistory = u"/api/podcast-management/play-history/flutter"_s;
const QString kAlbumEpisodes = u"/api/podcast-management/album-episode/flutter"_s;
const QString kSheet = u"dialog/ChapterListDialog.qml"_s;
const QString kWaiting = u"dialog/NormalLoadingDialog.qml"_s;

QString chapterSid(const QString &slug)
{
    return StandinServer::seedId(slug);
}

// A queued item of a seeded episode of programme 1.
MediaItem queued(int n)
{
    return testItem(chapterSid(u"episode/1/%1"_s.arg(n)), u"晨读第%1集"_s.arg(n), 40);
}

// Who asks for the history.
enum class Identity { User, Device, None };

} // namespace

class TstChapterList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void opensScrolledToThePlayingRow_data();
    void opensScrolledToThePlayingRow();
    void queueRows();
    void historyTab_data();
    void historyTab();
    void historyErrorRetries();
    void signedOutQueueShowsInHistory();
    void twoQuickTapsKeepOneAnswer();
    void audioEntryReplays();
    void slowReplayClosesBothAfterThreeSeconds();
    void replayFailure_data();
    void replayFailure();
    void videoEntryOpensAtItsSecond();
    void closeButton();
    void grabs();

private:
    void setIdentity(Identity who);
    void setQueue(const QList<MediaItem> &items, int current);
    QQuickItem *openSheet();
    QQuickItem *openHistory();
    bool tapRow(int row);
    bool runUntil(const std::function<bool()> &done, int limitMs = 10000);
    QQuickItem *list() const { return PageRig::child<QQuickItem>(m_sheet, u"chapterList"_s); }
    QQuickItem *named(const QString &name) const
    {
        return PageRig::visibleItems(m_sheet, name).value(0);
    }
    QList<QQuickItem *> rows(const QString &name) const { return PageRig::visibleItems(list(), name); }
    RouteEntry *topOverlay() const { return NavigateUtils::instance().navigator()->topOverlay(); }
    QString topOverlayFile() const { return topOverlay() ? topOverlay()->qmlFile() : QString(); }

    AudioAppRig m_rig;
    // The video page opened by a video entry plays nothing here: the real
    // player would reach for an audio device this machine may lack.
    FakeVideoPlayer::Install m_videoPlayers;
    QQuickItem *m_sheet = nullptr;
    ChapterListViewModel *m_vm = nullptr;
};

void TstChapterList::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstChapterList::init()
{
    failOnAnyWarning();
    SnackBarHost::instance().dismiss();
    setIdentity(Identity::None);
    QVERIFY(m_rig.home());
    setQueue({}, -1);
    m_sheet = nullptr;
    m_vm = nullptr;
}

void TstChapterList::cleanup()
{
    while (topOverlay())
        NavigateUtils::instance().pop();
    QTRY_VERIFY(PageRig::visibleItems(m_rig.window()->contentItem(), u"chapterListDialog"_s).isEmpty());
}

void TstChapterList::cleanupTestCase()
{
    m_rig.stop();
}

void TstChapterList::setIdentity(Identity who)
{
    UserData &store = UserData::getInstance();
    store.setStringValue(PrefKeys::id, who == Identity::User ? chapterSid(u"user/history"_s) : QString());
    store.setStringValue(PrefKeys::myDefId, who == Identity::None ? QString() : chapterSid(u"device/history"_s));
    if (who == Identity::User)
        signInAs(m_rig.server, u"user/history"_s);
    else
        signOutApp();
}

void TstChapterList::setQueue(const QList<MediaItem> &items, int current)
{
    Hook::setQueue(m_rig.audio->service, items);
    if (current >= 0)
        Hook::setCurrent(m_rig.audio->service, items.at(current));
    ManualClock::flush();
}

QQuickItem *TstChapterList::openSheet()
{
    PlayerControls::instance().showPlayListDialog();
    if (!QTest::qWaitFor([this] {
            m_sheet = PageRig::visibleItems(m_rig.window()->contentItem(), u"chapterListDialog"_s).value(0);
            return m_sheet != nullptr;
        }))
        return nullptr;
    m_vm = m_sheet->property("viewModel").value<ChapterListViewModel *>();
    return m_sheet;
}

QQuickItem *TstChapterList::openHistory()
{
    if (!m_sheet && !openSheet())
        return nullptr;
    m_rig.click(named(u"historyTab"_s));
    return m_sheet;
}

// Waits for `done` while the audio service's manual clock runs (a replay at a
// saved second waits on that clock); false when it did not hold in time.
bool TstChapterList::runUntil(const std::function<bool()> &done, int limitMs)
{
    for (int waited = 0; waited < limitMs; waited += 5) {
        if (QTest::qWaitFor(done, 5))
            return true;
        m_rig.audio->clock.advance(100);
    }
    return done();
}

// Brings a row of the sheet's list fully into view and taps its title.
bool TstChapterList::tapRow(int row)
{
    QQuickItem *view = list();
    QQuickItem *item = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 4 /* ListView.Contain */));
        item = PageRig::rowAt(view, row);
        if (!item)
            return false;
        const QRectF inView = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        return inView.top() >= 48 && inView.bottom() <= view->height();
    });
    if (!shown)
        return false;
    m_rig.click(PageRig::visibleItems(item, u"titleText"_s).value(0));
    return true;
}

// The sheet opens on the queue and scrolls, after the first frame, to the
// playing row at i × 100 + 1 over one second; not queued: no scroll.
void TstChapterList::opensScrolledToThePlayingRow_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("queuedCurrent");
    QTest::addColumn<int>("offset");
    QTest::addRow("third of eight") << 2 << true << 201;
    QTest::addRow("first") << 0 << true << 1;
    QTest::addRow("not in the queue") << 2 << false << -1;
}

void TstChapterList::opensScrolledToThePlayingRow()
{
    QFETCH(int, current);
    QFETCH(bool, queuedCurrent);
    QFETCH(int, offset);
    QList<MediaItem> items;
    for (int n = 1; n <= 8; ++n)
        items << queued(n);
    setQueue(items, current);
    if (!queuedCurrent) {
        Hook::setQueue(m_rig.audio->service, items.mid(3));
        ManualClock::flush();
    }
    QVERIFY(openSheet());
    QCOMPARE(m_vm->tabIndex(), 0);
    QTRY_COMPARE(rows(u"queueRow"_s).isEmpty(), false);
    auto *animation = PageRig::child<QObject>(m_sheet, u"scrollAnimation"_s);
    QVERIFY(animation);
    QQuickItem *view = list();
    if (offset < 0) {
        // The scroll would have been asked right after the first frame.
        QTRY_VERIFY(view->property("count").toInt() == 5);
        QCoreApplication::processEvents();
        QVERIFY(!animation->property("running").toBool());
        QCOMPARE(view->property("contentY").toReal(), view->property("originY").toReal());
        return;
    }
    QCOMPARE(animation->property("duration").toInt(), 1000);
    QCOMPARE(animation->property("easing").value<QEasingCurve>().type(), QEasingCurve::OutQuad);
    QTRY_COMPARE(animation->property("to").toReal() - view->property("originY").toReal(), qreal(offset));
    QTRY_VERIFY(!animation->property("running").toBool());
    QCOMPARE(view->property("contentY").toReal() - view->property("originY").toReal(), qreal(offset));
}

// One chapter-style row per queued item, with the programme and its menu, no
// divider; the playing one lit; a tap plays it and the sheet stays.
void TstChapterList::queueRows()
{
    QList<MediaItem> items;
    for (int n = 1; n <= 4; ++n) {
        MediaItem item = queued(n);
        item.artist = u"晨读诗词"_s;
        items << item;
    }
    setQueue(items, 1);
    QVERIFY(openSheet());
    QTRY_COMPARE(rows(u"queueRow"_s).size(), 4);
    for (int i = 0; i < 4; ++i) {
        QQuickItem *row = PageRig::rowAt(list(), i);
        QVERIFY(row);
        QCOMPARE(row->property("style").toInt(), int(EpisodeItemStyle::chapter));
        QCOMPARE(row->property("highlighted").toBool(), i == 1);
        QCOMPARE(row->property("isLast").toBool(), i == 3);
        QCOMPARE(PageRig::visibleItems(row, u"titleText"_s).value(0)->property("text").toString(), items.at(i).title);
        QCOMPARE(PageRig::visibleItems(row, u"podcastName"_s).value(0)->property("text").toString(), u"晨读诗词"_s);
        QCOMPARE(PageRig::visibleItems(row, u"episodeMoreButton"_s).size(), 1);
        QVERIFY(PageRig::visibleItems(row, u"divider"_s).isEmpty());
    }

    // The row's menu offers the share.
    QObject *menu = m_rig.openMenu(PageRig::visibleItems(PageRig::rowAt(list(), 2), u"episodeMoreButton"_s).value(0));
    QVERIFY(menu);
    QCOMPARE(PageRig::menuTexts(menu), QStringList{u"分享"_s});
    QMetaObject::invokeMethod(menu, "close");
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(topOverlayFile(), kSheet);

    QVERIFY(tapRow(3));
    QTRY_COMPARE(m_rig.audio->service->currentMediaItemMap().value(u"extras"_s).toMap().value(u"playingEpisodeId"_s).toString(),
                 chapterSid(u"episode/1/4"_s));
    QTRY_VERIFY(PageRig::rowAt(list(), 3)->property("highlighted").toBool());
    QVERIFY(!PageRig::rowAt(list(), 1)->property("highlighted").toBool());
    QCOMPARE(topOverlayFile(), kSheet);
    QCOMPARE(m_rig.audio->service->queueList().size(), 4);
}

void TstChapterList::historyTab_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("deviceIdSent");
    QTest::addColumn<int>("shown");
    QTest::addRow("signed in: no device id") << int(Identity::User) << QString() << false << 10;
    QTest::addRow("device only") << int(Identity::Device) << QString() << true << 10;
    // A listener new to this device: an id is asked for first; its history is empty.
    QTest::addRow("neither: a device id first") << int(Identity::None) << QString() << true << 0;
    QTest::addRow("a failed request reads as empty") << int(Identity::User) << u"fail"_s << false << 0;
}

// Episodes of a queue played by a listener who never opened the "me" slot (so
// no device id was stored): the reports ask for the id once and carry it, and
// the sheet's history shows what was played.
void TstChapterList::signedOutQueueShowsInHistory()
{
    setIdentity(Identity::None);
    AudioPlayerService *service = m_rig.audio->service;
    service->setReportSenderForTest({}); // the real reports, to the stand-in
    const auto quiet = qScopeGuard([service] {
        service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
    });
    const qint64 since = m_rig.server.lastSequence();
    const QList<MediaItem> items{queued(4), queued(5)};
    auto started = startTask(service->playNewQueue(items, 0));
    QVERIFY(runUntil([&] { return started->done; }));
    QVERIFY(started->error.isEmpty());
    QVERIFY(runUntil([&] { return m_rig.requestCount(u"/api/podcast-management/play-history"_s, since, u"POST"_s) >= 1; }));
    const QString device = UserData::instance().getStringValue(PrefKeys::myDefId);
    QVERIFY(!device.isEmpty());
    // Asked for once, however many reports needed it.
    QCOMPARE(m_rig.requestCount(u"/api/podcast-management/device"_s, since, u"POST"_s), 1);

    QVERIFY(openHistory());
    QTRY_VERIFY(!m_vm->isLoading());
    QTRY_VERIFY(m_vm->historyCount() >= 1);
    QCOMPARE(m_vm->historyList().at(0).episodeIdValue(), chapterSid(u"episode/1/4"_s));
    QTRY_VERIFY(!rows(u"historyRow"_s).isEmpty());
    QVERIFY(!named(u"emptyText"_s));
}

// "正在加载播放历史..." first, then the ten newest entries in history rows with
// the playing episode lit and the scroll at 1; empty: "暂无播放历史", no "重试".
void TstChapterList::historyTab()
{
    QFETCH(int, who);
    QFETCH(QString, fault);
    QFETCH(bool, deviceIdSent);
    QFETCH(int, shown);
    setIdentity(Identity(who));
    // The third newest entry of each seeded history plays, from outside the
    // queue: opening the sheet scrolls nowhere.
    const QString playing = chapterSid(who == int(Identity::Device) ? u"episode/3/2"_s : u"episode/1/11"_s);
    setQueue({queued(1)}, -1);
    Hook::setCurrent(m_rig.audio->service, testItem(playing, u"播放中"_s, 40));
    ManualClock::flush();
    QVERIFY(openSheet());
    auto *animation = PageRig::child<QObject>(m_sheet, u"scrollAnimation"_s);
    QTRY_COMPARE(rows(u"queueRow"_s).size(), 1);
    QVERIFY(!animation->property("running").toBool());
    if (fault == u"fail"_s)
        QVERIFY(m_rig.server.failNext(u"GET"_s, kHistory, 500));
    else
        QVERIFY(m_rig.server.delayNext(u"GET"_s, kHistory, 400));
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(openHistory());
    QTRY_COMPARE(m_vm->tabIndex(), 1);
    if (fault.isEmpty()) {
        QTRY_VERIFY(named(u"loadingText"_s));
        QCOMPARE(named(u"loadingText"_s)->property("text").toString(), u"正在加载播放历史..."_s);
    }
    QTRY_VERIFY(!m_vm->isLoading());

    const QList<QUrlQuery> asked = m_rig.queriesTo(kHistory, since);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryItemValue(u"MaxResultCount"_s), u"10"_s);
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
    QCOMPARE(asked.first().hasQueryItem(u"deviceId"_s), deviceIdSent);
    if (deviceIdSent) {
        const QString stored = UserData::instance().getStringValue(PrefKeys::myDefId);
        QCOMPARE(asked.first().queryItemValue(u"deviceId"_s), stored);
        if (who == int(Identity::Device))
            QCOMPARE(stored, chapterSid(u"device/history"_s));
        else
            QCOMPARE(m_rig.requestCount(u"/api/podcast-management/device"_s, since, u"POST"_s), 1);
    }

    QVERIFY(!m_vm->hasError());
    if (shown == 0) {
        QTRY_VERIFY(named(u"emptyText"_s));
        QCOMPARE(named(u"emptyText"_s)->property("text").toString(), u"暂无播放历史"_s);
        QVERIFY(!named(u"retryButton"_s));
        QVERIFY(rows(u"historyRow"_s).isEmpty());
        return;
    }
    QCOMPARE(m_vm->historyCount(), shown);
    QTRY_VERIFY(PageRig::rowAt(list(), 2));
    for (int i = 0; i < 3; ++i) {
        QQuickItem *row = PageRig::rowAt(list(), i);
        QCOMPARE(row->property("style").toInt(), int(EpisodeItemStyle::history));
        QCOMPARE(row->property("highlighted").toBool(), i == 2);
        QCOMPARE(PageRig::visibleItems(row, u"titleText"_s).value(0)->property("text").toString(),
                 m_vm->historyList().at(i).episode->nameValue());
        QCOMPARE(PageRig::visibleItems(row, u"divider"_s).size(), 1);
        QCOMPARE(PageRig::visibleItems(row, u"podcastName"_s).size(), 1);
    }
    QCOMPARE(m_vm->finderHistoryBeanIndex(playing), 2);
    // The reload emptied the list before the scroll was asked: row 0.
    QTRY_COMPARE(animation->property("to").toReal() - list()->property("originY").toReal(), qreal(1));
    // The last row has no divider.
    QVERIFY(PageRig::scrollUntil(list(), [&] { return PageRig::rowAt(list(), shown - 1) != nullptr; }));
    QQuickItem *last = PageRig::rowAt(list(), shown - 1);
    QVERIFY(last->property("isLast").toBool());
    QVERIFY(PageRig::visibleItems(last, u"divider"_s).isEmpty());
}

// A failure raised inside the view model: the error view with its text and
// "重试", which loads again.
void TstChapterList::historyErrorRetries()
{
    setIdentity(Identity::User);
    QVERIFY(openSheet());
    m_vm->failNextQueryForTest(u"unreadable"_s);
    QVERIFY(openHistory());
    QTRY_VERIFY(m_vm->hasError());
    QTRY_VERIFY(named(u"errorText"_s));
    QCOMPARE(named(u"errorText"_s)->property("text").toString(), u"加载播放历史失败，请重试"_s);
    QVERIFY(rows(u"historyRow"_s).isEmpty());
    m_rig.click(named(u"retryButton"_s));
    QTRY_COMPARE(m_vm->historyCount(), 10);
    QVERIFY(!m_vm->hasError());
    QTRY_VERIFY(!named(u"errorText"_s));
}

// A second tap while the first answer is out: the list holds one answer.
void TstChapterList::twoQuickTapsKeepOneAnswer()
{
    setIdentity(Identity::User);
    QVERIFY(openSheet());
    // Both answers are held back, so the second tap comes while the first is out.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kHistory, 400, 2));
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(named(u"historyTab"_s));
    m_rig.click(named(u"historyTab"_s));
    QTRY_COMPARE(m_rig.queriesTo(kHistory, since).size(), 2);
    QTRY_VERIFY(!m_vm->isLoading());
    QCOMPARE(m_vm->historyCount(), 10);
    QTRY_COMPARE(rows(u"historyRow"_s).isEmpty(), false);
    QVERIFY(PageRig::scrollUntil(list(), [&] { return PageRig::rowAt(list(), 9) != nullptr; }));
    QCOMPARE(list()->property("count").toInt(), 10);
}

// An audio entry: the waiting dialog over the sheet, the replay, then both closed.
void TstChapterList::audioEntryReplays()
{
    setIdentity(Identity::User);
    QVERIFY(openHistory());
    QTRY_COMPARE(m_vm->historyCount(), 10);
    LogCapture log;
    // The fifth newest entry: an audio episode without an album, at 20 s.
    const PlayHistoryBean entry = m_vm->historyList().at(4);
    QCOMPARE(entry.episodeIdValue(), chapterSid(u"episode/1/12"_s));
    QVERIFY(tapRow(4));
    QVERIFY(runUntil([&] { return !topOverlay(); }));
    QVERIFY(log.containsPart(u"Dialog recent play item clicked: "_s));
    QVERIFY(log.contains(u"Dialogs closed after successful play"_s));
    QVERIFY(!log.contains(u"Force closing dialogs after timeout"_s));
    QTRY_COMPARE(m_rig.audio->service->currentMediaItemMap().value(u"extras"_s).toMap().value(u"playingEpisodeId"_s).toString(),
                 entry.episodeIdValue());
    // The sheet's history is the new queue.
    QCOMPARE(m_rig.audio->service->queueList().size(), 10);
}

// A replay slower than the limit: both dialogs close after 3 s.
void TstChapterList::slowReplayClosesBothAfterThreeSeconds()
{
    setIdentity(Identity::User);
    QVERIFY(openHistory());
    QTRY_COMPARE(m_vm->historyCount(), 10);
    // The newest entry belongs to an album: its replay asks for the album first.
    QCOMPARE(m_vm->historyList().first().episodeIdValue(), chapterSid(u"episode/1/10"_s));
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kAlbumEpisodes, 5000));
    LogCapture log;
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(tapRow(0));
    QTRY_COMPARE(topOverlayFile(), kWaiting);
    QCOMPARE(NavigateUtils::instance().navigator()->overlays().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!topOverlay(), 8000);
    QVERIFY(log.contains(u"Force closing dialogs after timeout"_s));
    QCOMPARE(m_rig.queriesTo(kAlbumEpisodes, since).size(), 1);
    // The late replay closes nothing more.
    QVERIFY(runUntil([&] { return log.containsPart(u"Album playback started"_s); }));
    QVERIFY(!log.contains(u"Dialogs closed after successful play"_s));
    QCOMPARE(m_rig.currentRoute()->location(), u"/"_s);
}

void TstChapterList::replayFailure_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::addRow("network") << u"network unreachable"_s << u"网络错误，请检查网络连接"_s;
    QTest::addRow("anything else") << u"decoder gave up"_s << u"播放失败"_s;
}

// A failed replay: the waiting dialog closes, the sheet stays, a snack bar says why.
void TstChapterList::replayFailure()
{
    QFETCH(QString, error);
    QFETCH(QString, shown);
    setIdentity(Identity::User);
    QVERIFY(openHistory());
    QTRY_COMPARE(m_vm->historyCount(), 10);
    QSignalSpy snacks(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);
    LogCapture log;
    m_vm->failNextReplayForTest(error);
    QVERIFY(tapRow(0));
    QTRY_COMPARE(snacks.size(), 1);
    QCOMPARE(snacks.first().at(0).toString(), shown);
    QCOMPARE(snacks.first().at(2).toInt(), 3000);
    QVERIFY(log.contains(u"Error playing history item: "_s + error));
    QTRY_COMPARE(topOverlayFile(), kSheet);
    QCOMPARE(NavigateUtils::instance().navigator()->overlays().size(), 1);
}

// A video entry: the sheet closes and the video page opens at the entry's second.
void TstChapterList::videoEntryOpensAtItsSecond()
{
    setIdentity(Identity::User);
    QVERIFY(openHistory());
    QTRY_COMPARE(m_vm->historyCount(), 10);
    const PlayHistoryBean entry = m_vm->historyList().at(1);
    QCOMPARE(entry.episode->episodeType, EpisodeTypeEnum::video);
    QCOMPARE(entry.currentDuration, 5);
    LogCapture log;
    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    QVERIFY(tapRow(1));
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/video"_s);
    QVERIFY(!topOverlay());
    QCOMPARE(pushed.size(), 1);
    const AudioBean opened = m_rig.currentRoute()->argument().toMap().value(u"episode"_s).value<AudioBean>();
    QCOMPARE(opened.idValue(), entry.episodeIdValue());
    QCOMPARE(opened.currentDuration, 5);
    QVERIFY(log.contains(u"Set episode currentDuration from play history: 5s"_s));
    QTRY_VERIFY(m_rig.settled());
}

void TstChapterList::closeButton()
{
    QVERIFY(openSheet());
    QQuickItem *close = named(u"closeButton"_s);
    QVERIFY(close);
    QCOMPARE(close->property("width").toReal(), 48.0);
    m_rig.click(close);
    QTRY_VERIFY(!topOverlay());
}

void TstChapterList::grabs()
{
    QList<MediaItem> items;
    for (int n = 1; n <= 8; ++n) {
        MediaItem item = queued(n);
        item.artist = u"晨读诗词"_s;
        items << item;
    }
    setQueue(items, 2);
    QVERIFY(openSheet());
    auto *animation = PageRig::child<QObject>(m_sheet, u"scrollAnimation"_s);
    QTRY_VERIFY(animation->property("to").toReal() > 0 && !animation->property("running").toBool());
    QTRY_VERIFY(m_rig.topOverlayOpen());
    QVERIFY(m_rig.grab(u"chapter-list-queue"_s));
    QVERIFY(m_rig.grab(u"chapter-list-queue-wide"_s, 1280, 800));

    setIdentity(Identity::User);
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kHistory, 1500));
    QVERIFY(openHistory());
    QTRY_VERIFY(named(u"loadingText"_s));
    QVERIFY(m_rig.grab(u"chapter-list-history-loading"_s));
    QTRY_COMPARE(m_vm->historyCount(), 10);
    QTRY_VERIFY(!animation->property("running").toBool());
    QVERIFY(m_rig.grab(u"chapter-list-history"_s));
    QVERIFY(m_rig.grab(u"chapter-list-history-wide"_s, 1280, 800));

    setIdentity(Identity::None);
    m_rig.click(named(u"historyTab"_s));
    QTRY_VERIFY(named(u"emptyText"_s));
    QVERIFY(m_rig.grab(u"chapter-list-history-empty"_s));
    m_vm->failNextQueryForTest(u"unreadable"_s);
    m_rig.click(named(u"historyTab"_s));
    QTRY_VERIFY(named(u"errorText"_s));
    QVERIFY(m_rig.grab(u"chapter-list-history-error"_s));
}

QTEST_MAIN(TstChapterList)
#include "tst_chapter_list.moc"
