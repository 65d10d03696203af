/*
 * Drives the message page, with its feedback tab and reply tab, in the running app against a local
 * test server. Notifications are seeded or written straight into the server's store, openPage()
 * returns the view model, and the tests compare rows, tab labels, tags, routes and recorded
 * requests. Each list is paged ten at a time and shows unread entries, while the tab counts come
 * from separate requests for up to 100 entries on the same addresses; many checks tell the two
 * apart by MaxResultCount. The store is shared between tests, so those that need or disturb the
 * seeded notifications reset the server, and sign in again before opening the page.
 */
#include "bean/AppCommentTypeEnumType.h"
#include "bean/PlatformEnumType.h"
#include "bean/PodcastCommentTypeEnumType.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "playback/AudioServiceRig.h"
#include "support/AppSignIn.h"
#include "support/AudioAppRig.h"
#include "support/FailOnWarnings.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/mine/MyMsgViewModel.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString kReplies = u"/api/podcast-management/notifications/flutter/mine-episode-comment-related"_s;
const QString kSupport = u"/api/podcast-management/notifications/flutter/mine-customer-support-comment-related"_s;
const QString kNotifications = u"/api/podcast-management/notifications"_s;
// A support notification is deleted under this stem, a reply notification under kNotifications.
const QString kCommentStem = u"/api/podcast-management/comments/flutter/"_s;
const QString kMsgEpisodeStem = u"/api/podcast-management/episode/flutter/"_s;

// Builds the expected tag background: the given colour at a tenth of full opacity. For 0xFF2196F3
// the red, green and blue parts stay and the alpha becomes 0.1.
QColor tinted(QRgb rgb)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(0.1f);
    return c;
}

} // namespace

// The default account brings three unread replies and one unread support message; the newbie's
// notifications are written by setNotifications() for exact mixes of read and unread.
class TstMyMsgPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void unreadFilter_data();
    void unreadFilter();
    void countsSeeTheFirstHundred();
    void feedbackTags_data();
    void feedbackTags();
    void commentLines();
    void replyTapReadsCountsAndPlays();
    void feedbackTapOpensTheChat();
    void longPressDeletes_data();
    void longPressDeletes();
    void deleteAllEmptiesBoth();
    void emptyFeedbackOffersHistory();
    void focusedTabOutlivesTheCounts();
    void programmeLogoOnlyForAProgramme_data();
    void programmeLogoOnlyForAProgramme();
    void grabs();

private:
    // Sets m_page, in which named() and tabText() search, so it has to run before them and again
    // after a change of account.
    MyMsgViewModel *openPage()
    {
        m_page = m_rig.open(u"/mine/msg"_s);
        return PageRig::child<MyMsgViewModel>(m_page);
    }
    // Tries the page's children first and then the visible items. Null means that neither search
    // found the name, which lets callers poll.
    QQuickItem *named(const QString &name) const
    {
        if (QQuickItem *item = PageRig::child<QQuickItem>(m_page, name))
            return item;
        const QList<QQuickItem *> shown = PageRig::visibleItems(m_page, name);
        return shown.isEmpty() ? nullptr : shown.first();
    }
    // The newbie's notifications of a kind (1 replies, 2 support), newest
    // first, read as flagged.
    void setNotifications(int kind, const QList<bool> &read)
    {
        // Clears both kinds before writing one, so the other tab's count is 0 afterwards. An empty
        // list simply leaves the account without notifications.
        const QString user = StandinServer::seedId(u"user/newbie"_s);
        QVERIFY(m_rig.server.execSql(u"DELETE FROM notifications WHERE receiver_id = ?"_s, {user}) >= 0);
        // All rows of a call point to the same comment, chosen to suit the kind; they differ in
        // id, read flag and time.
        const QString comment = StandinServer::seedId(kind == 1 ? u"comment/hot/reply-5"_s : u"comment/feedback-2/reply-1"_s);
        const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        // Index 0 is the newest and each further one is a minute older, so positions in the list
        // match positions on the server's pages.
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(m_rig.server.execSql(u"INSERT INTO notifications (id, receiver_id, kind, related_comment_id, is_read, "
                                          "created_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
                                          {QUuid::createUuid().toString(QUuid::WithoutBraces), user, kind, comment,
                                           read.at(i) ? 1 : 0, base.addSecs(-60 * i).toString(Qt::ISODate)}),
                     1);
    }
    // Gives an empty text while the tab or its label is not visible, so a retrying check can call
    // it before the page is ready.
    QString tabText(int index) const
    {
        const QList<QQuickItem *> tabs = PageRig::visibleItems(m_page, u"msgTab"_s + QString::number(index));
        if (tabs.isEmpty())
            return {};
        const QList<QQuickItem *> texts = PageRig::visibleItems(tabs.first(), u"msgTabText"_s);
        return texts.isEmpty() ? QString() : texts.first()->property("text").toString();
    }
    // Pops as many routes as it takes to get back. The canPop() test ends the loop at the bottom
    // of the stack if the message page is not there.
    bool backToPage()
    {
        while (m_rig.currentRoute()->location() != u"/mine/msg"_s && NavigateUtils::instance().navigator()->canPop())
            NavigateUtils::instance().pop();
        return QTest::qWaitFor([&] { return m_rig.currentRoute()->location() == u"/mine/msg"_s && m_rig.settled(); });
    }

    AudioAppRig m_rig;
    QQuickItem *m_page = nullptr;
};

