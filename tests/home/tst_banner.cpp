// The recommend tab's banners: the layout by window width and orientation,
// the carousel's timer, drags, lifecycle and taps, and what a tap opens, over
// the stand-in server's seeded banners.
#include "base/LogUtils.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "net/AppNet.h"
#include "playback/AudioServiceRig.h"
#include "repository/HomeRepository.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/PageRig.h" // visibleItems()
#include "support/QmlHarness.h"
#include "support/Recorders.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/AppLifecycle.h"
#include "ui/FramePacing.h"
#include "utils/AppUtils.h"
#include "vm/home/BannerLayout.h"
#include "vm/home/BannerWidgetState.h"
#include "vm/home/HomeRecommendViewModel.h"

#include <QElapsedTimer>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Makes the type usable as a QVariant for the `pages` column of the layout table. The macro
// specialises a Qt template, so it stands at global scope, before the first use.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Each page is one flat colour, so a single pixel tells which page lies under it. carouselScene()
// edits this source by exact text, such as "pages: 3" or "scrollDuration: 150"; rewording such a
// line here would make the replacement miss without an error.
const QByteArray kCarouselScene = R"(
import QtQuick
import Heyin
Window {
    width: 400; height: 300; visible: true
    property int interval: 1
    property alias carousel: carousel
    BannerWidget {
        id: carousel
        bannerWidth: 360; bannerHeight: 120
        pages: 3
        intervalSeconds: parent ? interval : interval
        scrollDuration: 150
        pageDelegate: Rectangle {
            required property int index
            width: 360; height: 120
            color: ["#E57373", "#64B5F6", "#81C784"][index]
        }
        Component.onCompleted: carousel.carousel.restartDelayMs = 200
    }
}
)";

// The area together with a navigator and an overlay host, so the loading dialog can appear in the
// same window. loadingNextPageStaysInside() replaces the size and `area` lines by exact text, so
// they must keep their wording.
const QByteArray kAreaScene = R"(
import QtQuick
import Heyin
Window {
    id: win
    width: 375; height: 812; visible: true; color: "#FFFFFF"
    property var banners: []
    property alias area: area
    RecommendBannerArea { id: area; width: win.width; banners: win.banners }
    Navigator { id: nav }
    RouteOverlayHost { anchors.fill: parent; navigator: nav }
}
)";

QVariantList bannerVariants(const QList<BannerBean> &banners)
{
    QVariantList out;
    for (const BannerBean &b : banners)
        out << QVariant::fromValue(b);
    return out;
}

// Reduces the page groups to their sizes: groups of two, two and one banners become {2, 2, 1}, the
// form the table uses.
QList<int> flat(const QList<QList<int>> &groups)
{
    QList<int> sizes;
    for (const QList<int> &g : groups)
        sizes << int(g.size());
    return sizes;
}

// Whole hundredths, so a computed 413.333... equals the table's 413.33.
int hundredths(double v)
{
    return qRound(v * 100);
}

} // namespace

// The server, engine, launcher and seeded banners are shared by the run, while each test builds
// the scene or view model it needs. There is no per-test cleanup slot, so tests that care about
// engine warnings note the count first and call checkWarnings() last.
class TstBanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void layout_data();
    void layout();
    void carouselAdvancesAndWraps();
    void slideShowsBothPagesOnItsWay();
    void slideDrawsEveryOtherRefresh();
    void dragPausesAndRestartsLater();
    void automaticChangeIgnoresNotifications();
    void lifecyclePausesAndResumes();
    void zeroIntervalNeverAdvances();
    void tapReportsTheCurrentPage();
    void taps_data();
    void taps();
    void episodeBanner();
    void failedEpisodeBanner();
    void loadingNextPageStaysInside();
    void grabs();

private:
    // The carousel scene with its timer's interval and the given text changes.
    std::unique_ptr<QObject> carouselScene(int interval, const QList<std::pair<QByteArray, QByteArray>> &changes = {});
    void checkWarnings(qsizetype before);

    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<QmlHarness> m_harness;
    // Shared with UrlLauncherUtils, and kept here so that a test can clear and read the recorded
    // launches.
    std::shared_ptr<FakeUrlLauncher> m_launcher;
    QList<BannerBean> m_homeBanners;
    QList<BannerBean> m_kejiBanners;
};

void TstBanner::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    AppRouter::initialize();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    // Set after the server has started and before the two queries below, which would otherwise go
    // to another address.
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    HomeRepository repo;
    m_homeBanners = waitTask(repo.queryHomeRecommendBannerData());
    m_kejiBanners = waitTask(repo.queryBannerByCategoryTab(StandinServer::seedId(u"category/keji"_s)));
    // Later tests pick banners by position, up to the fifth, so a different seed count stops the
    // run here.
    QCOMPARE(m_homeBanners.size(), 5);
    m_launcher = std::make_shared<FakeUrlLauncher>();
    UrlLauncherUtils::setLauncher(m_launcher);
    m_harness = std::make_unique<QmlHarness>();
}

