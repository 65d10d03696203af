// The comment sections of the audio and the video page in the running app,
// driven as a desktop listener drives them: a hold (or a right click) on a
// comment or on one of its replies acts on that one alone, and the wheel,
// End, Page Down and the scroll bar reach the end of the comments, where the
// audio page asks for the next page once (the video page has only its first).
#include "VideoPageFixture.h"
#include "support/AudioAppRig.h"

#include "base/GlobalLoader.h"
#include "vm/play/PlayingBaseViewModel.h"

#include <QSignalSpy>
#include <QStyleHints>
#include <QUuid>

using namespace Qt::StringLiterals;
using AudioPage::settle;
using AudioPage::sid;

namespace CommentDesktop {
const QString kCommentsPath = u"/api/podcast-management/comments/flutter/episode-comments"_s;
const QString kDeletePath = u"/api/podcast-management/comments/flutter/"_s;

// The episode with many comments each page shows, and user/demo's own comment
// on it (its commenters take turns, every fourth is user/demo's).
struct Episode
{
    QString location;
    QString episode;
    QString podcast;
    QString ownComment;
    QString othersComment;
};
const Episode kAudio{u"/play/audio"_s, u"episode/1/42"_s, u"podcast/1"_s, u"comment/e42-3"_s, u"comment/e42-1"_s};
const Episode kVideo{u"/play/video"_s, u"episode/3/5"_s, u"podcast/3"_s, u"comment/v35-3"_s, u"comment/v35-1"_s};
const Episode &episodeOf(const QString &page)
{
    return page == u"audio"_s ? kAudio : kVideo;
}
} // namespace CommentDesktop

class TstCommentDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_rig.start());
        // The preferences store as loaded at start-up, so the user id set below stays.
        UserData::getInstance();
    }
    void init()
    {
        failOnAnyWarning();
        QVERIFY(m_rig.home());
        QVERIFY(m_rig.server.reset());
        UserData::instance().setStringValue(PrefKeys::id, sid(u"user/demo"_s));
        signInAs(m_rig.server);
        m_fakes = std::make_unique<FakeVideoPlayer::Install>();
    }
    void cleanup()
    {
        while (NavigateUtils::instance().navigator()->topOverlay())
            NavigateUtils::instance().pop();
        QVERIFY(m_rig.home());
        m_fakes.reset();
    }
    void cleanupTestCase() { m_rig.stop(); }

    void holdActsOnWhatIsUnderThePointer_data();
    void holdActsOnWhatIsUnderThePointer();
    void endOfTheComments_data();
    void endOfTheComments();
    void replyNamesItsCommentAndCounts_data();
    void replyNamesItsCommentAndCounts();
    void pagingAfterADeleteShowsEachOnce();
    void spaceStaysWithThePlayer_data();
    void spaceStaysWithThePlayer();

private:
    QQuickItem *openPage(const QString &page);
    PlayingBaseViewModel *viewModel() const
    {
        return qobject_cast<PlayingBaseViewModel *>(m_rig.currentPage()->property("vm").value<QObject *>());
    }
    QQuickItem *list() const { return PageRig::child<QQuickItem>(m_rig.currentPage(), u"contentList"_s); }
    QString addReply(const QString &parentSlug, const QString &commenterSlug, const QString &text);
    QQuickItem *commentRow(const QString &id) const;
    QQuickItem *replyRow(QQuickItem *comment, const QString &id) const;
    void showRow(const QString &id);
    bool onScreen(QQuickItem *item) const;
    bool loaderGone() const { return QTest::qWaitFor([] { return !GlobalLoader::instance().isShowing(); }, 10000); }
    QStringList deleted(qint64 since);
    bool stored(const QString &id) { return m_rig.server.execSql(u"SELECT COUNT(*) FROM comments WHERE id = ?"_s, {id}) == 1; }
    QStringList skipsAsked(qint64 since);

    AudioAppRig m_rig;
    std::unique_ptr<FakeVideoPlayer::Install> m_fakes;
};

