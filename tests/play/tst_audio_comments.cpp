// The audio player's comment section against the stand-in server: comment and
// reply paging through the request log, sending comments and replies,
// deleting after confirmation, plain-text rendering, comments disabled.
#include "AudioPageFixture.h"
#include "PageHost.h"

#include "base/ToastHost.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace AudioPage;

namespace {
// The request log is queried with this short path, while failNext() needs it with the
// "/api/podcast-management" prefix, so the tests add that prefix where they plant a failure.
const QString kCreate = u"/comments/create-episode-comment"_s;
} // namespace

// One server environment serves the whole run, while each test builds its own AudioServiceRig and
// page or page state. The tests set up a known episode, mark a point in the request log, act
// through the view model, then compare the log and the comment list with what they held before.
class TstAudioComments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(m_env.server.output())); }
    void cleanupTestCase() { m_env.stop(); }
    // Paging tests count requests from sequence 0 and expect exactly one match, so requests left
    // over from an earlier test function must not count here.
    void init() { m_env.reset(true); }
    void cleanup() { m_env.cleanup(); }

    void commentPaging();
    void replyPaging();
    void send_data();
    void send();
    void reply_data();
    void reply();
    void remove_data();
    void remove();
    void htmlShownLiterally();
    void commentsDisabled();
    void sectionGrab();

private:
    // The caller owns the returned state. The rig is declared before it in each test and so is
    // destroyed after it.
    std::unique_ptr<AudioPlayingPageState> openFor(AudioServiceRig &rig, const QString &episode,
                                                   const QString &podcast = u"podcast/1"_s);
    AudioPage::Env m_env;
};

// Makes the episode the playing item first, then starts a page state without any QML and waits up
// to 10 seconds for its comments. The tests take their "before" counts right after this, so the
// first page must already be in.
std::unique_ptr<AudioPlayingPageState> TstAudioComments::openFor(AudioServiceRig &rig, const QString &episode,
                                                                 const QString &podcast)
{
    const MediaItem item = seededItem(episode, podcast);
    setPlaying(rig, item);
    auto state = std::make_unique<AudioPlayingPageState>();
    state->start(QVariantMap{});
    AudioPlayingViewModel *vm = state->viewModel();
    // Loaded: the programme, the first page and its replies.
    const bool loaded = QTest::qWaitFor(
        [&] {
            // The empty check matters: with no comments yet, 0 reply requests >= 0 comments would
            // pass at once. With a first page of 10, at least 10 reply requests must be logged.
            return vm->hasPodcastBean() && !vm->commentList()->isEmpty()
                   && m_env.count(0, kReplies) >= vm->commentList()->count();
        },
        10000);
    // Only a warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns a pointer. The caller's own checks then fail.
    if (!loaded)
        qWarning("the comment section did not load");
    // A logged request does not show that its answer has reached the list, so the last replies get
    // a moment to land.
    settle(200);
    return state;
}

