// The pages on a desktop window: at phone width they keep the phone layout;
// on a wide window lists and forms stop at a readable width in the middle,
// grids add columns instead of growing their cells, dialogs and sheets keep a
// fixed width and the QR scanner's square stays inside the page. Grabs of the
// main page families at three window sizes go to the working folder.
#include "support/AppSignIn.h"
#include "support/PageRig.h"
#include "support/SeededRoutes.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "support/FakeVideoPlayer.h"
#include "base/GlobalLoader.h"
#include "ui/ConfirmDialogs.h"
#include "utils/AppUtils.h"
#include "vm/common/PageLayout.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kReadable = 720; // the widest a list row or form may grow

const QList<QSize> kSizes{{390, 844}, {1280, 800}, {1920, 1080}};

QString programmeLocation() { return u"/podcast/"_s + StandinServer::seedId(u"podcast/1"_s); }
QString albumLocation() { return u"/album/"_s + StandinServer::seedId(u"album/1/1"_s); }
QString episodeLocation() { return u"/episode/"_s + StandinServer::seedId(u"episode/1/1"_s); }

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Where a page's content may lie on a wide window.
enum class Band {
    Readable, // the 720-px column in the middle
    Wide,     // the 1080-px column of cards
    Window,   // the whole window (a picture, a camera, a page beside a side column)
};

// Pages whose content is not a readable column: the recommend tab's cards,
// pictures and cameras that fill the window, the category tab's grid beside
// its side column.
Band bandFor(const QString &location)
{
    static const QHash<QString, Band> bands{
        {u"/"_s, Band::Wide},
        {u"home:3"_s, Band::Window},
        {u"/scan/qr"_s, Band::Window},
        {u"/login/recSubProgram"_s, Band::Wide},
        {u"/images/preview"_s, Band::Window},
    };
    return bands.value(location, Band::Readable);
}

QRectF bandRect(Band band, QSizeF window)
{
    const qreal w = band == Band::Readable ? PageLayout::contentWidth(window.width())
                  : band == Band::Wide     ? PageLayout::wideContentWidth(window.width())
                                           : window.width();
    return QRectF(std::floor((window.width() - w) / 2), 0, w, window.height());
}

// The band of a page that takes only part of the window (a home tab beside
// the navigation rail): centred in the page's own area.
QRectF bandRect(Band band, const QQuickItem *page)
{
    const QRectF area = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    return bandRect(band, area.size()).translated(area.left(), area.top());
}

// The bars of the window's frame: the pages' app bars (back at the window's
// edge, as a desktop window's title row), the home's bottom bar and the mini
// player bar, which the frame lays out.
bool isFrameBar(const QQuickItem *item)
{
    static const QStringList names{u"homeBottomBar"_s, u"botPlayWidget"_s, u"topBarBack"_s, u"backButton"_s,
                                   u"closeButton"_s};
    return item->inherits("QQuickToolBar") || item->inherits("QQuickScrollBar")
           || names.contains(item->objectName()) || item->objectName().endsWith(u"appbar"_s, Qt::CaseInsensitive)
           || QString::fromLatin1(item->metaObject()->className()).contains(u"AppBar"_s);
}

// What a listener reads or uses: texts (their drawn lines, so a row's end
// text or a stretched row's trailing time shows where it is drawn), fields
// and buttons.
bool isContent(const QQuickItem *item)
{
    if (item->inherits("QQuickText"))
        return !item->property("text").toString().trimmed().isEmpty();
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") || item->inherits("QQuickAbstractButton");
}

struct Offender
{
    const QQuickItem *item;
    QRectF rect;
};

// The content under `root` that shows outside `band`: each item's rect as
// drawn (a text's lines, not its box), cut by the views that clip it and by
// the window.
void collectOutside(const QQuickItem *root, const QRectF &band, QRectF shown, QList<Offender> &out)
{
    if (!root->isVisible() || root->opacity() <= 0 || isFrameBar(root))
        return;
    const QRectF box = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
    if (root->clip())
        shown = shown.intersected(box);
    if (shown.isEmpty())
        return;
    if (isContent(root) && root->width() > 0 && root->height() > 0) {
        const QRectF drawn = root->inherits("QQuickText") ? root->mapRectToScene(root->boundingRect()) : box;
        const QRectF seen = drawn.intersected(shown);
        if (!seen.isEmpty() && !band.adjusted(-1, 0, 1, 0).contains(seen))
            out << Offender{root, seen};
    }
    for (const QQuickItem *child : root->childItems())
        collectOutside(child, band, shown, out);
}

