// The audio player's episode actions against the stand-in server: subscribe,
// favourite (signed in and out, failing), busy guards, the share guards and
// the share itself, the programme page and the download button.
#include "AudioPageFixture.h"
#include "PageHost.h"

#include "../share/RecordingShareSheet.h"
#include "base/ToastHost.h"
#include "service/share/ShareService.h"

#include <QClipboard>
#include <QJsonDocument>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace AudioPage;

// Runs the audio page's view model against a local server and checks the effects of each action:
// the state it leaves, the toasts shown, the requests in the server's log, and what reaches the
// share sheet, clipboard or download store. Most tests make a rig, call openFor to get a loaded
// page controller, note the log position or start a toast spy, run the action as a task and then
// compare. The order matters: spies and log marks come after loading, so the page's own start-up
// traffic is not counted. The last test does the same through the real QML page and saves
// pictures.
class TstAudioActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // When the server does not come up, its own output becomes the failure text; without it
        // the run would stop with no reason given.
        QVERIFY2(m_env.start(), qPrintable(m_env.server.output()));
        ShareService::instance().setShareSheet(&m_sheet);
    }
    void cleanupTestCase()
    {
        // The service holds a pointer to a member of this object, so it is taken back before the
        // object goes; stop() then restores the HOME variable that start() replaced.
        ShareService::instance().setShareSheet(nullptr);
        m_env.stop();
    }
    // Qt Test calls this before every data row, not just every test function, so a subscription or
    // favourite changed by one row is back at its seeded value for the next.
    void init() { m_env.reset(true); }
    void cleanup() { m_env.cleanup(); }

    void subscription_data();
    void subscription();
    void favourite_data();
    void favourite();
    void busyTogglesSendOnce();
    void shareGuards_data();
    void shareGuards();
    void shareEpisode();
    void programmeTapAsksAgainOnReturn();
    void downloadTwice();
    void grabs();

private:
    // A page controller shown for a seeded episode of podcast/1, its states loaded.
    std::unique_ptr<AudioPlayingPageState> openFor(AudioServiceRig &rig, const MediaItem &item);
    // One server serves the whole run; its data is reset per row while its address stays the same.
    AudioPage::Env m_env;
    // Lives as long as the run, so calls recorded by one test are still there in the next; tests
    // clear the list before they count.
    RecordingShareSheet m_sheet;
};

// Waits up to 10 s of real time until the programme is there and both the favourite and
// subscription queries have ended. A timeout only warns and still returns the controller, so the
// caller's own checks then fail with their own message. Callers declare the rig before the state,
// which makes the state go first.
std::unique_ptr<AudioPlayingPageState> TstAudioActions::openFor(AudioServiceRig &rig, const MediaItem &item)
{
    setPlaying(rig, item);
    auto state = std::make_unique<AudioPlayingPageState>();
    state->start(QVariantMap{});
    AudioPlayingViewModel *vm = state->viewModel();
    if (!QTest::qWaitFor([&] { return vm->hasPodcastBean() && !vm->isCollectLoading() && !vm->isSubscribeLoading(); },
                         10000))
        qWarning("the page's states did not load");
    return state;
}

void TstAudioActions::subscription_data()
{
    QTest::addColumn<QString>("podcast");   // the item's programme
    QTest::addColumn<QString>("fault");     // "", or "false" (the server answers false)
    QTest::addColumn<bool>("subscribedAfter");
    QTest::addColumn<QString>("toast");     // "" = none from the view model
    // The seeded user starts without podcast/4 and with podcast/1, so the same toggle subscribes
    // in this row and unsubscribes in the next.
    QTest::addRow("subscribe") << u"podcast/4"_s << QString() << true << u"订阅成功"_s;
    QTest::addRow("unsubscribe") << u"podcast/1"_s << QString() << false << u"取消订阅成功"_s;
    // The request itself succeeds with status 200 but its body is "false": the programme must stay
    // unsubscribed and no toast at all may appear.
    QTest::addRow("answer false") << u"podcast/4"_s << u"false"_s << false << QString();
}

