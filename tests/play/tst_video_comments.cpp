// The video page below the player: the author block, the comment section with
// its differences from the audio page's (one load, placeholders, the start-time
// user for deletion, the input's hint row, the counter badge), the subscribe
// and favourite toggles, a programme with comments disabled, and "重试".
#include "VideoAppRig.h"

#include "base/GlobalLoader.h"

#include <QAbstractItemModelTester>

using namespace Qt::StringLiterals;
using VideoPage::advanceUntil;
using VideoPage::sid;

namespace {
// Only the end of the path: count() compares endings, while delayNext() gets it with the
// "/api/podcast-management" prefix.
const QString kVideoCommentsPath = u"/comments/flutter/episode-comments"_s;
} // namespace

// Runs the video page in one app against a test server and a fake player. init() brings back the
// home page, clears the server, signs in and installs a fresh fake; most tests then call open(),
// which returns the page state once the video plays and its details are loaded. Page timers run on
// the rig's clock and have to be advanced, while network answers and bindings need the real event
// loop, hence the mix of advanceUntil() and QTRY macros. Requests are counted from a sequence
// number taken before the action under test.
class TstVideoComments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.start()); }
    void cleanupTestCase() { m_rig.stop(); }
    void init()
    {
        QVERIFY(m_rig.home());
        QVERIFY(m_rig.server.reset());
        m_rig.signIn(true);
        m_fakes = std::make_unique<FakeVideoPlayer::Install>();
    }
    // Runs after a failed test too. Were the old install kept, init() would build the next one
    // while it still lived, since make_unique finishes before the assignment drops the old object.
    void cleanup() { m_fakes.reset(); }

    void authorBlockAndOneLoad()
    {
        // Taken before the page opens, so that the page's first comment request is counted.
        const qint64 since = m_rig.server.lastSequence();
        VideoPlayingPageState *state = open(u"episode/3/5"_s, u"podcast/3"_s);
        QVERIFY(state);
        VideoPlayingViewModel *vm = state->viewModel();
        // Checks the model's signals and indexes through everything that follows, the reload by
        // retry() included, and reports a breach as a test failure.
        QAbstractItemModelTester tester(vm->commentList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(vm->commentList()->count(), 10);
        QTRY_COMPARE(vm->commentList()->at(0).replies.size(), 2);
        QVERIFY(m_rig.visible(u"authorBlock"_s));
        QVERIFY(!m_rig.visible(u"authorSkeleton"_s));
        QCOMPARE(m_rig.item(u"authorName"_s)->property("text").toString(), vm->podcastBean()->nameValue());
        QVERIFY(m_rig.item(u"listenerCount"_s)->property("text").toString().endsWith(u" 人收听"_s));
        QCOMPARE(badge(), u"10"_s);
        QCOMPARE(m_rig.item(u"commentCount"_s)->property("text").toString(), u"评论10"_s);
        // The loader is waited out before each picture, or it would be drawn over the page.
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_comments"_s));
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_comments_wide"_s, 1280, 800));
        // Scrolling to the end asks for nothing more.
        QQuickItem *list = m_rig.item(u"contentList"_s);
        // Repeated with pauses because a list only estimates its length until its rows are built,
        // so the end can move after a jump.
        for (int i = 0; i < 5; ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QTest::qWait(50);
        }
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_comments_scrolled"_s));
        // An unwanted request would come late; counting at once could pass before it was sent.
        QTest::qWait(300);
        QCOMPARE(count(since, kVideoCommentsPath), 1);
        QCOMPARE(vm->commentList()->count(), 10);

        // "重试" runs the details again: each comment once.
        state->retry();
        // Both conditions are needed: loading may still read false just after retry(), and the
        // second request may be counted before its answer is in. The count is 2 because the first
        // load is included.
        QVERIFY(advanceUntil(m_rig.clock, [&] { return count(since, kVideoCommentsPath) == 2 && !state->isLoadingDetails(); }));
        QTRY_COMPARE(vm->commentList()->count(), 10);
        // Ten rows with ten different ids show that the reload replaced the list. Appending would
        // give 20 rows, and a mix of old and new would repeat ids.
        QStringList ids;
        for (const CommentBean &c : vm->commentList()->comments())
            ids << c.idValue();
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 10);
    }

    // Opens the page directly instead of through open(), which would return only after the
    // details, and with them the placeholders, are done.
    void placeholdersWhileDetailsLoad()
    {
        // Only the comment request is held back, so the rest of the details can arrive while the
        // page still counts as loading.
        QVERIFY(m_rig.server.delayNext(u"GET"_s, u"/api/podcast-management"_s + kVideoCommentsPath, 1500));
        QVERIFY(m_rig.open(u"/play/video"_s, QVariant::fromValue(m_rig.clipRecord(u"episode/3/5"_s, u"podcast/3"_s))));
        VideoPlayingPageState *state = m_rig.pageState();
        QVERIFY(m_rig.visible(u"authorSkeleton"_s));
        // The details start only after this delay on the rig's clock. Without the step
        // commentsEnabled() would never turn true and the wait below would time out.
        m_rig.clock.advance(VideoPlayingPageState::kStartDelayMs);
        QTRY_VERIFY(state->viewModel()->commentsEnabled());
        QVERIFY(state->isLoadingDetails());
        QTRY_COMPARE(PageRig::visibleItems(m_rig.currentPage(), u"commentSkeleton"_s).size(), 3);
        // The author's placeholder stays until all details are in, not just until the programme is
        // known.
        QVERIFY(m_rig.visible(u"authorSkeleton"_s));
        QVERIFY(m_rig.grab(u"video_comments_loading"_s));
        QVERIFY(advanceUntil(m_rig.clock, [&] { return !state->isLoadingDetails(); }));
        QVERIFY(!m_rig.visible(u"authorSkeleton"_s));
        QTRY_COMPARE(state->viewModel()->commentList()->count(), 10);
        QVERIFY(!m_rig.visible(u"commentListSkeleton"_s));
    }

    // Deletion is judged by the user read when the page started.
    void deletionUsesStartUser_data()
    {
        QTest::addColumn<bool>("signedInAtStart");
        QTest::addRow("signed in at start") << true;
        QTest::addRow("signed in mid-page") << false;
    }
    // In the second row the page opens signed out and the sign-in follows; canDelete() must still
    // refuse the demo user's own comment. Another user's comment is refused in both rows.
    void deletionUsesStartUser()
    {
        QFETCH(bool, signedInAtStart);
        m_rig.signIn(signedInAtStart);
        VideoPlayingPageState *state = open(u"episode/3/5"_s, u"podcast/3"_s);
        QVERIFY(state);
        m_rig.signIn(true);
        QCOMPARE(state->viewModel()->canDelete(sid(u"user/demo"_s)), signedInAtStart);
        QVERIFY(!state->viewModel()->canDelete(sid(u"user/listener"_s)));
    }

    // Follows the hint row through a reply and then a new comment. The order matters: the reply
    // relies on the hint hidden by the first click, and the final counts build on the ten seeded
    // comments.
    void hintRowAndBadge()
    {
        VideoPlayingPageState *state = open(u"episode/3/5"_s, u"podcast/3"_s);
        QVERIFY(state);
        VideoPlayingViewModel *vm = state->viewModel();
        QTRY_COMPARE(vm->commentList()->count(), 10);
        QCOMPARE(hint(), u"写留言, 参与互动"_s);
        m_rig.click(m_rig.item(u"inputHint"_s));
        QVERIFY(!m_rig.visible(u"inputHint"_s));
        // "回复" on the first comment names its commenter.
        QQuickItem *reply = PageRig::visibleItems(m_rig.item(u"contentList"_s), u"replyAction"_s).value(0);
        QVERIFY(reply);
        m_rig.click(reply);
        QTRY_VERIFY(!vm->mentionUserId().isEmpty());
        // A comment may have no commenter; the name to expect is then empty.
        const QString name = vm->commentList()->at(0).commenter ? vm->commentList()->at(0).commenter->nameValue() : QString();
        QCOMPARE(vm->mentionUserName(), name);
        // The call flips the hint row. It is shown just long enough to read its text, then flipped
        // back so that the reply is sent with the input open.
        vm->changeShowInputHintValue();
        QCOMPARE(hint(), u"回复:"_s + name);
        vm->changeShowInputHintValue();
        vm->setCommentController(u"同意！"_s);
        vm->sendInput();
        // The mention is cleared once the reply has gone through, so this also waits for the
        // server's answer.
        QTRY_VERIFY(vm->mentionUserId().isEmpty());
        QCOMPARE(vm->mentionUserName(), QString());
        QCOMPARE(vm->commentController(), QString());
        // A sent reply leaves the hint row hidden, unlike a new comment, which brings it back at
        // the end of this test.
        QVERIFY(!m_rig.visible(u"inputHint"_s));
        vm->changeShowInputHintValue();
        QCOMPARE(hint(), u"写留言, 参与互动"_s);
        // The reply joins the first comment's two seeded ones, 2 + 1 = 3, and adds no row to the
        // list.
        QCOMPARE(vm->commentList()->at(0).replies.size(), 3);

        // A new comment: the heading and the badge both grow by one.
        m_rig.click(m_rig.item(u"inputHint"_s));
        vm->setCommentController(u"新的留言"_s);
        vm->sendInput();
        // With no mention set the same sendInput() makes a top-level comment: 10 + 1 = 11.
        QTRY_COMPARE(vm->commentList()->count(), 11);
        QCOMPARE(badge(), u"11"_s);
        QCOMPARE(m_rig.item(u"commentCount"_s)->property("text").toString(), u"评论11"_s);
        QVERIFY(m_rig.visible(u"inputHint"_s));
    }

    // Zero comments is not the same as comments disabled: the counter and the heading "评论0" stay,
    // and only the badge goes.
    void badgeHiddenAtZero()
    {
        VideoPlayingPageState *state = open(u"episode/2/5"_s, u"podcast/2"_s);
        QVERIFY(state);
        QVERIFY(state->viewModel()->commentsEnabled());
        QVERIFY(m_rig.visible(u"commentCounter"_s));
        QVERIFY(!m_rig.visible(u"commentBadge"_s));
        QCOMPARE(m_rig.item(u"commentCount"_s)->property("text").toString(), u"评论0"_s);
    }

    void commentsDisabled()
    {
        const qint64 since = m_rig.server.lastSequence();
        VideoPlayingPageState *state = open(u"episode/8/1"_s, u"podcast/8"_s);
        QVERIFY(state);
        QVERIFY(state->viewModel()->hasPodcastBean());
        QVERIFY(!m_rig.visible(u"commentInput"_s));
        QVERIFY(!m_rig.visible(u"commentCounter"_s));
        QVERIFY(!m_rig.visible(u"commentLabel"_s));
        // With comments disabled the page must not even ask for them; hiding the widgets is not
        // enough.
        QCOMPARE(count(since, kVideoCommentsPath), 0);
        // The star and share stand centred.
        QQuickItem *star = m_rig.item(u"favouriteButton"_s);
        QQuickItem *share = m_rig.item(u"bottomShareButton"_s);
        // Midpoint between the star's left edge and the share button's right edge, in scene
        // coordinates. Edges at 100 and 290 would give 195, the centre of a window 390 wide. Less
        // than 2 pixels off is accepted.
        const qreal middle = (star->mapToScene(QPointF(0, 0)).x() + share->mapToScene(QPointF(share->width(), 0)).x()) / 2;
        QVERIFY2(qAbs(middle - m_rig.window()->width() / 2.0) < 2, qPrintable(QString::number(middle)));
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_comments_disabled"_s));
        QTRY_VERIFY(!GlobalLoader::instance().inserted());
        QVERIFY(m_rig.grab(u"video_comments_disabled_wide"_s, 1280, 800));
    }

    void subscribeToggle_data()
    {
        QTest::addColumn<bool>("failRequest");
        QTest::addRow("answered") << false;
        QTest::addRow("request fails") << true;
    }
    void subscribeToggle()
    {
        QFETCH(bool, failRequest);
        VideoPlayingPageState *state = open(u"episode/4/5"_s, u"podcast/4"_s);
        QVERIFY(state);
        VideoPlayingViewModel *vm = state->viewModel();
        // The starting state is read, not assumed, because it decides which path the click will
        // use and which toast to expect.
        const bool before = vm->isSubscribed();
        const QString path = u"/api/podcast-management/podcast/"_s + sid(u"podcast/4"_s)
            + (before ? u"/unsubscribe"_s : u"/subscribe"_s);
        if (failRequest)
            QVERIFY(m_rig.server.failNext(u"POST"_s, path, 500));
        ToastSpy toasts;
        m_rig.click(m_rig.item(u"subscribeCapsule"_s));
        QTRY_VERIFY(!vm->subscribeBusy());
        // A failed request must leave the state alone: from unsubscribed, an answer gives
        // subscribed and a 500 gives unsubscribed still. The success toast and the button text
        // have to agree with that.
        QCOMPARE(vm->isSubscribed(), failRequest ? before : !before);
        QCOMPARE(toasts.texts().contains(before ? u"取消订阅成功"_s : u"订阅成功"_s), !failRequest);
        QCOMPARE(m_rig.item(u"subscribeText"_s)->property("text").toString(),
                 vm->isSubscribed() ? u"已订阅"_s : u"+ 订阅"_s);
    }

    void favouriteToggle_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addRow("signed in") << true;
        QTest::addRow("signed out") << false;
    }
    void favouriteToggle()
    {
        QFETCH(bool, signedIn);
        // Replaces the sign-in done by init(), and has to come before the page opens.
        m_rig.signIn(signedIn);
        VideoPlayingPageState *state = open(u"episode/4/5"_s, u"podcast/4"_s);
        QVERIFY(state);
        VideoPlayingViewModel *vm = state->viewModel();
        QVERIFY(!vm->isCollected());
        const QString path = u"/api/podcast-management/episode/"_s + sid(u"episode/4/5"_s) + u"/fav-unfav"_s;
        const qint64 since = m_rig.server.lastSequence();
        ToastSpy toasts;
        // A second tap while the first is under way sends nothing.
        QVERIFY(m_rig.server.delayNext(u"POST"_s, path, 600));
        m_rig.click(m_rig.item(u"favouriteButton"_s));
        QTRY_VERIFY(vm->collectBusy());
        // Called on the view model while the delayed first request keeps it busy. Without the 600
        // ms delay the first could already be over, and this would count as a real second toggle.
        vm->toggleFavourite();
        QTRY_VERIFY(!vm->collectBusy());
        // One request also in the signed-out row: the tap is sent and the server's refusal
        // decides, not a check on the page.
        QCOMPARE(m_rig.requestCount(path, since, u"POST"_s), 1);
        if (signedIn) {
            QVERIFY(vm->isCollected());
            QVERIFY(toasts.texts().contains(u"收藏成功"_s));
            // No longer busy, so this tap goes through and takes the favourite back.
            m_rig.click(m_rig.item(u"favouriteButton"_s));
            QTRY_VERIFY(!vm->isCollected());
            QTRY_VERIFY(toasts.texts().contains(u"取消收藏成功"_s));
        } else {
            // The 401 opens the sign-in page; the star stays as it was.
            QVERIFY(!vm->isCollected());
            QVERIFY(!toasts.texts().contains(u"取消收藏成功"_s));
            QTRY_COMPARE(m_rig.currentRoute()->location(), u"/login/main"_s);
        }
    }

    // The route carries only an episode id and no record, and the episode's answer is held back,
    // so the share button is pressed before the page has anything to share. It must answer with a
    // toast asking to wait.
    void shareWithoutMediaItem()
    {
        QVERIFY(m_rig.server.delayNext(u"GET"_s, u"/api/podcast-management/episode/"_s + sid(u"episode/3/5"_s), 1500));
        QVERIFY(m_rig.open(u"/play/video?episodeId="_s + sid(u"episode/3/5"_s)));
        ToastSpy toasts;
        m_rig.click(m_rig.item(u"bottomShareButton"_s));
        QTRY_VERIFY(toasts.texts().contains(u"节目信息加载中，请稍后重试"_s));
    }