// Walks the 25 comments of this episode as pages of 10, 10 and 5. A full page keeps
// hasMoreComments() true, and the short one ends the paging.
void TstAudioComments::commentPaging()
{
    AudioServiceRig rig;
    auto state = openFor(rig, u"episode/1/42"_s);
    AudioPlayingViewModel *vm = state->viewModel();
    // Checks the model's signals and indexes while pages are added, and reports a breach as a
    // failure of this test.
    QAbstractItemModelTester tester(vm->commentList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(vm->commentList()->count(), 10);
    QVERIFY(vm->hasMoreComments()); // a page of 10: pull-up stays on
    QVERIFY(waitTask(done(vm->loadMoreDoSomething())));
    QTRY_COMPARE(vm->commentList()->count(), 20);
    QVERIFY(vm->hasMoreComments());
    QVERIFY(waitTask(done(vm->loadMoreDoSomething())));
    QTRY_COMPARE(vm->commentList()->count(), 25);
    QTRY_VERIFY(!vm->hasMoreComments()); // a page of 5: off
    // The skips are 0, 10 and 20. Exactly one request for each shows that no page was fetched
    // twice or passed over.
    for (int page = 0; page < 3; ++page)
        QCOMPARE(m_env.count(0, kComments, {{u"SkipCount"_s, page * 10}, {u"MaxResultCount"_s, 10}}), 1);
}

// The first reply page asks for 2 and later ones for 5, each skipping the replies already held.
// For the first comment that gives 2, then 2 + 5 = 7, then 7 + 2 = 9, where the short page ends
// it.
void TstAudioComments::replyPaging()
{
    AudioServiceRig rig;
    auto state = openFor(rig, u"episode/1/42"_s);
    AudioPlayingViewModel *vm = state->viewModel();
    const QString nine = sid(u"comment/e42-1"_s);
    const QString two = sid(u"comment/e42-2"_s);
    const QString one = sid(u"comment/e42-3"_s);
    // Looks the comment up anew at each call, so a check sees the list as it stands after the
    // latest page. The id must be in the list.
    auto row = [&](const QString &id) { return vm->commentList()->at(vm->commentList()->indexOfId(id)); };
    QCOMPARE(m_env.count(0, kReplies, {{u"repliedCommentId"_s, nine}, {u"SkipCount"_s, 0}, {u"MaxResultCount"_s, 2}}), 1);
    QVERIFY(row(nine).hasMoreReplies);  // 2 of 2 asked
    QVERIFY(row(two).hasMoreReplies);   // exactly 2: the next page may hold more
    QVERIFY(!row(one).hasMoreReplies);  // 1: no "展开更多评论"
    QVERIFY(waitTask(done(vm->showMoreReplyComment(nine))));
    QCOMPARE(m_env.count(0, kReplies, {{u"repliedCommentId"_s, nine}, {u"SkipCount"_s, 2}, {u"MaxResultCount"_s, 5}}), 1);
    QCOMPARE(row(nine).replies.size(), 7);
    QVERIFY(row(nine).hasMoreReplies); // 5 of 5
    QVERIFY(waitTask(done(vm->showMoreReplyComment(nine))));
    QCOMPARE(m_env.count(0, kReplies, {{u"repliedCommentId"_s, nine}, {u"SkipCount"_s, 7}, {u"MaxResultCount"_s, 5}}), 1);
    QCOMPARE(row(nine).replies.size(), 9);
    QVERIFY(!row(nine).hasMoreReplies); // 2 of 5
    QVERIFY(waitTask(done(vm->showMoreReplyComment(two))));
    QCOMPARE(row(two).replies.size(), 2);
    QVERIFY(!row(two).hasMoreReplies); // an empty page
}

// posted tells whether a request leaves the client, listed whether a new comment appears. They
// differ when the server is asked but nothing is added, and in those rows the input keeps its
// text.
void TstAudioComments::send_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("failStatus"); // 0: the server's own answer
    QTest::addColumn<bool>("posted");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("textAfter");
    QTest::addRow("empty") << QString() << 0 << false << false << QString();
    // Three spaces are not an empty text, so they pass the client's check and are posted. No
    // failure is planted, yet no comment is listed and the text stays.
    QTest::addRow("spaces are sent as typed") << u"   "_s << 0 << true << false << u"   "_s;
    QTest::addRow("success") << u"好节目！"_s << 0 << true << true << QString();
    QTest::addRow("failure keeps the text") << u"一段很长的留言"_s << 500 << true << false << u"一段很长的留言"_s;
}