QString describe(const QList<Offender> &offenders)
{
    QStringList lines;
    for (const Offender &o : offenders.mid(0, 6)) {
        const QString text = o.item->property("text").toString().left(12);
        lines << u"%1 \"%2\" %3 x %4..%5"_s.arg(QString::fromLatin1(o.item->metaObject()->className()),
                                                 o.item->objectName().isEmpty() ? text : o.item->objectName())
                      .arg(o.item->parentItem() ? o.item->parentItem()->objectName() : QString())
                      .arg(o.rect.left()).arg(o.rect.right());
    }
    return lines.join(u"; "_s) + (offenders.size() > 6 ? u" and %1 more"_s.arg(offenders.size() - 6) : QString());
}

} // namespace

class TstDesktopLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyPageInItsColumn_data();
    void everyPageInItsColumn();
    void readableWidth_data();
    void readableWidth();
    void gridColumns_data();
    void gridColumns();
    void recommendTabsOverTheCards();
    void formActionFollowsTheForm_data();
    void formActionFollowsTheForm();
    void menuInTheColumn_data();
    void menuInTheColumn();
    void dividersDrawn_data();
    void dividersDrawn();
    void toastClearOfThePlayerControls_data();
    void toastClearOfThePlayerControls();
    void exitDialogOverTheLoader();
    void dialogWidth_data();
    void dialogWidth();
    void sheetWidth();
    void scannerSquare_data();
    void scannerSquare();
    void grabs();

private:
    bool resize(QSize size);
    // Opens `location` ("home:N" for slot N of the home frame) and gives its page.
    QQuickItem *show(const QString &location);
    QObject *openDialog(const QString &dialog);
    QQuickItem *visible(const QString &name) const
    {
        return PageRig::visibleItem(m_rig.window()->contentItem(), name);
    }
    Navigator *navigator() const { return NavigateUtils::instance().navigator(); }

    PageRig m_rig;
};

void TstDesktopLayout::initTestCase()
{
    QVERIFY(m_rig.startServer());
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    storeSignIn(m_rig.server);
    QVERIFY(m_rig.startApp());
}

void TstDesktopLayout::init()
{
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    QVERIFY(m_rig.home());
}

void TstDesktopLayout::cleanup()
{
    while (navigator() && navigator()->topOverlay())
        navigator()->dismissOverlay(navigator()->topOverlay());
    QVERIFY(resize({390, 844}));
}

void TstDesktopLayout::cleanupTestCase()
{
    UserData::instance().unloadForTesting();
    m_rig.stop();
}

bool TstDesktopLayout::resize(QSize size)
{
    return m_rig.resize(size);
}

QQuickItem *TstDesktopLayout::show(const QString &location)
{
    if (!location.startsWith(u"home:"_s))
        return m_rig.open(location);
    return m_rig.showHomeTab(location.mid(5).toInt());
}

QObject *TstDesktopLayout::openDialog(const QString &dialog)
{
    if (dialog == u"delete"_s)
        AppZone::spawn([]() -> QCoro::Task<> { co_await ConfirmDialogs::showDeleteConfirm(); }());
    else
        AppZone::spawn([]() -> QCoro::Task<> { co_await ConfirmDialogs::showCancelCollection(); }());
    QObject *popup = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        RouteEntry *entry = navigator()->topOverlay();
        for (QObject *object : m_rig.window()->findChildren<QObject *>()) {
            if (entry && object->inherits("QQuickPopup") && object->property("route").value<QObject *>() == entry
                && object->property("opened").toBool())
                popup = object;
        }
        return popup != nullptr;
    });
    return shown ? popup : nullptr;
}

// Every page of the route table (and the home's tabs) at the two desktop
// sizes: what it draws (texts, fields, buttons, rows, end texts) lies inside
// its readable column, or for a page of cards or a picture, inside its own
// wider band. The table is the route table itself: a new page is checked too.
void TstDesktopLayout::everyPageInItsColumn_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QSize>("size");
    QStringList locations;
    for (const RouteDef &route : AppRouter::routes())
        locations << route.path;
    locations << u"home:1"_s << u"home:3"_s << u"home:4"_s;
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        for (const QString &path : std::as_const(locations))
            QTest::addRow("%s %dx%d", qPrintable(path), size.width(), size.height())
                << path << seededRouteArgument(path) << size;
    }
}

