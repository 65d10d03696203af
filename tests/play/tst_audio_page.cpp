// The audio player page as shown: routes, the fading app bar, next and
// previous, the album capsule, the loading-error banner, overlapping loads,
// a crafted deep link, and grabs of the page.
#include "AudioPageFixture.h"
#include "PageHost.h"

#include "base/ToastHost.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace AudioPage;

// Drives the real router, page and view model against a test server that runs for the whole class,
// with an AudioServiceRig supplying the audio service, its player and a clock moved by hand. A
// typical test puts an item in the rig first, then opens a PageHost or starts an
// AudioPlayingPageState, because the page reads the current item when it starts. Network answers
// arrive in real time and are awaited with the QTRY macros, while service delays pass only when
// the rig's clock is advanced. Request counts are taken from a sequence number read before the
// action, which keeps earlier traffic out.
class TstAudioPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A failed QVERIFY2 in initTestCase makes Qt Test skip the test functions, so no test runs
    // without a server.
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(m_env.server.output())); }
    void cleanupTestCase() { m_env.stop(); }
    // Qt Test calls init before every data row as well as every plain test, so the rows start from
    // the same server state.
    void init() { m_env.reset(true); }
    void cleanup() { m_env.cleanup(); }

    void routeArguments_data();
    void routeArguments();
    void barFadesWithScroll();
    void nextAtTheEndStillReloads();
    void loadingErrorBanner();
    void albumCapsule();
    void twoFastSkipsListEachCommentOnce();
    void craftedDeepLinkStaysOneSegment();
    void grabs_data();
    void grabs();

private:
    AudioPage::Env m_env;
};

void TstAudioPage::routeArguments_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("autoplay");
    QTest::addColumn<qint64>("timestamp");
    // Without a query the two routes differ: a deep link defaults to autoplay, /play/audio does
    // not. A t that is not a number becomes 0 and does not spoil the match.
    QTest::addRow("deep link without query") << u"/episode/abc"_s << true << 0LL;
    QTest::addRow("autoplay false, t 90") << u"/episode/abc?autoplay=false&t=90"_s << false << 90LL;
    QTest::addRow("t not a number") << u"/episode/abc?t=abc"_s << true << 0LL;
    QTest::addRow("/play/audio without query") << u"/play/audio"_s << false << 0LL;
}

void TstAudioPage::routeArguments()
{
    QFETCH(QString, location);
    QFETCH(bool, autoplay);
    QFETCH(qint64, timestamp);
    const RouteMatch match = AppRouter::match(location);
    QCOMPARE(match.pageName, u"AudioPlayingPage"_s);
    const QVariantMap args = match.argument.toMap();
    QCOMPARE(args.value(u"autoplay"_s).toBool(), autoplay);
    QCOMPARE(args.value(u"timestamp"_s).toLongLong(), timestamp);
    // A missing key also gives an empty string here, so the /play/audio row passes whether
    // EpisodeId is absent or empty.
    QCOMPARE(args.value(u"EpisodeId"_s).toString(), location.startsWith(u"/episode/"_s) ? u"abc"_s : QString());
}