// Opens the page of the episode with many comments and waits until its first
// page of comments and their first replies are in and nothing is loading.
QQuickItem *TstCommentDesktop::openPage(const QString &page)
{
    const CommentDesktop::Episode &e = CommentDesktop::episodeOf(page);
    QQuickItem *shown = nullptr;
    if (page == u"audio"_s) {
        AudioPage::setPlaying(*m_rig.audio, AudioPage::seededItem(e.episode, e.podcast));
        shown = m_rig.open(e.location);
    } else {
        shown = m_rig.open(e.location, QVariant::fromValue(VideoPage::clipRecord(m_rig.server, e.episode, e.podcast)));
    }
    if (!shown)
        return nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            PlayingBaseViewModel *vm = viewModel();
            if (!vm || vm->commentList()->count() != 10)
                return false;
            for (const CommentBean &comment : vm->commentList()->comments()) {
                if (comment.replyCount > 0 && comment.replies.isEmpty())
                    return false;
            }
            return true;
        },
        15000);
    if (!loaded || !loaderGone())
        return nullptr;
    return shown;
}

// A reply under a seeded comment, made at the stand-in; it sorts after the
// replies already there and before none, so the first reply page brings it
// when the comment has at most one reply before.
QString TstCommentDesktop::addReply(const QString &parentSlug, const QString &commenterSlug, const QString &text)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 added = m_rig.server.execSql(
        u"INSERT INTO comments (id, entity_type, episode_id, podcast_id, replied_comment_id, commenter_id, text, "
        "created_at) SELECT ?, entity_type, episode_id, podcast_id, id, ?, ?, created_at FROM comments WHERE id = ?"_s,
        {id, sid(commenterSlug), text, sid(parentSlug)});
    return added == 1 ? id : QString();
}

QQuickItem *TstCommentDesktop::commentRow(const QString &id) const
{
    for (QQuickItem *row : PageRig::visibleItems(list(), u"commentItem"_s)) {
        if (row->property("commentId").toString() == id)
            return row;
    }
    return nullptr;
}

QQuickItem *TstCommentDesktop::replyRow(QQuickItem *comment, const QString &id) const
{
    for (QQuickItem *row : PageRig::visibleItems(comment, u"replyItem"_s)) {
        if (row->property("reply").toMap().value(u"id"_s).toString() == id)
            return row;
    }
    return nullptr;
}

// The comment's row brought to the middle of the list, clear of the bars.
void TstCommentDesktop::showRow(const QString &id)
{
    const int index = viewModel()->commentList()->indexOfId(id);
    QVERIFY(index >= 0);
    QTRY_VERIFY([&] {
        QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1 /* Center */));
        QQuickItem *row = commentRow(id);
        return row && onScreen(row);
    }());
    QTRY_VERIFY(!list()->property("moving").toBool());
}

bool TstCommentDesktop::onScreen(QQuickItem *item) const
{
    QQuickItem *view = list();
    const QRectF shown = view->mapRectToScene(QRectF(0, 60, view->width(), view->height() - 60));
    return shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
}

// The ids the app asked the stand-in to delete since `since`.
QStringList TstCommentDesktop::deleted(qint64 since)
{
    QStringList ids;
    for (const QJsonValue &value : m_rig.server.requests(since)) {
        const QJsonObject request = value.toObject();
        const QString path = request.value(u"path"_s).toString();
        if (request.value(u"method"_s).toString() == u"DELETE"_s && path.startsWith(CommentDesktop::kDeletePath))
            ids << path.mid(CommentDesktop::kDeletePath.size());
    }
    return ids;
}

QStringList TstCommentDesktop::skipsAsked(qint64 since)
{
    QStringList skips;
    for (const QUrlQuery &query : m_rig.queriesTo(CommentDesktop::kCommentsPath, since))
        skips << query.queryItemValue(u"SkipCount"_s);
    return skips;
}

void TstCommentDesktop::holdActsOnWhatIsUnderThePointer_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("target"); // what the pointer is on
    QTest::addColumn<bool>("offered");   // the delete dialog opens (one's own)
    QTest::addColumn<bool>("rightClick");
    const QStringList targets{u"own reply under own comment"_s, u"someone's reply under own comment"_s,
                              u"own comment"_s, u"someone's comment"_s};
    for (const QString &page : {u"audio"_s, u"video"_s}) {
        for (const bool rightClick : {false, true}) {
            for (const QString &target : targets) {
                QTest::addRow("%s, %s, %s", qPrintable(page), rightClick ? "right click" : "hold", qPrintable(target))
                    << page << target << target.startsWith(u"own"_s) << rightClick;
            }
        }
    }
}

