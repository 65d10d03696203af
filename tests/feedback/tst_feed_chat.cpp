#include "FeedbackTestSupport.h"

#include "nav/Navigator.h"
#include "support/FailOnWarnings.h"
#include "support/SlowBuild.h"
#include "support/TextSelection.h"
#include "ui/SnackBarHost.h"
#include "vm/common/CarmeGalleryViewModel.h"
#include "vm/mine/FeedChatViewModel.h"

#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QScopeGuard>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace feedbacktest;

namespace {

const QString kCommentStem = u"/api/podcast-management/comments/"_s;
const QString kRepliesPath = u"/api/podcast-management/comments/flutter/get-comment-replies"_s;

// A comment as the server answers it. Each name in `pictures` serves both as the attachment's id
// and as the tail of its URL, which lets describe() turn a picture bubble back into that name. The
// commenter defaults to "support", so a head written by the listener passes its own id.
QJsonObject record(const QString &id, const QString &text, const QString &time, const QStringList &pictures,
                   const QString &commenterId = u"support"_s)
{
    QJsonArray attachments;
    for (const QString &picture : pictures)
        attachments.append(QJsonObject{{u"id"_s, picture}, {u"fullUrl"_s, QString(u"http://127.0.0.1:9/"_s + picture)}});
    return {{u"id"_s, id},
            {u"text"_s, text},
            {u"creationTime"_s, time},
            {u"commenter"_s, QJsonObject{{u"id"_s, commenterId}, {u"avatarFullUrl"_s, QString()}}},
            {u"attachments"_s, attachments}};
}

// Wraps the replies in a list answer whose totalCount equals the items given. An empty list is
// still a valid answer, unlike the empty byte array with which threadOrder_data() asks for a
// failing request.
QByteArray page(const QList<QJsonObject> &items)
{
    QJsonArray array;
    for (const QJsonObject &item : items)
        array.append(item);
    return json({{u"items"_s, array}, {u"totalCount"_s, int(items.size())}});
}

// "pic:<url tail>" or "text:<text>", with the time when asked.
QStringList describe(const QList<CommentBean> &messages, bool withTime = false)
{
    QStringList out;
    for (const CommentBean &m : messages) {
        QString line = m.isImage ? u"pic:"_s + m.textValue().section(u'/', -1) : u"text:"_s + m.textValue();
        if (withTime)
            line += u"@"_s + m.creationTimeValue();
        out << line;
    }
    return out;
}

// Whether `item` lies wholly in the part of the chat list the listener sees:
// below the list's top and above the input bar.
bool inView(QQuickItem *page, QQuickItem *item)
{
    auto *list = PageRig::child<QQuickItem>(page, u"chatList"_s);
    auto *bar = PageRig::child<QQuickItem>(page, u"chatInputBar"_s);
    if (!list || !bar || !item)
        return false;
    const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal top = list->mapToScene(QPointF(0, 0)).y();
    // The list runs on beneath the input bar to the window's bottom edge, as grabs() checks, so
    // the top of the bar and not the end of the list limits what can be seen.
    const qreal bottom = bar->mapToScene(QPointF(0, 0)).y();
    return shown.top() >= top - 0.5 && shown.bottom() <= bottom + 0.5;
}

// The bubble row that shows the newest message, a text or a picture.
QQuickItem *newestRow(QQuickItem *page)
{
    QQuickItem *newest = nullptr;
    auto *list = PageRig::child<QQuickItem>(page, u"chatList"_s);
    // An empty or missing list gives index -1, and `newest` then stays null. It is also null while
    // the view has not built the last row; inView() counts null as not shown, so polling callers
    // simply try again.
    const int last = list ? list->property("count").toInt() - 1 : -1;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, newest), Q_ARG(int, last));
    return newest;
}

// The text of the newest message's row; empty when it is a picture or not built.
QString newestText(QQuickItem *page)
{
    QQuickItem *row = newestRow(page);
    QQuickItem *text = row ? PageRig::child<QQuickItem>(row, u"messageText"_s) : nullptr;
    return text ? text->property("text").toString() : QString();
}

} // namespace

// The slots run in the order declared here, each _data slot supplying the rows for the test of the
// same name. The server lives through all of them, so a message sent by one test is in the thread
// the next one opens; checks must not rely on a fixed thread length.
class TstFeedChat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void threadOrder_data();
    void threadOrder();
    void formatTime_data();
    void formatTime();
    void inputHeight();
    void sendText();
    void messageTextCopies();
    void sentMessageStaysLastWhenReopened();
    void sendPicture();
    void sendFailures_data();
    void sendFailures();
    void pictureThroughTheChooser_data();
    void pictureThroughTheChooser();
    void pictureThatCannotBeCompressed();
    void pageClosedDuringUpload_data();
    void pageClosedDuringUpload();
    void newestShowsAfterRowsOfOtherHeights();
    void grabs();