void TstAudioActions::subscription()
{
    QFETCH(QString, podcast);
    QFETCH(QString, fault);
    QFETCH(bool, subscribedAfter);
    QFETCH(QString, toast);
    AudioServiceRig rig;
    auto state = openFor(rig, seededItem(u"episode/1/45"_s, podcast));
    AudioPlayingViewModel *vm = state->viewModel();
    // The endpoint depends on the state before the toggle, so it is read here, after loading and
    // before the change. For podcast/4 it is /subscribe, for podcast/1 /unsubscribe; the canned
    // answer must sit on that exact path to be used.
    const QString suffix = vm->isSubscribed() ? u"/unsubscribe"_s : u"/subscribe"_s;
    const QString path = u"/api/podcast-management/podcast/"_s + sid(podcast) + suffix;
    if (fault == u"false"_s)
        QVERIFY(m_env.server.canned(u"POST"_s, path, 200, "false"));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QVERIFY(waitTask(done(vm->changeSubscriptionValue())));
    QCOMPARE(vm->isSubscribed(), subscribedAfter);
    QVERIFY(!vm->isSubscribing());
    if (toast.isEmpty())
        QVERIFY(toasts.isEmpty());
    else
        QCOMPARE(texts(toasts), QStringList{toast});
}

void TstAudioActions::favourite_data()
{
    QTest::addColumn<QString>("episode");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("collectedAfter");
    QTest::addColumn<QStringList>("toasts");
    QTest::addRow("signed in, add") << u"episode/1/40"_s << true << false << true << QStringList{u"收藏成功"_s};
    QTest::addRow("signed in, remove") << u"episode/1/45"_s << true << false << false << QStringList{u"取消收藏成功"_s};
    // The request is still sent when signed out, as the test expects one POST in every row; the
    // state stays off and none of the view model's toasts appear.
    QTest::addRow("signed out: the server's 401 only") << u"episode/1/40"_s << false << false << false << QStringList{};
    // episode/1/45 starts as a favourite, so after the 500 the flag must still be true rather than
    // flipped ahead of the answer.
    QTest::addRow("failed request keeps the star") << u"episode/1/45"_s << true << true << true << QStringList{};
}

void TstAudioActions::favourite()
{
    QFETCH(QString, episode);
    QFETCH(bool, signedIn);
    QFETCH(bool, fail);
    QFETCH(bool, collectedAfter);
    QFETCH(QStringList, toasts);
    // init() has already signed in, so the row's own sign-in state is set up again here, before
    // the page loads anything.
    m_env.reset(signedIn);
    AudioServiceRig rig;
    auto state = openFor(rig, seededItem(episode));
    AudioPlayingViewModel *vm = state->viewModel();
    const QString path = u"/api/podcast-management/episode/"_s + sid(episode) + u"/fav-unfav"_s;
    if (fail)
        QVERIFY(m_env.server.failNext(u"POST"_s, path, 500));
    QSignalSpy spy(&ToastHost::instance(), &ToastHost::toastRequested);
    // Marks the end of the log so far; only requests after this point are counted.
    const qint64 since = m_env.server.lastSequence();
    QVERIFY(waitTask(done(vm->addOrCancelCollectEpisode())));
    QCOMPARE(m_env.requests(since, u"POST"_s, u"/fav-unfav"_s).size(), 1);
    QCOMPARE(vm->isCollected(), collectedAfter);
    QVERIFY(!vm->isCollecting());
    // Only the three texts listed below are kept. The failure text is among them on purpose: were
    // the view model to show it in the failing row, the comparison with the empty list would catch
    // it.
    QStringList fromViewModel = texts(spy);
    // The REST client's own failure toast is not the view model's.
    fromViewModel.removeIf([](const QString &t) { return t != u"收藏成功"_s && t != u"取消收藏成功"_s
                                                        && t != u"操作失败，请重试"_s; });
    QCOMPARE(fromViewModel, toasts);
}

