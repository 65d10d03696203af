/*
 * Operates the programme page as a listener would: it opens routes, scrolls and clicks, finds
 * items by object name and reads their properties. The server's request log shows what the page
 * asked for, and screenshots are taken along the way. One PageRig runs the app for the whole
 * suite, and init() brings back the window size and the home page. It does not reset the user or
 * the configuration, so tests that depend on these set them up and clean up after themselves.
 */
#include "ProgrammeShapes.h"
#include "base/AppConfig.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "support/PageRig.h"
#include "vm/common/LoginCheckUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
const QString kPageEpisodePath = u"/api/podcast-management/episode/flutter"_s;
const QString kPageDetailsPrefix = u"/api/podcast-management/podcast/flutter/"_s;
} // namespace

// The programme page in the running app on the stand-in server.
class TstProgramPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void scrollsToTheEnd();
    void lateAnswersAskNoMore_data();
    void lateAnswersAskNoMore();
    void shortListNeverAsksMore();
    void tallWindowAsksTheNextPage();
    void subscribeAfterSignIn();
    void feedbackGateCopiesTheAddress();
    void deepLinkIdStaysOneSegment();
    void failedLoadShowsErrorView_data();
    void failedLoadShowsErrorView();

private:
    QQuickItem *openProgramme(const QString &id);
    QQuickItem *episodeList() const;
    QQuickItem *visibleNamed(const QString &name) const;
    QStringList episodeSkips(qint64 since);

    PageRig m_rig;
    QString m_p9, m_p10, m_p25;
};

void TstProgramPage::initTestCase()
{
    QVERIFY(m_rig.start());
    m_p9 = makeProgramme(m_rig.server, u"test-programme/9"_s, 9);
    m_p10 = makeProgramme(m_rig.server, u"test-programme/10"_s, 10);
    m_p25 = makeProgramme(m_rig.server, u"test-programme/25"_s, 25, 2);
}

void TstProgramPage::init()
{
    // Some tests enlarge the window, and its height decides whether ten rows fill it and thus
    // whether a second page is asked at once.
    m_rig.window()->resize(390, 844);
    QVERIFY(m_rig.home());
}

void TstProgramPage::cleanupTestCase()
{
    m_rig.stop();
}

QQuickItem *TstProgramPage::openProgramme(const QString &id)
{
    return m_rig.open(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, id}});
}

QQuickItem *TstProgramPage::episodeList() const
{
    return PageRig::child<QQuickItem>(m_rig.currentPage(), u"program_details_episodes"_s);
}

// Gives the first visible item of that name, or null. Tests wait for the item, or for one shown
// along with it, before they read a property, since null cannot be dereferenced. The item is
// looked up again on each use, so none is kept across a page change.
QQuickItem *TstProgramPage::visibleNamed(const QString &name) const
{
    const QList<QQuickItem *> items = PageRig::visibleItems(m_rig.window()->contentItem(), name);
    if (!items.isEmpty())
        return items.first();
    // Overlays may sit outside the content item's visual tree.
    for (QQuickItem *item : m_rig.window()->findChildren<QQuickItem *>(name))
        if (item->isVisible())
            return item;
    return nullptr;
}

// The offsets stand for pages of ten: "0" and then "10" are the first two.
QStringList TstProgramPage::episodeSkips(qint64 since)
{
    QStringList skips;
    for (const QUrlQuery &q : m_rig.queriesTo(kPageEpisodePath, since))
        skips << q.queryItemValue(u"SkipCount"_s);
    return skips;
}