void TstMyMsgPage::initTestCase()
{
    QVERIFY(m_rig.start());
}

void TstMyMsgPage::init()
{
    failOnAnyWarning();
    signOutApp();
    QVERIFY(m_rig.home());
    signInAs(m_rig.server);
}

void TstMyMsgPage::cleanup()
{
    // Closes dialogs that a test ended without answering, so they do not cover the next one.
    while (!NavigateUtils::instance().navigator()->overlays().isEmpty())
        NavigateUtils::instance().pop();
}

void TstMyMsgPage::cleanupTestCase()
{
    m_rig.stop();
}

void TstMyMsgPage::unreadFilter_data()
{
    QTest::addColumn<QList<bool>>("read");
    QTest::addColumn<int>("rows");
    // The SkipCount values the list is expected to request, in order; the requests made for
    // counting are left out.
    QTest::addColumn<QStringList>("skips");
    QTest::addColumn<int>("status");
    const bool R = true;
    const bool U = false;
    // The server's page is full although four rows remain after filtering, so the list goes on to
    // page 1, finds nothing and ends.
    QTest::addRow("10 with 4 unread: the 4, then page 1")
        << QList<bool>{R, U, R, U, R, U, R, U, R, R} << 4 << QStringList{u"0"_s, u"10"_s} << int(PagedListModel::Completed);
    // When page 0 leaves no row at all, the list is empty at once and SkipCount 10 is not
    // requested.
    QTest::addRow("10 all read: the empty view, no page 1")
        << QList<bool>(10, R) << 0 << QStringList{u"0"_s} << int(PagedListModel::NoItems);
    // 21 entries: page 0 has two unread ones, page 1 has none, and the last is unread at index 20.
    // A page without unread entries ends the list, so SkipCount 20 is not requested and two rows
    // stay.
    QList<bool> laterAllRead{U, R, R, U, R, R, R, R, R, R};
    laterAllRead << QList<bool>(10, R) << U;
    QTest::addRow("page 1 all read: the end after page 0")
        << laterAllRead << 2 << QStringList{u"0"_s, u"10"_s} << int(PagedListModel::Completed);
}

void TstMyMsgPage::unreadFilter()
{
    QFETCH(QList<bool>, read);
    QFETCH(int, rows);
    QFETCH(QStringList, skips);
    QFETCH(int, status);
    // Written before the page opens, because opening it starts the requests.
    setNotifications(1, read);
    signInAs(m_rig.server, u"user/newbie"_s);
    const qint64 since = m_rig.server.lastSequence();
    MyMsgViewModel *vm = openPage();
    QVERIFY(vm);
    vm->changeCheckedTabIndexValue(1);
    QQuickItem *list = named(u"replyList"_s);
    // Scrolling is what brings in further pages; it goes on until the list reaches the final
    // status of the data row.
    QVERIFY(PageRig::scrollUntil(list, [&] { return int(vm->replies()->status()) == status; }));
    // Lets a surplus page request go out before the requests are compared.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(vm->replies()->rowCount(), rows);
    for (const FeedbackBean &n : vm->replies()->recordsAs<FeedbackBean>())
        QVERIFY(!n.isRead);
    QStringList asked;
    // The counting request uses the same address with a maximum of 100, so the filter on 10 keeps
    // the list's own pages.
    for (const QUrlQuery &q : m_rig.queriesTo(kReplies, since))
        if (q.queryItemValue(u"MaxResultCount"_s) == u"10"_s)
            asked << q.queryItemValue(u"SkipCount"_s);
    QCOMPARE(asked, skips);
    if (status == PagedListModel::NoItems)
        QTRY_COMPARE(PageRig::statusText(list), u"暂无未读回复消息"_s);
    else
        QTRY_VERIFY(PageRig::statusItem(list, u"endText"_s)->isVisible());
}