void TstAudioActions::busyTogglesSendOnce()
{
    AudioServiceRig rig;
    auto state = openFor(rig, seededItem(u"episode/1/40"_s));
    AudioPlayingViewModel *vm = state->viewModel();
    const QString favPath = u"/api/podcast-management/episode/"_s + sid(u"episode/1/40"_s) + u"/fav-unfav"_s;
    const QString subPath = u"/api/podcast-management/podcast/"_s + sid(u"podcast/1"_s) + u"/unsubscribe"_s;
    // Each first answer is held for 400 ms, so the second call surely comes while the first is
    // still under way. Without the delay, a quick answer could let the second call toggle back and
    // send a request of its own.
    QVERIFY(m_env.server.delayNext(u"POST"_s, favPath, 400));
    QVERIFY(m_env.server.delayNext(u"POST"_s, subPath, 400));
    const qint64 since = m_env.server.lastSequence();
    // collect starts a task without waiting for it, which lets all four overlap; waitTask would
    // run them one after another.
    auto first = collect(done(vm->addOrCancelCollectEpisode()));
    auto second = collect(done(vm->addOrCancelCollectEpisode()));
    auto sub1 = collect(done(vm->changeSubscriptionValue()));
    auto sub2 = collect(done(vm->changeSubscriptionValue()));
    // The ignored second calls must end as well, not hang; the log is counted only once all four
    // are done and both busy flags are off.
    QTRY_VERIFY(first->done() && second->done() && sub1->done() && sub2->done());
    QTRY_VERIFY(!vm->isCollecting() && !vm->isSubscribing());
    QCOMPARE(m_env.requests(since, u"POST"_s, favPath).size(), 1);
    QCOMPARE(m_env.requests(since, u"POST"_s, subPath).size(), 1);
}

void TstAudioActions::shareGuards_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("toast");
    // Each row breaks one condition for sharing and names the toast that belongs to it.
    QTest::addRow("no episode") << u"noEpisode"_s << u"节目信息加载中，请稍后重试"_s;
    QTest::addRow("programme not loaded") << u"noPodcast"_s << u"播客信息正在加载中，请稍等片刻再分享"_s;
    QTest::addRow("programme without a name") << u"noName"_s << u"播客信息不完整，请稍等片刻再分享"_s;
    QTest::addRow("programme of another item") << u"otherPodcast"_s << u"节目信息正在同步中，请稍等片刻再分享"_s;
}

void TstAudioActions::shareGuards()
{
    QFETCH(QString, setup);
    QFETCH(QString, toast);
    AudioServiceRig rig;
    m_sheet.calls.clear();
    std::unique_ptr<AudioPlayingPageState> state;
    if (setup == u"noEpisode"_s) {
        // This controller is never started and the rig has no current item, so there is no episode
        // to share.
        state = std::make_unique<AudioPlayingPageState>();
    } else {
        state = openFor(rig, seededItem(u"episode/1/45"_s));
        AudioPlayingViewModel *vm = state->viewModel();
        if (setup == u"noPodcast"_s) {
            // Right after a skip the programme is cleared until it arrives again.
            vm->clearPodcastBean();
        } else if (setup == u"noName"_s) {
            // The answer has an id but no name. Asking again replaces the complete programme
            // loaded by openFor, which gives a programme that is present yet nameless, unlike the
            // cleared one above.
            QVERIFY(m_env.server.canned(u"GET"_s, u"/api/podcast-management/podcast/flutter/"_s + sid(u"podcast/1"_s), 200,
                                        "{\"id\":\"x\",\"commentsEnabled\":true}"));
            QVERIFY(waitTask(done(vm->queryPodcastDetails())));
            QVERIFY(vm->hasPodcastBean());
        } else {
            // The current item now belongs to podcast/2 while the view model is set back to
            // podcast/1, so the two disagree as they do in the middle of a change.
            MediaItem other = seededItem(u"episode/1/45"_s, u"podcast/2"_s);
            Hook::setCurrent(rig.service, other);
            vm->setPodcastId(sid(u"podcast/1"_s)); // the page has not followed yet
        }
    }
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QVERIFY(waitTask(done(state->viewModel()->shareCurrentEpisode(nullptr))));
    // The whole list is compared: exactly one toast, with this guard's text. A guard that fires
    // out of turn shows up as the wrong text, and a second toast as a longer list.
    QCOMPARE(texts(toasts), QStringList{toast});
    QVERIFY(m_sheet.calls.isEmpty());
    QVERIFY(!state->viewModel()->isSharing());
}