void TstBanner::cleanupTestCase()
{
    // The launcher is process-wide state, so it is put back before the fixture goes.
    UrlLauncherUtils::setLauncher(nullptr);
    m_harness.reset();
}

// `before` is the warning count taken at the start of a test; entries from that index on belong to
// it. A failure here returns from this helper alone, so the call stands last in its test.
void TstBanner::checkWarnings(qsizetype before)
{
    const QList<QQmlError> all = m_harness->warnings();
    QStringList fresh;
    for (qsizetype i = before; i < all.size(); ++i)
        fresh << all.at(i).toString();
    QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(u'\n')));
}

void TstBanner::layout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("w");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("width");  // bw or iw
    QTest::addColumn<double>("height"); // bh or ih
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("paged");
    QTest::addColumn<QList<int>>("pages");

    // The table column is an int, so the modes are held as ints as well.
    const int single = BannerLayoutResult::Single;
    const int multiple = BannerLayoutResult::Multiple;
    // A single banner on a wide window is one third of the room: (1300 - 30 - 30) / 3 = 413.33,
    // and its height is a third of that, 137.78. Column count and pages are placeholders, since
    // layout() does not read them for this mode.
    QTest::addRow("1 at 1300") << 1 << 1300.0 << false << single << 413.33 << 137.78 << 0 << false << QList<int>{};
    // The same two banners at the same width differ by orientation. Portrait gives one full-width
    // banner, 550 - 30 = 520, while the landscape row below gives pages of one.
    QTest::addRow("2 at 550 portrait") << 2 << 550.0 << false << single << 520.0 << 173.33 << 0 << false << QList<int>{};
    QTest::addRow("2 at 550 landscape") << 2 << 550.0 << true << multiple << 530.0 << 160.0 << 1 << true
                                        << QList<int>{1, 1};
    QTest::addRow("3 at 1300") << 3 << 1300.0 << false << multiple << 413.33 << 137.78 << 3 << false
                               << QList<int>{3};
    // Two columns of (1100 - 30 - 15) / 2 = 527.5. A third of that would be 175.83, but the
    // expected height stops at 160. Three banners in two columns leave one for the second page.
    QTest::addRow("3 at 1100") << 3 << 1100.0 << false << multiple << 527.5 << 160.0 << 2 << true
                               << QList<int>{2, 1};
    // Here the height stays under that limit: 377.5 / 3 = 125.83. Five banners in two columns make
    // three pages, the last one holding a single banner.
    QTest::addRow("5 at 800") << 5 << 800.0 << false << multiple << 377.5 << 125.83 << 2 << true
                              << QList<int>{2, 2, 1};
    QTest::addRow("1 at 375") << 1 << 375.0 << false << single << 345.0 << 115.0 << 0 << false << QList<int>{};
    // In landscape a single banner takes four fifths of the room: (568 - 30) * 0.8 = 430.4.
    QTest::addRow("1 at 568 landscape") << 1 << 568.0 << true << single << 430.4 << 143.47 << 0 << false
                                        << QList<int>{};
    // Two banners in landscape are still a single-mode layout at 500, against the multiple mode
    // expected at 550.
    QTest::addRow("2 at 500 landscape") << 2 << 500.0 << true << single << 376.0 << 125.33 << 0 << false
                                        << QList<int>{};
    QTest::addRow("0 at 800") << 0 << 800.0 << false << int(BannerLayoutResult::Empty) << 0.0 << 0.0 << 0 << false
                              << QList<int>{};
    QTest::addRow("0 at 375 landscape") << 0 << 375.0 << true << int(BannerLayoutResult::Empty) << 0.0 << 0.0 << 0
                                        << false << QList<int>{};
}