private:
    // Opens the chat on a seeded thread and returns its view model, or null when the page, model
    // or list is missing or the list stays empty past the timeout; callers check for null first.
    // The model goes away with its page, so the pointer must not be used once the page is popped.
    FeedChatViewModel *openChat(const QString &slug = u"comment/feedback-1"_s)
    {
        QQuickItem *page = m_rig.open(u"/mine/feedChat"_s, QVariantMap{{u"data"_s, StandinServer::seedId(slug)}});
        auto *vm = page ? PageRig::child<FeedChatViewModel>(page) : nullptr;
        // The list fills once the whole thread is in.
        QQuickItem *list = page ? PageRig::child<QQuickItem>(page, u"chatList"_s) : nullptr;
        if (!vm || !list || !QTest::qWaitFor([&] { return list->property("count").toInt() > 0; }, slowBuildMs(10000)))
            return nullptr;
        return vm;
    }
    Navigator *navigator() const { return NavigateUtils::instance().navigator(); }
    // Five texts, written into the input bar (committed as an input method
    // commits Chinese) and sent with 发布, a picture and a last text sent to
    // the open thread, each once it is in the thread.
    bool sendTextsAndPicture(FeedChatViewModel *vm, const QString &pictureName)
    {
        // Enters one message and sends it by clicks. typeText() goes through Latin-1 and cannot
        // carry Chinese, so the text is committed to the focused object as an input method event.
        // The view model's text is compared before the send click, so nothing is sent unless the
        // whole text arrived, and the wait for one more message keeps the sends from overlapping.
        const auto sendText = [this, vm](const QString &text) {
            const qsizetype sent = vm->messages().size();
            QQuickItem *input = PageRig::visibleItems(m_rig.currentPage(), u"chatInput"_s).value(0);
            if (!input)
                return false;
            m_rig.click(input);
            QObject *focused = QGuiApplication::focusObject();
            if (!focused)
                return false;
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(focused, &commit);
            if (vm->inputText() != text)
                return false;
            m_rig.click(PageRig::visibleItems(m_rig.currentPage(), u"chatSend"_s).value(0));
            return QTest::qWaitFor([&] { return vm->messages().size() == sent + 1; }, slowBuildMs(5000));
        };
        for (int i = 1; i <= 5; ++i) {
            if (!sendText(u"第%1次试了，还是卡"_s.arg(i)))
                return false;
        }
        vm->setPendingPicture(writePicture(m_pictures.path(), pictureName, QColor(u"#F5B7B1"_s)));
        // Run to its end before the last text is entered, so that text lands below the picture. A
        // full call makes seven messages: five texts, the picture and the closing text.
        auto picture = vm->replyPlatformFeedback(true);
        waitTask(std::move(picture));
        return sendText(u"谢谢，已经好了"_s);
    }
    // A tap on the input bar's picture icon; the chooser once it has opened.
    QQuickItem *openChooser()
    {
        m_rig.click(PageRig::visibleItem(m_rig.currentPage(), u"chatAddPicture"_s));
        // shownChooser() reports the panel only once it and all its parents are visible, opaque
        // and full size, so a later click on an entry does not land in the middle of the opening
        // transition.
        const bool shown = QTest::qWaitFor([this] { return shownChooser(m_rig.window()) != nullptr; }, kChooserWaitMs);
        return shown ? shownChooser(m_rig.window()) : nullptr;
    }

    PageRig m_rig;
    QTemporaryDir m_pictures;
};

void TstFeedChat::initTestCase()
{
    // Time labels read the time zone: fixed for every run.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library take up the new TZ value; a zone it has already read could otherwise
    // stay in use.
    tzset();
    QVERIFY(m_pictures.isValid());
    QVERIFY(m_rig.start());
}

void TstFeedChat::init()
{
    failOnAnyWarning();
    signIn(m_rig.server);
    const QString demoId = StandinServer::seedId(u"user/demo"_s);
    UserData::getInstance().setStringValue(PrefKeys::id, demoId);
    UserData::getInstance().setStringValue(PrefKeys::avatar, QString());
    QVERIFY(m_rig.home());
}

void TstFeedChat::cleanup()
{
    // A test that fails midway returns with its dialogs still open. They are popped until none is
    // left, so the next test's home() does not begin underneath an overlay.
    while (navigator() && navigator()->topOverlay())
        NavigateUtils::instance().pop();
    // Takes out the PickerDouble factory that pictureThroughTheChooser() installs, which would
    // otherwise answer for later tests too.
    ImagePicker::setFactory({});
    SnackBarHost::instance().dismiss();
}

void TstFeedChat::cleanupTestCase()
{
    m_rig.stop();
}

