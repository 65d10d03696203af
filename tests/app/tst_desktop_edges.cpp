// The edges of what the pages draw on a desktop window, read from the real
// window's items and pixels: sheets and dialogs inside the window, the mini
// player's line and a row's menu inside the readable column, a bar's trailing
// text clear of the window's edge by the page margin, the player's scroll bar
// under its top bar and nothing of its page drawn through that bar, the home
// rail's pointer marks, and the banner group's page dots under their banners.
#include "../playback/AudioServiceRig.h"
#include "support/AppSignIn.h"
#include "support/PageRig.h"
#include "support/TaskWait.h"

#include "db/UserData.h"
#include "nav/Navigator.h"
#include "service/session/MediaSession.h"
#include "ui/ImagePicker.h"
#include "utils/AppUtils.h"
#include "vm/common/CarmeGalleryViewModel.h"
#include "vm/common/PageLayout.h"

#include <QCursor>

using namespace Qt::StringLiterals;

namespace edges {

const QList<QSize> kSizes{{390, 844}, {1280, 800}, {1920, 1080}};

QRectF onScene(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString describe(const QRectF &r)
{
    return u"x %1..%2, y %3..%4"_s.arg(r.left()).arg(r.right()).arg(r.top()).arg(r.bottom());
}

// The readable column of a window `width` wide.
QRectF column(QSizeF window)
{
    return QRectF(PageLayout::contentX(window.width()), 0, PageLayout::contentWidth(window.width()), window.height());
}

// False when the task failed (a play cut short by the home's restore of the
// play history, say).
QCoro::Task<bool> ended(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// The lines a text item draws, on the scene.
QRectF drawnText(const QQuickItem *text)
{
    return text->mapRectToScene(text->boundingRect());
}

// Every visible text with words under `root`.
void texts(QQuickItem *root, QList<QQuickItem *> &out)
{
    if (!root->isVisible())
        return;
    if (root->inherits("QQuickText") && !root->property("text").toString().trimmed().isEmpty())
        out << root;
    for (QQuickItem *child : root->childItems())
        texts(child, out);
}

} // namespace edges

using edges::onScene;

class TstDesktopEdges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sheetsInsideTheWindow_data();
    void sheetsInsideTheWindow();
    void miniBarLineInTheColumn_data();
    void miniBarLineInTheColumn();
    void albumMenuInTheColumn_data();
    void albumMenuInTheColumn();
    void barActionsKeepTheMargin_data();
    void barActionsKeepTheMargin();
    void playerScrollBarUnderTheBar_data();
    void playerScrollBarUnderTheBar();
    void playerBarHidesTheScrolledPage_data();
    void playerBarHidesTheScrolledPage();
    void railItemsAnswerTheHover();
    void bannerDotsUnderTheirBanners_data();
    void bannerDotsUnderTheirBanners();

private:
    bool resize(QSize size);
    QQuickItem *visible(const QString &name) const
    {
        return PageRig::visibleItem(m_rig.window()->contentItem(), name);
    }
    // Opens `location` ("home:N" for slot N of the home frame) and gives its page.
    QQuickItem *show(const QString &location);
    // Plays an episode of 600 s on the fake player, at `positionMs`.
    bool play(qint64 positionMs);
    // The navigator's top sheet or dialog frame once it has opened.
    QObject *openedOverlay() const;

    PageRig m_rig;
    FakeMediaPlayer *m_player = nullptr;
    AudioPlayerService *m_service = nullptr;
};

void TstDesktopEdges::initTestCase()
{
    QVERIFY(m_rig.startServer());
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    storeSignIn(m_rig.server);
    // The app's audio service on a fake player, on the real clock.
    m_player = new FakeMediaPlayer;
    m_player->setAutoCompleteLoads(600'000);
    m_service = AudioPlayerService::createForTest(m_player, &QtClock::instance(), new NullMediaSession);
    m_service->setNetworkProbeForTest([] { return true; });
    AppUtils::instance().audioService = m_service;
    QVERIFY(m_rig.startApp());
}

void TstDesktopEdges::init()
{
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    QVERIFY(m_rig.home());
}

void TstDesktopEdges::cleanup()
{
    Navigator *navigator = NavigateUtils::instance().navigator();
    while (navigator && navigator->topOverlay())
        navigator->dismissOverlay(navigator->topOverlay());
    ImagePicker::setFactory({});
    QTest::mouseMove(m_rig.window(), QPoint(-1, -1));
    QVERIFY(resize({390, 844}));
}

void TstDesktopEdges::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_rig.stop();
    AppUtils::instance().audioService = nullptr;
    AudioPlayerService::resetForTest();
}

bool TstDesktopEdges::resize(QSize size)
{
    return m_rig.resize(size);
}

QQuickItem *TstDesktopEdges::show(const QString &location)
{
    if (!location.startsWith(u"home:"_s))
        return m_rig.open(location);
    return m_rig.showHomeTab(location.mid(5).toInt());
}

bool TstDesktopEdges::play(qint64 positionMs)
{
    AudioPlayerService *service = m_service;
    MediaItem item = testItem(StandinServer::seedId(u"episode/1/45"_s), u"静夜思"_s, 600);
    item.extras.insert(MediaItemKeys::playingPodcastId, StandinServer::seedId(u"podcast/1"_s));
    // The signed-in home restores the play history over the queue, paused,
    // once it has it: played again until it stays.
    const bool playing = QTest::qWaitFor([&] {
        const std::optional<MediaItem> current = service->currentMediaItem();
        if (service->isPlaying() && current && current->id == item.id)
            return true;
        (void)waitTask(edges::ended(service->playNewQueue({item}, 0)));
        return false;
    }, 15000);
    if (!playing)
        return false;
    m_player->setPosition(positionMs);
    return QTest::qWaitFor([&] { return service->isPlaying() && service->currentPosition() == positionMs; });
}

QObject *TstDesktopEdges::openedOverlay() const
{
    QObject *frame = nullptr;
    (void)QTest::qWaitFor([&] {
        frame = m_rig.topOverlayOpen() ? m_rig.topOverlayFrame() : nullptr;
        return frame != nullptr && m_rig.settled();
    });
    return frame;
}

// A sheet or dialog lies wholly inside the window at every size, its content
// shown whole (none of it cut by the window's edge or by the sheet's own
// height) and with no empty band under it.
void TstDesktopEdges::sheetsInsideTheWindow_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QSize>("size");
    for (const QSize size : edges::kSizes) {
        for (const char *sheet : {"speed picker", "picture chooser", "picture file dialog"})
            QTest::addRow("%s %dx%d", sheet, size.width(), size.height()) << QString::fromLatin1(sheet) << size;
    }
}