void TstAudioPage::barFadesWithScroll()
{
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/40"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    QVERIFY(state);
    AudioPlayingViewModel *vm = state->viewModel();
    QTRY_COMPARE(vm->commentList()->count(), 10);
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    QVERIFY(list);
    // A ListView's content need not begin at 0, so the scroll distance is measured from originY.
    // Without it the offsets below would be wrong once the origin moves.
    const double originY = list->property("originY").toDouble();
    // The alpha stays 0 up to 10, then follows offset / 100 * 255: 50 gives 127.5, rounded to 128.
    // From 100 on it is held at 255.
    const QList<QPair<double, int>> rows{{0, 0}, {10, 0}, {50, 128}, {100, 255}, {300, 255}};
    for (const auto &[offset, alpha] : rows) {
        list->setProperty("contentY", originY + offset);
        // The alpha is compared without waiting, so the page has to pass the new position to the
        // view model within the property change itself.
        QCOMPARE(vm->barAlpha(), alpha);
    }
    auto *bar = host.find<QQuickItem>(u"appBar"_s);
    QCOMPARE(bar->property("color").value<QColor>().alpha(), 255);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

void TstAudioPage::nextAtTheEndStillReloads()
{
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/45"_s);
    setPlaying(rig, item);
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    QTRY_VERIFY(vm->isCollected() && vm->isSubscribed());
    // These values are the same before and after the reload, so the final state alone cannot prove
    // that one happened. The cleared moment and the request counts below do that.
    QTRY_COMPARE(vm->commentList()->count(), 5);

    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // The marks are cleared before the new answers come.
    bool resetSeen = false;
    // The cleared state lasts only until the new answers arrive, so it is caught inside the change
    // signal. The connection has to exist before the skip starts.
    connect(vm, &AudioPlayingViewModel::changed, this, [&] {
        if (!vm->isCollected() && !vm->isSubscribed() && vm->commentList()->isEmpty())
            resetSeen = true;
    });
    const qint64 since = m_env.server.lastSequence();
    auto next = startTask(vm->playNextDoSomething());
    QVERIFY(finish(rig, next));
    QVERIFY(texts(toasts).contains(u"已经是最后一首了"_s));
    QVERIFY(resetSeen);
    QTRY_VERIFY(vm->isCollected() && vm->isSubscribed());
    QTRY_COMPARE(vm->commentList()->count(), 5);
    QCOMPARE(m_env.count(since, kFavorited), 1);
    QCOMPARE(m_env.count(since, kSubscribed), 1);
    QCOMPARE(m_env.count(since, kComments), 1);
    // The podcast request may reach the server after the others have been answered, so this count
    // is awaited while the ones above are read directly.
    QTRY_COMPARE(m_env.count(since, podcastPath(u"podcast/1"_s)), 1);
}

void TstAudioPage::loadingErrorBanner()
{
    AudioServiceRig rig;
    // The retry below reloads the item, and this lets the player finish such loads without the
    // test completing them by hand.
    rig.player->setAutoCompleteLoads(600000);
    const MediaItem item = seededItem(u"episode/1/45"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *banner = host.find<QQuickItem>(u"audioErrorToast"_s);
    QVERIFY(banner);
    QVERIFY(!banner->isVisible());

    rig.service->notifyLoadingError(u"加载失败"_s, u"音频地址无法访问"_s);
    ManualClock::flush();
    auto *text = banner->findChild<QQuickItem *>(u"errorText"_s);
    QTRY_COMPARE(text->property("text").toString(), u"加载失败: 音频地址无法访问"_s);
    // The banner slides and fades in, so its resting place is awaited: the bottom edge ends 120
    // above the page's bottom. On a page 844 high that is y = 724.
    QTRY_COMPARE(banner->y(), host.item()->height() - 120 - banner->height());
    QTRY_COMPARE(banner->opacity(), 1.0);
    host.grab(u"audio_page_banner.png"_s);

    // Close: gone at once.
    QMetaObject::invokeMethod(banner->findChild<QQuickItem *>(u"closeButton"_s), "clicked");
    QCOMPARE(banner->opacity(), 0.0);
    QVERIFY(!banner->isVisible());

    // Retry: the service clears its error and reloads the item.
    rig.service->notifyLoadingError(u"加载失败"_s, u"音频地址无法访问"_s);
    ManualClock::flush();
    QTRY_VERIFY(banner->isVisible());
    // Emptying the record means the "stop" found below comes from the retry and not from the
    // earlier setup.
    rig.player->clearCalls();
    QMetaObject::invokeMethod(banner->findChild<QQuickItem *>(u"retryButton"_s), "clicked");
    ManualClock::flush();
    QVERIFY(!rig.service->currentLoadingError());
    QVERIFY(!banner->isVisible());
    // The reload runs partly on the service's clock, which stands still until it is advanced here.
    rig.clock.advance(1000);
    QTRY_VERIFY(rig.player->calls().contains(u"stop"_s));
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

void TstAudioPage::albumCapsule()
{
    // Replaces the reset(true) that init has just done, and must come before the rig and the page
    // are built.
    m_env.reset(false);
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/45"_s, u"podcast/1"_s, u"album/1/2"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *capsule = host.find<QQuickItem>(u"albumLoadingCapsule"_s);
    // The capsule also has a 3 s limit, but that runs on the rig's clock. This test never advances
    // it, so the capsule stays until the error arrives.
    QTRY_VERIFY(capsule->isVisible());
    QVERIFY(host.find<QQuickItem>(u"albumBadge"_s)->isVisible());
    host.grab(u"audio_page_album_capsule.png"_s);
    // A loading error ends it and brings the banner in.
    rig.service->notifyLoadingError(u"加载超时"_s, u"音频加载超时，请检查网络后重试"_s);
    ManualClock::flush();
    QVERIFY(!capsule->isVisible());
    QTRY_VERIFY(host.find<QQuickItem>(u"audioErrorToast"_s)->isVisible());
}

void TstAudioPage::twoFastSkipsListEachCommentOnce()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    const QList<MediaItem> queue{seededItem(u"episode/1/45"_s), seededItem(u"episode/1/40"_s),
                                 seededItem(u"episode/1/41"_s)};
    auto start = startTask(rig.service->playNewQueue(queue, 0));
    QVERIFY(rig.runUntil(start, 5000));
    AudioPlayingPageState state;
    state.start(QVariantMap{});
    AudioPlayingViewModel *vm = state.viewModel();
    QTRY_COMPARE(vm->commentList()->count(), 5);
    // Both skips start before either has finished, so their loads overlap. The queue moves from
    // episode 45 through 40 to 41, and only the last one's comments may remain.
    auto first = startTask(vm->playNextDoSomething());
    auto second = startTask(vm->playNextDoSomething());
    QVERIFY(finish(rig, first));
    QVERIFY(finish(rig, second));
    QCOMPARE(vm->episodeId(), sid(u"episode/1/41"_s));
    QTRY_COMPARE(vm->commentList()->count(), 10);
    QTRY_VERIFY(vm->hasPodcastBean());
    // Gives answers for the skipped episode time to arrive, since they could still add rows after
    // the count first reached 10.
    settle(600);
    QStringList ids;
    for (const CommentBean &c : vm->commentList()->comments()) {
        ids << c.idValue();
        QVERIFY(c.idValue().startsWith(QString()));
    }
    QCOMPARE(ids.size(), 10);
    // A page appended twice would show up as a set smaller than the list.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 10);
    for (const QString &id : ids) {
        bool ofE41 = false;
        // Ids are matched against the seeded comments e41-1 to e41-12. The page shows ten of them,
        // so this tests membership and not order.
        for (int n = 1; n <= 12; ++n)
            ofE41 = ofE41 || id == sid(u"comment/e41-%1"_s.arg(n));
        QVERIFY2(ofE41, qPrintable(id));
    }
}

void TstAudioPage::craftedDeepLinkStaysOneSegment()
{
    AudioServiceRig rig;
    const MediaItem item = seededItem(u"episode/1/45"_s);
    setPlaying(rig, item);
    const qint64 since = m_env.server.lastSequence();
    PageHost host;
    QVERIFY2(host.open(u"/episode/..%2Faccount%2Fget-mine-info"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    // The link names no known episode, so the page falls back to the item that was already
    // current.
    QTRY_COMPARE(state->viewModel()->episodeId(), sid(u"episode/1/45"_s));
    // The page's id is set before its request reaches the server.
    const QString crafted = u"/episode/flutter/../account/get-mine-info"_s;
    QTRY_VERIFY(!m_env.requests(since, u"GET"_s, crafted).isEmpty());
    bool found = false;
    // The log shows paths decoded: the whole id stays under "episode/flutter/",
    // and the server answers it as an unknown episode.
    for (const QJsonValue &r : m_env.server.requests(since)) {
        const QString path = r.toObject().value(u"path").toString();
        // The server's own log holds full paths, while m_env.requests takes them without the
        // /api/podcast-management prefix. If the id's slashes were sent unescaped, the ".." could
        // be folded away and the request would go to episode/account/get-mine-info, which the
        // other branch rejects.
        if (path.startsWith(u"/api/podcast-management/episode/flutter/"_s)) {
            found = true;
            QCOMPARE(path, u"/api/podcast-management/episode/flutter/../account/get-mine-info"_s);
        } else {
            QVERIFY2(!path.contains(u"get-mine-info"_s), qPrintable(path));
        }
    }
    // Without this, a run in which no such request was logged would pass the loop unnoticed.
    QVERIFY(found);
    // A request is logged before it is answered, so the status is awaited too.
    QTRY_COMPARE(m_env.requests(since, u"GET"_s, crafted)
                     .at(0).toObject().value(u"status").toInt(),
                 404);
}

void TstAudioPage::grabs_data()
{
    QTest::addColumn<QString>("episode");
    QTest::addColumn<QString>("podcast");
    QTest::addColumn<bool>("comments");
    QTest::addRow("comments enabled") << u"episode/1/40"_s << u"podcast/1"_s << true;
    QTest::addRow("comments disabled") << u"episode/8/1"_s << u"podcast/8"_s << false;
}

void TstAudioPage::grabs()
{
    QFETCH(QString, episode);
    QFETCH(QString, podcast);
    QFETCH(bool, comments);
    AudioServiceRig rig;
    MediaItem item = seededItem(episode, podcast);
    item.title = comments ? u"第四十期：静夜思的故事"_s : u"节目第一期"_s;
    item.artist = comments ? u"晨读诗词"_s : u"禾音节目"_s;
    item.extras.insert(MediaItemKeys::playingDescription, u"一首诗，一段故事，陪你开始新的一天。"_s);
    item.extras.insert(MediaItemKeys::playingPlayCountStr, u"1.2万"_s);
    item.extras.insert(MediaItemKeys::playingTextUrl, u"https://example.invalid/handout"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    auto *state = host.item()->property("pageState").value<AudioPlayingPageState *>();
    AudioPlayingViewModel *vm = state->viewModel();
    // Whether comments are enabled is known once the podcast has loaded, so it is read after this
    // wait.
    QTRY_VERIFY(vm->hasPodcastBean());
    QCOMPARE(vm->commentsEnabled(), comments);
    if (comments) {
        QTRY_COMPARE(vm->commentList()->count(), 10);
        // Replies come in after their comment, and the first comment shows two of them. Waiting
        // here keeps the picture from being taken half filled.
        QTRY_VERIFY(vm->commentList()->at(0).replies.size() == 2);
    }
    QTRY_VERIFY(!vm->isCollectLoading() && !vm->isSubscribeLoading());
    QCOMPARE(host.find<QQuickItem>(u"commentInput"_s)->isVisible(), comments);
    QCOMPARE(host.find<QQuickItem>(u"commentLabel"_s)->isVisible(), comments);
    const QString tag = comments ? u"comments"_s : u"no_comments"_s;
    QVERIFY(host.grab(u"audio_page_%1_390x844.png"_s.arg(tag)));
    host.resize(1280, 800);
    // The window takes its new size asynchronously, and a grab made too early would still have the
    // old width.
    QTRY_COMPARE(host.window.width(), 1280);
    QVERIFY(host.grab(u"audio_page_%1_1280x800.png"_s.arg(tag)));
    if (comments) {
        auto *list = host.find<QQuickItem>(u"contentList"_s);
        list->setProperty("contentY", list->property("originY").toDouble() + 700);
        QVERIFY(host.grab(u"audio_page_comments_scrolled_1280x800.png"_s));
    }
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TstAudioPage)
#include "tst_audio_page.moc"
