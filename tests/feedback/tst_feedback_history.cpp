#include "FeedbackTestSupport.h"

#include "nav/Navigator.h"
#include "support/FailOnWarnings.h"
#include "vm/mine/FeedChatViewModel.h"
#include "vm/mine/FeedbackHistoryViewModel.h"
#include "vm/mine/MyFeedbackViewModel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using namespace feedbacktest;

namespace {
// Fault injection, canned replies and query counting share this path. It must equal the path the
// page requests: the tests that expect no new query would also find none under a path nobody asks
// for.
const QString kHistoryPath = u"/api/podcast-management/comments/flutter/mine-top-level-podcast-or-app-comments"_s;
} // namespace

class TstFeedbackHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void tags_data();
    void tags();
    void formatDate_data();
    void formatDate();
    void pagesOfTen();
    void failures_data();
    void failures();
    void cardOpensItsThread();
    void addThenSubmitReloads();
    void addThenBackKeepsTheList();
    void successWhileTheExitDialogIsOpen();
    void grabs();

private:
    // Returns null when the page does not open or holds no such view model, so callers verify the
    // result before using it. The tester watches the model from here on and reports a broken model
    // contract as a test failure, even if the test checks nothing about it.
    FeedbackHistoryViewModel *openHistory()
    {
        QQuickItem *page = m_rig.open(u"/mine/feedbackHistory"_s);
        auto *vm = page ? PageRig::child<FeedbackHistoryViewModel>(page) : nullptr;
        if (vm)
            m_tester = std::make_unique<QAbstractItemModelTester>(vm->feedbacks(),
                                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        return vm;
    }
    // Looked up afresh on the page now showing, so the result must not be kept across navigation.
    QQuickItem *list() const { return PageRig::child<QQuickItem>(m_rig.currentPage(), u"feedbackList"_s); }
    Navigator *navigator() const { return NavigateUtils::instance().navigator(); }

    PageRig m_rig;
    QTemporaryDir m_pictures;
    // Kept as a member so that the checks go on after openHistory returns. Declared after the rig,
    // it is also destroyed before it.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TstFeedbackHistory::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so none runs without a server or a
    // picture directory.
    QVERIFY(m_pictures.isValid());
    QVERIFY(m_rig.start());
}

void TstFeedbackHistory::init()
{
    failOnAnyWarning();
    signIn(m_rig.server);
    QVERIFY(m_rig.home());
}

void TstFeedbackHistory::cleanup()
{
    // The tester goes first, so it no longer watches the model while navigation is undone. A
    // failed check returns from its test at once and can leave a dialog up; the loop pops until no
    // overlay remains, which keeps that failure from spilling into the next test.
    m_tester.reset();
    while (navigator() && navigator()->topOverlay())
        NavigateUtils::instance().pop();
}

void TstFeedbackHistory::cleanupTestCase()
{
    m_rig.stop();
}