void TstDesktopEdges::sheetsInsideTheWindow()
{
    QFETCH(QString, sheet);
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    const QRectF window(QPointF(0, 0), QSizeF(size));
    QQuickItem *content = nullptr; // what the sheet holds
    QQuickItem *face = nullptr;    // the sheet's drawn background
    QQuickItem *foot = nullptr;    // a sheet's last row, which keeps off the window's bottom edge
    if (sheet == u"speed picker") {
        QVERIFY(play(60'000));
        QVERIFY(m_rig.open(u"/play/audio"_s));
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = visible(u"speedButton"_s)) && button->isEnabled() && m_rig.settled());
        // The window's first click after its start can go to its activation.
        m_rig.click(button);
        if (!QTest::qWaitFor([&] { return m_rig.topOverlayFrame() != nullptr; }, 2000))
            m_rig.click(button);
        QObject *frame = openedOverlay();
        QVERIFY(frame);
        face = frame->property("background").value<QQuickItem *>();
        QTRY_VERIFY((content = visible(u"speedPickerDialog"_s)));
        foot = visible(u"speedWheel"_s);
    } else {
        ImagePicker::setFactory({});
        AppZone::spawn([]() -> QCoro::Task<> { co_await CarmeGalleryViewModel::show(); }());
        QObject *frame = openedOverlay();
        QVERIFY(frame);
        QTRY_VERIFY((content = visible(u"carmeGalleryDialog"_s)));
        face = frame->property("background").value<QQuickItem *>();
        foot = visible(u"cancelEntry"_s);
        if (sheet == u"picture file dialog") {
            foot = nullptr; // a phone's dialog fills the window
            m_rig.click(visible(u"galleryEntry"_s));
            QObject *dialog = nullptr;
            QTRY_VERIFY((dialog = content->findChild<QObject *>(u"pictureFileDialog"_s))
                        && dialog->property("opened").toBool());
            face = dialog->property("background").value<QQuickItem *>();
            content = dialog->property("contentItem").value<QQuickItem *>();
        }
    }
    QVERIFY(face && content);
    QTRY_VERIFY(m_rig.settled());
    QTRY_VERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(onScene(face)),
                 qPrintable(u"%1 at %2 in a window %3x%4"_s.arg(sheet, edges::describe(onScene(face)))
                                .arg(size.width()).arg(size.height())));
    // Its content whole, and its face no taller than what the content draws
    // (plus a foot margin): no empty band at its foot.
    QTRY_VERIFY2(content->height() >= content->implicitHeight() - 0.5,
                 qPrintable(u"content %1 of %2 shown"_s.arg(content->height()).arg(content->implicitHeight())));
    const QRectF drawn = content->mapRectToScene(content->childrenRect());
    QVERIFY2(drawn.bottom() <= onScene(face).bottom() + 0.5,
             qPrintable(u"content to y %1, face to %2"_s.arg(drawn.bottom()).arg(onScene(face).bottom())));
    QVERIFY2(onScene(face).height() <= drawn.height() + 24.5,
             qPrintable(u"a face %1 high round content drawn %2 high"_s.arg(onScene(face).height()).arg(drawn.height())));
    // A sheet's last row ends the page margin above the window's edge.
    if (foot) {
        QVERIFY2(onScene(foot).bottom() <= size.height() - PageLayout::pageMargin() + 0.5,
                 qPrintable(u"the last row ends at y %1 of %2"_s.arg(onScene(foot).bottom()).arg(size.height())));
    }
}