// A hold on a reply (or a right click on it) asks about that reply alone, and
// only when it is the listener's own; "确认" deletes it and leaves its
// comment and the other replies. A hold on the comment's own text deletes the
// comment.
void TstCommentDesktop::holdActsOnWhatIsUnderThePointer()
{
    QFETCH(QString, page);
    QFETCH(QString, target);
    QFETCH(bool, offered);
    QFETCH(bool, rightClick);
    const CommentDesktop::Episode &e = CommentDesktop::episodeOf(page);
    // One's own comment with somebody else's reply and one's own under it.
    const QString othersReply = addReply(e.ownComment, u"user/listener"_s, u"别人的回复"_s);
    const QString ownReply = addReply(e.ownComment, u"user/demo"_s, u"我自己的回复"_s);
    QVERIFY(!othersReply.isEmpty() && !ownReply.isEmpty());
    QVERIFY(openPage(page));
    const bool onReply = target.contains(u"reply"_s);
    const QString parent = sid(target == u"someone's comment"_s ? e.othersComment : e.ownComment);
    const QString held = target == u"own reply under own comment"_s ? ownReply
                         : target == u"someone's reply under own comment"_s ? othersReply
                                                                            : parent;
    showRow(parent);
    QQuickItem *comment = commentRow(parent);
    QVERIFY(comment);
    QQuickItem *reply = onReply ? replyRow(comment, held) : nullptr;
    QVERIFY(!onReply || reply);
    QQuickItem *text = onReply ? PageRig::visibleItem(reply, u"replyText"_s)
                               : PageRig::visibleItem(comment, u"commentText"_s);
    QVERIFY(text && onScreen(text));
    QSignalSpy commentHeld(comment, SIGNAL(longPressed()));
    std::unique_ptr<QSignalSpy> replyHeld(onReply ? new QSignalSpy(reply, SIGNAL(longPressed())) : nullptr);
    QSignalSpy &heldSpy = onReply ? *replyHeld : commentHeld;
    Navigator *navigator = NavigateUtils::instance().navigator();
    const qint64 since = m_rig.server.lastSequence();

    const QPoint at = text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint();
    if (rightClick) {
        QTest::mouseClick(m_rig.window(), Qt::RightButton, {}, at);
        QTRY_COMPARE(heldSpy.count(), 1);
    } else {
        // Held until the item under the pointer takes it for a hold.
        QTest::mousePress(m_rig.window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(heldSpy.count(), 1, 10000);
        settle(200);
        QTest::mouseRelease(m_rig.window(), Qt::LeftButton, {}, at);
    }
    // Time for a second handler under the pointer, and for its dialog.
    settle(qMax(300, QGuiApplication::styleHints()->mousePressAndHoldInterval() / 2));
    if (onReply)
        QCOMPARE(commentHeld.count(), 0);
    QCOMPARE(navigator->overlays().size(), offered ? 1 : 0);
    if (!offered) {
        QVERIFY(deleted(since).isEmpty());
        return;
    }
    QCOMPARE(navigator->topOverlay()->qmlFile(), u"dialog/DeleteConfirmDialog.qml"_s);
    QTRY_VERIFY(m_rig.topOverlayOpen());
    QQuickItem *confirm = PageRig::visibleItem(m_rig.topOverlayFrame()->property("contentItem").value<QQuickItem *>(),
                                               u"confirmButton"_s);
    QVERIFY(confirm);
    m_rig.click(confirm);
    QTRY_VERIFY(navigator->overlays().isEmpty());
    QTRY_COMPARE(deleted(since), QStringList{held});
    QTRY_VERIFY(!stored(held));
    QVERIFY(loaderGone());
    settle(300);
    QCOMPARE(deleted(since), QStringList{held});
    CommentListModel *comments = viewModel()->commentList();
    if (onReply) {
        // The comment and its other reply stay, at the stand-in and on the page.
        QVERIFY(stored(parent));
        QVERIFY(stored(othersReply));
        QCOMPARE(comments->count(), 10);
        const CommentBean &shownParent = comments->at(comments->indexOfId(parent));
        QStringList replies;
        for (const CommentBean &r : shownParent.replies)
            replies << r.idValue();
        QCOMPARE(replies, QStringList{othersReply});
        QTRY_VERIFY(commentRow(parent) && !replyRow(commentRow(parent), held) && replyRow(commentRow(parent), othersReply));
    } else {
        QCOMPARE(comments->count(), 9);
        QCOMPARE(comments->indexOfId(parent), -1);
        QTRY_VERIFY(!commentRow(parent));
    }
}

void TstCommentDesktop::endOfTheComments_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("means");
    QTest::addColumn<bool>("paged"); // the audio page pages; the video page shows its first page only
    for (const QString &page : {u"audio"_s, u"video"_s}) {
        for (const QString &means : {u"wheel"_s, u"End"_s, u"Page Down"_s, u"scroll bar"_s})
            QTest::addRow("%s, %s", qPrintable(page), qPrintable(means)) << page << means << (page == u"audio"_s);
    }
}