// The rows vary one record's fields and list the tags expected in order: source, then kind, then
// platform. A kind or platform without a label adds no tag, so a record can end up with the source
// tag alone.
void TstFeedbackHistory::tags_data()
{
    QTest::addColumn<bool>("programme");
    QTest::addColumn<int>("podcastType");
    QTest::addColumn<int>("appType");
    QTest::addColumn<int>("platform");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("colours");
    QTest::addRow("programme witness") << true << 2 << 0 << 0 << QStringList{u"播客"_s, u"见证"_s}
                                       << QStringList{u"#7b1fa2"_s, u"#7b1fa2"_s};
    QTest::addRow("programme feedback") << true << 1 << 3 << 0 << QStringList{u"播客"_s, u"节目反馈"_s}
                                        << QStringList{u"#7b1fa2"_s, u"#7b1fa2"_s};
    // The app type is 2 here, which gives 吐槽 in the complaint row below. With a programme present
    // it must be ignored, even though podcast type 0 has no label of its own.
    QTest::addRow("programme type 0: no app fallback") << true << 0 << 2 << 0 << QStringList{u"播客"_s}
                                                       << QStringList{u"#7b1fa2"_s};
    QTest::addRow("app complaint") << false << 0 << 2 << 0 << QStringList{u"APP"_s, u"吐槽"_s}
                                   << QStringList{u"#1976d2"_s, u"#f57c00"_s};
    QTest::addRow("app bug") << false << 0 << 1 << 0 << QStringList{u"APP"_s, u"Bug"_s}
                             << QStringList{u"#1976d2"_s, u"#e53935"_s};
    QTest::addRow("app type 0") << false << 0 << 0 << 0 << QStringList{u"APP"_s} << QStringList{u"#1976d2"_s};
    QTest::addRow("app type 7") << false << 0 << 7 << 0 << QStringList{u"APP"_s} << QStringList{u"#1976d2"_s};
    // The fullest case, with three tags. It fixes the platform tag in last place, which the size
    // check in tags() relies on.
    QTest::addRow("platform 128: Android") << false << 0 << 6 << 128
                                           << QStringList{u"APP"_s, u"其他"_s, u"Android"_s}
                                           << QStringList{u"#1976d2"_s, u"#616161"_s, u"#388e3c"_s};
    QTest::addRow("platform 64: Windows") << false << 0 << 0 << 64 << QStringList{u"APP"_s, u"Windows"_s}
                                          << QStringList{u"#1976d2"_s, u"#0097a7"_s};
    QTest::addRow("platform 3: none") << false << 0 << 0 << 3 << QStringList{u"APP"_s} << QStringList{u"#1976d2"_s};
}

void TstFeedbackHistory::tags()
{
    QFETCH(bool, programme);
    QFETCH(int, podcastType);
    QFETCH(int, appType);
    QFETCH(int, platform);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, colours);
    CommentBean record;
    // The presence of a programme decides the source tag, not its content, so an empty bean is
    // enough.
    if (programme)
        record.podcast = PodcastBean{};
    record.podcastCommentType = podcastType;
    record.appCommentType = appType;
    record.platformType = platform;
    const QVariantList tags = FeedbackHistoryViewModel::tagsFor(record);
    QStringList gotTexts;
    QStringList gotColours;
    const bool platformTag = platform == 64 || platform == 128;
    // The background tolerance accepts both 8-bit roundings of 0.1: 25/255 is about 0.098 and
    // 26/255 about 0.102.
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QVariantMap map = tags.at(i).toMap();
        gotTexts << map.value(u"text"_s).toString();
        // Passing the colour through QColor normalises it to lower-case #rrggbb, so the comparison
        // does not depend on how the view model spells it.
        gotColours << QColor(map.value(u"color"_s).toString()).name();
        // Backgrounds are their colour at 10 %.
        QVERIFY(qAbs(QColor(map.value(u"background"_s).toString()).alphaF() - 0.1) < 0.01);
        // Only the platform tag, always last, is small.
        QCOMPARE(map.value(u"small"_s).toBool(), platformTag && i == tags.size() - 1);
    }
    // Comparing whole lists also checks the number and order of the tags. Both lists are filled in
    // the same loop, so equal indexes belong to the same tag.
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotColours, colours);
}