void TstMyMsgPage::countsSeeTheFirstHundred()
{
    // Unread are indexes 5, 40 and 99 and the twenty from 100 to 119, 23 altogether. Only the
    // first 100 entries are counted, so the expected result is 3; index 99 checks the last place
    // inside that limit.
    QList<bool> read(150, true);
    read[5] = read[40] = read[99] = false;
    for (int i = 100; i < 120; ++i)
        read[i] = false;
    setNotifications(1, read);
    signInAs(m_rig.server, u"user/newbie"_s);
    const qint64 since = m_rig.server.lastSequence();
    MyMsgViewModel *vm = openPage();
    QTRY_COMPARE(vm->replyCount(), 3);
    QCOMPARE(vm->feedbackCount(), 0);
    QTRY_COMPARE(tabText(1), u"回复(3)"_s);
    QCOMPARE(tabText(0), u"反馈(0)"_s);
    // The list's own page requests are recorded under this address too, so it is enough that one
    // of the queries is the counting one.
    bool counted = false;
    for (const QUrlQuery &q : m_rig.queriesTo(kReplies, since))
        counted |= q.queryItemValue(u"MaxResultCount"_s) == u"100"_s && q.queryItemValue(u"SkipCount"_s) == u"0"_s;
    QVERIFY(counted);
}

void TstMyMsgPage::feedbackTags_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("texts");
    // Taken from the enum helpers, so the expectation follows their labels if the wording changes.
    const QString witness = PodcastCommentTypeEnumType::label(PodcastCommentTypeEnumType::witness);
    const QString bug = AppCommentTypeEnumType::label(AppCommentTypeEnumType::bug);
    QTest::addRow("programme feedback, witness, iOS")
        << QByteArray(R"({"id":"n","relatedComment":{"entityType":2,"podcastCommentType":2,"platformType":8}})")
        << QStringList{u"播客反馈"_s, witness, u"iOS"_s};
    // A kind without a label adds no tag, and the platform moves up into its place.
    QTest::addRow("programme feedback of an unknown kind")
        << QByteArray(R"({"id":"n","relatedComment":{"entityType":2,"podcastCommentType":9,"platformType":4}})")
        << QStringList{u"播客反馈"_s, u"Android"_s};
    QTest::addRow("no comment: APP only") << QByteArray(R"({"id":"n"})") << QStringList{u"APP"_s};
    QTest::addRow("app bug from Windows")
        << QByteArray(R"({"id":"n","relatedComment":{"entityType":3,"appCommentType":1,"platformType":64}})")
        << QStringList{u"APP"_s, bug, u"Windows"_s};
    // With neither value known, the leading tag is all that remains.
    QTest::addRow("unknown app kind, unknown platform")
        << QByteArray(R"({"id":"n","relatedComment":{"entityType":3,"appCommentType":0,"platformType":3}})")
        << QStringList{u"APP"_s};
    QTest::addRow("an older platform: its label")
        << QByteArray(R"({"id":"n","relatedComment":{"entityType":3,"platformType":1}})")
        << QStringList{u"APP"_s, PlatformEnumType::label(PlatformEnumType::tarvAndroid)};
}