void TstFeedChat::threadOrder_data()
{
    QTest::addColumn<QByteArray>("head");   // empty: the head request fails
    QTest::addColumn<QByteArray>("replies"); // empty: the replies request fails
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("withTime");

    const QString t0 = u"2024-03-10T08:00:00Z"_s;
    const QString t1 = u"2024-03-11T09:30:00Z"_s;
    const QString t2 = u"2024-03-11T10:00:00Z"_s;
    // The head comes first: its pictures from last to first (P2, P1), then its text. The replies
    // arrive as R1 at t2 and R2 at t1 and are shown by time, so R2 goes before R1.
    QTest::addRow("head pictures last first, replies answered newest first")
        << json(record(u"h"_s, u"卡顿"_s, t0, {u"P1"_s, u"P2"_s}, u"me"_s))
        << page({record(u"r1"_s, u"R1"_s, t2, {}), record(u"r2"_s, u"R2"_s, t1, {})})
        << QStringList{u"pic:P2"_s, u"pic:P1"_s, u"text:卡顿"_s, u"text:R2"_s, u"text:R1"_s} << false;
    // The same two replies delivered the other way round. The same result shows that the order
    // comes from the times and not from reversing the answer.
    QTest::addRow("replies answered oldest first stay in time order")
        << json(record(u"h"_s, u"卡顿"_s, t0, {}, u"me"_s))
        << page({record(u"r2"_s, u"R2"_s, t1, {}), record(u"r1"_s, u"R1"_s, t2, {})})
        << QStringList{u"text:卡顿"_s, u"text:R2"_s, u"text:R1"_s} << false;
    // Both replies have t1, so a plain reversal or a sort that is not stable could swap them.
    QTest::addRow("equal times keep the server's order")
        << json(record(u"h"_s, u"卡顿"_s, t0, {}, u"me"_s))
        << page({record(u"r1"_s, u"R1"_s, t1, {}), record(u"r2"_s, u"R2"_s, t1, {})})
        << QStringList{u"text:卡顿"_s, u"text:R1"_s, u"text:R2"_s} << false;
    // A reply's pictures run forwards, unlike the head's, and come before its text. One comment
    // thus yields three messages, each stamped with t1.
    QTest::addRow("a reply's pictures in order, then its text, all with its time")
        << json(record(u"h"_s, u"头"_s, t0, {}, u"me"_s)) << page({record(u"r"_s, u"看图"_s, t1, {u"A"_s, u"B"_s})})
        << QStringList{u"text:头@"_s + t0, u"pic:A@"_s + t1, u"pic:B@"_s + t1, u"text:看图@"_s + t1} << true;
    QTest::addRow("head picture with blank text: the picture alone")
        << json(record(u"h"_s, u"  "_s, t0, {u"P1"_s}, u"me"_s)) << page({}) << QStringList{u"pic:P1"_s} << false;
    QTest::addRow("head without pictures and text: an empty bubble")
        << json(record(u"h"_s, QString(), t0, {}, u"me"_s)) << page({}) << QStringList{u"text:"_s} << false;
    // In the head picture row above, blank text gives way to the picture. With no picture to show,
    // the bubble stays and keeps its single space untrimmed.
    QTest::addRow("reply with blank text and no pictures still shows")
        << json(record(u"h"_s, u"头"_s, t0, {}, u"me"_s)) << page({record(u"r"_s, u" "_s, t1, {})})
        << QStringList{u"text:头"_s, u"text: "_s} << false;
    // A failed head request does not stop the replies from loading; an empty bubble holds the
    // head's place at the top.
    QTest::addRow("head not found: one empty bubble, then the replies")
        << QByteArray() << page({record(u"r"_s, u"在的"_s, t1, {})}) << QStringList{u"text:"_s, u"text:在的"_s}
        << false;
    QTest::addRow("replies failing: the head alone")
        << json(record(u"h"_s, u"头"_s, t0, {}, u"me"_s)) << QByteArray() << QStringList{u"text:头"_s} << false;
}

void TstFeedChat::threadOrder()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, replies);
    QFETCH(QStringList, expected);
    QFETCH(bool, withTime);
    const QString headId = u"thread-under-test"_s;
    // The answers are set before setRoute(), which starts the loading. The head is asked for under
    // its own id, while the replies come from one shared path with the head's id in the query.
    if (head.isEmpty())
        QVERIFY(m_rig.server.failNext(u"GET"_s, kCommentStem + headId, 404));
    else
        QVERIFY(m_rig.server.canned(u"GET"_s, kCommentStem + headId, 200, head));
    if (replies.isEmpty())
        QVERIFY(m_rig.server.failNext(u"GET"_s, kRepliesPath, 500));
    else
        QVERIFY(m_rig.server.canned(u"GET"_s, kRepliesPath, 200, replies));
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    // The route entry is built by hand, so the view model loads a thread with no page behind it.
    // The model is given the entry's address; being declared first, the entry is destroyed after
    // the model.
    RouteEntry entry(u"screen/mine/FeedChatPage.qml"_s, QVariantMap{{u"data"_s, headId}}, true, false);
    FeedChatViewModel vm;
    QSignalSpy changed(&vm, &FeedChatViewModel::changed);
    vm.setRoute(&entry);
    // The thread shows once, when the replies are in.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() == 2, 10000);
    QCOMPARE(describe(vm.messages(), withTime), expected);
    const QUrlQuery query(requestsTo(m_rig.server, kRepliesPath, since).first().value(u"query"_s).toString());
    QCOMPARE(query.queryItems(), (QList<QPair<QString, QString>>{{u"RepliedCommentId"_s, headId}}));
    // A comment can be split into several messages. Leaving the id off the picture ones means that
    // an id cannot turn up on more than one message of the same comment.
    for (const CommentBean &message : vm.messages()) {
        if (message.isImage)
            QVERIFY(!message.id.has_value());
    }
    if (head.isEmpty() || replies.isEmpty())
        QVERIFY(!toasts.texts().isEmpty());
}