// The wheel, End, Page Down or the scroll bar's handle take the list to its
// end, where the last comment shows; the audio page then asks for the next
// page once, however long the hand goes on while it is out, and its rows come
// in under the ones before.
void TstCommentDesktop::endOfTheComments()
{
    QFETCH(QString, page);
    QFETCH(QString, means);
    QFETCH(bool, paged);
    QVERIFY(openPage(page));
    QQuickItem *view = list();
    const qint64 since = m_rig.server.lastSequence();
    QVERIFY(m_rig.server.delayNext(u"GET"_s, CommentDesktop::kCommentsPath, 1500));
    const QStringList next{u"10"_s};
    const auto atEnd = [&] {
        return view->property("atYEnd").toBool() && !view->property("moving").toBool();
    };
    const auto reached = [&] { return paged ? !skipsAsked(since).isEmpty() : atEnd(); };

    QQuickItem *bar = nullptr;
    QPoint grip, bottom;
    if (means == u"scroll bar"_s) {
        for (QQuickItem *candidate : view->findChildren<QQuickItem *>()) {
            if (candidate->inherits("QQuickScrollBar") && candidate->property("orientation").toInt() == Qt::Vertical)
                bar = candidate;
        }
        QVERIFY2(bar, "the comment list has no scroll bar");
        QTRY_VERIFY(bar->isVisible() && bar->property("size").toReal() < 1.0);
        auto *handle = bar->property("contentItem").value<QQuickItem *>();
        QVERIFY(handle);
        grip = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() - 1)).toPoint();
        QTest::mouseMove(m_rig.window(), grip);
        QTest::mousePress(m_rig.window(), Qt::LeftButton, {}, grip);
        QVERIFY(bar->property("pressed").toBool());
    }
    // The hand that goes on: a wheel notch, a key, the handle held at the bottom.
    const auto goOn = [&](int step) {
        if (means == u"wheel"_s)
            m_rig.wheelDown(view);
        else if (means == u"End"_s)
            QTest::keyClick(m_rig.window(), Qt::Key_End);
        else if (means == u"Page Down"_s)
            QTest::keyClick(m_rig.window(), Qt::Key_PageDown);
        else
            QTest::mouseMove(m_rig.window(), step < 0 ? bottom : QPoint(grip.x(), qMin(bottom.y(), grip.y() + 10 * step)), 16);
    };
    for (int step = 1; step < 200 && !reached(); ++step) {
        goOn(step);
        if (QTest::qWaitFor(reached, 30))
            break;
    }
    if (means == u"scroll bar"_s)
        goOn(-1);
    QTRY_VERIFY_WITH_TIMEOUT(reached(), 10000);
    // The last comment of the first page is on screen.
    QTRY_VERIFY(commentRow(viewModel()->commentList()->at(9).idValue())
                && onScreen(PageRig::visibleItem(commentRow(viewModel()->commentList()->at(9).idValue()),
                                                 u"commentText"_s)));
    for (int step = 0; step < 10; ++step) {
        goOn(-1);
        QTest::qWait(20);
    }
    if (!paged) {
        settle(500);
        QCOMPARE(skipsAsked(since), QStringList());
        QCOMPARE(viewModel()->commentList()->count(), 10);
    } else {
        QCOMPARE(skipsAsked(since), next);
        QTRY_COMPARE_WITH_TIMEOUT(viewModel()->commentList()->count(), 20, 10000);
        // The next page's first row is made under the last of the first.
        const QString eleventh = viewModel()->commentList()->at(10).idValue();
        QCOMPARE(viewModel()->commentList()->at(10).textValue(), u"第11条留言：这一期讲得真好。"_s);
        QTRY_VERIFY(PageRig::rowAt(view, 10) && PageRig::rowAt(view, 10)->property("commentId").toString() == eleventh);
        QCOMPARE(skipsAsked(since), next);
    }
    if (bar)
        QTest::mouseRelease(m_rig.window(), Qt::LeftButton, {}, bottom);
    QVERIFY(loaderGone());
}

