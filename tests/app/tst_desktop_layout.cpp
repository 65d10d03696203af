// The pages on a desktop window: at phone width they keep the phone layout;
// on a wide window lists and forms stop at a readable width in the middle,
// grids add columns instead of growing their cells, dialogs and sheets keep a
// fixed width and the QR scanner's square stays inside the page. Grabs of the
// main page families at three window sizes go to the working folder.
#include "support/PageRig.h"

#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/Navigator.h"
#include "ui/ConfirmDialogs.h"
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

} // namespace

class TstDesktopLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readableWidth_data();
    void readableWidth();
    void gridColumns_data();
    void gridColumns();
    void recommendTabsOverTheCards();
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
    UserData::getInstance();
    const QString token = m_rig.server.tokenFor(u"user/demo"_s);
    UserData::instance().setStringValue(PrefKeys::token, token);
    UserData::instance().setStringValue(PrefKeys::id, StandinServer::seedId(u"user/demo"_s));
    AppNet::instance().addTokenToHead(token);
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
    m_rig.window()->resize(size);
    return QTest::qWaitFor([&] { return m_rig.window()->contentItem()->size() == QSizeF(size); });
}

QQuickItem *TstDesktopLayout::show(const QString &location)
{
    if (!location.startsWith(u"home:"_s))
        return m_rig.open(location);
    static const QStringList tabs{u"tabRecommend"_s, u"tabSubscription"_s, {}, u"tabSort"_s, u"tabMe"_s};
    const int slot = location.mid(5).toInt();
    QQuickItem *tab = visible(tabs.value(slot));
    if (!tab)
        return nullptr;
    QTest::mouseClick(m_rig.window(), Qt::LeftButton, {}, tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint());
    QQuickItem *page = m_rig.currentPage()->findChild<QQuickItem *>(u"slot"_s + QString::number(slot));
    return page && QTest::qWaitFor([page] { return page->isVisible(); }) ? page : nullptr;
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
        QVERIFY2(firstRow == columns[i] || view->property("columns").toInt() == columns[i],
                 qPrintable(what + u": %1 columns"_s.arg(firstRow)));
        QVERIFY2(cellWidth <= maxCell, qPrintable(what + u": cells %1 wide"_s.arg(cellWidth)));
    }
}

// The confirmations: their phone width, and a fixed one on a wide window.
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
    if (phoneRule)
        QCOMPARE(square->width(), 0.7 * size.width());
    else
        QVERIFY(square->width() >= 0.6 * pageRect.height());
    QCOMPARE(qRound(sceneRect(square).center().x()), qRound(size.width() / 2.0));
}

// For the eye: every page family at the three sizes.
void TstDesktopLayout::grabs()
{
    const QList<std::pair<QString, QString>> pages{
        {u"home_recommend"_s, u"home:0"_s},     {u"home_subscription"_s, u"home:1"_s},
        {u"home_category"_s, u"home:3"_s},      {u"home_me"_s, u"home:4"_s},
        {u"programme"_s, programmeLocation()}, {u"album"_s, albumLocation()},
        {u"player"_s, episodeLocation()},      {u"downloads"_s, u"/mine/downloadManager"_s},
        {u"settings"_s, u"/mine/setting"_s},   {u"feedback"_s, u"/mine/feedback"_s},
        {u"messages"_s, u"/mine/msg"_s},       {u"search"_s, u"/search/main"_s},
        {u"scanner"_s, u"/scan/qr"_s},
    };
    for (const auto &[name, location] : pages) {
        QVERIFY(m_rig.home());
        QVERIFY2(show(location), qPrintable(location));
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
