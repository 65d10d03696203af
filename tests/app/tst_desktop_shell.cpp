// The window around the pages on a desktop: on a wide window the home's five
// tabs are a rail at the left edge with the pages beside it (a phone-sized
// window keeps its bottom bar), the mini player and the programme page's bar
// keep their controls over the page's column, long pages show a scroll bar,
// a paged grid that fits its window still reaches its end, and the window
// opens where and as large as it was when last closed.
#include "support/AppSignIn.h"
#include "support/PageRig.h"
#include "support/SlowBuild.h"

#include "app/WindowGeometry.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "vm/common/PageLayout.h"
#include "vm/common/PagedListModel.h"

#include <QElapsedTimer>
#include <QScreen>

using namespace Qt::StringLiterals;


class TstDesktopShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void homeNavigation_data();
    void homeNavigation();
    void controlsInTheColumn_data();
    void controlsInTheColumn();
    void scrollBars_data();
    void scrollBars();
    void categoryGridThatFits_data();
    void categoryGridThatFits();
    void grabs();
    void windowGeometryAcrossRestarts_data();
    void windowGeometryAcrossRestarts();

private:
    static QString programmeLocation() { return u"/podcast/"_s + StandinServer::seedId(u"podcast/1"_s); }
    static QString albumLocation() { return u"/album/"_s + StandinServer::seedId(u"album/1/1"_s); }
    static QRectF sceneRect(const QQuickItem *item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // The home's five destinations in their order; the centre is the play button.
    inline static const QStringList kDestinations{u"tabRecommend"_s, u"tabSubscription"_s, u"homePlayButton"_s,
                                                  u"tabSort"_s, u"tabMe"_s};

    bool resize(QSize size);
    QQuickItem *visible(const QString &name) const
    {
        return PageRig::visibleItem(m_rig.window()->contentItem(), name);
    }
    QQuickItem *homeSlot(int slot) const
    {
        return m_rig.currentPage()->findChild<QQuickItem *>(u"slot"_s + QString::number(slot));
    }
    bool restart();

    PageRig m_rig;
};

void TstDesktopShell::initTestCase()
{
    QVERIFY(m_rig.startServer());
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    storeSignIn(m_rig.server);
    QVERIFY(m_rig.startApp());
}

void TstDesktopShell::init()
{
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    QVERIFY(m_rig.home());
}

void TstDesktopShell::cleanup()
{
    QVERIFY(resize({390, 844}));
}

void TstDesktopShell::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_rig.stop();
}

bool TstDesktopShell::resize(QSize size)
{
    m_rig.window()->resize(size);
    return QTest::qWaitFor([&] { return m_rig.window()->contentItem()->size() == QSizeF(size); });
}

// The five destinations at the window's left edge, one under the other, the
// pages beside them; or, on a phone-sized window, the bottom bar as it was.
// Each destination opens its tab (the centre one the player).
void TstDesktopShell::homeNavigation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("rail");
    QTest::addRow("1920x1080, rail") << QSize(1920, 1080) << true;
    QTest::addRow("1280x800, rail") << QSize(1280, 800) << true;
    QTest::addRow("390x844, bottom bar") << QSize(390, 844) << false;
}