// Ages are measured against the fixed now in formatDate(), 10:00 at +08:00 on 13 March 2024. Units
// are cut off, not rounded: 59 minutes 59 seconds stays 59分钟前, and two days and one hour is 2天前.
void TstFeedbackHistory::formatDate_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("unparseable: as received") << u"上周"_s << u"上周"_s;
    QTest::addRow("30 seconds") << u"2024-03-13T09:59:30+08:00"_s << u"刚刚"_s;
    // A day ahead of now gives a negative age, which must read as "just now" and not as a negative
    // count or a date.
    QTest::addRow("in the future") << u"2024-03-14T10:00:00+08:00"_s << u"刚刚"_s;
    QTest::addRow("5 minutes") << u"2024-03-13T09:55:00+08:00"_s << u"5分钟前"_s;
    QTest::addRow("59 minutes 59 seconds") << u"2024-03-13T09:00:01+08:00"_s << u"59分钟前"_s;
    QTest::addRow("3 hours") << u"2024-03-13T07:00:00+08:00"_s << u"3小时前"_s;
    // Midnight UTC is 08:00 at +08:00, two hours before now. Ignoring the offset would give ten
    // hours.
    QTest::addRow("UTC") << u"2024-03-13T00:00:00Z"_s << u"2小时前"_s;
    QTest::addRow("2 days") << u"2024-03-11T09:00:00+08:00"_s << u"2天前"_s;
    // Exactly seven days is the first age shown as a date; the next row shows that the year is
    // left out even when it differs.
    QTest::addRow("7 days: the date") << u"2024-03-06T10:00:00+08:00"_s << u"3月6日"_s;
    QTest::addRow("last year") << u"2023-12-25T10:00:00+08:00"_s << u"12月25日"_s;
}

void TstFeedbackHistory::formatDate()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    // The current time is passed in with an explicit offset, so the results do not drift with the
    // clock of the machine running the test.
    const QDateTime now = QDateTime::fromString(u"2024-03-13T10:00:00+08:00"_s, Qt::ISODate);
    QCOMPARE(FeedbackHistoryViewModel::formatDate(time, now), expected);
}

// With 23 records and pages of ten, the list needs three requests, at skips 0, 10 and 20, and the
// last brings three rows.
void TstFeedbackHistory::pagesOfTen()
{
    // A fresh listener with 23 app feedbacks.
    const QString token = m_rig.server.tokenFor(u"user/newbie"_s);
    // The records are posted straight to the server with the listener's own token, bypassing the
    // app. The kinds cycle through 1 to 6: record 0 gets 1, record 5 gets 6 and record 6 gets 1
    // again.
    for (int i = 0; i < 23; ++i) {
        const QJsonObject body{{u"text"_s, u"反馈 %1"_s.arg(i)}, {u"appCommentType"_s, 1 + i % 6},
                               {u"resourceIds"_s, QJsonArray{}}, {u"platformType"_s, 0}, {u"appVersion"_s, u"1.0.0"_s}};
        const auto reply = m_rig.server.send("POST", kAppCommentPath, json(body),
                                             {{"Authorization", "Bearer " + token.toUtf8()},
                                              {"Content-Type", "application/json"}});
        QCOMPARE(reply.status, 200);
    }
    // Replaces the account init signed in with. The sequence number is taken after the posts and
    // this sign-in, so the page's own loading is what gets counted.
    signIn(m_rig.server, u"user/newbie"_s);
    const qint64 since = m_rig.server.lastSequence();
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    QVERIFY(PageRig::scrollUntil(list(), [&] { return vm->feedbacks()->status() == PagedListModel::Completed; }));
    QCOMPARE(vm->feedbacks()->rowCount(), 23);
    QList<QString> skips;
    for (const QUrlQuery &q : m_rig.queriesTo(kHistoryPath, since)) {
        skips << q.queryItemValue(u"SkipCount"_s);
        QCOMPARE(q.queryItemValue(u"MaxResultCount"_s), u"10"_s);
    }
    // The exact list shows that no page is fetched twice and that nothing is requested after the
    // short third page.
    QCOMPARE(skips, (QList<QString>{u"0"_s, u"10"_s, u"20"_s}));
    // The end text may be missing altogether or exist but be hidden; both count as not shown.
    QVERIFY(!PageRig::statusItem(list(), u"endText"_s) || !PageRig::statusItem(list(), u"endText"_s)->isVisible());
}

void TstFeedbackHistory::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addRow("first page fails: the error text, not no items") << u"first"_s;
    QTest::addRow("later page fails: its error row, the rows stay") << u"later"_s;
    QTest::addRow("odd times") << u"times"_s;
}