void TstCommentDesktop::replyNamesItsCommentAndCounts_data()
{
    QTest::addColumn<QString>("page");
    QTest::addRow("audio") << u"audio"_s;
    QTest::addRow("video") << u"video"_s;
}

// "回复" under a comment: the empty input names the commenter ("回复:" and
// the name); the reply typed and sent with Return shows under the comment,
// whose reply count grows at once, and the input invites a comment again.
void TstCommentDesktop::replyNamesItsCommentAndCounts()
{
    QFETCH(QString, page);
    const CommentDesktop::Episode &e = CommentDesktop::episodeOf(page);
    QQuickItem *shown = openPage(page);
    QVERIFY(shown);
    const QString parent = sid(e.othersComment);
    showRow(parent);
    QQuickItem *comment = commentRow(parent);
    QVERIFY(comment);
    const QString name = PageRig::visibleItem(comment, u"commenterName"_s)->property("text").toString();
    QVERIFY(!name.isEmpty());
    const auto replyCount = [&] {
        QQuickItem *row = commentRow(parent);
        QQuickItem *count = row ? PageRig::visibleItem(row, u"replyCount"_s) : nullptr;
        return count ? count->property("text").toString() : u"<none>"_s;
    };
    const QString before = replyCount();
    const qint64 storedBefore
        = m_rig.server.storeValue(u"SELECT COUNT(*) FROM comments WHERE replied_comment_id = ?"_s, {parent}).toLongLong();
    QCOMPARE(before, QString::number(storedBefore));
    auto *field = PageRig::child<QQuickItem>(shown, u"commentField"_s);
    QVERIFY(field);
    // The audio page's field says it as its placeholder, the video page in the hint over its field.
    const auto cue = [&] {
        if (page == u"audio"_s)
            return field->property("placeholderText").toString();
        auto *hint = PageRig::child<QQuickItem>(shown, u"inputHintText"_s);
        return hint ? hint->property("text").toString() : u"<none>"_s;
    };
    QCOMPARE(cue(), u"写留言, 参与互动"_s);

    m_rig.click(PageRig::visibleItem(comment, u"replyAction"_s));
    QTRY_COMPARE(cue(), u"回复:"_s + name);
    if (page == u"video"_s)
        m_rig.click(PageRig::visibleItem(shown, u"inputHint"_s));
    else
        m_rig.click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    const qint64 since = m_rig.server.lastSequence();
    m_rig.typeInto(field, u"thanks"_s);
    QTest::keyClick(m_rig.window(), Qt::Key_Return);
    QTRY_COMPARE(m_rig.server.requestCount(u"/api/podcast-management/comments/create-episode-comment"_s, since,
                                           u"POST"_s),
                 1);
    QTRY_COMPARE(m_rig.server
                     .storeValue(u"SELECT COUNT(*) FROM comments WHERE replied_comment_id = ?"_s, {parent})
                     .toLongLong(),
                 storedBefore + 1);
    QTRY_COMPARE(replyCount(), QString::number(storedBefore + 1));
    QTRY_COMPARE(cue(), u"写留言, 参与互动"_s);
    QVERIFY(loaderGone());
}

// One of the first ten comments deleted, the next pages still list every
// comment the server holds once: the next page starts after the nine left.
void TstCommentDesktop::pagingAfterADeleteShowsEachOnce()
{
    const CommentDesktop::Episode &e = CommentDesktop::kAudio;
    QVERIFY(openPage(u"audio"_s));
    const QString own = sid(e.ownComment);
    showRow(own);
    QQuickItem *text = PageRig::visibleItem(commentRow(own), u"commentText"_s);
    QVERIFY(text);
    QTest::mouseClick(m_rig.window(), Qt::RightButton, {},
                      text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint());
    Navigator *navigator = NavigateUtils::instance().navigator();
    QTRY_VERIFY(m_rig.topOverlayOpen());
    m_rig.click(PageRig::visibleItem(m_rig.topOverlayFrame()->property("contentItem").value<QQuickItem *>(),
                                     u"confirmButton"_s));
    QTRY_VERIFY(navigator->overlays().isEmpty());
    QTRY_VERIFY(!stored(own));
    QTRY_COMPARE(viewModel()->commentList()->count(), 9);
    QVERIFY(loaderGone());

    const qint64 total = m_rig.server.storeValue(
        u"SELECT COUNT(*) FROM comments WHERE episode_id = ? AND replied_comment_id IS NULL"_s, {sid(e.episode)})
                             .toLongLong();
    QCOMPARE(total, 24);
    const qint64 since = m_rig.server.lastSequence();
    CommentListModel *comments = viewModel()->commentList();
    // End until the list has had its last page.
    const auto allShown = [&] { return comments->count() >= total; };
    for (int step = 0; step < 100 && !allShown(); ++step) {
        QTest::keyClick(m_rig.window(), Qt::Key_End);
        if (QTest::qWaitFor(allShown, 100))
            break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(comments->count(), int(total), 10000);
    QCOMPARE(skipsAsked(since), (QStringList{u"9"_s, u"19"_s}));
    QSet<QString> ids;
    for (const CommentBean &comment : comments->comments())
        ids.insert(comment.idValue());
    QCOMPARE(ids.size(), int(total));
    QVERIFY(!ids.contains(own));
    QVERIFY(loaderGone());
}

void TstCommentDesktop::spaceStaysWithThePlayer_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("gesture");
    QTest::addRow("hold") << u"audio"_s << u"hold"_s;
    QTest::addRow("delete") << u"audio"_s << u"delete"_s;
    QTest::addRow("full screen") << u"video"_s << u"full screen"_s;
}