void TstDesktopLayout::everyPageInItsColumn()
{
    QFETCH(QString, location);
    QFETCH(QVariant, argument);
    QFETCH(QSize, size);
    FakeVideoPlayer::Install fakeVideo;
    QVERIFY(resize(size));
    QQuickItem *page = location == u"/"_s ? show(u"home:0"_s)
                       : location.startsWith(u"home:"_s) ? show(location)
                                                          : m_rig.open(seededRouteLocation(location), argument);
    if (!page && location == u"/web"_s)
        QSKIP("the page hands its address to the browser and closes itself");
    QVERIFY2(page, qPrintable(location));
    // The page's data in, as a listener reads it.
    QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, 10000));
    const QRectF band = bandRect(bandFor(location), page);
    const QRectF window(QPointF(0, 0), QSizeF(size));
    QList<Offender> offenders;
    const auto outside = [&] {
        offenders.clear();
        collectOutside(page, band, window, offenders);
        return offenders.isEmpty();
    };
    QTRY_VERIFY2(outside(), qPrintable(u"outside %1..%2: %3"_s.arg(band.left()).arg(band.right()).arg(describe(offenders))));
}

// A row of a list or form page: as wide as on a phone at 390, and on a wide
// window as wide as the readable column allows (with the same margins),
// centred in the window.
void TstDesktopLayout::readableWidth_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("item");
    // 0: margins that differ between a tall and a wide window; the row then
    // only keeps near the readable width. Below 0: a control that keeps
    // inside the readable column.
    QTest::addColumn<qreal>("phoneWidth");
    QTest::addRow("settings row") << u"/mine/setting"_s << u"cleanRow"_s << 360.0;
    QTest::addRow("programme episode row") << programmeLocation() << u"episodeRow"_s << 390.0;
    QTest::addRow("album order toggle") << albumLocation() << u"orderToggle"_s << -1.0;
    QTest::addRow("player head") << episodeLocation() << u"playerHead"_s << 390.0;
    QTest::addRow("downloads tabs") << u"/mine/downloadManager"_s << u"tabs"_s << 390.0;
    QTest::addRow("feedback submit") << u"/mine/feedback"_s << u"feedbackSubmit"_s << 350.0;
    QTest::addRow("message row") << u"/mine/msg"_s << u"feedbackRow"_s << 390.0;
    QTest::addRow("message tab, first") << u"/mine/msg"_s << u"msgTab0"_s << -1.0;
    QTest::addRow("message tab, second") << u"/mine/msg"_s << u"msgTab1"_s << -1.0;
    QTest::addRow("search hot tags") << u"/search/main"_s << u"hotTags"_s << 360.0;
    QTest::addRow("me tab row") << u"home:4"_s << u"rowSetting"_s << 0.0;
    QTest::addRow("subscription episode row") << u"home:1"_s << u"episodeRow"_s << 0.0;
    QTest::addRow("recommend search bar") << u"home:0"_s << u"recommendSearchBar"_s << 390.0;
    QTest::addRow("category search bar") << u"home:3"_s << u"searchPill"_s << 360.0;
    QTest::addRow("player comment input") << episodeLocation() << u"commentInput"_s << -1.0;
}

void TstDesktopLayout::readableWidth()
{
    QFETCH(QString, location);
    QFETCH(QString, item);
    QFETCH(qreal, phoneWidth);
    // The area the page has: the window, or beside the home's rail.
    QQuickItem *page = show(location);
    QVERIFY(page);
    // Looked up at each reading: a list or repeater may make its rows anew
    // while the page's data arrives.
    const auto row = [&] { return visible(item); };
    QTRY_VERIFY2(row(), qPrintable(item));
    if (phoneWidth > 0)
        QCOMPARE(row()->width(), phoneWidth);

    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        QVERIFY(resize(size));
        if (phoneWidth < 0) {
            const QRectF column((size.width() - kReadable) / 2, 0, kReadable, size.height());
            QTRY_VERIFY2(row() && column.contains(sceneRect(row())),
                         qPrintable(u"%1 at %2: x %3"_s.arg(item).arg(size.width())
                                        .arg(row() ? sceneRect(row()).x() : -1)));
            continue;
        }
        if (phoneWidth > 0)
            QTRY_COMPARE(row() ? row()->width() : -1, phoneWidth - 390 + kReadable);
        else
            QTRY_VERIFY2(row() && row()->width() <= kReadable - 20 && row()->width() >= kReadable - 60,
                         qPrintable(u"%1 is %2 wide"_s.arg(item).arg(row() ? row()->width() : -1)));
        const QRectF rect = sceneRect(row());
        QVERIFY2(qAbs(rect.center().x() - sceneRect(page).center().x()) <= 1,
                 qPrintable(u"%1 at %2: centred at %3"_s.arg(item).arg(size.width()).arg(rect.center().x())));
    }
}