void TstFeedChat::formatTime_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    // now: Wednesday 13 March 2024, 10:00 in UTC+8
    QTest::addRow("same day") << u"2024-03-13T09:05:00+08:00"_s << u"09:05"_s;
    // The distance is counted in whole 24-hour periods, not calendar days: 25 hours make one
    // period and read 昨天, while the 23 hours of a later row make none and show the time alone,
    // although the date has changed.
    QTest::addRow("25 hours before") << u"2024-03-12T09:00:00+08:00"_s << u"昨天 09:00"_s;
    // From Sunday 18:30 to Wednesday 10:00 is 63.5 hours, two whole periods, which gives the
    // weekday. At exactly seven periods, as in the row for 6 March, the date takes over.
    QTest::addRow("Sunday") << u"2024-03-10T18:30:00+08:00"_s << u"周日 18:30"_s;
    QTest::addRow("ten days before") << u"2024-03-03T08:07:00+08:00"_s << u"3月3日 08:07"_s;
    QTest::addRow("23 hours before: whole periods") << u"2024-03-12T11:00:00+08:00"_s << u"11:00"_s;
    // A time ahead of now follows the same pattern: 48.5 hours ahead is labelled with its weekday.
    QTest::addRow("two days ahead") << u"2024-03-15T10:30:00+08:00"_s << u"周五 10:30"_s;
    QTest::addRow("local time without zone") << u"2024-03-13T08:15:00"_s << u"08:15"_s;
    // 02:00Z is 10:00 in the fixed zone, yet 02:00 is expected: the hour is printed in the zone
    // the string itself names.
    QTest::addRow("UTC keeps its own hour") << u"2024-03-13T02:00:00Z"_s << u"02:00"_s;
    QTest::addRow("exactly seven days") << u"2024-03-06T10:00:00+08:00"_s << u"3月6日 10:00"_s;
    QTest::addRow("unparseable") << u"昨天"_s << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TstFeedChat::formatTime()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    // `now` is passed in, so the labels do not depend on the day of the run. Its hour is 10 only
    // if local time is UTC+8, which confirms that the TZ setting from initTestCase() is in force.
    const QDateTime now = QDateTime::fromString(u"2024-03-13T10:00:00+08:00"_s, Qt::ISODate).toLocalTime();
    QCOMPARE(now.time().hour(), 10);
    QCOMPARE(FeedChatViewModel::formatTime(time, now), expected);
}

void TstFeedChat::inputHeight()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    // An empty field stands at 50 but a single short line needs less, so 50 is not the minimum.
    // From one line on, the height grows with the text until it stops at 120.
    QCOMPARE(vm->inputHeight(), 50.0);
    vm->setInputText(u"短"_s);
    const double one = vm->inputHeight();
    QVERIFY(one < 50);
    vm->setInputText(QString(150, u'长'));
    QVERIFY2(vm->inputHeight() > one, qPrintable(QString::number(vm->inputHeight()) + u" "_s + QString::number(one)));
    vm->setInputText(QString(2000, u'长'));
    QCOMPARE(vm->inputHeight(), 120.0);
    // The footer lets the last message scroll clear of the input bar. With the bar at its limit of
    // 120 it is 160, 40 more, and it is polled because the page may lay out after the model has
    // changed.
    QQuickItem *list = PageRig::child<QQuickItem>(m_rig.currentPage(), u"chatList"_s);
    QTRY_COMPARE(list->property("footerItem").value<QQuickItem *>()->height(), 160.0);
}

void TstFeedChat::sendText()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    const QString head = StandinServer::seedId(u"comment/feedback-1"_s);
    QCOMPARE(describe(vm->messages()).constFirst(), u"text:播放时偶尔会卡顿一下。"_s);
    QVERIFY(vm->isOwn(vm->messages().constFirst()));
    const qsizetype before = vm->messages().size();
    QQuickItem *input = PageRig::visibleItems(m_rig.currentPage(), u"chatInput"_s).value(0);
    QVERIFY(input);
    m_rig.click(input);
    typeText(m_rig.window(), u"still slow"_s);
    QCOMPARE(vm->inputText(), u"still slow"_s);
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItems(m_rig.currentPage(), u"chatSend"_s).value(0));
    QCOMPARE(vm->inputText(), QString()); // emptied at once
    QTRY_COMPARE(vm->messages().size(), before + 1);
    QCOMPARE(vm->messages().constLast().textValue(), u"still slow"_s);
    QVERIFY(vm->isOwn(vm->messages().constLast()));
    // The clearing must reach the field on the page, not only the view model.
    QCOMPARE(input->property("text").toString(), QString());
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kAppCommentPath, since);
    QCOMPARE(sent.size(), 1);
    // The whole body is compared, so a text message that also carried an empty resourceIds would
    // fail. The reply is addressed to the thread's head and not to its latest message.
    QCOMPARE(bodyOf(sent.first()), (QJsonObject{{u"repliedCommentId"_s, head}, {u"text"_s, u"still slow"_s}}));
    // The list follows the thread to the new message, above the input bar.
    QTRY_COMPARE(newestText(m_rig.currentPage()), u"still slow"_s);
    QTRY_VERIFY(inView(m_rig.currentPage(), newestRow(m_rig.currentPage())));
}