// The fault word picks the server setup before the page opens and the matching checks afterwards.
// The setup has to come first because opening the page already triggers the first load.
void TstFeedbackHistory::failures()
{
    QFETCH(QString, fault);
    if (fault == u"first"_s) {
        QVERIFY(m_rig.server.failNext(u"GET"_s, kHistoryPath, 500));
    } else if (fault == u"later"_s) {
        // The failure is tied to skip 10, so the first page still loads. That page is canned with
        // ten items and a total of 20, which gives the list a reason to ask for the page that
        // fails.
        QVERIFY(m_rig.server.failNext(u"GET"_s, kHistoryPath, 500, 1, {}, {{u"SkipCount"_s, 10}}));
        QJsonArray items;
        for (int i = 0; i < 10; ++i)
            items.append(QJsonObject{{u"id"_s, u"f%1"_s.arg(i)}, {u"text"_s, u"第%1条"_s.arg(i)}});
        QVERIFY(m_rig.server.canned(u"GET"_s, kHistoryPath, 200, json({{u"items"_s, items}, {u"totalCount"_s, 20}}),
                                    u"application/json; charset=utf-8"_s, 1, {{u"SkipCount"_s, 0}}));
    } else {
        // Three awkward records: an unreadable time with an unlabelled kind, no time with kind 0,
        // and an empty programme object. The total equals the item count, so one page completes
        // the list.
        const QJsonArray items{
            QJsonObject{{u"id"_s, u"a"_s}, {u"text"_s, u"时间看不懂"_s}, {u"creationTime"_s, u"昨天下午"_s},
                        {u"appCommentType"_s, 7}},
            QJsonObject{{u"id"_s, u"b"_s}, {u"text"_s, u"没有时间"_s}, {u"appCommentType"_s, 0}},
            QJsonObject{{u"id"_s, u"c"_s}, {u"text"_s, u"节目"_s}, {u"podcast"_s, QJsonObject{}},
                        {u"podcastCommentType"_s, 0}}};
        QVERIFY(m_rig.server.canned(u"GET"_s, kHistoryPath, 200, json({{u"items"_s, items}, {u"totalCount"_s, 3}})));
    }
    // Created before the page opens, so that a toast raised by the very first load is caught.
    ToastSpy toasts;
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    if (fault == u"first"_s) {
        QTRY_COMPARE(vm->feedbacks()->status(), PagedListModel::FirstPageError);
        QTRY_COMPARE(PageRig::statusText(list()), u"加载失败，请重试"_s);
        QVERIFY(!toasts.texts().isEmpty());
    } else if (fault == u"later"_s) {
        QVERIFY(PageRig::scrollUntil(list(), [&] { return vm->feedbacks()->status() == PagedListModel::NextPageError; }));
        QCOMPARE(vm->feedbacks()->rowCount(), 10);
    } else {
        QTRY_COMPARE(vm->feedbacks()->rowCount(), 3);
        // Cards appear some time after the rows reach the model. The reads below do not retry, so
        // they depend on this wait.
        QTRY_COMPARE(PageRig::visibleItems(list(), u"feedbackCard"_s).size(), 3);
        const QList<QQuickItem *> dates = PageRig::visibleItems(list(), u"feedbackDate"_s);
        QCOMPARE(dates.at(0)->property("text").toString(), u"昨天下午"_s);
        QCOMPARE(dates.at(1)->property("text").toString(), QString());
        QStringList tagTexts;
        for (QQuickItem *tag : PageRig::visibleItems(list(), u"feedbackTag"_s))
            tagTexts << tag->property("text").toString();
        // One tag per card: kinds 7 and 0 add nothing to APP, and the empty programme object still
        // counts as a programme.
        QCOMPARE(tagTexts, (QStringList{u"APP"_s, u"APP"_s, u"播客"_s}));
        const QList<QQuickItem *> names = PageRig::visibleItems(list(), u"feedbackProgrammeName"_s);
        // Only the third record has a programme. Its object carries no name or logo, so the card
        // falls back to the placeholder name and the default icon.
        QCOMPARE(names.size(), 1);
        QCOMPARE(names.first()->property("text").toString(), u"未知播客"_s);
        QCOMPARE(PageRig::visibleItems(list(), u"defaultPodcastIcon"_s).size(), 1);
    }
}