void TstAudioActions::shareEpisode()
{
    AudioServiceRig rig;
    // The album is given so that the play record sent after the share can be checked for it.
    MediaItem item = seededItem(u"episode/1/45"_s, u"podcast/1"_s, u"album/1/2"_s);
    item.title = u"静夜思"_s;
    auto state = openFor(rig, item);
    AudioPlayingViewModel *vm = state->viewModel();
    m_sheet.calls.clear();
    const qint64 since = m_env.server.lastSequence();
    QSignalSpy changed(vm, &AudioPlayingViewModel::changed);
    QVERIFY(waitTask(done(vm->shareCurrentEpisode(nullptr))));
    QVERIFY(!vm->isSharing());
    QVERIFY(changed.count() >= 2); // on and off
    QCOMPARE(m_sheet.calls.size(), 1);
    const QString clip = QGuiApplication::clipboard()->text();
    // Only the start is compared: the item's title, then the programme's name as loaded from the
    // server.
    QVERIFY2(clip.startsWith(u"推荐节目：静夜思\n📻 来自："_s + vm->podcastBean()->nameValue()), qPrintable(clip));
    // The record may reach the server after the share task has ended, so the log is polled. The
    // log keeps the request body as text, which is why it is parsed again below.
    QTRY_COMPARE(m_env.requests(since, u"POST"_s, u"/play-record"_s).size(), 1);
    const QJsonObject record = m_env.requests(since, u"POST"_s, u"/play-record"_s).at(0).toObject();
    const QJsonObject body = QJsonDocument::fromJson(record.value(u"body").toString().toUtf8()).object();
    QCOMPARE(body.value(u"playType").toInt(), 3);
    QCOMPARE(body.value(u"albumId").toString(), sid(u"album/1/2"_s));
}

void TstAudioActions::programmeTapAsksAgainOnReturn()
{
    AudioServiceRig rig;
    Navigator navigator;
    navigator.attach();
    navigator.start();
    auto state = openFor(rig, seededItem(u"episode/1/45"_s));
    AudioPlayingViewModel *vm = state->viewModel();
    const qint64 since = m_env.server.lastSequence();
    auto opened = collect(done(vm->openProgramme()));
    // The path is compared without its query; the programme id is checked in the route's argument
    // instead.
    QTRY_COMPARE(navigator.current()->location().section(u'?', 0, 0), u"/program/details"_s);
    QCOMPARE(navigator.current()->argument().toMap().value(u"CategoryId"_s).toString(), sid(u"podcast/1"_s));
    // The subscription may change on the programme page, so asking before the return would be too
    // early: none until the pop, then exactly one.
    QCOMPARE(m_env.count(since, kSubscribed), 0);
    navigator.pop();
    QTRY_VERIFY(opened->done());
    QTRY_COMPARE(m_env.count(since, kSubscribed), 1);
    navigator.detach();
}