// Grids: the recommend tab's sections and the category tab's programmes.
void TstDesktopLayout::gridColumns_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QList<int>>("columns"); // at 390, 1280 and 1920
    QTest::addColumn<qreal>("maxCell");
    QTest::addRow("recommend sections") << u"home:0"_s << u"sectionGrid"_s << u"albumTapArea"_s
                                        << QList<int>{3, 6, 6} << 180.0;
    QTest::addRow("category programmes") << u"home:3"_s << u"programmeGrid"_s << u"programmeCell"_s
                                         << QList<int>{2, 7, 11} << 160.0;
    QTest::addRow("onboarding programmes") << u"/login/recSubProgram"_s << u"programmeGrid"_s << u"programmeCard"_s
                                           << QList<int>{2, 6, 6} << 200.0;
}

void TstDesktopLayout::gridColumns()
{
    QFETCH(QString, location);
    QFETCH(QString, grid);
    QFETCH(QString, cell);
    QFETCH(QList<int>, columns);
    QFETCH(qreal, maxCell);
    QVERIFY(show(location));
    for (int i = 0; i < kSizes.size(); ++i) {
        QVERIFY(resize(kSizes[i]));
        QQuickItem *view = nullptr;
        QTRY_VERIFY2((view = visible(grid)), qPrintable(grid));
        const QString what = u"%1 at %2"_s.arg(grid).arg(kSizes[i].width());
        // The columns as laid out: the cells of the first row.
        QTRY_VERIFY2(!PageRig::visibleItems(view, cell).isEmpty(), qPrintable(what));
        int firstRow = 0;
        qreal cellWidth = 0;
        for (QQuickItem *c : PageRig::visibleItems(view, cell)) {
            if (qAbs(sceneRect(c).top() - sceneRect(PageRig::visibleItems(view, cell).first()).top()) < 1)
                ++firstRow;
            cellWidth = c->width();
            QVERIFY2(sceneRect(c).right() <= kSizes[i].width(), qPrintable(what + u": a cell is cut"_s));
        }
        QVERIFY2(firstRow == columns[i], qPrintable(what + u": %1 cells in the first row"_s.arg(firstRow)));
        QVERIFY2(cellWidth <= maxCell, qPrintable(what + u": cells %1 wide"_s.arg(cellWidth)));
    }
}

// The recommend tab's top tabs start where its cards start, on a phone and
// over the column of cards on a wide window (not at the window's edge).
void TstDesktopLayout::recommendTabsOverTheCards()
{
    QQuickItem *page = show(u"home:0"_s);
    QVERIFY(page);
    for (const QSize size : kSizes) {
        QVERIFY(resize(size));
        const QString what = u"at %1"_s.arg(size.width());
        QQuickItem *tabs = nullptr;
        QTRY_VERIFY2((tabs = visible(u"topTabs"_s)), qPrintable(what));
        QTRY_VERIFY2(!PageRig::visibleItems(tabs, u"topTab"_s).isEmpty(), qPrintable(what));
        QTRY_VERIFY2(visible(u"albumTapArea"_s), qPrintable(what));
        const auto firstTabX = [&] {
            qreal x = size.width();
            for (QQuickItem *tab : PageRig::visibleItems(tabs, u"topTab"_s))
                x = std::min(x, sceneRect(tab).x());
            return x;
        };
        const auto firstCardX = [&] {
            qreal x = size.width();
            for (QQuickItem *card : PageRig::visibleItems(m_rig.window()->contentItem(), u"albumTapArea"_s))
                x = std::min(x, sceneRect(card).x());
            return x;
        };
        QTRY_VERIFY2(qAbs(firstTabX() - firstCardX()) <= 1,
                     qPrintable(u"%1: first tab at %2, first card at %3"_s.arg(what).arg(firstTabX()).arg(firstCardX())));
        // The tab's area: the window, or beside the home's rail.
        const QRectF area = sceneRect(page);
        QVERIFY2(sceneRect(tabs).right() <= area.center().x() + PageLayout::wideContentWidth(area.width()) / 2 + 1,
                 qPrintable(what + u": the tabs reach past the cards"_s));
    }
}