void TstProgramPage::scrollsToTheEnd()
{
    const qint64 before = m_rig.server.lastSequence();
    QQuickItem *page = openProgramme(m_p10);
    QVERIFY(page);
    QQuickItem *list = episodeList();
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 10);
    QTRY_VERIFY(visibleNamed(u"programTitle"_s));
    QCOMPARE(visibleNamed(u"programTitle"_s)->property("text").toString(), u"测试节目10集"_s);
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"订阅"_s);
    // The first page was full, so the footer must not announce the end before another page has
    // been asked.
    QVERIFY(visibleNamed(u"loadingMoreText"_s) || !visibleNamed(u"endText"_s));
    QTest::qWait(300); // covers
    QVERIFY(m_rig.grab(u"program-page-390x844"_s));
    QVERIFY(m_rig.grab(u"program-page-420x860"_s, 420, 860));
    QVERIFY(m_rig.grab(u"program-page-1280x800"_s, 1280, 800));

    // To the end: page 1 is asked, comes back empty, and the footer ends.
    QVERIFY(PageRig::scrollUntil(list, [&] { return episodeSkips(before).contains(u"10"_s); }));
    // Ten episodes are exactly one page, so the end is known only once the request that skips 10
    // brings nothing. The exact list also rules out a page asked twice.
    QCOMPARE(episodeSkips(before), (QStringList{u"0"_s, u"10"_s}));
    QTRY_VERIFY(visibleNamed(u"endText"_s));
    QCOMPARE(visibleNamed(u"endText"_s)->property("text").toString(), u"到底了"_s);
    // The footer has changed since the scroll, so the list is moved to its end once more.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem *bar = page->findChild<QQuickItem *>(u"programAppBar"_s);
    // The bar is opaque once the list has moved 200 or more from its top. The offset in the
    // message is contentY less originY, because a ListView's origin need not be 0.
    QTRY_VERIFY2(bar->property("color").value<QColor>().alpha() == 255,
                 qPrintable(u"alpha %1, offset %2"_s.arg(bar->property("color").value<QColor>().alpha())
                                .arg(list->property("contentY").toDouble() - list->property("originY").toDouble())));
    QVERIFY(m_rig.grab(u"program-page-390x844-end"_s));

    // The albums tab.
    m_rig.click(visibleNamed(u"albumTab"_s));
    QQuickItem *albums = PageRig::child<QQuickItem>(page, u"program_details_albums"_s);
    QTRY_VERIFY(albums && albums->isVisible());
    // This programme was made without an album count and has no albums, so the tab shows its empty
    // text.
    QTRY_COMPARE(albums->property("count").toInt(), 0);
    QTRY_VERIFY(visibleNamed(u"emptyText"_s));
    QCOMPARE(visibleNamed(u"emptyText"_s)->property("text").toString(), u"暂无合集数据"_s);
    QVERIFY(m_rig.grab(u"program-page-390x844-albums-empty"_s));
}

// Whichever of the programme and its first page comes back last, a list that
// fills the window asks nothing more until the listener reaches its end.
void TstProgramPage::lateAnswersAskNoMore_data()
{
    QTest::addColumn<QString>("latePath");
    QTest::addRow("programme last") << kPageDetailsPrefix + m_p10;
    QTest::addRow("episodes last") << kPageEpisodePath;
}

void TstProgramPage::lateAnswersAskNoMore()
{
    QFETCH(QString, latePath);
    // The delay is set before the page opens, as opening it sends both requests.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, latePath, 800));
    const qint64 before = m_rig.server.lastSequence();
    QVERIFY(openProgramme(m_p10));
    QQuickItem *list = episodeList();
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 10);
    QTRY_VERIFY(visibleNamed(u"programTitle"_s));
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"订阅"_s);
    QTest::qWait(300); // the rows and the header settle and draw
    // A details question asked now has its answer logged after any page
    // request the settling list could have made.
    QVERIFY(m_rig.server.get(kPageDetailsPrefix + m_p10).status == 200);
    QCOMPARE(episodeSkips(before), QStringList{u"0"_s});
    QVERIFY(!visibleNamed(u"endText"_s));
    // The list is still at its very top, so a header or rows arriving late have not moved it.
    QCOMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
}

void TstProgramPage::shortListNeverAsksMore()
{
    // Nine rows leave this window partly empty, so the end of the list is in view from the start.
    // What keeps the page from asking again is the short first page, not the lack of a scroll.
    m_rig.window()->resize(1280, 1600);
    const qint64 before = m_rig.server.lastSequence();
    QVERIFY(openProgramme(m_p9));
    QQuickItem *list = episodeList();
    QTRY_COMPARE(list->property("count").toInt(), 9);
    QTRY_VERIFY(visibleNamed(u"endText"_s));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // A details question asked after the list settled has its answer logged
    // after any page request the list could have made.
    const QString details = kPageDetailsPrefix + m_p9;
    QVERIFY(m_rig.server.get(details).status == 200);
    QCOMPARE(episodeSkips(before), QStringList{u"0"_s});
}

void TstProgramPage::tallWindowAsksTheNextPage()
{
    m_rig.window()->resize(1280, 1600);
    const qint64 before = m_rig.server.lastSequence();
    QVERIFY(openProgramme(m_p10));
    QQuickItem *list = episodeList();
    QTRY_COMPARE(list->property("count").toInt(), 10);
    // Ten rows do not fill the window: the next page is asked without a scroll.
    QTRY_COMPARE(episodeSkips(before), (QStringList{u"0"_s, u"10"_s}));
    // The second page comes back empty, and that ends the list: ten rows alone could not tell.
    QTRY_VERIFY(visibleNamed(u"endText"_s));
    QCOMPARE(visibleNamed(u"endText"_s)->property("text").toString(), u"到底了"_s);
    QVERIFY(m_rig.grab(u"program-page-1280x1600"_s, 1280, 1600));
}