// A message's text is selected with the mouse and copied with Ctrl+C, as on
// any desktop; the selection goes once the listener clicks elsewhere.
void TstFeedChat::messageTextCopies()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    const QString first = vm->messages().constFirst().textValue();
    QQuickItem *text = nullptr;
    // Searched anew on each poll, because the list may build or replace rows while it settles. The
    // assignment keeps the row that was found for the steps below.
    QTRY_VERIFY((text = [&]() -> QQuickItem * {
        for (QQuickItem *item : PageRig::visibleItems(m_rig.currentPage(), u"messageText"_s)) {
            if (item->property("text").toString() == first)
                return item;
        }
        return nullptr;
    }()));
    // Again until the list has settled where the listener's hand goes.
    QTRY_COMPARE(dragSelectAndCopy(m_rig.window(), text), first);
    QCOMPARE(text->property("selectedText").toString(), first);
    m_rig.click(PageRig::visibleItems(m_rig.currentPage(), u"chatInput"_s).value(0));
    QTRY_COMPARE(text->property("selectedText").toString(), QString());
}

// The stand-in's own thread and answer order: the thread reads in time order
// before and after a send, and the sent text is still last once the chat is
// opened again.
void TstFeedChat::sentMessageStaysLastWhenReopened()
{
    // Equal times pass, since messages split from one comment share a time; a time that cannot be
    // parsed fails. `last` is invalid before the first message, so that one is not compared with
    // anything.
    const auto inTimeOrder = [](const QList<CommentBean> &messages) {
        QDateTime last;
        for (const CommentBean &m : messages) {
            const QDateTime time = QDateTime::fromString(m.creationTimeValue(), Qt::ISODate);
            if (!time.isValid() || (last.isValid() && time < last))
                return false;
            last = time;
        }
        return true;
    };
    const QString slug = u"comment/feedback-1"_s;
    FeedChatViewModel *vm = openChat(slug);
    QVERIFY(vm);
    // Two replies are the fewest that can be out of order with each other.
    QVERIFY2(vm->messages().size() >= 3, "a head and at least two replies");
    QVERIFY2(inTimeOrder(vm->messages()), qPrintable(describe(vm->messages(), true).join(u" | "_s)));
    const QString text = u"顺序测试"_s;
    vm->setInputText(text);
    m_rig.click(PageRig::visibleItems(m_rig.currentPage(), u"chatSend"_s).value(0));
    QTRY_COMPARE(vm->messages().constLast().textValue(), text);
    NavigateUtils::instance().pop();
    // `vm` belonged to the page just popped. Waiting until the home page has settled makes sure
    // that openChat() finds the newly opened page and not the one on its way out.
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/"_s);

    vm = openChat(slug);
    QVERIFY(vm);
    QVERIFY2(inTimeOrder(vm->messages()), qPrintable(describe(vm->messages(), true).join(u" | "_s)));
    QCOMPARE(vm->messages().constLast().textValue(), text);
    QQuickItem *list = PageRig::child<QQuickItem>(m_rig.currentPage(), u"chatList"_s);
    QTRY_COMPARE(list->property("count").toInt(), vm->messages().size());
}

void TstFeedChat::sendPicture()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    const QString head = StandinServer::seedId(u"comment/feedback-1"_s);
    const qsizetype before = vm->messages().size();
    // This draft must survive: the picture goes out with an empty text, and the input stays as it
    // was.
    vm->setInputText(u"留着"_s);
    vm->setPendingPicture(writePicture(m_pictures.path(), u"send.jpg"_s, Qt::darkGreen, "JPEG"));
    const qint64 since = m_rig.server.lastSequence();
    auto send = vm->replyPlatformFeedback(true);
    waitTask(std::move(send));
    QCOMPARE(vm->pendingPicture(), QString());
    QCOMPARE(vm->inputText(), u"留着"_s);
    QCOMPARE(vm->messages().size(), before + 1);
    const CommentBean picture = vm->messages().constLast();
    QVERIFY(picture.isImage);
    QVERIFY(picture.textValue().startsWith(u"http"_s));
    QVERIFY(vm->isOwn(picture));
    QCOMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 1);
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kAppCommentPath, since);
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = bodyOf(sent.first());
    QCOMPARE(body.value(u"resourceIds"_s).toArray().size(), 1);
    // The server picks the resource id, so it is copied from the actual body. The comparison then
    // pins down the rest: the head's id, an empty text and no further key.
    QCOMPARE(body, (QJsonObject{{u"resourceIds"_s, body.value(u"resourceIds"_s)},
                                {u"repliedCommentId"_s, head},
                                {u"text"_s, QString()}}));
    // The picture bubble loads the served picture.
    QTRY_VERIFY_WITH_TIMEOUT(!PageRig::visibleItems(m_rig.currentPage(), u"messagePicture"_s).isEmpty(), 5000);
    QQuickItem *bubble = PageRig::visibleItems(m_rig.currentPage(), u"messagePicture"_s).constLast();
    QTRY_VERIFY_WITH_TIMEOUT(bubble->property("loaded").toBool(), 10000);
}