void TstBanner::layout()
{
    QFETCH(int, count);
    QFETCH(double, w);
    QFETCH(bool, landscape);
    QFETCH(int, mode);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, columns);
    QFETCH(bool, paged);
    QFETCH(QList<int>, pages);

    const BannerLayoutResult r = BannerLayout::compute(count, w, landscape);
    QCOMPARE(r.mode, mode);
    // Only the fields belonging to the mode are compared; for an empty layout the mode itself is
    // the whole check.
    if (mode == BannerLayoutResult::Single) {
        QCOMPARE(hundredths(r.bannerWidth), hundredths(width));
        QCOMPARE(hundredths(r.bannerHeight), hundredths(height));
        // The radius and dot width change together at 768: 12 for the 550 rows, 16 for the 1300
        // one.
        const double three = w < 768 ? 12 : 16;
        QCOMPARE(r.radius, three);
        QCOMPARE(r.dotWidth, three);
    } else if (mode == BannerLayoutResult::Multiple) {
        QCOMPARE(hundredths(r.itemWidth), hundredths(width));
        QCOMPARE(hundredths(r.itemHeight), hundredths(height));
        QCOMPARE(r.columns, columns);
        // Multiple mode switches its gap and radius at the same width, with values of its own.
        QCOMPARE(r.gap, w < 768 ? 10.0 : 15.0);
        QCOMPARE(r.radius, w < 768 ? 8.0 : 12.0);
        QCOMPARE(r.paged, paged);
        QCOMPARE(flat(r.groups), pages);
    }
}

std::unique_ptr<QObject> TstBanner::carouselScene(int interval, const QList<std::pair<QByteArray, QByteArray>> &changes)
{
    QByteArray source = kCarouselScene;
    // Each pair replaces its text wherever it occurs. A text that is not found changes nothing and
    // raises no error.
    for (const auto &[from, to] : changes)
        source.replace(from, to);
    // For an interval of 60 the line becomes "property int interval: 60".
    source.replace(QByteArrayLiteral("property int interval: 1"),
                   QByteArray(QByteArrayLiteral("property int interval: ") + QByteArray::number(interval)));
    auto root = m_harness->createFromSource(source);
    // A window that is not exposed in time is dropped, so callers see both kinds of failure as a
    // null scene.
    if (root && !QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow *>(root.get())))
        root.reset();
    return root;
}

// Two steps share one name: the scene's alias `carousel` is the widget, and the widget's own
// `carousel` property is the state object. The root must not be null.
static BannerWidgetState *stateOf(QObject *root)
{
    return root->property("carousel").value<QObject *>()->property("carousel").value<BannerWidgetState *>();
}

void TstBanner::carouselAdvancesAndWraps()
{
    const qsizetype before = m_harness->warnings().size();
    auto root = carouselScene(1);
    QVERIFY(root);
    BannerWidgetState *state = stateOf(root.get());
    QCOMPARE(state->currentPage(), 0);
    // The timer is not assumed to run as soon as the window is exposed, so the tests wait for it
    // before acting.
    QTRY_VERIFY(state->timerActive());
    QSignalSpy pages(state, &BannerWidgetState::currentPageChanged);
    QSignalSpy animations(state, &BannerWidgetState::animateToPage);
    QList<int> seen;
    // Pages are recorded as they are reported, because the values, including those passed on the
    // way, are gone once the next change arrives.
    connect(state, &BannerWidgetState::currentPageChanged, this, [&] { seen << state->currentPage(); });
    // Four reports cover one round: 1, 2, then 1 on the way back, then 0. At one second a change
    // plus a short slide, 8 seconds leave ample room.
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 4, 8000);
    // 2 → 0 animates back across page 1, which the pager reports on its way.
    QCOMPARE(seen.mid(0, 2), (QList<int>{1, 2}));
    QCOMPARE(seen.last(), 0);
    // The third request is the wrap from page 2; its arguments are the target page and the slide's
    // duration from the scene.
    QCOMPARE(animations.at(2).at(0).toInt(), 0);
    QCOMPARE(animations.at(2).at(1).toInt(), 150);
    QTRY_VERIFY(!state->isAutoScrolling());
    checkWarnings(before);
}