// The listener clicks into the comment field, then holds someone's comment,
// deletes one of their own through its hold and 确认, or turns full screen
// on and off with its button: Space afterwards plays or pauses, and the
// field neither holds a space nor has the focus.
void TstCommentDesktop::spaceStaysWithThePlayer()
{
    QFETCH(QString, page);
    QFETCH(QString, gesture);
    const CommentDesktop::Episode &e = CommentDesktop::episodeOf(page);
    QQuickItem *shown = openPage(page);
    QVERIFY(shown);
    QObject *state = shown->property("pageState").value<QObject *>();
    QVERIFY(state);
    const auto playing = [&] {
        return page == u"audio"_s ? m_rig.audio->service->isPlaying() : state->property("isPlaying").toBool();
    };
    if (page == u"video"_s)
        QTRY_VERIFY(playing());
    QQuickItem *field = PageRig::visibleItem(m_rig.currentPage(), u"commentField"_s);
    QVERIFY(field);
    m_rig.click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    Navigator *navigator = NavigateUtils::instance().navigator();

    if (gesture == u"full screen"_s) {
        m_rig.click(PageRig::visibleItem(m_rig.window()->contentItem(), u"fullScreenButton"_s));
        QTRY_VERIFY(state->property("isFullScreen").toBool());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = PageRig::visibleItem(m_rig.window()->contentItem(), u"fullScreenButton"_s)));
        m_rig.click(button);
        QTRY_VERIFY(!state->property("isFullScreen").toBool());
    } else {
        const QString held = sid(gesture == u"delete"_s ? e.ownComment : e.othersComment);
        const qint64 since = m_rig.server.lastSequence();
        showRow(held);
        QQuickItem *text = PageRig::visibleItem(commentRow(held), u"commentText"_s);
        QVERIFY(text);
        QSignalSpy heldSpy(commentRow(held), SIGNAL(longPressed()));
        const QPoint at = text->mapToScene(QPointF(text->width() / 2, text->height() / 2)).toPoint();
        QTest::mousePress(m_rig.window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(heldSpy.count(), 1, 10000);
        QTest::mouseRelease(m_rig.window(), Qt::LeftButton, {}, at);
        if (gesture == u"delete"_s) {
            QTRY_VERIFY(m_rig.topOverlayOpen());
            QQuickItem *confirm = PageRig::visibleItem(
                m_rig.topOverlayFrame()->property("contentItem").value<QQuickItem *>(), u"confirmButton"_s);
            QVERIFY(confirm);
            m_rig.click(confirm);
            QTRY_VERIFY(navigator->overlays().isEmpty());
            QTRY_COMPARE(deleted(since), QStringList{held});
            QTRY_VERIFY(!commentRow(held));
        }
        settle(qMax(300, QGuiApplication::styleHints()->mousePressAndHoldInterval() / 2));
        QVERIFY(navigator->overlays().isEmpty());
    }
    QVERIFY(loaderGone());

    const bool before = playing();
    QTest::keyClick(m_rig.window(), Qt::Key_Space);
    QTRY_VERIFY(playing() != before);
    QCOMPARE(field->property("text").toString(), QString());
    QVERIFY(!field->hasActiveFocus());
}

QTEST_MAIN(TstCommentDesktop)
#include "tst_comment_desktop.moc"