// The mini player's progress line runs over the column its cover, title and
// buttons keep to: from the column's left edge, and across the whole column
// at the item's end.
void TstDesktopEdges::miniBarLineInTheColumn_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize size : edges::kSizes)
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

void TstDesktopEdges::miniBarLineInTheColumn()
{
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(play(300'000));
    QVERIFY(m_rig.open(u"/home/updateToday"_s));
    QQuickItem *line = nullptr, *content = nullptr;
    QTRY_VERIFY((line = visible(u"progressLine"_s)) && (content = visible(u"miniContent"_s)));
    const QRectF column = edges::column(size);
    QTRY_VERIFY2(qAbs(onScene(line).left() - column.left()) <= 0.5 && qAbs(line->width() - column.width() / 2) <= 1,
                 qPrintable(u"line at half the item: "_s + edges::describe(onScene(line)) + u", column "_s
                            + edges::describe(column)));
    QVERIFY(column.adjusted(-0.5, 0, 0.5, 0).contains(onScene(content).adjusted(15, 0, -15, 0)));
    QVERIFY(play(600'000));
    QTRY_VERIFY2(qAbs(onScene(line).left() - column.left()) <= 0.5 && qAbs(onScene(line).right() - column.right()) <= 0.5,
                 qPrintable(u"line at the end: "_s + edges::describe(onScene(line)) + u", column "_s
                            + edges::describe(column)));
}

// 收藏 → 合集 → ⋮ → 分享: the album's menu and then its share panel open
// over the column its row keeps to.
void TstDesktopEdges::albumMenuInTheColumn_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize size : edges::kSizes)
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

void TstDesktopEdges::albumMenuInTheColumn()
{
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(m_rig.open(u"/mine/collect"_s));
    QQuickItem *tab = nullptr;
    QTRY_VERIFY((tab = visible(u"collectTab1"_s)));
    m_rig.click(tab);
    QQuickItem *more = nullptr;
    QTRY_VERIFY((more = visible(u"albumMoreButton"_s)));
    QTRY_VERIFY(m_rig.settled());
    QObject *menu = m_rig.openMenu(more);
    QVERIFY(menu);
    auto *face = menu->property("background").value<QQuickItem *>();
    QVERIFY(face);
    const QRectF column = edges::column(size);
    QTRY_VERIFY2(column.adjusted(-0.5, 0, 0.5, 0).contains(onScene(face)),
                 qPrintable(u"menu at "_s + edges::describe(onScene(face)) + u", column "_s + edges::describe(column)));
    // 分享: the share panel opens by the button, over the same column.
    QQuickItem *share = nullptr;
    for (QQuickItem *entry : PageRig::menuEntries(menu))
        if (entry->objectName() == u"shareEntry")
            share = entry;
    QVERIFY(share);
    m_rig.click(share);
    QQuickItem *panel = nullptr;
    QTRY_VERIFY((panel = visible(u"sharePanel"_s)) && panel->width() > 0);
    QTRY_VERIFY2(column.adjusted(-0.5, 0, 0.5, 0).contains(onScene(panel)),
                 qPrintable(u"share panel at "_s + edges::describe(onScene(panel)) + u", column "_s
                            + edges::describe(column)));
    QTest::keyClick(m_rig.window(), Qt::Key_Escape);
    QTRY_VERIFY(!visible(u"sharePanel"_s));
}

// A bar's trailing text action ends the page margin short of the window's
// right edge, as the back chevron keeps off its left edge.
void TstDesktopEdges::barActionsKeepTheMargin_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QSize>("size");
    for (const QSize size : edges::kSizes) {
        QTest::addRow("清空历史 %d", size.width()) << u"/mine/recently"_s << u"clearHistoryAction"_s << size;
        QTest::addRow("编辑 %d", size.width()) << u"/mine/downloadManager"_s << u"editAction"_s << size;
        QTest::addRow("订阅列表 %d", size.width()) << u"home:1"_s << u"subscriptionListButton"_s << size;
    }
}

void TstDesktopEdges::barActionsKeepTheMargin()
{
    QFETCH(QString, location);
    QFETCH(QString, action);
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(show(location));
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = visible(action)));
    QList<QQuickItem *> words;
    QTRY_VERIFY((edges::texts(button, words), !words.isEmpty()));
    const qreal edge = size.width() - PageLayout::pageMargin();
    for (QQuickItem *text : std::as_const(words)) {
        QTRY_VERIFY2(edges::drawnText(text).right() <= edge + 0.5,
                     qPrintable(u"\"%1\" ends at x %2, past %3"_s.arg(text->property("text").toString())
                                    .arg(edges::drawnText(text).right()).arg(edge)));
    }
}