void TstBanner::slideShowsBothPagesOnItsWay()
{
    const qsizetype before = m_harness->warnings().size();
    // Four pages, no timer of its own: the slides are started by hand.
    auto root = carouselScene(60, {{"pages: 3", "pages: 4"}, {"\"#81C784\"]", "\"#81C784\", \"#FFD54F\"]"}});
    QVERIFY(root);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    BannerWidgetState *state = stateOf(root.get());
    QTRY_VERIFY(state->timerActive());
    for (int page = 1; page <= 3; ++page) {
        // tick() does by hand what the timer would do. Waiting for the slide to end keeps the next
        // tick from starting in the middle of one.
        state->tick();
        QTRY_VERIFY(!state->isAutoScrolling());
        QCOMPARE(state->currentPage(), page);
    }
    // A slow wrap from the last page back across all of them: where the
    // pager reports the first page, half a page short of it, the first page
    // shows at the left and the second at the right, though the pager had
    // neither near its view when the slide began.
    root->property("carousel").value<QObject *>()->setProperty("scrollDuration", 8000);
    state->tick();
    QVERIFY(state->isAutoScrolling());
    QTRY_COMPARE_WITH_TIMEOUT(state->currentPage(), 0, 15000);
    // The page is reported before the slide ends. Without this check the grab could show a
    // finished slide, and the two-colour comparison would mean nothing.
    QVERIFY(state->isAutoScrolling());
    const QImage halfway = window->grabWindow();
    const qreal ratio = halfway.devicePixelRatio();
    // Positions are in window units but the image is in device pixels, so the point is scaled by
    // the ratio before the lookup.
    const auto colourAt = [ratio](const QImage &image, int x) { return image.pixelColor(QPoint(x, 30) * ratio); };
    // With the pager half a page short, the first page covers x from -180 to 180 and the second
    // from 180 to 540. So 36 falls on the first and 324 on the second.
    QCOMPARE(colourAt(halfway, 36), QColor(u"#E57373"_s));
    QCOMPARE(colourAt(halfway, 324), QColor(u"#64B5F6"_s));
    // Where the slide ends the pager stands: the first page fills the view.
    QTRY_VERIFY_WITH_TIMEOUT(!state->isAutoScrolling(), 15000);
    QCOMPARE(state->currentPage(), 0);
    const QImage after = window->grabWindow();
    // Both sample points now lie on the first page, since it spans 0 to 360.
    QCOMPARE(colourAt(after, 36), QColor(u"#E57373"_s));
    QCOMPARE(colourAt(after, 324), QColor(u"#E57373"_s));
    checkWarnings(before);
}

// The timed slide is drawn at most every other screen refresh (each frame
// costs the same whatever moves): over a slide of 1.5 s no more frames than
// one per two refreshes, where the window could draw one per refresh, and
// the slide still ends on the next page. Frames can only come later under
// load, never sooner, so the count is a bound, not a timing.
void TstBanner::slideDrawsEveryOtherRefresh()
{
    const qsizetype before = m_harness->warnings().size();
    // The 60-second interval keeps the timer from adding a second slide, and the slide itself is
    // lengthened to give enough frames to count.
    auto root = carouselScene(60, {{"scrollDuration: 150", "scrollDuration: 1500"}});
    QVERIFY(root);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    BannerWidgetState *state = stateOf(root.get());
    QTRY_VERIFY(state->timerActive());
    const qreal rate = FramePacing::refreshRate(window->screen());
    int frames = 0;
    QElapsedTimer clock;
    // Qt Quick may emit frameSwapped from its render thread. With this object as context the
    // lambda runs on the test's thread, so the plain counter needs no lock.
    const auto counter = connect(window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
    // Started ahead of the tick, so the measured time includes the whole slide.
    clock.start();
    state->tick();
    QVERIFY(state->isAutoScrolling());
    QTRY_VERIFY_WITH_TIMEOUT(!state->isAutoScrolling(), 10000);
    const double elapsedMs = double(clock.elapsed());
    // The lambda refers to a local counter, so the connection ends here and later frames are not
    // counted.
    disconnect(counter);
    QCOMPARE(state->currentPage(), 1);
    // One and a half refreshes in milliseconds: 25 at 60 Hz. That sits between a frame on each
    // refresh, 16.7, and one on every other, 33.3, so the bound separates the two cases.
    const double spacingMs = 1500.0 / rate;
    // Guards the upper bound below, which a slide that drew nothing would also satisfy.
    QVERIFY2(frames >= 3, qPrintable(u"%1 frames"_s.arg(frames)));
    // For 1500 ms at 60 Hz this allows 60 + 2 = 62 frames; every other refresh needs about 45,
    // each refresh about 90. The 2 spare cover frames at either end.
    QVERIFY2(frames <= int(elapsedMs / spacingMs) + 2,
             qPrintable(u"%1 frames in %2 ms: more than one every %3 ms"_s.arg(frames).arg(elapsedMs).arg(spacingMs)));
    checkWarnings(before);
}

void TstBanner::dragPausesAndRestartsLater()
{
    const qsizetype before = m_harness->warnings().size();
    auto root = carouselScene(1);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    BannerWidgetState *state = stateOf(root.get());
    QTRY_VERIFY(state->timerActive());
    // Watches requests for a timed slide. The drag turns the page without one, so the count must
    // still be 0 when the timer comes back.
    QSignalSpy animations(state, &BannerWidgetState::animateToPage);

    // A real drag on the pager: the timer stops while the finger is down.
    QPoint at(300, 60);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // Eight moves of 20 take the pointer from x 300 to 140 in small timed steps, as a finger
    // would, so the pager sees a drag and not a jump.
    for (int i = 0; i < 8; ++i) {
        at.rx() -= 20;
        QTest::mouseMove(window, at, 16);
    }
    QTRY_VERIFY(state->isUserScrolling());
    QVERIFY(!state->timerActive());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, 16);
    QTRY_VERIFY(!state->isUserScrolling());
    // Page 1 is reached by the drag itself.
    QTRY_COMPARE(state->currentPage(), 1);
    // After the restart delay a fresh period starts; the next change comes one interval later.
    QVERIFY(!state->timerActive());
    QTRY_VERIFY(state->timerActive());
    QCOMPARE(animations.size(), 0);
    // One full interval after the restart, the timer asks for the page after the dragged one, 2.
    QTRY_COMPARE(animations.size(), 1);
    QCOMPARE(animations.first().first().toInt(), 2);
    checkWarnings(before);
}