private:
    // Opens the page with a clip record and advances the rig's clock until the video plays and the
    // details are in. Returns null when the route does not open, there is no page state or that
    // point is not reached; callers check it, since QVERIFY cannot be used in a function that
    // returns a value.
    VideoPlayingPageState *open(const QString &episodeSlug, const QString &podcastSlug)
    {
        if (!m_rig.open(u"/play/video"_s, QVariant::fromValue(m_rig.clipRecord(episodeSlug, podcastSlug))))
            return nullptr;
        VideoPlayingPageState *state = m_rig.pageState();
        if (!state || !advanceUntil(m_rig.clock, [&] { return state->isPlaying() && !state->isLoadingDetails(); }))
            return nullptr;
        // Real time for the event loop, so that bindings and list rows catch up with the state
        // before items are looked up.
        QTest::qWait(100);
        return state;
    }
    // Empty means the row is hidden, so comparing with a text checks visibility as well; badge()
    // works the same way.
    QString hint() const
    {
        return m_rig.visible(u"inputHint"_s) ? m_rig.item(u"inputHintText"_s)->property("text").toString() : QString();
    }
    QString badge() const
    {
        return m_rig.visible(u"commentBadge"_s) ? m_rig.item(u"commentBadgeText"_s)->property("text").toString() : QString();
    }
    // Counts logged requests after the given sequence number whose path ends in the suffix,
    // whatever their method.
    int count(qint64 since, const QString &suffix)
    {
        int n = 0;
        for (const QJsonValue &value : m_rig.server.requests(since))
            n += value.toObject().value(u"path").toString().endsWith(suffix) ? 1 : 0;
        return n;
    }

    // Declared before m_fakes, so that it is destroyed after it.
    VideoAppRig m_rig;
    std::unique_ptr<FakeVideoPlayer::Install> m_fakes;
};

QTEST_MAIN(TstVideoComments)
#include "tst_video_comments.moc"