void TstAudioComments::send()
{
    QFETCH(QString, text);
    QFETCH(int, failStatus);
    QFETCH(bool, posted);
    QFETCH(bool, listed);
    QFETCH(QString, textAfter);
    AudioServiceRig rig;
    auto state = openFor(rig, u"episode/1/41"_s);
    AudioPlayingViewModel *vm = state->viewModel();
    const int before = vm->commentList()->count();
    // Planted after openFor(), just before sending, so that the failure meets this POST.
    if (failStatus)
        QVERIFY(m_env.server.failNext(u"POST"_s, u"/api/podcast-management"_s + kCreate, failStatus));
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // Later log queries start from this mark and leave out the traffic of loading the page.
    const qint64 since = m_env.server.lastSequence();
    vm->setCommentController(text);
    QVERIFY(waitTask(done(vm->sendCommentToServer())));
    const QJsonArray sent = m_env.requests(since, u"POST"_s, kCreate);
    QCOMPARE(sent.size(), posted ? 1 : 0);
    if (posted) {
        // The log keeps the request body as a string, so it has to be parsed again before its
        // fields can be compared.
        const QJsonObject body = QJsonDocument::fromJson(sent.at(0).toObject().value(u"body").toString().toUtf8()).object();
        QCOMPARE(body.value(u"text").toString(), text);
        QCOMPARE(body.value(u"EpisodeId").toString(), sid(u"episode/1/41"_s));
    } else {
        // Comparing the whole list also proves that the toast is shown once and that no other
        // comes with it.
        QCOMPARE(texts(toasts), QStringList{u"不能发送空消息!"_s});
    }
    QCOMPARE(vm->commentList()->count(), before + (listed ? 1 : 0));
    // A new comment goes to the top of the list, not after the last loaded page.
    if (listed)
        QCOMPARE(vm->commentList()->at(0).textValue(), text);
    QCOMPARE(vm->commentController(), textAfter);
}

void TstAudioComments::reply_data()
{
    QTest::addColumn<bool>("withCommenter");
    QTest::addColumn<int>("failStatus");
    QTest::addColumn<bool>("appended");
    QTest::addRow("success") << true << 0 << true;
    QTest::addRow("failure keeps text and target") << true << 500 << false;
    // Nothing fails here: appended is false because the text becomes a comment of its own, and
    // reply() returns before it reads that column's branch.
    QTest::addRow("no commenter id: a new comment") << false << 0 << false;
}