void TstBanner::automaticChangeIgnoresNotifications()
{
    auto root = carouselScene(1);
    BannerWidgetState *state = stateOf(root.get());
    QTRY_VERIFY(state->timerActive());
    // Starts the change by hand, so the notifications below arrive for certain while the slide is
    // running.
    state->tick();
    QVERIFY(state->isAutoScrolling());
    // The pager's own scroll notifications during an automatic change: no pause, no restart.
    state->onScrollStart();
    QVERIFY(!state->isUserScrolling());
    QVERIFY(state->timerActive());
    state->onScrollEnd();
    QVERIFY(!state->isUserScrolling());
    // Once the slide is over the page has changed once, and the timer has been running throughout.
    QTRY_VERIFY(!state->isAutoScrolling());
    QCOMPARE(state->currentPage(), 1);
    QVERIFY(state->timerActive());
}

void TstBanner::lifecyclePausesAndResumes()
{
    auto root = carouselScene(1);
    BannerWidgetState *state = stateOf(root.get());
    QTRY_VERIFY(state->timerActive());
    // Each of the three states stops the timer at once, and becoming active starts it at once:
    // neither check waits, so no restart delay applies here.
    for (const Qt::ApplicationState s : {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        AppLifecycle::instance().handleApplicationState(s);
        QVERIFY(!state->timerActive());
        AppLifecycle::instance().handleApplicationState(Qt::ApplicationActive);
        QVERIFY(state->timerActive());
    }
    // Quitting pauses the carousel through a separate entry point, not through an application
    // state.
    AppLifecycle::instance().handleAboutToQuit();
    QVERIFY(!state->timerActive());
    // Resumed while the user holds the pager: stays paused.
    state->onScrollStart();
    // Becoming active would normally start the timer, as in the loop above, but the scroll begun
    // just before holds it back.
    AppLifecycle::instance().handleApplicationState(Qt::ApplicationActive);
    QVERIFY(!state->timerActive());
    // Letting go brings the timer back after the restart delay, hence the waiting check.
    state->onScrollEnd();
    QTRY_VERIFY(state->timerActive());
    QCOMPARE(AppLifecycle::fromApplicationState(Qt::ApplicationSuspended), AppLifecycleState::paused);
}

void TstBanner::zeroIntervalNeverAdvances()
{
    auto root = carouselScene(0);
    BannerWidgetState *state = stateOf(root.get());
    QSignalSpy animations(state, &BannerWidgetState::animateToPage);
    // Goes through the events that start a timer in the other tests: the first frame, becoming
    // active and the end of a drag. With an interval of 0 none of them may.
    state->firstFrameDrawn();
    AppLifecycle::instance().handleApplicationState(Qt::ApplicationActive);
    state->onScrollStart();
    state->onScrollEnd();
    QVERIFY(!state->timerActive());
    // startTimer refuses a period of 0, so no restart can bring a timer back.
    state->startTimer();
    QVERIFY(!state->timerActive());
    QVERIFY(animations.isEmpty());

    // A single page: a tick animates to page 0, which is already shown; one filled dot.
    BannerWidgetState one;
    one.setPageCount(1);
    QSignalSpy oneAnimations(&one, &BannerWidgetState::animateToPage);
    one.tick();
    QCOMPARE(oneAnimations.first().first().toInt(), 0);
    QCOMPARE(one.currentPage(), 0);
}

void TstBanner::tapReportsTheCurrentPage()
{
    auto root = carouselScene(1);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    auto *widget = root->property("carousel").value<QObject *>();
    BannerWidgetState *state = stateOf(root.get());
    // The widget is held as a plain QObject, so its signal is named by string.
    QSignalSpy taps(widget, SIGNAL(pageTapped(int)));
    // Waits for the slide to end as well as for the page, so the click lands on a resting page
    // with most of an interval left before the next change.
    QTRY_VERIFY_WITH_TIMEOUT(state->currentPage() == 2 && !state->isAutoScrolling(), 8000);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 60));
    QTRY_COMPARE(taps.size(), 1);
    QCOMPARE(taps.first().first().toInt(), 2);
    // The filled dot follows the page.
    int filled = -1;
    int i = 0;
    QList<QQuickItem *> todo{window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        // Dots are numbered in the order the walk meets them, so `i` is both the position of the
        // current dot and, at the end, their total.
        if (item->objectName() == u"bannerDot"_s) {
            if (item->property("filled").toBool())
                filled = i;
            ++i;
        }
        todo << item->childItems();
    }
    QCOMPARE(i, 3);
    QCOMPARE(filled, 2);
}