void TstAudioActions::downloadTwice()
{
    AudioServiceRig rig;
    auto state = openFor(rig, seededItem(u"episode/1/45"_s));
    AudioPlayingViewModel *vm = state->viewModel();
    const QString before = vm->downloadIconPath();
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QSignalSpy changed(vm, &AudioPlayingViewModel::changed);
    vm->addDownloadTask();
    QVERIFY(changed.count() >= 1);
    // The icon must change within the call itself, with no event loop run in between, so the tap
    // is seen at once.
    QVERIFY(vm->downloadIconPath() != before);
    vm->addDownloadTask();
    QCOMPARE(texts(toasts), (QStringList{u"已加入下载列表"_s, u"已在下载列表中"_s}));
    // One task and one stored row for the episode, however the taps raced.
    const QString episode = sid(u"episode/1/45"_s);
    // Entries can be null and the episode id can be unset. The conditional covers the whole test,
    // so a matching task adds 1 and anything else 0.
    const auto taskCount = [&] {
        int n = 0;
        for (const DownloadManagerService::Task &task : DownloadManagerService::instance().tasks())
            n += task && task->episodeId.value_or(QString()) == episode ? 1 : 0;
        return n;
    };
    // Unfinished and finished rows are added together, so the count stays 1 even if the download
    // ends between two polls.
    const auto rowCount = [&] {
        int n = 0;
        const QList<LocalAudioBean> rows
            = DatabaseHelper::instance().fetchIncompleteTasks() + DatabaseHelper::instance().fetchCompletedTasks();
        for (const LocalAudioBean &row : rows)
            n += row.episodeId.value_or(QString()) == episode ? 1 : 0;
        return n;
    };
    QTRY_COMPARE(taskCount(), 1);
    QTRY_COMPARE(rowCount(), 1);
    // The polls above pass the moment the count is 1, so a late duplicate would slip by; after 300
    // ms more both counts are checked again.
    settle(300);
    QCOMPARE(taskCount(), 1);
    QCOMPARE(rowCount(), 1);
}

void TstAudioActions::grabs()
{
    AudioServiceRig rig;
    MediaItem item = seededItem(u"episode/1/45"_s);
    item.artist = u"晨读诗词"_s;
    item.extras.insert(MediaItemKeys::playingPlayCountStr, u"12.5万"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    QTRY_VERIFY(vm->hasPodcastBean() && !vm->isSubscribeLoading() && !vm->isCollectLoading());
    QTRY_COMPARE(host.find<QQuickItem>(u"subscribeText"_s)->property("text").toString(), u"已订阅"_s);
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    // A list view's origin can move away from 0 as rows are built, so the scroll offset of 420 is
    // taken from originY.
    list->setProperty("contentY", list->property("originY").toDouble() + 420);
    QVERIFY(host.grab(u"actions_subscribed.png"_s));
    QVERIFY(waitTask(done(vm->changeSubscriptionValue())));
    QCOMPARE(host.find<QQuickItem>(u"subscribeText"_s)->property("text").toString(), u"+ 订阅"_s);
    QVERIFY(host.grab(u"actions_not_subscribed.png"_s));
    // Both spinners while the answers are held back.
    QVERIFY(m_env.server.delayNext(u"GET"_s, u"/api/podcast-management/podcast/"_s + sid(u"podcast/1"_s) + kSubscribed, 1500));
    QVERIFY(m_env.server.delayNext(u"GET"_s, u"/api/podcast-management/episode/"_s + sid(u"episode/1/45"_s) + kFavorited,
                                   1500));
    // Both queries are started without waiting, so they are pending together while the window is
    // grabbed; waiting for each here would end the loading before the picture.
    auto s1 = collect(done(vm->queryPodcastSubscribe()));
    auto s2 = collect(done(vm->queryEpisodeIsCollect()));
    QTRY_VERIFY(host.find<QQuickItem>(u"subscribeSpinner"_s)->isVisible());
    QVERIFY(host.grab(u"actions_spinners.png"_s));
    QTRY_VERIFY(s1->done() && s2->done());
    // Checked last, so that a QML warning from any of the states shown above fails the test.
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// The clipboard and the page's window need a GUI application, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(TstAudioActions)
#include "tst_audio_actions.moc"