void TstProgramPage::subscribeAfterSignIn()
{
    // Signing out takes three steps: the stored token, the stored id and the token in the request
    // header. An earlier test in the same app may have left any of them set.
    UserData::getInstance().setStringValue(PrefKeys::token, QString());
    UserData::getInstance().setStringValue(PrefKeys::id, QString());
    AppNet::instance().addTokenToHead(QString());
    QVERIFY(openProgramme(m_p25));
    QTRY_VERIFY(visibleNamed(u"subscribeChip"_s));
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"订阅"_s);
    m_rig.click(visibleNamed(u"subscribeChip"_s));
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/login/main"_s);
    // The login page has to finish opening before it is closed again below.
    QTRY_VERIFY(m_rig.settled());

    // What a successful sign-in stores, then the sign-in page closes with true.
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    UserData::getInstance().setStringValue(PrefKeys::token, token);
    UserData::getInstance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    AppNet::instance().addTokenToHead(token);
    // Holds the state answer back long enough for the loading text to be seen and captured. It is
    // set before the pop, because closing the login page with true sends the question.
    QVERIFY(m_rig.server.delayNext(u"GET"_s, u"/api/podcast-management/podcast/"_s + m_p25 + u"/is-subscribed"_s, 400));
    NavigateUtils::instance().pop(true);
    QTRY_VERIFY(m_rig.currentRoute() && m_rig.currentRoute()->location() == u"/program/details"_s);
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"加载中"_s);
    QVERIFY(m_rig.grab(u"program-page-390x844-state-loading"_s));
    // Signing in does not subscribe by itself: the chip offers the subscription again, and a
    // second click is needed.
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"订阅"_s);

    m_rig.click(visibleNamed(u"subscribeChip"_s));
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"已订阅"_s);
    QVERIFY(m_rig.grab(u"program-page-390x844-subscribed"_s));
    // Unsubscribes again, so the demo user is left on the server as before.
    m_rig.click(visibleNamed(u"subscribeChip"_s));
    QTRY_COMPARE(visibleNamed(u"subscribeText"_s)->property("text").toString(), u"订阅"_s);

    UserData::getInstance().setStringValue(PrefKeys::token, QString());
    UserData::getInstance().setStringValue(PrefKeys::id, QString());
    AppNet::instance().addTokenToHead(QString());
}

void TstProgramPage::feedbackGateCopiesTheAddress()
{
    {
        // The scope destroys the QSettings object, which writes the address to the file before the
        // page needs it.
        QSettings config(LoginCheckUtils::configFilePath(), QSettings::IniFormat);
        config.setValue(LoginCheckUtils::kSupportEmailKey, u"help@example.org"_s);
    }
    UserData::getInstance().setStringValue(PrefKeys::token, QString());
    QVERIFY(openProgramme(m_p9));
    // A feedback tap before the programme has loaded gives only a toast, so the test waits for a
    // title with text in it.
    QTRY_VERIFY(visibleNamed(u"programTitle"_s)
                && !visibleNamed(u"programTitle"_s)->property("text").toString().isEmpty());
    m_rig.click(visibleNamed(u"feedbackButton"_s));
    QTRY_VERIFY(visibleNamed(u"FeedbackChoiceDialog"_s));
    QTRY_VERIFY(visibleNamed(u"emailChoice"_s));
    QVERIFY(m_rig.grab(u"program-gate-choice-390x844"_s));
    m_rig.click(visibleNamed(u"emailChoice"_s));
    QTRY_VERIFY(visibleNamed(u"EmailFeedbackDialog"_s));
    QTRY_VERIFY(visibleNamed(u"emailBox"_s));
    // Emptied first, so that text already on the clipboard cannot satisfy the comparison.
    QGuiApplication::clipboard()->setText(QString());

    ToastSpy toasts;
    m_rig.click(visibleNamed(u"emailBox"_s));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"help@example.org"_s);
    // Emptied again, so the second click has to copy the address itself. Each click also shows its
    // own toast, hence two equal texts below.
    QGuiApplication::clipboard()->setText(QString());
    m_rig.click(visibleNamed(u"emailBox"_s));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"help@example.org"_s);
    QCOMPARE(toasts.texts(), (QStringList{u"邮箱地址已复制到剪贴板"_s, u"邮箱地址已复制到剪贴板"_s}));
    QVERIFY(visibleNamed(u"EmailFeedbackDialog"_s)); // it stays open
    QVERIFY(m_rig.grab(u"program-gate-email-390x844"_s));
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!visibleNamed(u"EmailFeedbackDialog"_s));
    // init() leaves the configuration alone, so the file is removed here for the tests that
    // follow.
    QFile::remove(AppConfig::filePath());
}