// An empty route means no page may be pushed and an empty `launched` means nothing may be opened;
// an empty log text is not checked. The number in a row's name is the banner's content type.
void TstBanner::taps_data()
{
    QTest::addColumn<BannerBean>("banner");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("launched");
    QTest::addColumn<QString>("log");

    // Counts from one, so home(1) is the first seeded banner. Tables are built after
    // initTestCase(), when the list is already filled.
    const auto home = [this](int n) { return m_homeBanners.at(n - 1); };
    QTest::addRow("1 programme") << home(1) << u"/program/details"_s
                                 << QVariantMap{{u"CategoryId"_s, StandinServer::seedId(u"podcast/1"_s)}} << QString()
                                 << QString();
    QTest::addRow("5 album") << home(3) << u"/collect/recDetails"_s
                             << QVariantMap{{u"albumId"_s, StandinServer::seedId(u"album/1/1"_s)}} << QString()
                             << QString();
    QTest::addRow("8 web page") << home(4) << u"/web"_s
                                << QVariantMap{{u"webTitle"_s, u"关于禾音"_s}, {u"webUrl"_s, home(4).linkValue()}}
                                << QString() << QString();
    // A web banner without title or link still opens the page, with both arguments present as
    // empty strings.
    QTest::addRow("8 without texts") << BannerBean{.contentType = 8} << u"/web"_s
                                     << QVariantMap{{u"webTitle"_s, QString()}, {u"webUrl"_s, QString()}}
                                     << QString() << QString();
    QTest::addRow("9 https") << home(5) << QString() << QVariantMap{} << u"https://example.com/"_s << QString();
    QTest::addRow("9 empty link") << BannerBean{.contentType = 9, .link = u""_s} << QString() << QVariantMap{}
                                  << QString() << QString();
    // This link and the mailto one below must not reach the launcher; the failure shows in the log
    // alone.
    QTest::addRow("9 file") << BannerBean{.contentType = 9, .link = u"file:///etc/passwd"_s} << QString()
                            << QVariantMap{} << QString() << u"UrlLauncherUtils: 打开链接失败 - "_s;
    QTest::addRow("9 mailto") << BannerBean{.contentType = 9, .link = u"mailto:a@b.example"_s} << QString()
                              << QVariantMap{} << QString() << u"UrlLauncherUtils: 打开链接失败 - "_s;
    // The last banner of the other category has a type without an action, so it is logged and
    // nothing else happens.
    QTest::addRow("3 unknown") << m_kejiBanners.last() << QString() << QVariantMap{} << QString()
                               << u"Unknown banner content type: 3"_s;
}

void TstBanner::taps()
{
    QFETCH(BannerBean, banner);
    QFETCH(QString, route);
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, launched);
    QFETCH(QString, log);

    Navigator navigator;
    navigator.attach();
    navigator.start();
    // Created after the navigator has started, so the expected count of one belongs to the tap.
    PushRecorder pushes(&navigator);
    LogCapture logs;
    m_launcher->launches.clear();
    // The mark for the last check: no tap in the table may cause a request to the server.
    const qint64 since = m_server->lastSequence();
    HomeRecommendViewModel vm;
    // The banner under test stands second, behind one of an unknown type, so a wrong index would
    // open nothing and fail the routed rows.
    vm.setBannerList({BannerBean{.contentType = 3}, banner});
    vm.jumpBannerPage(1);
    vm.jumpBannerPage(7); // outside the list: nothing
    if (!route.isEmpty()) {
        QTRY_COMPARE(pushes.pushes.size(), 1);
        QCOMPARE(pushes.pushes.first().location, route);
        QCOMPARE(pushes.pushes.first().argument.toMap(), arguments);
    }
    if (!launched.isEmpty()) {
        QCOMPARE(m_launcher->launches.size(), 1);
        QCOMPARE(m_launcher->launches.first().first, QUrl(launched));
    } else {
        QCOMPARE(m_launcher->launches.size(), 0);
    }
    if (!log.isEmpty())
        QVERIFY2(logs.containsPart(log), qPrintable(logs.lines().join(u'\n')));
    // Gives a late second push the chance to arrive before the exact count is taken; the wait
    // above would have stopped at the first.
    QCoreApplication::processEvents();
    QCOMPARE(pushes.pushes.size(), route.isEmpty() ? 0 : 1);
    QCOMPARE(m_server->requests(since).size(), 0);
}