// Needs no page: the tags are computed by a static function from the parsed notification alone.
void TstMyMsgPage::feedbackTags()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, texts);
    const QVariantList tags = MyMsgViewModel::feedbackTagsOf(FeedbackBean::fromJson(QJsonDocument::fromJson(json).object()));
    QStringList got;
    for (const QVariant &tag : tags)
        got << tag.toMap().value(u"text"_s).toString();
    QCOMPARE(got, texts);
    // There is a first tag even without a related comment, so it can be read in each data row.
    const QVariantMap first = tags.first().toMap();
    if (texts.first() == u"APP"_s) {
        QCOMPARE(first.value(u"color"_s).value<QColor>(), QColor::fromRgb(0xFF1976D2));
        QCOMPARE(first.value(u"background"_s).value<QColor>(), tinted(0xFF2196F3));
    } else {
        QCOMPARE(first.value(u"color"_s).value<QColor>(), QColor::fromRgb(0xFF7B1FA2));
        QCOMPARE(first.value(u"background"_s).value<QColor>(), tinted(0xFF9C27B0));
    }
    // The Windows row is the one with an app kind and a platform together, so its tags have fixed
    // places: 0 for the source, 1 for the kind and 2 for the platform.
    if (texts.contains(u"Windows"_s)) {
        const QVariantMap kind = tags.at(1).toMap();
        QCOMPARE(kind.value(u"color"_s).value<QColor>(), QColor::fromRgb(0xFFE53935));
        const QVariantMap platform = tags.at(2).toMap();
        QVERIFY(platform.value(u"small"_s).toBool());
        QCOMPARE(platform.value(u"color"_s).value<QColor>(), QColor::fromRgb(0xFF0097A7));
        QCOMPARE(platform.value(u"background"_s).value<QColor>(), tinted(0xFF00BCD4));
    }
}

// The line is the commenter's name, the separator and the text, with missing parts left empty.
// With a name, 小红, the separator and 好 are joined; from an empty record the separator alone comes
// back.
void TstMyMsgPage::commentLines()
{
    const auto record = [](const char *json) {
        return QVariant::fromValue(FeedbackBean::fromJson(QJsonDocument::fromJson(json).object()));
    };
    QCOMPARE(MyMsgViewModel::commentLine(record(R"({"relatedComment":{"text":"好"}})"), u": "_s), u": 好"_s);
    QCOMPARE(MyMsgViewModel::commentLine(record(R"({"relatedComment":{"text":"好"}})"), u" 回复: "_s), u" 回复: 好"_s);
    QCOMPARE(MyMsgViewModel::commentLine(record(R"({"relatedComment":{"text":"好","commenter":{"name":"小红"}}})"),
                                         u" 回复: "_s),
             u"小红 回复: 好"_s);
    QCOMPARE(MyMsgViewModel::commentLine(record(R"({})"), u": "_s), u": "_s);
}