// A form's action: at the window's bottom edge on a phone, under the form's
// last field on a wide window (not the window's height away from it).
void TstDesktopLayout::formActionFollowsTheForm_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("form");
    QTest::addRow("forgotten password") << u"/login/finderFirst"_s << u"userNameField"_s;
    QTest::addRow("favourite tags") << u"/login/favoriteTags"_s << u"tagCloud"_s;
}

void TstDesktopLayout::formActionFollowsTheForm()
{
    QFETCH(QString, location);
    QFETCH(QString, form);
    QVERIFY(show(location));
    QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, 10000));
    for (const QSize size : kSizes) {
        QVERIFY(resize(size));
        const QString what = u"at %1"_s.arg(size.width());
        QQuickItem *field = nullptr;
        QQuickItem *button = nullptr;
        QTRY_VERIFY2((field = visible(form)) && (button = visible(u"nextButton"_s)), qPrintable(what));
        if (size.width() == 390) {
            QTRY_COMPARE(sceneRect(button).bottom(), size.height() - 40.0);
            continue;
        }
        const auto gap = [&] { return sceneRect(button).top() - sceneRect(field).bottom(); };
        QTRY_VERIFY2(gap() >= 0 && gap() <= 120, qPrintable(what + u": %1 px under the form"_s.arg(gap())));
    }
}

// A row's ⋮ menu opens over the column its row keeps to.
void TstDesktopLayout::menuInTheColumn_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QSize>("size");
    for (const QSize size : kSizes) {
        QTest::addRow("episode row %d", size.width()) << albumLocation() << QVariant() << u"episodeMoreButton"_s << size;
        QTest::addRow("album row %d", size.width())
            << u"/program/collectionRec"_s << seededRouteArgument(u"/program/collectionRec"_s) << u"ownMenuButton"_s << size;
    }
}

void TstDesktopLayout::menuInTheColumn()
{
    QFETCH(QString, location);
    QFETCH(QVariant, argument);
    QFETCH(QString, button);
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(m_rig.open(location, argument));
    QQuickItem *more = nullptr;
    QTRY_VERIFY((more = visible(button)));
    QTRY_VERIFY(m_rig.settled());
    QObject *menu = m_rig.openMenu(more);
    QVERIFY(menu);
    auto *background = menu->property("background").value<QQuickItem *>();
    QVERIFY(background);
    const QRectF column = bandRect(Band::Readable, size);
    QTRY_VERIFY2(column.adjusted(-1, 0, 1, 0).contains(sceneRect(background)),
                 qPrintable(u"menu x %1..%2, column %3..%4"_s.arg(sceneRect(background).left())
                                .arg(sceneRect(background).right()).arg(column.left()).arg(column.right())));
    QVERIFY(sceneRect(background).top() >= sceneRect(more).bottom() - 1);
    QMetaObject::invokeMethod(menu, "close");
    QTRY_VERIFY(!menu->property("visible").toBool());
}

// The hairlines between rows: drawn on every row, wherever the list stands
// (a row on a half pixel included), read from the window's pixels.
void TstDesktopLayout::dividersDrawn_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("divider");
    QTest::addRow("album's episode rows") << albumLocation() << QVariant() << u"episodeList"_s << u"rowDivider"_s;
    QTest::addRow("episode rows") << u"/home/updateToday"_s << QVariant() << u"todayList"_s << u"divider"_s;
    QTest::addRow("album rows") << u"/program/collectionRec"_s << seededRouteArgument(u"/program/collectionRec"_s)
                                << u"albumList"_s << u"albumDivider"_s;
}