void TstFeedChat::sendFailures_data()
{
    // `toast` holds the start of the expected message; when it is empty, the wording is the REST
    // client's and only its presence is checked. `sends` counts comment requests, not uploads:
    // only the refused send gets as far as one.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("inputAfter");
    QTest::addColumn<int>("sends");
    QTest::addRow("empty input") << u"none"_s << QString() << false << u"不能发送空消息"_s << QString() << 0;
    // Spaces are not turned away as an empty message; the send fails afterwards, without a
    // request, and the input is kept. In the refused send below the input has already been
    // emptied.
    QTest::addRow("spaces only") << u"none"_s << u"   "_s << false << u"发送失败，请重试"_s << u"   "_s << 0;
    QTest::addRow("upload without id") << u"uploadNoId"_s << QString() << true << u"图片上传失败，请重试"_s
                                       << QString() << 0;
    QTest::addRow("upload raising") << u"unreadable"_s << QString() << true << u"图片上传失败："_s << QString() << 0;
    QTest::addRow("send refused") << u"send500"_s << u"再问一下"_s << false << QString() << QString() << 1;
}

void TstFeedChat::sendFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, input);
    QFETCH(bool, picture);
    QFETCH(QString, toast);
    QFETCH(QString, inputAfter);
    QFETCH(int, sends);
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    const qsizetype before = vm->messages().size();
    vm->setInputText(input);
    if (picture) {
        // No test writes gone.jpg, so reading it for the upload fails. p.png is a real file and
        // gets as far as the server's answer.
        vm->setPendingPicture(fault == u"unreadable"_s ? m_pictures.filePath(u"gone.jpg"_s)
                                                       : writePicture(m_pictures.path(), u"p.png"_s, Qt::red));
    }
    // The upload succeeds with 200 but names no id, which leaves nothing to put into resourceIds,
    // so no comment may follow.
    if (fault == u"uploadNoId"_s)
        QVERIFY(m_rig.server.canned(u"POST"_s, kUploadPath, 200, "{\"fullUrl\":\"http://127.0.0.1/x.png\"}"));
    else if (fault == u"send500"_s)
        QVERIFY(m_rig.server.failNext(u"POST"_s, kAppCommentPath, 500));
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    auto send = vm->replyPlatformFeedback(picture);
    waitTask(std::move(send));
    if (toast.isEmpty())
        QVERIFY(!toasts.texts().isEmpty()); // the REST client's own
    else
        QVERIFY2(!toasts.texts().isEmpty() && toasts.texts().constLast().startsWith(toast),
                 qPrintable(toasts.texts().join(u'|')));
    if (fault == u"unreadable"_s)
        QVERIFY(toasts.texts().constLast().contains(u"gone.jpg"_s));
    QCOMPARE(vm->inputText(), inputAfter);
    QCOMPARE(vm->pendingPicture(), QString());
    QCOMPARE(vm->messages().size(), before);
    QCOMPARE(requestsTo(m_rig.server, kAppCommentPath, since).size(), sends);
    // Whatever went wrong, the loader the send showed is down with it.
    QTRY_VERIFY_WITH_TIMEOUT(!GlobalLoader::instance().isShowing(), 1000);
}

void TstFeedChat::pictureThroughTheChooser_data()
{
    QTest::addColumn<int>("answer");      // the picker's answer once "选择图片" is tapped
    QTest::addColumn<QString>("close");   // the chooser's entry tapped
    QTest::addColumn<QString>("confirm"); // the confirmation's button; empty: no confirmation
    QTest::addColumn<QString>("snackBar");
    QTest::addRow("picked, 发送") << int(PickerDouble::Path) << u"galleryEntry"_s << u"sendPicture"_s << QString();
    QTest::addRow("picked, 取消") << int(PickerDouble::Path) << u"galleryEntry"_s << u"cancelPicture"_s << QString();
    QTest::addRow("the file dialog cancelled") << int(PickerDouble::Nothing) << u"galleryEntry"_s << QString()
                                               << QString();
    QTest::addRow("the picker fails") << int(PickerDouble::Raise) << u"galleryEntry"_s << QString()
                                      << u"图片选择失败: 无法读取图片"_s;
    QTest::addRow("the chooser's 取消") << int(PickerDouble::Path) << u"cancelEntry"_s << QString() << QString();
}