void TstMyMsgPage::replyTapReadsCountsAndPlays()
{
    MyMsgViewModel *vm = openPage();
    vm->changeCheckedTabIndexValue(1);
    QTRY_COMPARE(vm->replies()->status(), PagedListModel::Completed);
    QCOMPARE(vm->replies()->rowCount(), 3);
    // The counts are awaited before the sequence is taken, so that their first requests do not mix
    // with those caused by the tap.
    QTRY_COMPARE(vm->replyCount(), 3);
    QTRY_COMPARE(vm->feedbackCount(), 1);
    const FeedbackBean tapped = vm->replies()->recordsAs<FeedbackBean>().first();
    const QString episodeId = tapped.relatedCommentValue().episodeIdValue();
    // An empty id would make the later comparison with the playing episode meaningless.
    QVERIFY(!episodeId.isEmpty());

    const qint64 since = m_rig.server.lastSequence();
    QList<QQuickItem *> areas;
    QTRY_VERIFY(!(areas = PageRig::visibleItems(named(u"replyList"_s), u"replyTapArea"_s)).isEmpty());
    m_rig.click(areas.first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/play/audio"_s);
    QTRY_COMPARE(episodeIdOf(m_rig.audio->service->currentMediaItem().value_or(MediaItem{})), episodeId);
    // The tap has the counts read again, which shows as one more request on each of the two
    // notification addresses.
    QTRY_VERIFY(m_rig.queriesTo(kSupport, since).size() == 1);
    QCOMPARE(m_rig.requestCount(kNotifications + u'/' + tapped.idValue() + u"/read"_s, since, u"POST"_s), 1);
    QCOMPARE(m_rig.requestCount(kMsgEpisodeStem + episodeId, since, u"GET"_s), 1);
    // A single request, with a maximum of 100, means that the replies were counted again but the
    // list itself was not reloaded.
    QCOMPARE(m_rig.queriesTo(kReplies, since).size(), 1);
    QCOMPARE(m_rig.queriesTo(kReplies, since).first().queryItemValue(u"MaxResultCount"_s), u"100"_s);
    QTRY_VERIFY(m_rig.settled());
    QVERIFY(backToPage());
    // The row stays until a refresh.
    QCOMPARE(vm->replies()->rowCount(), 3);

    // A reply without an episode: read and counts only.
    const QJsonObject bare{{u"id"_s, tapped.idValue()}, {u"isRead"_s, false},
                           {u"relatedComment"_s, QJsonObject{{u"text"_s, u"无单集"_s}}}};
    // Limited to one request with a maximum of 10, so the list gets this bare reply while the
    // counting requests still reach the real data.
    QVERIFY(m_rig.server.canned(u"GET"_s, kReplies, 200,
                                QJsonDocument(QJsonObject{{u"items"_s, QJsonArray{bare}}, {u"totalCount"_s, 1}}).toJson(),
                                u"application/json; charset=utf-8"_s, 1, QJsonObject{{u"MaxResultCount"_s, 10}}));
    vm->replies()->refresh();
    QTRY_COMPARE(vm->replies()->rowCount(), 1);
    const qint64 later = m_rig.server.lastSequence();
    QSignalSpy pushed(NavigateUtils::instance().navigator(), &Navigator::pushed);
    vm->tapReply(0);
    QTRY_COMPARE(m_rig.queriesTo(kSupport, later).size(), 1);
    QTRY_COMPARE(m_rig.requestCount(kNotifications + u'/' + tapped.idValue() + u"/read"_s, later, u"POST"_s), 1);
    // Without an episode nothing may open; the loop turns give a wrong push or a late request time
    // to appear.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(pushed.size(), 0);
    for (const QJsonValue &entry : m_rig.server.requests(later))
        QVERIFY(!entry[u"path"_s].toString().startsWith(kMsgEpisodeStem));
}

// Follows a support message into the chat and back, checking what is sent on each leg.
void TstMyMsgPage::feedbackTapOpensTheChat()
{
    MyMsgViewModel *vm = openPage();
    QTRY_COMPARE(vm->feedbacks()->rowCount(), 1);
    const FeedbackBean tapped = vm->feedbacks()->recordsAs<FeedbackBean>().first();
    const qint64 since = m_rig.server.lastSequence();
    QList<QQuickItem *> areas;
    QTRY_VERIFY(!(areas = PageRig::visibleItems(named(u"feedbackList"_s), u"feedbackTapArea"_s)).isEmpty());
    m_rig.click(areas.first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/mine/feedChat"_s);
    // The chat is opened on the comment that was replied to, not on the reply the notification
    // refers to.
    QCOMPARE(m_rig.currentRoute()->argument().toMap().value(u"data"_s).toString(),
             tapped.relatedCommentValue().repliedCommentIdValue());
    // Rules out that the comparison above passed with two empty ids.
    QVERIFY(!tapped.relatedCommentValue().repliedCommentIdValue().isEmpty());
    QTRY_COMPARE(m_rig.requestCount(kNotifications + u'/' + tapped.idValue() + u"/read"_s, since, u"POST"_s), 1);
    QTRY_VERIFY(m_rig.settled());

    // Back from the chat: the feedback list and the counts are asked again;
    // the read notification is gone.
    const qint64 back = m_rig.server.lastSequence();
    QVERIFY(backToPage());
    QTRY_COMPARE(vm->feedbacks()->status(), PagedListModel::NoItems);
    QTRY_COMPARE(vm->feedbackCount(), 0);
    QStringList maxes;
    for (const QUrlQuery &q : m_rig.queriesTo(kSupport, back))
        maxes << q.queryItemValue(u"MaxResultCount"_s);
    // The list and the count are requested independently, so their order is not fixed; sorted as
    // text, 10 comes before 100.
    maxes.sort();
    QCOMPARE(maxes, (QStringList{u"10"_s, u"100"_s}));
    // The message is now read in the store, and later tests expect it unread.
    QVERIFY(m_rig.server.reset());
}

void TstMyMsgPage::longPressDeletes_data()
{
    QTest::addColumn<bool>("feedback");
    QTest::addColumn<bool>("fail");
    QTest::addRow("a reply notification") << false << false;
    QTest::addRow("a support notification") << true << false;
    QTest::addRow("a reply notification, server fails") << false << true;
    QTest::addRow("a support notification, server fails") << true << true;
}

void TstMyMsgPage::longPressDeletes()
{
    QFETCH(bool, feedback);
    QFETCH(bool, fail);
    // A data row that succeeds removes a notification for good, so each row starts from the seeded
    // store. The sign-in is repeated after the reset, before the page is opened.
    QVERIFY(m_rig.server.reset());
    signInAs(m_rig.server);
    MyMsgViewModel *vm = openPage();
    vm->changeCheckedTabIndexValue(feedback ? 0 : 1);
    PagedListModel *list = feedback ? vm->feedbacks() : vm->replies();
    QTRY_VERIFY(list->rowCount() > 0);
    // Both the rows and the count have to be in before the deletion, or a late first count could
    // be taken for its effect.
    QTRY_COMPARE(feedback ? vm->feedbackCount() : vm->replyCount(), feedback ? 1 : 3);
    const int rows = list->rowCount();
    const FeedbackBean target = list->recordsAs<FeedbackBean>().first();
    // The two kinds are deleted at different addresses, yet both take the id of the notification.
    const QString path = feedback ? QString(kCommentStem + target.idValue()) : QString(kNotifications + u"/"_s + target.idValue());
    if (fail)
        QVERIFY(m_rig.server.failNext(u"DELETE"_s, path, 500));
    // Remembered to check at the end that deleting a support message, whose address speaks of
    // comments, removes no comment.
    const qint64 comments = m_rig.server.storeValue(u"SELECT COUNT(*) FROM comments"_s).toLongLong();

    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    QList<QQuickItem *> areas;
    QTRY_VERIFY(!(areas = PageRig::visibleItems(named(feedback ? u"feedbackList"_s : u"replyList"_s),
                                                feedback ? u"feedbackRow"_s : u"replyRow"_s))
                     .isEmpty());
    // Calls the row's longPressed directly, so no press has to be held for the required time.
    QMetaObject::invokeMethod(areas.first(), "longPressed");
    QVERIFY(PageRig::answerDialog(ConfirmDialogs::kDeleteConfirmQml, true));
    QTRY_COMPARE(m_rig.requestCount(path, since, u"DELETE"_s), 1);
    // After a server error the row stays in the list, and the listener is told by a toast.
    if (fail) {
        QTRY_VERIFY(toasts.texts().contains(u"删除失败"_s));
        QCOMPARE(list->rowCount(), rows);
        return;
    }
    QTRY_COMPARE(list->rowCount(), rows - 1);
    // The count drops with the row: from 1 to 0 for feedback, from 3 to 2 for replies.
    QTRY_COMPARE(feedback ? vm->feedbackCount() : vm->replyCount(), feedback ? 0 : 2);
    QVERIFY(!toasts.texts().contains(u"删除失败"_s));
    // The notification went, the comments it points to stay.
    QCOMPARE(m_rig.server.storeValue(u"SELECT COUNT(*) FROM notifications WHERE id = ?"_s, {target.idValue()}).toInt(), 0);
    QCOMPARE(m_rig.server.storeValue(u"SELECT COUNT(*) FROM comments"_s).toLongLong(), comments);
}

void TstMyMsgPage::deleteAllEmptiesBoth()
{
    QVERIFY(m_rig.server.reset());
    signInAs(m_rig.server);
    MyMsgViewModel *vm = openPage();
    QTRY_COMPARE(vm->replyCount(), 3);
    QTRY_COMPARE(tabText(0), u"反馈(1)"_s);

    // A failed delete-all changes nothing.
    QVERIFY(m_rig.server.failNext(u"DELETE"_s, kNotifications, 500));
    const qint64 beforeFailure = m_rig.server.lastSequence();
    m_rig.click(named(u"deleteAllAction"_s));
    // The failed request has arrived before the next one is counted.
    QTRY_COMPARE(m_rig.requestCount(kNotifications, beforeFailure, u"DELETE"_s), 1);
    // Nine is more than the four unread ones counted on the tabs, so the notifications already
    // read have been kept as well.
    QTRY_COMPARE(m_rig.server.storeValue(u"SELECT COUNT(*) FROM notifications WHERE receiver_id = ?"_s,
                                         {StandinServer::seedId(u"user/demo"_s)})
                     .toInt(),
                 9);
    // Time for a wrong update of the page to show before the old counts and rows are confirmed.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(tabText(1), u"回复(3)"_s);
    QCOMPARE(vm->feedbacks()->rowCount(), 1);

    const qint64 since = m_rig.server.lastSequence();
    // The same action again, now without the prepared failure. It sends its request without a
    // dialog being answered.
    m_rig.click(named(u"deleteAllAction"_s));
    QTRY_COMPARE(tabText(0), u"反馈(0)"_s);
    QTRY_COMPARE(tabText(1), u"回复(0)"_s);
    QTRY_COMPARE(vm->feedbacks()->status(), PagedListModel::NoItems);
    // The reply list is checked once its tab has been chosen; the label alone was enough to check
    // its count.
    vm->changeCheckedTabIndexValue(1);
    QTRY_COMPARE(vm->replies()->status(), PagedListModel::NoItems);
    // A single request clears both tabs.
    QCOMPARE(m_rig.requestCount(kNotifications, since, u"DELETE"_s), 1);
    QVERIFY(m_rig.server.reset());
}

void TstMyMsgPage::emptyFeedbackOffersHistory()
{
    // An empty list of flags writes nothing, so this call just deletes.
    setNotifications(2, {});
    signInAs(m_rig.server, u"user/newbie"_s);
    // Stored in the preferences for this test and cleared at its end, so the newbie's token does
    // not stay behind for other accounts.
    UserData::getInstance().setStringValue(PrefKeys::token, m_rig.server.tokenFor(u"user/newbie"_s));
    MyMsgViewModel *vm = openPage();
    QTRY_COMPARE(vm->feedbacks()->status(), PagedListModel::NoItems);
    QQuickItem *list = named(u"feedbackList"_s);
    QTRY_COMPARE(PageRig::statusText(list), u"暂无未读反馈消息"_s);
    QList<QQuickItem *> buttons;
    QTRY_VERIFY(!(buttons = PageRig::visibleItems(list, u"feedbackHistoryButton"_s)).isEmpty());
    m_rig.click(buttons.first());
    QTRY_COMPARE(m_rig.currentRoute()->location(), u"/mine/feedbackHistory"_s);
    QTRY_VERIFY(m_rig.settled());
    UserData::getInstance().setStringValue(PrefKeys::token, QString());
}

void TstMyMsgPage::programmeLogoOnlyForAProgramme_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("logo");
    QTest::addRow("feedback about the app") << u"comment/feedback-2/reply-1"_s << false;
    QTest::addRow("feedback about a programme") << u"comment/podcast-feedback"_s << true;
}

// A feedback row shows a programme's logo only when it is about one: the
// fallback picture in its place looked like a picture the listener had sent.
void TstMyMsgPage::programmeLogoOnlyForAProgramme()
{
    QFETCH(QString, comment);
    QFETCH(bool, logo);
    QVERIFY(m_rig.server.reset());
    const QString demo = StandinServer::seedId(u"user/demo"_s);
    // Only the support messages are replaced, which makes the new one the single feedback row; the
    // replies stay.
    QVERIFY(m_rig.server.execSql(u"DELETE FROM notifications WHERE receiver_id = ? AND kind = 2"_s, {demo}) >= 0);
    QCOMPARE(m_rig.server.execSql(u"INSERT INTO notifications (id, receiver_id, kind, related_comment_id, is_read, "
                                  "created_at) VALUES (?, ?, 2, ?, 0, '2026-01-01T00:00:00Z')"_s,
                                  {QUuid::createUuid().toString(QUuid::WithoutBraces), demo,
                                   StandinServer::seedId(comment)}),
             1);
    signInAs(m_rig.server);
    MyMsgViewModel *vm = openPage();
    QTRY_COMPARE(vm->feedbacks()->rowCount(), 1);
    QList<QQuickItem *> rows;
    QTRY_VERIFY(!(rows = PageRig::visibleItems(named(u"feedbackList"_s), u"feedbackRow"_s)).isEmpty());
    // Whatever the programme's picture (its logo, or the fallback where it
    // fails to load), nothing of it shows for feedback about the app.
    const auto pictureShown = [&] {
        QList<QQuickItem *> items = rows.first()->childItems();
        for (int i = 0; i < items.size(); ++i) {
            QQuickItem *item = items.at(i);
            if (!item->isVisible())
                continue;
            // Compared by its beginning, because the class name of a type written in QML carries a
            // generated suffix.
            if (QByteArray(item->metaObject()->className()).startsWith("NormalImage"))
                return true;
            items.append(item->childItems());
        }
        return false;
    };
    QCOMPARE(pictureShown(), logo);
    QCOMPARE(PageRig::visibleItems(rows.first(), u"feedbackProgramme"_s).value(0)->property("text").toString().isEmpty(),
             !logo);
}

void TstMyMsgPage::grabs()
{
    QVERIFY(m_rig.server.reset());
    signInAs(m_rig.server);
    UserData::getInstance().setStringValue(PrefKeys::displayId, u"禾友小明"_s);
    MyMsgViewModel *vm = openPage();
    QTRY_COMPARE(vm->feedbacks()->rowCount(), 1);
    // The count arrives separately from the rows, and the picture should show the tab label with
    // it.
    QTRY_COMPARE(vm->feedbackCount(), 1);
    QVERIFY(m_rig.grab(u"my-msg-feedback"_s));
    QVERIFY(m_rig.grab(u"my-msg-feedback-wide"_s, 1280, 800));
    vm->changeCheckedTabIndexValue(1);
    QTRY_COMPARE(vm->replies()->rowCount(), 3);
    QVERIFY(m_rig.grab(u"my-msg-replies"_s));
    QVERIFY(m_rig.grab(u"my-msg-replies-wide"_s, 1280, 800));
    // The second half needs another account without messages, and the page opened anew for it.
    setNotifications(2, {});
    signInAs(m_rig.server, u"user/newbie"_s);
    vm = openPage();
    QTRY_COMPARE(vm->feedbacks()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"my-msg-empty"_s));
}