void TstFeedbackHistory::cardOpensItsThread()
{
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    QTRY_VERIFY(vm->feedbacks()->rowCount() > 0);
    QTRY_VERIFY(!PageRig::visibleItems(list(), u"feedbackCard"_s).isEmpty());
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItems(list(), u"feedbackCard"_s).constFirst());
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/mine/feedChat"_s && m_rig.settled());
    // The thread id travels in the route argument under "data". Comparing it with the chat's head
    // id ties the tapped card's route to the thread that was loaded.
    const QString opened = m_rig.currentRoute()->argument().toMap().value(u"data"_s).toString();
    QVERIFY(!opened.isEmpty());
    auto *chat = PageRig::child<FeedChatViewModel>(m_rig.currentPage());
    QVERIFY(chat);
    QCOMPARE(chat->headId(), opened);
    NavigateUtils::instance().pop();
    // The count below means something only once the page is back and settled, since a late reload
    // could otherwise be missed.
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/mine/feedbackHistory"_s && m_rig.settled());
    // Back from the chat, the list is not asked again.
    QCOMPARE(m_rig.queriesTo(kHistoryPath, since).size(), 0);
}

void TstFeedbackHistory::addThenSubmitReloads()
{
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    QTRY_VERIFY(vm->feedbacks()->rowCount() > 0);
    // Earlier tests may have added threads, hence a relative count. A page holds ten rows, so one
    // page can show the new total only if this is nine or less.
    const int before = vm->feedbacks()->rowCount();
    const qint64 since = m_rig.server.lastSequence();
    // The search starts at the page's parent, so it also covers items beside the page. value(0)
    // gives null for an empty result where first() would be invalid.
    m_rig.click(PageRig::visibleItems(m_rig.currentPage()->parentItem(), u"addFeedback"_s).value(0));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/mine/feedback"_s && m_rig.settled());
    auto *form = PageRig::child<MyFeedbackViewModel>(m_rig.currentPage());
    QVERIFY(form);
    form->setDescription(u"新的反馈"_s);
    form->commitFeedback();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.currentRoute()->location() == u"/mine/feedbackHistory"_s && m_rig.settled(), 10000);
    QTRY_COMPARE(vm->feedbacks()->rowCount(), before + 1);
    const QList<QUrlQuery> asked = m_rig.queriesTo(kHistoryPath, since);
    QVERIFY(!asked.isEmpty());
    // Skip 0 shows that the list starts over after a submit, not that it fetches a further page.
    QCOMPARE(asked.first().queryItemValue(u"SkipCount"_s), u"0"_s);
}

// Counterpart of the submit test: leaving the untouched form brings no dialog and no result, so
// the list must stay without a new request.
void TstFeedbackHistory::addThenBackKeepsTheList()
{
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    QTRY_VERIFY(vm->feedbacks()->rowCount() > 0);
    const qint64 since = m_rig.server.lastSequence();
    vm->openNewFeedback();
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/mine/feedback"_s && m_rig.settled());
    m_rig.click(PageRig::visibleItems(m_rig.currentPage()->parentItem(), u"topBarBack"_s).value(0));
    QTRY_VERIFY(m_rig.currentRoute()->location() == u"/mine/feedbackHistory"_s && m_rig.settled());
    QCOMPARE(m_rig.queriesTo(kHistoryPath, since).size(), 0);
}