void TstDesktopShell::homeNavigation()
{
    QFETCH(QSize, size);
    QFETCH(bool, rail);
    QVERIFY(resize(size));
    const QString what = u"at %1"_s.arg(size.width());

    QQuickItem *bar = nullptr;
    QTRY_VERIFY2((bar = visible(rail ? u"homeNavRail"_s : u"homeBottomBar"_s)), qPrintable(what));
    QVERIFY(!visible(rail ? u"homeBottomBar"_s : u"homeNavRail"_s));
    const QRectF barRect = sceneRect(bar);
    QQuickItem *slots = visible(u"homeSlots"_s);
    QVERIFY(slots);
    if (rail) {
        QCOMPARE(barRect, QRectF(0, 0, 80, size.height()));
        QCOMPARE(sceneRect(slots), QRectF(barRect.right(), 0, size.width() - barRect.width(), size.height()));
    } else {
        // As on a phone: five equal places across the window's bottom, the
        // pages above.
        QCOMPARE(barRect.width(), qreal(size.width()));
        QCOMPARE(barRect.bottom(), qreal(size.height()));
        QCOMPARE(sceneRect(slots), QRectF(0, 0, size.width(), barRect.top()));
        QCOMPARE(visible(u"tabRecommend"_s)->width(), size.width() / 5.0);
        QCOMPARE(visible(u"tabRecommend"_s)->height(), 65.0);
    }

    // In order: down the rail, or along the bar.
    QList<QRectF> places;
    for (const QString &name : kDestinations) {
        QQuickItem *item = visible(name);
        QVERIFY2(item, qPrintable(name));
        places << sceneRect(item);
        QVERIFY2(barRect.contains(places.last()), qPrintable(u"%1 %2: outside its bar"_s.arg(name, what)));
    }
    for (int i = 1; i < places.size(); ++i) {
        if (rail) {
            QVERIFY2(places[i].top() >= places[i - 1].bottom(), qPrintable(kDestinations[i] + what));
            QCOMPARE(places[i].center().x(), places[0].center().x());
        } else {
            QVERIFY2(places[i].left() >= places[i - 1].right() - 1, qPrintable(kDestinations[i] + what));
            QVERIFY(qAbs(places[i].center().y() - places[0].center().y()) <= 1);
        }
    }

    // Each tab opens its page beside the rail (above the bar).
    auto *viewModel = m_rig.currentPage()->property("viewModel").value<QObject *>();
    QVERIFY(viewModel);
    for (int slot : {3, 1, 4, 0}) {
        m_rig.click(visible(kDestinations[slot]));
        QTRY_COMPARE(viewModel->property("homeIndex").toInt(), slot);
        QTRY_VERIFY(homeSlot(slot)->isVisible());
        QVERIFY(sceneRect(homeSlot(slot)).left() >= (rail ? barRect.right() : 0));
        QCOMPARE(sceneRect(homeSlot(slot)).right(), qreal(size.width()));
    }
    // The centre opens the player.
    m_rig.click(PageRig::visibleItem(visible(u"homePlayButton"_s), u"playToggle"_s));
    QTRY_VERIFY(m_rig.settled() && m_rig.currentRoute()->location() == u"/play/audio"_s);
}

// The mini player's cover, title and buttons, and the programme page's back,
// share and feedback buttons, lie over the page's readable column (where its
// banner and rows are), not at the window's edges.
void TstDesktopShell::controlsInTheColumn_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QSize>("size");
    const QStringList miniBar{u"miniCover"_s, u"miniTitle"_s, u"miniPlayButton"_s, u"miniListButton"_s};
    const QStringList appBar{u"backButton"_s, u"shareButton"_s, u"feedbackButton"_s};
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        QTest::addRow("programme mini bar %d", size.width()) << programmeLocation() << miniBar << size;
        QTest::addRow("album mini bar %d", size.width()) << albumLocation() << miniBar << size;
        QTest::addRow("today's updates mini bar %d", size.width()) << u"/home/updateToday"_s << miniBar << size;
        QTest::addRow("programme app bar %d", size.width()) << programmeLocation() << appBar << size;
    }
}

void TstDesktopShell::controlsInTheColumn()
{
    QFETCH(QString, location);
    QFETCH(QStringList, controls);
    QFETCH(QSize, size);
    QVERIFY(m_rig.open(location));
    QVERIFY(resize(size));
    const qreal width = PageLayout::contentWidth(size.width());
    const QRectF column(PageLayout::contentX(size.width()), 0, width, size.height());
    QCOMPARE(column.width(), PageLayout::kReadableWidth);
    for (const QString &name : controls) {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = visible(name)), qPrintable(name));
        QTRY_VERIFY2(column.contains(sceneRect(item)),
                     qPrintable(u"%1: %2..%3, the column %4..%5"_s.arg(name)
                                    .arg(sceneRect(item).left()).arg(sceneRect(item).right())
                                    .arg(column.left()).arg(column.right())));
    }
    if (controls.contains(u"miniTitle"_s)) {
        // The play button beside its title.
        const QRectF title = sceneRect(visible(u"miniTitle"_s));
        const QRectF play = sceneRect(visible(u"miniPlayButton"_s));
        QVERIFY2(play.left() - title.right() <= 20, qPrintable(u"%1 between"_s.arg(play.left() - title.right())));
    }
}

// A long page shows a scroll bar as the paged lists do, and it follows the wheel.
void TstDesktopShell::scrollBars_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("view");
    QTest::addRow("recommend tab") << u"home:0"_s << u"recommendScroller"_s;
    QTest::addRow("programme episodes") << programmeLocation() << u"program_details_episodes"_s;
    QTest::addRow("album page") << albumLocation() << u"episodeList"_s;
    QTest::addRow("category grid, a paged list") << u"home:3"_s << u"programmeGrid"_s;
}