void TstDesktopLayout::dividersDrawn()
{
    QFETCH(QString, location);
    QFETCH(QVariant, argument);
    QFETCH(QString, list);
    QFETCH(QString, divider);
    QVERIFY(m_rig.open(location, argument));
    QQuickItem *view = nullptr;
    QTRY_VERIFY((view = visible(list)));
    QTRY_VERIFY(PageRig::visibleItems(view, divider).size() >= 3);
    const qreal top = view->property("contentY").toDouble();
    for (const qreal shift : {0.0, 0.25, 0.5, 0.75}) {
        view->setProperty("contentY", top + shift);
        QTRY_VERIFY(m_rig.settled());
        QCoreApplication::processEvents();
        const QImage image = m_rig.window()->grabWindow();
        QVERIFY(!image.isNull());
        const QRectF shown = sceneRect(view);
        // The first two dividers wholly on screen: two neighbouring rows.
        QList<QRectF> lines;
        for (QQuickItem *line : PageRig::visibleItems(view, divider)) {
            const QRectF rect = sceneRect(line);
            if (shown.contains(rect))
                lines << rect;
        }
        std::sort(lines.begin(), lines.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
        QVERIFY(lines.size() >= 2);
        // Its colour at full strength on the rows' white: a line smeared
        // over two pixel rows at a quarter strength each is all but gone.
        QQuickItem *first = PageRig::visibleItems(view, divider).first();
        const QColor colour = first->property("color").value<QColor>();
        const qreal alpha = first->opacity() * colour.alphaF();
        const int full = qRound(qGray(colour.rgb()) * alpha + 255 * (1 - alpha));
        for (const QRectF &line : lines.mid(0, 2)) {
            const int x = int(line.center().x());
            int darkest = 255;
            for (int y = int(std::floor(line.top())) - 1; y <= int(std::ceil(line.bottom())) + 1; ++y) {
                if (y >= 0 && y < image.height())
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
            QVERIFY2(darkest <= full + 3, qPrintable(u"the line at y %1 drawn at grey %2, not %3 (list moved %4 px)"_s
                                                        .arg(line.top()).arg(darkest).arg(full).arg(shift)));
        }
    }
}

// A toast (the play mode's after a tap on its button) leaves the player's
// timer and speed buttons in sight.
void TstDesktopLayout::toastClearOfThePlayerControls_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize size : kSizes)
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

void TstDesktopLayout::toastClearOfThePlayerControls()
{
    QFETCH(QSize, size);
    QVERIFY(resize(size));
    QVERIFY(m_rig.open(episodeLocation()));
    QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, 10000));
    QQuickItem *mode = nullptr;
    QTRY_VERIFY((mode = visible(u"modeButton"_s)));
    QTRY_VERIFY(m_rig.settled());
    ToastSpy toasts;
    m_rig.click(mode);
    QTRY_VERIFY(!toasts.texts().isEmpty());
    QQuickItem *toast = m_rig.window()->findChild<QQuickItem *>(u"toastBox"_s);
    QVERIFY(toast);
    QTRY_VERIFY(toast->isVisible());
    const QRectF window(QPointF(0, 0), QSizeF(size));
    for (const QString &control : {u"timerButton"_s, u"speedButton"_s, u"modeButton"_s}) {
        QQuickItem *button = visible(control);
        QVERIFY2(button, qPrintable(control));
        QVERIFY2(!sceneRect(toast).intersects(sceneRect(button)),
                 qPrintable(u"the toast at y %1..%2 covers %3 at y %4..%5"_s.arg(sceneRect(toast).top())
                                .arg(sceneRect(toast).bottom()).arg(control).arg(sceneRect(button).top())
                                .arg(sceneRect(button).bottom())));
    }
    QVERIFY(window.contains(sceneRect(toast)));
}

// The feedback form's exit question asked while the form's loader shows:
// the dialog is drawn over the loader's box, its text readable.
void TstDesktopLayout::exitDialogOverTheLoader()
{
    QVERIFY(resize({1280, 800}));
    QVERIFY(show(u"/mine/feedback"_s));
    QQuickItem *description = nullptr;
    QTRY_VERIFY((description = visible(u"feedbackDescription"_s)));
    m_rig.typeInto(description, u"crash"_s);
    GlobalLoader::instance().show(30, u"正在提交反馈..."_s);
    QQuickItem *box = nullptr;
    QTRY_VERIFY((box = visible(u"globalLoaderBox"_s)));
    m_rig.click(visible(u"topBarBack"_s));
    QTRY_VERIFY(m_rig.topOverlayOpen());
    auto *dialog = m_rig.topOverlayFrame()->property("background").value<QQuickItem *>();
    QVERIFY(dialog);
    QTRY_VERIFY(m_rig.settled());
    QTest::qWait(300); // the dialog's opening transition, so its pixels are its own
    const QRect shared = sceneRect(dialog).intersected(sceneRect(box)).toAlignedRect();
    QVERIFY2(!shared.isEmpty(), "the test needs the box where the dialog is");
    const QImage image = m_rig.window()->grabWindow();
    // The dialog's light face and dark text, not the box's half-black.
    qint64 grey = 0;
    for (int y = shared.top(); y <= shared.bottom(); ++y)
        for (int x = shared.left(); x <= shared.right(); ++x)
            grey += qGray(image.pixel(x, y));
    const qint64 mean = grey / (qint64(shared.width()) * shared.height());
    GlobalLoader::instance().hide();
    QVERIFY2(mean >= 180, qPrintable(u"the dialog where the box is: mean grey %1"_s.arg(mean)));
    PageRig::answerDialog(u"dialog/FeedbackExitDialog.qml"_s, false);
}