void TstFeedChat::pictureThroughTheChooser()
{
    QFETCH(int, answer);
    QFETCH(QString, close);
    QFETCH(QString, confirm);
    QFETCH(QString, snackBar);
    // The factory builds the picker without arguments, so its answer and path are static and must
    // be set before the chooser asks for a picture.
    PickerDouble::answer = PickerDouble::Answer(answer);
    PickerDouble::path = writePicture(m_pictures.path(), u"chosen.png"_s, Qt::darkMagenta);
    ImagePicker::setFactory([] { return new PickerDouble; });
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    const qsizetype before = vm->messages().size();
    vm->setInputText(u"draft"_s);
    const qint64 since = m_rig.server.lastSequence();
    QSignalSpy snackBars(&SnackBarHost::instance(), &SnackBarHost::snackBarRequested);

    // The shared chooser rises from the bottom over the chat.
    QVERIFY(openChooser());
    QCOMPARE(navigator()->topOverlay()->qmlFile(), CarmeGalleryViewModel::kQmlFile);
    QVERIFY(chooserAtTheBottom(m_rig.window(), shownChooser(m_rig.window())));
    m_rig.click(PageRig::visibleItem(shownChooser(m_rig.window()), close));

    if (confirm.isEmpty()) {
        // Cancelling the file dialog, a picker error and the chooser's own 取消 all end here, with
        // no overlay left and nothing pending.
        QTRY_VERIFY(!navigator()->topOverlay());
        QCOMPARE(vm->pendingPicture(), QString());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(navigator()->topOverlay()
                                     && navigator()->topOverlay()->qmlFile() == FeedChatViewModel::kImageConfirmDialogQml,
                                 kChooserWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_rig.topOverlayOpen(), kChooserWaitMs);
        // The compressed copy waits for the answer, not the picked file.
        QVERIFY(vm->pendingPicture().contains(u"mivo_image"_s));
        m_rig.click(PageRig::visibleItem(m_rig.window()->contentItem(), confirm));
        QTRY_VERIFY(!navigator()->topOverlay());
    }
    // The spy was attached before the chooser opened and the overlay is gone by now, so a message
    // shown at any point in between is counted.
    QCOMPARE(snackBars.size(), snackBar.isEmpty() ? 0 : 1);
    if (!snackBar.isEmpty())
        QCOMPARE(snackBars.constFirst().constFirst().toString(), snackBar);

    // Every way out except 发送 is checked here, 取消 in the confirmation included: nothing may reach
    // the server, and the draft stays in the input.
    if (confirm != u"sendPicture"_s) {
        QTRY_COMPARE(vm->pendingPicture(), QString());
        QCOMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 0);
        QCOMPARE(requestsTo(m_rig.server, kAppCommentPath, since).size(), 0);
        QCOMPARE(vm->messages().size(), before);
        QCOMPARE(vm->inputText(), u"draft"_s);
        return;
    }
    QTRY_COMPARE(vm->messages().size(), before + 1);
    QVERIFY(vm->messages().constLast().isImage);
    QCOMPARE(vm->pendingPicture(), QString());
    QCOMPARE(vm->inputText(), u"draft"_s);
    QCOMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 1);
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kAppCommentPath, since);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(bodyOf(sent.first()).value(u"text"_s).toString(), QString());
    QCOMPARE(bodyOf(sent.first()).value(u"resourceIds"_s).toArray().size(), 1);
}

void TstFeedChat::pictureThatCannotBeCompressed()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    // This file exists and can be read but holds no image, unlike the missing file in
    // sendFailures(). The flow is called directly, without the chooser or a picker.
    QFile text(m_pictures.filePath(u"notes.txt"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    ToastSpy toasts;
    auto flow = vm->compressImageAndShowConfirm(text.fileName());
    waitTask(std::move(flow));
    QCOMPARE(toasts.texts(), QStringList{u"图片处理失败"_s});
    QCOMPARE(vm->pendingPicture(), QString());
    QTRY_VERIFY(!navigator()->topOverlay());
}

void TstFeedChat::pageClosedDuringUpload_data()
{
    // Leaving: the upload answers while the page's exit transition still runs
    // (its view model alive, its route already closed), as on a busy machine.
    QTest::addColumn<bool>("answerWhileLeaving");
    QTest::addRow("answer after the page is gone") << false;
    QTest::addRow("answer while the page is still leaving") << true;
}

void TstFeedChat::pageClosedDuringUpload()
{
    QFETCH(bool, answerWhileLeaving);
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    // The QPointer turns null when the view model is destroyed with its page, which tells the test
    // when the page is really gone. `vm` itself must not be touched after the pop.
    QPointer<FeedChatViewModel> alive(vm);
    QQuickItem *stack = m_rig.stack();
    const QVariant popExit = stack->property("popExit");
    QQmlComponent slowExit(qmlEngine(stack));
    // The pause holds the popped page in its exit transition for six seconds, so the upload can be
    // answered while the view model is still alive.
    slowExit.setData("import QtQuick\nTransition { PauseAnimation { duration: 6000 } }", QUrl());
    if (answerWhileLeaving) {
        // Owned by the stack: a failed check may leave it running.
        QObject *slowTransition = slowExit.create();
        QVERIFY2(slowTransition, qPrintable(slowExit.errorString()));
        slowTransition->setParent(stack);
        stack->setProperty("popExit", QVariant::fromValue(slowTransition));
    }
    // Runs on every return from here on, failed checks included, so later tests get the usual exit
    // transition back.
    const auto usualExit = qScopeGuard([&] { stack->setProperty("popExit", popExit); });
    vm->setPendingPicture(writePicture(m_pictures.path(), u"late.png"_s, Qt::blue));
    // Held long enough that the page is left before the answer, also where
    // the stand-in's log is read slowly (the sanitizer build).
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kUploadPath, slowBuildMs(400)));
    const qint64 since = m_rig.server.lastSequence();
    vm->sendPicture();
    // The upload has to be in the log before the page is popped; leaving earlier would test a page
    // closed before its upload began.
    QTRY_COMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 1);
    NavigateUtils::instance().pop();
    if (!answerWhileLeaving)
        QTRY_VERIFY(!alive);
    // The upload's answer arrives after the page was left: nothing is sent.
    QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_rig.server, kUploadPath, since).constFirst().value(u"status"_s).toInt() == 200,
                             10000);
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    if (answerWhileLeaving)
        QVERIFY2(alive, "the page was gone before the upload answered");
    // Fifteen seconds leave room for the six-second pause. The comment requests are counted only
    // after the model is gone, so that one sent while the page was leaving would show up too.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 15000);
    QTRY_VERIFY(m_rig.settled());
    QCOMPARE(requestsTo(m_rig.server, kAppCommentPath, since).size(), 0);
}