void TstDesktopShell::scrollBars()
{
    QFETCH(QString, location);
    QFETCH(QString, view);
    QVERIFY(resize({1280, 600}));
    if (location.startsWith(u"home:"_s)) {
        m_rig.click(visible(kDestinations[location.mid(5).toInt()]));
    } else {
        QVERIFY(m_rig.open(location));
    }
    QQuickItem *list = nullptr;
    QTRY_VERIFY2((list = visible(view)), qPrintable(view));
    QTRY_VERIFY(list->property("contentHeight").toDouble() > list->height() + 100);
    QQuickItem *bar = nullptr;
    QTRY_VERIFY2((bar = PageRig::visibleItem(list, u"scrollBar"_s)), "no scroll bar");
    QTRY_VERIFY(bar->property("size").toDouble() < 1);
    // At the view's right edge, over its whole height.
    QCOMPARE(qRound(sceneRect(bar).right()), qRound(sceneRect(list).right()));
    QVERIFY(bar->height() >= list->height() - 1);
    // The page's data in first: a header that grows keeps an unscrolled
    // list at its top.
    // The album page asks for its episodes twice, one request after the
    // other: the list is read once none has been under way for half a second.
    QElapsedTimer calm;
    calm.start();
    QVERIFY(QTest::qWaitFor(
        [&calm] {
            if (AppNet::instance().requestsUnderWay() != 0)
                calm.restart();
            return calm.elapsed() >= 500;
        },
        slowBuildMs(10000)));
    const double start = bar->property("position").toDouble();
    QVERIFY(QTest::qWaitFor(
        [&] {
            m_rig.wheel(list, -120);
            return bar->property("position").toDouble() > start;
        },
        slowBuildMs(5000)));
}

// The category grid at a size where all its first page fits: it asks for the
// next one by itself, and shows "到底了" once the list has ended.
void TstDesktopShell::categoryGridThatFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("1280x800") << QSize(1280, 800);
    QTest::addRow("1920x1080") << QSize(1920, 1080);
}

void TstDesktopShell::categoryGridThatFits()
{
    QFETCH(QSize, size);
    // A fresh home frame, its category tab not yet shown.
    m_rig.stopApp();
    QVERIFY(m_rig.startApp() && m_rig.home());
    QVERIFY(resize(size));
    const qint64 since = m_rig.server.lastSequence();
    m_rig.click(visible(u"tabSort"_s));
    QQuickItem *grid = nullptr;
    QTRY_VERIFY((grid = visible(u"programmeGrid"_s)));
    auto *paged = grid->property("paged").value<PagedListModel *>();
    QVERIFY(paged);
    QTRY_VERIFY(paged->itemsLoaded());
    QVERIFY2(paged->count() >= paged->pageSize(), "the first page is a whole page");
    // The whole grid shows.
    QTRY_VERIFY(grid->property("contentHeight").toDouble() <= grid->height());
    // The next page is asked without a scroll (the list of the recommended
    // programmes comes from the server in one request and is paged here),
    // and the end shows.
    QCOMPARE(m_rig.requestCount(u"/api/podcast-management/podcast/flutter/tops"_s, since), 1);
    QTRY_VERIFY(paged->count() > paged->pageSize());
    QTRY_COMPARE(paged->status(), PagedListModel::Completed);
    QQuickItem *end = nullptr;
    QTRY_VERIFY((end = PageRig::visibleItem(grid, u"endText"_s)));
    QCOMPARE(end->property("text").toString(), u"到底了"_s);
    QVERIFY(!PageRig::visibleItem(grid, u"nextPageSpinner"_s));
}

// For the eye: the home's tabs and the programme page at the three sizes.
void TstDesktopShell::grabs()
{
    const QList<QSize> sizes{{390, 844}, {1280, 800}, {1920, 1080}};
    for (int slot : {0, 3, 4}) {
        m_rig.click(visible(kDestinations[slot]));
        QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, 10000));
        for (const QSize size : sizes)
            QVERIFY(m_rig.grab(u"shell_home%1_%2x%3"_s.arg(slot).arg(size.width()).arg(size.height()),
                               size.width(), size.height()));
    }
    for (const auto &[name, location] : {std::pair{u"programme"_s, programmeLocation()},
                                         std::pair{u"album"_s, albumLocation()}}) {
        QVERIFY(m_rig.open(location));
        QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, 10000));
        QVERIFY(m_rig.picturesSettled());
        for (const QSize size : sizes)
            QVERIFY(m_rig.grab(u"shell_%1_%2x%3"_s.arg(name).arg(size.width()).arg(size.height()), size.width(),
                               size.height()));
    }
}