void TstBanner::episodeBanner()
{
    const qsizetype before = m_harness->warnings().size();
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    AppUtils::instance().audioService = rig.service;
    // Declared after the rig, so it runs before the rig is destroyed and the global never points
    // to a service that has gone.
    auto resetService = qScopeGuard([] { AppUtils::instance().audioService = nullptr; });
    auto root = m_harness->createFromSource(kAreaScene);
    QVERIFY(root);
    QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow *>(root.get())));
    // This is the navigator declared inside the scene, so its overlays are drawn in the test's
    // window.
    Navigator *navigator = NavigateUtils::instance().navigator();
    QVERIFY(navigator);
    navigator->start();
    PushRecorder pushes(navigator);

    const BannerBean banner = m_homeBanners.at(1);
    QCOMPARE(banner.contentType, 2);
    // Holds the episode back long enough for the loading dialog to be seen. It must be set before
    // the tap sends the request.
    QVERIFY(m_server->delayNext(u"GET"_s, u"/api/podcast-management/episode/flutter/*"_s, 400));
    HomeRecommendViewModel vm;
    vm.setBannerList(m_homeBanners);
    vm.jumpBannerPage(1);
    // The loading dialog while the episode is on its way.
    QVERIFY(navigator->topOverlay());
    QCOMPARE(navigator->topOverlay()->qmlFile(), u"dialog/AudioLoadingDialog.qml"_s);
    QQuickItem *box = nullptr;
    QTRY_VERIFY((box = root->findChild<QQuickItem *>(u"audioLoadingBox"_s)));
    bool textShown = false;
    // The label has no name to search for, so each item inside the box is asked for its text.
    for (QQuickItem *item : box->findChildren<QQuickItem *>())
        textShown = textShown || item->property("text").toString() == u"正在加载音频..."_s;
    QVERIFY(textShown);
    QTRY_VERIFY(navigator->overlays().isEmpty());
    QTRY_VERIFY(pushes.locations().contains(u"/play/audio"_s));
    // The rig's clock moves only when told to, so it is advanced in steps of 10 until the banner's
    // episode is current, at most 300 times. The null test comes first, since the item is
    // dereferenced right after it.
    for (int i = 0; i < 300 && !(rig.service->currentMediaItem()
                                 && episodeIdOf(*rig.service->currentMediaItem()) == banner.contentIdValue());
         ++i)
        rig.clock.advance(10);
    // The loop may also end by running out of steps, so its result is checked again here.
    QVERIFY(rig.service->currentMediaItem());
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), banner.contentIdValue());
    checkWarnings(before);
}

void TstBanner::failedEpisodeBanner()
{
    AudioServiceRig rig;
    AppUtils::instance().audioService = rig.service;
    auto resetService = qScopeGuard([] { AppUtils::instance().audioService = nullptr; });
    Navigator navigator;
    navigator.attach();
    navigator.start();
    PushRecorder pushes(&navigator);
    ToastRecorder toasts;
    // The next episode request is answered with 404, so the tap takes the failing path.
    QVERIFY(m_server->failNext(u"GET"_s, u"/api/podcast-management/episode/flutter/*"_s, 404));
    HomeRecommendViewModel vm;
    vm.setBannerList({m_homeBanners.at(1)});
    vm.jumpBannerPage(0);
    // The last message of the failing path. Once it is there, the dialog must be closed, no page
    // pushed and no item set.
    QTRY_VERIFY(toasts.texts.contains(u"加载音频失败"_s));
    // The REST client's own toast comes first.
    QCOMPARE(toasts.texts.size(), 2);
    QCOMPARE(toasts.texts.last(), u"加载音频失败"_s);
    QVERIFY(navigator.overlays().isEmpty());
    QVERIFY(pushes.pushes.isEmpty());
    QVERIFY(!rig.service->currentMediaItem());
}