void TstDesktopLayout::dialogWidth_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QList<qreal>>("widths"); // at 390, 1280 and 1920
    QTest::addRow("delete") << u"delete"_s << QList<qreal>{290, 480, 480};
    QTest::addRow("unfavourite") << u"unfavourite"_s << QList<qreal>{312, 480, 480};
}

void TstDesktopLayout::dialogWidth()
{
    QFETCH(QString, dialog);
    QFETCH(QList<qreal>, widths);
    for (int i = 0; i < kSizes.size(); ++i) {
        QVERIFY(resize(kSizes[i]));
        QObject *popup = openDialog(dialog);
        QVERIFY(popup);
        QTRY_COMPARE(popup->property("width").toDouble(), widths[i]);
        auto *background = popup->property("background").value<QQuickItem *>();
        QVERIFY(background);
        QTRY_VERIFY(qAbs(sceneRect(background).center().x() - kSizes[i].width() / 2.0) <= 1);
        navigator()->dismissOverlay(navigator()->topOverlay());
        QTRY_VERIFY(navigator()->overlays().isEmpty());
    }
}

// A bottom sheet (the speed picker's) keeps its phone width and centres.
void TstDesktopLayout::sheetWidth()
{
    const QList<qreal> widths{390, 600, 600};
    for (int i = 0; i < kSizes.size(); ++i) {
        QVERIFY(resize(kSizes[i]));
        OverlayOptions sheet;
        sheet.bottomSheet = true;
        AppZone::spawn(NavigateUtils::instance().showOverlay(u"dialog/PlaybackSpeedPickerDialog.qml"_s, QVariant(), sheet));
        QObject *popup = nullptr;
        QTRY_VERIFY([&] {
            for (QObject *object : m_rig.window()->findChildren<QObject *>())
                if (object->inherits("QQuickPopup") && object->property("opened").toBool())
                    popup = object;
            return popup != nullptr;
        }());
        QTRY_COMPARE(popup->property("width").toDouble(), widths[i]);
        QTRY_COMPARE(popup->property("x").toDouble(), std::floor((kSizes[i].width() - widths[i]) / 2));
        navigator()->dismissOverlay(navigator()->topOverlay());
        QTRY_VERIFY(navigator()->overlays().isEmpty());
    }
}

// The scanner's square with its corner marks inside the page at every size,
// 0.7 of the width where that fits.
void TstDesktopLayout::scannerSquare_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("phoneRule");
    QTest::addRow("390x844") << QSize(390, 844) << true;
    QTest::addRow("1280x800") << QSize(1280, 800) << false;
    QTest::addRow("1920x1080") << QSize(1920, 1080) << false;
    QTest::addRow("800x1200") << QSize(800, 1200) << true;
}

void TstDesktopLayout::scannerSquare()
{
    QFETCH(QSize, size);
    QFETCH(bool, phoneRule);
    QQuickItem *page = show(u"/scan/qr"_s);
    QVERIFY(page);
    QVERIFY(resize(size));
    QQuickItem *square = nullptr;
    QTRY_VERIFY((square = visible(u"scanWindow"_s)));
    const QRectF pageRect = sceneRect(page->property("contentItem").value<QQuickItem *>());
    QTRY_VERIFY2(pageRect.contains(sceneRect(square)),
                 qPrintable(u"square %1 tall in a page %2 tall"_s.arg(square->height()).arg(pageRect.height())));
    QCOMPARE(square->width(), square->height());
    // No camera here: its text shows beside the square, in the page.
    QQuickItem *placeholder = visible(u"cameraPlaceholder"_s);
    QVERIFY(placeholder);
    QVERIFY2(!sceneRect(placeholder).intersects(sceneRect(square)),
             qPrintable(u"the camera text at y %1 in the square from %2"_s.arg(sceneRect(placeholder).top()).arg(sceneRect(square).top())));
    QVERIFY(pageRect.contains(sceneRect(placeholder)));
    if (phoneRule)
        QCOMPARE(square->width(), 0.7 * size.width());
    else
        QVERIFY(square->width() >= 0.6 * pageRect.height());
    QCOMPARE(qRound(sceneRect(square).center().x()), qRound(size.width() / 2.0));
}