// The listener taps back while the submit's request is out; the exit dialog is
// up when the success arrives. The form closes with its result: the dialog
// goes as dismissed, nothing is copied, and the history shows the new thread.
void TstFeedbackHistory::successWhileTheExitDialogIsOpen()
{
    // A known clipboard text, so that a copy made when the dialog closes would show up as a
    // change.
    QGuiApplication::clipboard()->setText(u"before"_s);
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    QTRY_VERIFY(vm->feedbacks()->rowCount() > 0);
    const int before = vm->feedbacks()->rowCount();
    m_rig.click(PageRig::visibleItems(m_rig.currentPage()->parentItem(), u"addFeedback"_s).value(0));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/mine/feedback"_s && m_rig.settled());
    auto *form = PageRig::child<MyFeedbackViewModel>(m_rig.currentPage());
    QVERIFY(form);
    form->setDescription(u"退出框开着时成功"_s);
    // Holds back the server's answer so that the back tap and the dialog happen while the submit
    // is pending. It has to be set before the submit is clicked.
    QVERIFY(m_rig.server.delayNext(u"POST"_s, kAppCommentPath, 2500));
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(PageRig::visibleItems(m_rig.currentPage(), u"feedbackSubmit"_s).value(0));
    // The request must have reached the server before back is tapped; otherwise the dialog could
    // open with no submit under way.
    QTRY_COMPARE(requestsTo(m_rig.server, kAppCommentPath, since).size(), 1);
    m_rig.click(PageRig::visibleItems(m_rig.currentPage()->parentItem(), u"topBarBack"_s).value(0));
    QTRY_VERIFY(navigator()->topOverlay()
                && navigator()->topOverlay()->qmlFile() == FeedbackBaseViewModel::kExitDialogQml);

    // Nothing here answers the dialog or pops the form. The success alone has to bring the history
    // back, within a longer wait than the default because the reply is delayed.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.currentRoute()->location() == u"/mine/feedbackHistory"_s && m_rig.settled(), 10000);
    QVERIFY(!navigator()->topOverlay());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    QVERIFY2(!toasts.texts().contains(u"内容已复制到剪贴板"_s), qPrintable(toasts.texts().join(u'|')));
    QVERIFY(toasts.texts().contains(u"反馈成功"_s));
    QTRY_COMPARE(vm->feedbacks()->rowCount(), before + 1);
    QVERIFY(!m_rig.queriesTo(kHistoryPath, since).isEmpty());
    QTRY_VERIFY(!PageRig::visibleItems(list(), u"feedbackText"_s).isEmpty());
    QStringList shown;
    for (QQuickItem *text : PageRig::visibleItems(list(), u"feedbackText"_s))
        shown << text->property("text").toString();
    QVERIFY2(shown.contains(u"退出框开着时成功"_s), qPrintable(shown.join(u'|')));
}

// Takes the pictures of the filled, wide and empty list. A toast left by an earlier test is
// dismissed first so that it does not appear in them.
void TstFeedbackHistory::grabs()
{
    ToastHost::instance().dismiss();
    FeedbackHistoryViewModel *vm = openHistory();
    QVERIFY(vm);
    QTRY_VERIFY(vm->feedbacks()->rowCount() > 0);
    QTRY_VERIFY(!PageRig::visibleItems(list(), u"feedbackCard"_s).isEmpty());
    QVERIFY(m_rig.grab(u"feedback_history"_s));
    QVERIFY(m_rig.grab(u"feedback_history_wide"_s, 1280, 800));
    // Going home first makes the next openHistory open the page anew, so it loads the canned empty
    // reply instead of keeping its rows.
    QVERIFY(m_rig.home());
    QVERIFY(m_rig.server.canned(u"GET"_s, kHistoryPath, 200, R"({"items":[],"totalCount":0})"));
    vm = openHistory();
    QTRY_COMPARE(vm->feedbacks()->status(), PagedListModel::NoItems);
    QVERIFY(m_rig.grab(u"feedback_history_empty"_s));
}

// The class is declared in a source file, so its moc output has to be included below, after the
// class; without it the meta-object code would be missing at link time.
QTEST_MAIN(TstFeedbackHistory)
#include "tst_feedback_history.moc"