// The player's scroll bar runs beside the list under the top bar, not over
// the bar's share button.
void TstDesktopEdges::playerScrollBarUnderTheBar_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize size : edges::kSizes)
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

void TstDesktopEdges::playerScrollBarUnderTheBar()
{
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(play(60'000));
    QQuickItem *page = m_rig.open(u"/play/audio"_s);
    QVERIFY(page);
    auto *bar = page->findChild<QQuickItem *>(u"appBar"_s);
    auto *scrollBar = page->findChild<QQuickItem *>(u"contentScrollBar"_s);
    auto *share = page->findChild<QQuickItem *>(u"shareButton"_s);
    QVERIFY(bar && scrollBar && share);
    QTRY_VERIFY(m_rig.settled() && scrollBar->height() > 0);
    QVERIFY2(onScene(scrollBar).top() >= onScene(bar).bottom() - 0.5,
             qPrintable(u"scroll bar from y %1, the bar to %2"_s.arg(onScene(scrollBar).top()).arg(onScene(bar).bottom())));
    QVERIFY(!onScene(scrollBar).intersects(onScene(share)));
}

// Scrolled, the player's page goes under its top bar: none of the title or
// the description shows through it, at any point of the bar's fade.
void TstDesktopEdges::playerBarHidesTheScrolledPage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("offset"); // px the list is scrolled
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        for (const int offset : {30, 60, 200})
            QTest::addRow("%dx%d, %d px", size.width(), size.height(), offset) << size << offset;
    }
}

void TstDesktopEdges::playerBarHidesTheScrolledPage()
{
    QFETCH(QSize, size);
    QFETCH(int, offset);
    QVERIFY(resize(size));
    QVERIFY(play(60'000));
    QQuickItem *page = m_rig.open(u"/play/audio"_s);
    QVERIFY(page);
    auto *bar = page->findChild<QQuickItem *>(u"appBar"_s);
    auto *list = page->findChild<QQuickItem *>(u"contentList"_s);
    auto *title = page->findChild<QQuickItem *>(u"headTitle"_s);
    QVERIFY(bar && list && title);
    QTRY_VERIFY(m_rig.settled() && !title->property("text").toString().isEmpty());
    QVERIFY(m_rig.parkMouse());
    // Room to scroll: the programme and the comments are in.
    QTRY_VERIFY(list->property("contentHeight").toDouble() > list->height() + 200);
    // Scrolled by `offset` px: part way through the bar's fade, and past it.
    list->setProperty("contentY", list->property("originY").toDouble() + offset);
    QTRY_VERIFY(!list->property("moving").toBool() && m_rig.settled());
    const qreal moved = list->property("contentY").toDouble() - list->property("originY").toDouble();
    QVERIFY2(qAbs(moved - offset) < 1, qPrintable(u"the list moved %1 px"_s.arg(moved)));
    QVERIFY(m_rig.parkMouse());
    QCoreApplication::processEvents();
    const QImage image = m_rig.window()->grabWindow();
    QVERIFY(!image.isNull());
    // The bar's own marks (back chevron, share icon) aside, it is of one colour.
    QList<QRectF> marks;
    for (const QString &name : {u"backButton"_s, u"shareButton"_s})
        marks << onScene(page->findChild<QQuickItem *>(name));
    const QRect area = onScene(bar).toAlignedRect().intersected(image.rect());
    const QRgb face = image.pixel(area.center().x(), area.top() + 1);
    int stray = 0;
    QPoint first;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPointF at(x + 0.5, y + 0.5);
            if (std::any_of(marks.cbegin(), marks.cend(), [&](const QRectF &m) { return m.contains(at); }))
                continue;
            if (image.pixel(x, y) != face && stray++ == 0)
                first = QPoint(x, y);
        }
    }
    QVERIFY2(stray == 0, qPrintable(u"%1 pixels of the page show through the bar (first at %2,%3: %4 on %5), "
                                    "the list moved %6 px"_s.arg(stray).arg(first.x()).arg(first.y())
                                        .arg(QColor(image.pixel(first)).name(), QColor(face).name()).arg(moved)));
}