// While the pictures load, every page shows its spinner; the next page's,
// beside the carousel, must stay hidden with the rest of that page (it was
// drawn next to the carousel).
void TstBanner::loadingNextPageStaysInside()
{
    const qsizetype before = m_harness->warnings().size();
    // Set before the banners reach the scene, so their pictures are held back and the spinners
    // stay up while the window is grabbed.
    QVERIFY(m_server->delayNext(u"GET"_s, u"/media/image/*"_s, 4000, 20));
    QList<BannerBean> five = m_homeBanners.mid(0, 5);
    QCOMPARE(five.size(), 5);
    // Addresses of their own, so no picture comes from a cache.
    for (BannerBean &banner : five)
        banner.imageFullUrl = *banner.imageFullUrl + u"?loading=1"_s;
    // The area in a column narrower than the window, as on a wide home: the
    // paged group's next page lies beside the carousel, inside the window.
    const QByteArray scene = QByteArray(kAreaScene)
                                 .replace("width: 375; height: 812", "width: 1400; height: 300")
                                 .replace("id: area; width: win.width;", "id: area; x: 300; width: 800; windowWidth: 800;");
    // QByteArray::replace leaves the text as it is when it finds no match, so this confirms that
    // the scene was really changed.
    QVERIFY(scene.contains("windowWidth: 800"));
    auto root = m_harness->createFromSource(scene);
    QVERIFY(root);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    root->setProperty("banners", bannerVariants(five));
    QQuickItem *area = root->property("area").value<QQuickItem *>();
    // Five banners do not fit side by side at this width, so the layout must be paged; without a
    // second page there would be nothing to look for.
    QTRY_VERIFY(area->property("layout").value<BannerLayoutResult>().paged);
    QQuickItem *pager = nullptr;
    // value(0) gives null when no pager is visible yet, and the && then stops before it is used.
    QTRY_VERIFY((pager = PageRig::visibleItems(area, u"bannerPager"_s).value(0)) && pager->property("count").toInt() > 1);
    // Rounded outwards, so pixels on a fractional edge count as inside the carousel.
    const QRect carousel = pager->mapRectToScene(QRectF(0, 0, pager->width(), pager->height())).toAlignedRect();
    // There must be more than 200 units of window to the right of the carousel, or a spinner drawn
    // there would be cut off and missed.
    QVERIFY(carousel.right() + 200 < window->width());

    const QColor spinner(0xBD, 0xBD, 0xBD);
    int inside = 0;
    int beside = 0;
    // Each attempt grabs the window anew and restarts both counts, ending with the first image
    // that has a spinner inside. Both numbers therefore come from the same frame.
    QTRY_VERIFY([&] {
        const QImage grab = window->grabWindow();
        inside = beside = 0;
        // Only the carousel's own lines are searched, but over the full window width, so a spinner
        // on either side is found.
        for (int y = carousel.top(); y <= carousel.bottom(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                // An exact match: blended pixels at the spinner's edges are not counted, and the
                // solid ones are enough.
                if (grab.pixelColor(x, y) != spinner)
                    continue;
                if (carousel.contains(x, y))
                    ++inside;
                else
                    ++beside;
            }
        }
        return inside > 0;
    }());
    QVERIFY2(beside == 0, qPrintable(u"%1 spinner pixels beside the carousel"_s.arg(beside)));
    checkWarnings(before);
}

void TstBanner::grabs()
{
    const qsizetype before = m_harness->warnings().size();
    auto root = m_harness->createFromSource(kAreaScene);
    QVERIFY(root);
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QList<BannerBean> five = m_homeBanners;
    struct Shot { int w; int h; int count; const char *name; };
    for (const Shot shot : {Shot{375, 812, 5, "portrait_375"}, Shot{568, 320, 5, "landscape_568"},
                            Shot{800, 600, 5, "paged_800"}, Shot{1300, 800, 3, "static_1300"},
                            Shot{1300, 800, 1, "single_1300"}}) {
        window->resize(shot.w, shot.h);
        root->setProperty("banners", bannerVariants(five.mid(0, shot.count)));
        QQuickItem *area = root->property("area").value<QQuickItem *>();
        // The resize arrives through the event loop; the layout is comparable once the area has
        // taken over the new width.
        QTRY_COMPARE(area->property("windowWidth").toReal(), qreal(shot.w));
        // The same computation the table test covers, with a window wider than tall taken as
        // landscape, so 568 by 320 is landscape and 375 by 812 is not.
        const BannerLayoutResult expected = BannerLayout::compute(shot.count, shot.w, shot.w > shot.h);
        QTRY_COMPARE(area->property("layout").value<BannerLayoutResult>(), expected);
        QTRY_VERIFY(area->implicitHeight() > 0);
        // Wait for the pictures, so the grab shows them.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QList<QQuickItem *> todo{window->contentItem()};
                while (!todo.isEmpty()) {
                    QQuickItem *item = todo.takeFirst();
                    // An item without a `loading` property reads as false and does not hold up the
                    // grab, and neither does a hidden one.
                    if (item->property("loading").toBool() && item->isVisible())
                        return false;
                    todo << item->childItems();
                }
                return true;
            }(),
            10000);
        // Written under a relative name to the working directory for viewing; what is tested is
        // that the image could be saved.
        QVERIFY(window->grabWindow().save(u"banner_%1.png"_s.arg(QString::fromLatin1(shot.name))));
    }
    checkWarnings(before);
}

QTEST_MAIN(TstBanner)
#include "tst_banner.moc"