void TstAudioComments::reply()
{
    QFETCH(bool, withCommenter);
    QFETCH(int, failStatus);
    QFETCH(bool, appended);
    AudioServiceRig rig;
    auto state = openFor(rig, u"episode/1/41"_s);
    AudioPlayingViewModel *vm = state->viewModel();
    // A copy taken before sending, so target.replyCount still holds the old number when the list's
    // own entry is compared with it.
    const CommentBean target = vm->commentList()->at(1);
    const int repliesBefore = target.replies.size();
    const int countBefore = vm->commentList()->count();
    vm->setReplyCommentValue(target.idValue(), withCommenter ? target.commenterIdValue() : QString());
    vm->setCommentController(u"同意"_s);
    if (failStatus)
        QVERIFY(m_env.server.failNext(u"POST"_s, u"/api/podcast-management"_s + kCreate, failStatus));
    const qint64 since = m_env.server.lastSequence();
    // Returns no task to wait for, unlike sendCommentToServer(), so the checks poll the log and
    // the list instead.
    vm->sendInput();
    QTRY_COMPARE(m_env.requests(since, u"POST"_s, kCreate).size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(
        m_env.requests(since, u"POST"_s, kCreate).at(0).toObject().value(u"body").toString().toUtf8()).object();
    if (!withCommenter) {
        // Nobody addressed: the send action posts a new comment.
        QVERIFY(!body.contains(u"repliedCommentId"));
        QTRY_COMPARE(vm->commentList()->count(), countBefore + 1);
        return;
    }
    QCOMPARE(body.value(u"repliedCommentId").toString(), target.idValue());
    QCOMPARE(body.value(u"mentionUserId").toString(), target.commenterIdValue());
    if (appended) {
        QTRY_COMPARE(vm->commentList()->at(1).replies.size(), repliesBefore + 1);
        QCOMPARE(vm->commentList()->at(1).replies.last().textValue(), u"同意"_s);
        // The count follows the stored reply at once.
        QCOMPARE(vm->commentList()->at(1).replyCount, target.replyCount + 1);
        // A stored reply clears the target and the text together, so the next text typed would not
        // be sent to the same listener.
        QCOMPARE(vm->mentionUserId(), QString());
        QCOMPARE(vm->repliedCommentId(), QString());
        QCOMPARE(vm->commentController(), QString());
    } else {
        // The lists are unchanged before the answer too, so checking at once would prove nothing.
        // The test waits for the logged 500, then lets the view model handle it.
        QTRY_COMPARE(m_env.requests(since, u"POST"_s, kCreate).at(0).toObject().value(u"status").toInt(), 500);
        settle(200);
        QCOMPARE(vm->commentList()->at(1).replies.size(), repliesBefore);
        QCOMPARE(vm->commentController(), u"同意"_s);
        QCOMPARE(vm->repliedCommentId(), target.idValue());
    }
}

void TstAudioComments::remove_data()
{
    QTest::addColumn<QString>("what");   // "comment" or "reply"
    // An invalid QVariant stands for a dialog closed without an answer, which differs from an
    // explicit false but must delete nothing either.
    QTest::addColumn<QVariant>("answer"); // the dialog's result
    QTest::addColumn<bool>("serverFalse");
    QTest::addColumn<bool>("gone");
    QTest::addRow("own comment, confirmed") << u"comment"_s << QVariant(true) << false << true;
    QTest::addRow("own reply, confirmed") << u"reply"_s << QVariant(true) << false << true;
    QTest::addRow("cancelled") << u"comment"_s << QVariant(false) << false << false;
    QTest::addRow("dismissed") << u"comment"_s << QVariant() << false << false;
    // The request succeeds with status 200 and the body "false", so the status alone must not
    // remove the comment from the list.
    QTest::addRow("server answers false") << u"comment"_s << QVariant(true) << true << false;
}

// Runs the deletion up to its dialog, answers or dismisses that, then checks the log and the list.
// A Navigator is attached because the dialog opens as its overlay.
void TstAudioComments::remove()
{
    QFETCH(QString, what);
    QFETCH(QVariant, answer);
    QFETCH(bool, serverFalse);
    QFETCH(bool, gone);
    AudioServiceRig rig;
    Navigator navigator;
    navigator.attach();
    navigator.start();
    auto state = openFor(rig, u"episode/1/42"_s);
    AudioPlayingViewModel *vm = state->viewModel();
    const QString demo = sid(u"user/demo"_s);
    // e42-7 is user/demo's; e42-1's third reply too.
    const bool reply = what == u"reply"_s;
    const QString parentId = sid(u"comment/e42-1"_s);
    // The first page holds only 2 replies, so the third, which the reply row deletes, needs this
    // further page. The counts below are taken after it for the same reason.
    QVERIFY(waitTask(done(vm->showMoreReplyComment(parentId))));
    const int parentRow = vm->commentList()->indexOfId(parentId);
    const QString id = reply ? sid(u"comment/e42-1/reply-3"_s) : sid(u"comment/e42-7"_s);
    QVERIFY(vm->canDelete(demo, reply));
    QVERIFY(!vm->canDelete(sid(u"user/listener"_s), reply)); // someone else's: nothing offered
    const int countBefore = vm->commentList()->count();
    const int repliesBefore = vm->commentList()->at(parentRow).replies.size();
    const int replyCountBefore = vm->commentList()->at(parentRow).replyCount;
    if (serverFalse)
        QVERIFY(m_env.server.canned(u"DELETE"_s, u"/api/podcast-management/comments/flutter/"_s + id, 200, "false"));
    const qint64 since = m_env.server.lastSequence();
    // The task cannot finish until the dialog is answered, so it is started and held here. Waiting
    // for it on this line would block the test.
    auto removal = collect(done(vm->confirmAndDelete(id, reply, reply ? parentId : QString())));
    QTRY_VERIFY(navigator.topOverlay());
    QCOMPARE(navigator.topOverlay()->qmlFile(), u"dialog/DeleteConfirmDialog.qml"_s);
    if (answer.isValid())
        navigator.pop(answer);
    else
        navigator.dismissOverlay(navigator.topOverlay());
    QTRY_VERIFY(removal->done());
    // An invalid answer converts to false, so both cancelling and dismissing expect 0 requests.
    // When the server answers false, the request was still sent once.
    QCOMPARE(m_env.requests(since, u"DELETE"_s, id).size(), answer.toBool() ? 1 : 0);
    if (reply) {
        QCOMPARE(vm->commentList()->at(parentRow).replies.size(), repliesBefore - (gone ? 1 : 0));
        // The shown total must fall along with the loaded replies, as it counts replies that may
        // not be loaded yet.
        QCOMPARE(vm->commentList()->at(parentRow).replyCount, replyCountBefore - (gone ? 1 : 0));
    } else {
        QCOMPARE(vm->commentList()->count(), countBefore - (gone ? 1 : 0));
        QCOMPARE(vm->commentList()->indexOfId(id) < 0, gone);
    }
    navigator.detach();
}

void TstAudioComments::htmlShownLiterally()
{
    AudioServiceRig rig;
    const QString html = u"<b>x</b><img src=http://127.0.0.1:9/pic.png>"_s;
    MediaItem item = seededItem(u"episode/1/41"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    AudioPlayingViewModel *vm = host.item()->property("pageState").value<AudioPlayingPageState *>()->viewModel();
    QTRY_COMPARE(vm->commentList()->count(), 10);
    vm->setCommentController(html);
    QVERIFY(waitTask(done(vm->sendCommentToServer())));
    QCOMPARE(vm->commentList()->at(0).textValue(), html);
    QQuickItem *shown = nullptr;
    // The lambda runs again at each retry, because the row for the new comment may be created some
    // time after the model changes.
    QTRY_VERIFY([&] {
        for (auto *label : host.items(u"commentText"_s)) {
            if (label->property("text").toString() == html)
                shown = label;
        }
        return shown != nullptr;
    }());
    // The text property returns the markup unchanged in any format, so only the format proves that
    // it is drawn as plain characters.
    QCOMPARE(shown->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

void TstAudioComments::commentsDisabled()
{
    AudioServiceRig rig;
    MediaItem item = seededItem(u"episode/8/1"_s, u"podcast/8"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s), qPrintable(host.qml.warningText()));
    AudioPlayingViewModel *vm = host.item()->property("pageState").value<AudioPlayingPageState *>()->viewModel();
    QTRY_VERIFY(vm->hasPodcastBean());
    QVERIFY(!vm->commentsEnabled());
    // Label and input still exist in the page and are merely hidden, whereas no comment rows are
    // created at all.
    QVERIFY(!host.find<QQuickItem>(u"commentLabel"_s)->isVisible());
    QVERIFY(!host.find<QQuickItem>(u"commentInput"_s)->isVisible());
    QVERIFY(host.items(u"commentItem"_s).isEmpty());
    // Pull-up still asks for pages, kept but not shown.
    const qint64 since = m_env.server.lastSequence();
    const int listed = vm->commentList()->count();
    QVERIFY(waitTask(done(vm->loadMoreDoSomething())));
    // The next page starts after the comments listed.
    QTRY_COMPARE(m_env.count(since, kComments, {{u"SkipCount"_s, listed}}), 1);
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// Takes a picture of the comment section with an expanded reply list and a long text in the input.
// Apart from the loading checks, only QML warnings or a failed grab make it fail.
void TstAudioComments::sectionGrab()
{
    AudioServiceRig rig;
    MediaItem item = seededItem(u"episode/1/42"_s);
    setPlaying(rig, item);
    PageHost host;
    QVERIFY2(host.open(u"/play/audio"_s, 390, 844), qPrintable(host.qml.warningText()));
    AudioPlayingViewModel *vm = host.item()->property("pageState").value<AudioPlayingPageState *>()->viewModel();
    QTRY_COMPARE(vm->commentList()->count(), 10);
    QTRY_VERIFY(vm->commentList()->at(0).replies.size() == 2);
    QVERIFY(waitTask(done(vm->showMoreReplyComment(sid(u"comment/e42-1"_s)))));
    vm->setCommentController(u"写下我的想法：这一期的朗读节奏很舒服，希望多讲讲诗人的故事。"_s);
    auto *list = host.find<QQuickItem>(u"contentList"_s);
    // A list's origin can move away from 0 as its content changes, so the scroll distance is added
    // to originY.
    list->setProperty("contentY", list->property("originY").toDouble() + 560);
    QVERIFY(host.grab(u"comments_section.png"_s));
    QVERIFY2(host.qml.warnings().isEmpty(), qPrintable(host.qml.warningText()));
}

// The test class is declared in a .cpp file, so its moc output has to be included here for
// Q_OBJECT to link.
QTEST_MAIN(TstAudioComments)
#include "tst_audio_comments.moc"