// For the eye: every page family at the three sizes.
void TstDesktopLayout::grabs()
{
    FakeVideoPlayer::Install fakeVideo;
    const QList<std::tuple<QString, QString, QVariant>> pages{
        {u"home_recommend"_s, u"home:0"_s, {}},
        {u"home_subscription"_s, u"home:1"_s, {}},
        {u"home_category"_s, u"home:3"_s, {}},
        {u"home_me"_s, u"home:4"_s, {}},
        {u"programme"_s, programmeLocation(), {}},
        {u"album"_s, albumLocation(), {}},
        {u"player"_s, episodeLocation(), {}},
        {u"downloads"_s, u"/mine/downloadManager"_s, {}},
        {u"settings"_s, u"/mine/setting"_s, {}},
        {u"feedback"_s, u"/mine/feedback"_s, {}},
        {u"messages"_s, u"/mine/msg"_s, {}},
        {u"search"_s, u"/search/main"_s, {}},
        {u"scanner"_s, u"/scan/qr"_s, {}},
        {u"video"_s, seededRouteLocation(u"/play/video"_s), {}},
        {u"today"_s, u"/home/updateToday"_s, {}},
        {u"collections"_s, u"/program/collectionRec"_s, seededRouteArgument(u"/program/collectionRec"_s)},
        {u"section_more"_s, u"/program/collectionRec"_s,
         QVariantMap{{u"podcastName"_s, u"科技"_s}, {u"podcastId"_s, StandinServer::seedId(u"category/keji"_s)}}},
        {u"collection_contents"_s, u"/program/zipCollection"_s, seededRouteArgument(u"/program/zipCollection"_s)},
        {u"handouts"_s, u"/program/handouts"_s, {}},
        {u"favourites"_s, u"/mine/collect"_s, {}},
        {u"subscriptions"_s, u"/mine/subscription"_s, {}},
        {u"recently"_s, u"/mine/recently"_s, {}},
        {u"service"_s, u"/mine/service"_s, {}},
        {u"questions"_s, u"/mine/question"_s, {}},
        {u"deeplink"_s, u"/demo/deeplink"_s, {}},
        {u"chat"_s, u"/mine/feedChat"_s, seededRouteArgument(u"/mine/feedChat"_s)},
        {u"forgot_password"_s, u"/login/finderFirst"_s, {}},
        {u"favourite_tags"_s, u"/login/favoriteTags"_s, {}},
        {u"onboarding_programmes"_s, u"/login/recSubProgram"_s, {}},
        {u"login"_s, u"/login/main"_s, {}},
    };
    for (const auto &[name, location, argument] : pages) {
        QVERIFY(m_rig.home());
        QVERIFY2(location.startsWith(u"home:"_s) ? show(location) : m_rig.open(location, argument), qPrintable(location));
        // The page's data in before the first grab, not its loading view.
        QVERIFY(QTest::qWaitFor([] { return PlainTransport::inFlightCount() == 0; }, 10000));
        for (const QSize size : kSizes)
            QVERIFY(m_rig.grab(u"layout_%1_%2x%3"_s.arg(name).arg(size.width()).arg(size.height()), size.width(), size.height()));
    }
    QVERIFY(m_rig.home());
    for (const QString &dialog : {u"delete"_s, u"unfavourite"_s}) {
        for (const QSize size : kSizes) {
            QVERIFY(resize(size));
            QVERIFY(openDialog(dialog));
            QTRY_VERIFY(m_rig.settled());
            QTest::qWait(300); // the opening transition, for the eye only
            QVERIFY(m_rig.window()->grabWindow().save(
                u"layout_dialog_%1_%2x%3.png"_s.arg(dialog).arg(size.width()).arg(size.height())));
            navigator()->dismissOverlay(navigator()->topOverlay());
            QTRY_VERIFY(navigator()->overlays().isEmpty());
        }
    }
}

QTEST_MAIN(TstDesktopLayout)
#include "tst_desktop_layout.moc"