// The counts come in after the listener has moved to a tab with the
// keyboard: the tab takes its new count and keeps focus, and Space presses it.
void TstMyMsgPage::focusedTabOutlivesTheCounts()
{
    // Holds back just the counting request for 1.5 seconds, which leaves time to move the focus
    // while the label still lacks its count.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, kReplies, 1500, 1, QJsonObject{{u"MaxResultCount"_s, 100}}));
    MyMsgViewModel *vm = openPage();
    QVERIFY(vm);
    // Turns null by itself if the tab is destroyed, which is how a tab that was rebuilt, and not
    // updated, is noticed.
    QPointer<QQuickItem> tab;
    QTRY_VERIFY((tab = named(u"msgTab1"_s)));
    // Stops as soon as the tab has the focus; the limit of 40 presses keeps the loop finite if it
    // cannot be reached.
    for (int i = 0; i < 40 && tab && !tab->hasActiveFocus(); ++i)
        QTest::keyClick(m_rig.window(), Qt::Key_Tab);
    QVERIFY(tab && tab->hasActiveFocus());
    // Confirms that the focus arrived before the counts did; otherwise the rest would prove
    // nothing.
    QCOMPARE(vm->replyCount(), 0);
    QCOMPARE(vm->checkedTabIndex(), 0);

    // A longer timeout than usual, to leave room for the delay set above.
    QTRY_COMPARE_WITH_TIMEOUT(vm->replyCount(), 3, 10000);
    QVERIFY2(tab, "the focused tab was made anew when the counts came");
    QCOMPARE(tab->property("text").toString(), u"回复(3)"_s);
    QVERIFY(tab->hasActiveFocus());
    // Sent to the window and not to the tab, so it reaches the tab only through the focus it has
    // kept.
    QTest::keyClick(m_rig.window(), Qt::Key_Space);
    QTRY_COMPARE(vm->checkedTabIndex(), 1);
}

QTEST_MAIN(TstMyMsgPage)
#include "tst_my_msg_page.moc"