// On the home's rail each item answers the pointer as the rows do: a light
// wash over it and the pointing hand; off it, neither.
void TstDesktopEdges::railItemsAnswerTheHover()
{
    QVERIFY(resize({1280, 800}));
    QQuickItem *rail = nullptr;
    QTRY_VERIFY((rail = visible(u"homeNavRail"_s)));
    QTRY_VERIFY(m_rig.settled());
    for (const QString &name : {u"tabRecommend"_s, u"tabSubscription"_s, u"homePlayButton"_s, u"tabSort"_s, u"tabMe"_s}) {
        QQuickItem *item = PageRig::visibleItem(rail, name);
        QVERIFY2(item, qPrintable(name));
        QQuickItem *wash = nullptr;
        QTRY_VERIFY2((wash = PageRig::visibleItem(item, u"hoverWash"_s)), qPrintable(name + u" has no hover wash"_s));
        const QPoint centre = onScene(item).center().toPoint();
        QTest::mouseMove(m_rig.window(), centre);
        QTRY_VERIFY2(wash->property("hovered").toBool(), qPrintable(name));
        QTRY_VERIFY(wash->property("color").value<QColor>().alpha() > 0);
        QTRY_COMPARE(m_rig.window()->cursor().shape(), Qt::PointingHandCursor);
        // Off the rail, over the page's plain margin: no wash, no hand.
        QTest::mouseMove(m_rig.window(), QPoint(rail->width() + 4, m_rig.window()->height() - 4));
        QTRY_VERIFY(!wash->property("hovered").toBool());
        QTRY_COMPARE(wash->property("color").value<QColor>().alpha(), 0);
    }
}

// The banner group's page dots tell the page of banners: they sit under the
// banners of the page, not over the gap between two of them.
void TstDesktopEdges::bannerDotsUnderTheirBanners_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("1280x800") << QSize(1280, 800);
    QTest::addRow("1920x1080") << QSize(1920, 1080);
}

void TstDesktopEdges::bannerDotsUnderTheirBanners()
{
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(show(u"home:0"_s));
    QQuickItem *carousel = nullptr, *dots = nullptr;
    QTRY_VERIFY((carousel = visible(u"groupCarousel"_s)) && (dots = PageRig::visibleItem(carousel, u"bannerDots"_s))
                && dots->width() > 0);
    const QRectF shown = onScene(carousel);
    QList<QRectF> banners;
    QTRY_VERIFY([&] {
        banners.clear();
        for (QQuickItem *banner : PageRig::visibleItems(carousel, u"bannerItem"_s)) {
            const QRectF at = onScene(banner);
            if (shown.contains(at.center()))
                banners << at;
        }
        return banners.size() >= 2;
    }());
    QRectF group;
    for (const QRectF &banner : std::as_const(banners))
        group |= banner;
    const QRectF at = onScene(dots);
    QVERIFY2(at.top() >= group.bottom() && at.left() >= group.left() && at.right() <= group.right(),
             qPrintable(u"dots at "_s + edges::describe(at) + u", the page's banners at "_s + edges::describe(group)));
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(at));
}

QTEST_MAIN(TstDesktopEdges)
#include "tst_desktop_edges.moc"