void TstProgramPage::deepLinkIdStaysOneSegment()
{
    const qint64 before = m_rig.server.lastSequence();
    // Decoded, the id reads a/../x. Put into the request path as it is, the ".." would cancel the
    // "a" and the server would be asked for "x".
    QVERIFY(m_rig.open(u"/podcast/a%2F..%2Fx"_s));
    QString detailsPath;
    // The lambda runs again on each poll and goes through the log anew until a details request
    // appears.
    QTRY_VERIFY([&] {
        for (const QJsonValue &value : m_rig.server.requests(before)) {
            const QString path = value.toObject().value(u"path"_s).toString();
            if (path.startsWith(kPageDetailsPrefix))
                detailsPath = path;
        }
        return !detailsPath.isEmpty();
    }());
    // The id arrives whole, as one segment: nothing resolves its "..".
    QVERIFY2(detailsPath.startsWith(kPageDetailsPrefix + u"a"_s), qPrintable(detailsPath));
    QVERIFY2(detailsPath != kPageDetailsPrefix + u"x"_s, qPrintable(detailsPath));
    // Just the first letter is compared, which leaves open how the rest of the id is spelled in
    // the argument.
    QCOMPARE(m_rig.currentRoute()->argument().toMap().value(u"CategoryId"_s).toString().left(1), u"a"_s);
}

void TstProgramPage::failedLoadShowsErrorView_data()
{
    // The text picks the request that fails and also goes into the screenshot names.
    QTest::addColumn<QString>("failing"); // "details" or "episodes"
    QTest::addColumn<int>("status");
    QTest::addRow("details 500") << u"details"_s << 500;
    QTest::addRow("details 503") << u"details"_s << 503;
    QTest::addRow("episodes 500") << u"episodes"_s << 500;
}

// A failed load is never an endless spinner nor an empty list: the page
// shows "加载失败，请重试" with "重试", and the retry loads the page.
void TstProgramPage::failedLoadShowsErrorView()
{
    QFETCH(QString, failing);
    QFETCH(int, status);
    const bool details = failing == u"details"_s;
    // The failure counts for one request, so the retry below gets a normal answer without further
    // preparation.
    QVERIFY(m_rig.server.failNext(u"GET"_s, details ? kPageDetailsPrefix + m_p10 : kPageEpisodePath, status));
    QQuickItem *page = openProgramme(m_p10);
    QVERIFY(page);
    QTRY_VERIFY(visibleNamed(u"errorText"_s));
    QCOMPARE(visibleNamed(u"errorText"_s)->property("text").toString(), u"加载失败，请重试"_s);
    // The error view replaces both the spinner and the empty text; neither may remain beside it.
    QVERIFY(!visibleNamed(u"listSpinner"_s));
    QVERIFY(!visibleNamed(u"emptyText"_s));
    // This holds for the details rows as well, where the episodes request is not made to fail: the
    // page shows no rows without its programme.
    QCOMPARE(episodeList()->property("count").toInt(), 0);
    QVERIFY(m_rig.grab(u"program-page-error-"_s + failing + u"-390x844"_s));
    QVERIFY(m_rig.grab(u"program-page-error-"_s + failing + u"-1280x800"_s, 1280, 800));

    QQuickItem *retry = visibleNamed(u"retryButton"_s);
    QVERIFY(retry);
    m_rig.click(retry);
    // The one retry brings back both parts, the ten episodes and the title, whichever of the two
    // had failed.
    QTRY_COMPARE(episodeList()->property("count").toInt(), 10);
    QTRY_VERIFY(visibleNamed(u"programTitle"_s));
    QTRY_COMPARE(visibleNamed(u"programTitle"_s)->property("text").toString(), u"测试节目10集"_s);
    QVERIFY(!visibleNamed(u"errorText"_s));
}

QTEST_MAIN(TstProgramPage)
#include "tst_program_page.moc"