// Quits the app and starts it again from the same stored profile, the
// window at the size and place the profile gives it.
bool TstDesktopShell::restart()
{
    m_rig.stopApp();
    return m_rig.startApp(false) && m_rig.home();
}

// The window's size and place across a restart; one that no longer fits the
// screen comes back whole on it; a maximized window opens maximized and
// returns to the size it had before.
void TstDesktopShell::windowGeometryAcrossRestarts_data()
{
    QTest::addColumn<QString>("stored");   // written into the profile before the start, or empty
    QTest::addColumn<QRect>("set");        // given to the window before it quits, or null
    QTest::addColumn<bool>("maximize");    // maximized before it quits
    QTest::addColumn<QRect>("expected");   // its geometry when started again (normal geometry)
    QTest::addRow("moved and resized") << QString() << QRect(30, 20, 700, 570) << false << QRect(30, 20, 700, 570);
    QTest::addRow("smaller") << QString() << QRect(100, 5, 500, 560) << false << QRect(100, 5, 500, 560);
    QTest::addRow("maximized") << QString() << QRect(40, 10, 620, 580) << true << QRect(40, 10, 620, 580);
    // A profile from a larger screen, and one from a screen right of this one.
    QTest::addRow("larger than the screen") << u"-50,-20,3000,2000"_s << QRect() << false << QRect();
    QTest::addRow("on a screen that has gone") << u"2600,300,700,580"_s << QRect() << false << QRect();
}

void TstDesktopShell::windowGeometryAcrossRestarts()
{
    QFETCH(QString, stored);
    QFETCH(QRect, set);
    QFETCH(bool, maximize);
    QFETCH(QRect, expected);
    QWindow *window = m_rig.window();
    const QRect screen = window->screen()->availableGeometry();
    if (!stored.isEmpty()) {
        m_rig.stopApp();
        UserData::instance().setStringValue(PrefKeys::windowGeometry, stored);
        UserData::instance().setBoolValue(PrefKeys::windowMaximized, false);
        QVERIFY(m_rig.startApp(false) && m_rig.home());
        // The whole window, its frame too.
        const QRect opened = m_rig.window()->frameGeometry();
        QVERIFY2(screen.contains(opened), qPrintable(u"%1,%2 %3x%4 on a screen %5x%6"_s.arg(opened.x()).arg(opened.y())
                                                         .arg(opened.width()).arg(opened.height())
                                                         .arg(screen.width()).arg(screen.height())));
        const QRect wanted = WindowGeometry::parse(stored);
        const QMargins frame = m_rig.window()->frameMargins();
        QCOMPARE(m_rig.window()->width(), std::min(wanted.width(), screen.width() - frame.left() - frame.right()));
        QCOMPARE(m_rig.window()->height(), std::min(wanted.height(), screen.height() - frame.top() - frame.bottom()));
    } else {
        // Set as a listener would, and reported back by the window system
        // before anything else happens to the window.
        QSignalSpy resized(window, &QWindow::widthChanged);
        window->setGeometry(set);
        QTRY_COMPARE(window->geometry(), set);
        QTRY_VERIFY(!resized.isEmpty());
        if (maximize) {
            window->showMaximized();
            QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowMaximized));
            QTRY_VERIFY(window->geometry() != set);
        }
        QVERIFY(restart());
        window = m_rig.window();
        if (maximize) {
            QTRY_VERIFY(window->windowStates().testFlag(Qt::WindowMaximized));
            window->showNormal();
            QTRY_VERIFY(!window->windowStates().testFlag(Qt::WindowMaximized));
        }
        QTRY_COMPARE(window->geometry(), expected);
    }
    // The profile stays its owner's alone.
    QCOMPARE(QFile::permissions(UserData::storeFilePath()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // The rows after it start from a phone-sized window again.
    m_rig.stopApp();
    UserData::instance().setStringValue(PrefKeys::windowGeometry, QString());
    QVERIFY(m_rig.startApp());
}

QTEST_MAIN(TstDesktopShell)
#include "tst_desktop_shell.moc"