// After a run of texts and a picture (rows of very different heights, most
// of them far above the view, whose heights the view guesses) the text
// sent last shows wholly above the input bar.
void TstFeedChat::newestShowsAfterRowsOfOtherHeights()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    // The second round starts from a thread seven messages longer, now with a picture among the
    // rows above, so finding the end has to work again under harder conditions.
    for (const QString &picture : {u"newest-1.png"_s, u"newest-2.png"_s}) {
        QVERIFY(sendTextsAndPicture(vm, picture));
        QTRY_VERIFY2(inView(m_rig.currentPage(), newestRow(m_rig.currentPage())), qPrintable(picture));
    }
}

void TstFeedChat::grabs()
{
    FeedChatViewModel *vm = openChat();
    QVERIFY(vm);
    // A thread taller than the wide window, whatever the rows before sent
    // to it: the seeded three messages fit there, and the wheel further up
    // had nothing to move.
    QVERIFY(sendTextsAndPicture(vm, u"grab.png"_s));
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    ToastHost::instance().dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!PageRig::visibleItems(m_rig.currentPage(), u"messagePicture"_s).isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        PageRig::visibleItems(m_rig.currentPage(), u"messagePicture"_s).constLast()->property("loaded").toBool(), 10000);
    QVERIFY(!PageRig::visibleItems(m_rig.currentPage(), u"ownMessage"_s).isEmpty());
    // Support's replies are further up the thread: the list need not keep
    // their rows once the sends have scrolled it down.
    QVERIFY(std::any_of(vm->messages().cbegin(), vm->messages().cend(),
                        [vm](const CommentBean &m) { return !vm->isOwn(m); }));
    // The text sent last shows above the input bar, also once the pictures are in.
    QTRY_VERIFY(inView(m_rig.currentPage(), newestRow(m_rig.currentPage())));
    QVERIFY(m_rig.grab(u"feed_chat"_s));
    // A window made less tall, then wide, keeps the newest message in view
    // once the page has its new size (the list stood still before).
    for (const QSize size : {QSize(390, 700), QSize(1280, 800)}) {
        m_rig.window()->resize(size);
        auto *list = PageRig::child<QQuickItem>(m_rig.currentPage(), u"chatList"_s);
        // At 390x700 the list must end at 700, and only then has the layout followed the window.
        // Without this wait inView() could pass on the old layout.
        QTRY_COMPARE(list->mapToScene(QPointF(0, list->height())).y(), qreal(size.height()));
        QTRY_VERIFY2(inView(m_rig.currentPage(), newestRow(m_rig.currentPage())),
                     qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height())));
    }
    {
        // A listener reading further up is left where they read.
        auto *list = PageRig::child<QQuickItem>(m_rig.currentPage(), u"chatList"_s);
        // While this is running it could carry the list back to the end and undo the wheel
        // movement below.
        auto *toEnd = m_rig.currentPage()->findChild<QObject *>(u"chatScrollToEnd"_s);
        QVERIFY(toEnd);
        QTRY_VERIFY(!toEnd->property("running").toBool()); // the list has come to rest
        // Three wheel notches of 120 units each, upwards to older messages. The atYEnd check
        // afterwards proves that the list moved; without that, an unchanged contentY would say
        // nothing about a listener reading further up.
        QVERIFY(m_rig.wheel(list, 120 * 3));
        QTRY_VERIFY(!list->property("moving").toBool());
        QVERIFY(!list->property("atYEnd").toBool());
        // Going from 800 to 760 takes 40 points off the list's height. contentY must stay exactly
        // the same, since only a list resting at its end follows the newest message.
        const qreal reading = list->property("contentY").toReal();
        m_rig.window()->resize(1280, 760);
        QTRY_COMPARE(list->mapToScene(QPointF(0, list->height())).y(), 760.0);
        QCOMPARE(list->property("contentY").toReal(), reading);
    }
    QVERIFY(m_rig.grab(u"feed_chat_wide"_s, 1280, 800));
    QVERIFY(m_rig.grab(u"feed_chat_desktop"_s, 1920, 1080));
    QVERIFY(openChooser());
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.topOverlayOpen(), kChooserWaitMs);
    QVERIFY(m_rig.grab(u"feed_chat_chooser"_s));
    // The open chooser has to follow the resize: in a window 1280 wide, the panel is 600 wide and
    // centred at 640, so it spans 340 to 940.
    m_rig.window()->resize(1280, 800);
    QTRY_VERIFY(chooserAtTheBottom(m_rig.window(), shownChooser(m_rig.window())));
    QVERIFY(m_rig.grab(u"feed_chat_chooser_wide"_s, 1280, 800));
    m_rig.click(PageRig::visibleItem(shownChooser(m_rig.window()), u"cancelEntry"_s));
    // Two waits, because the overlay can leave the navigator while its panel is still fading. The
    // test ends only when the window is clear of both.
    QTRY_VERIFY(!navigator()->topOverlay());
    QTRY_VERIFY(chooserGone(m_rig.window()));
}

QTEST_MAIN(TstFeedChat)
#include "tst_feed_chat.moc"
