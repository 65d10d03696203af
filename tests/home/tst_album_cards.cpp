// Album cards and rows, the responsive grid and the album "more" menu, drawn
// offscreen with the stand-in server's albums.
#include "../share/RecordingShareSheet.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "repository/HomeRepository.h"
#include "service/share/ShareService.h"
#include "support/QmlHarness.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "utils/MyTheme.h"
#include "vm/common/AlbumGridLayout.h"
#include "vm/common/AlbumItemStyle.h"

#include <QClipboard>
#include <QQmlError>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One scene serves the whole class. `albums` feeds the grid alone, while `single` feeds the card,
// the three rows and the caller's button together, so a test sets one property and reads several
// items. The aliases are what item() looks up by name from C++.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls
import Heyin
Window {
    id: win
    width: 420; height: 900; visible: true; color: "#FFFFFF"
    property var albums: []
    property albumBean single
    property alias grid: grid
    property alias gridCard: gridCard
    property alias listRow: listRow
    property alias callerRow: callerRow
    property alias callerButton: callerButton
    property alias menuRow: menuRow
    Column {
        width: parent.width
        ResponsiveAlbumGrid { id: grid; x: 15; albums: win.albums; maxItems: 8 }
        Row {
            spacing: 12
            AlbumItemWidget { id: gridCard; album: win.single; itemWidth: 120; showMenu: true }
        }
        AlbumItemWidget { id: listRow; width: win.width; album: win.single; style: AlbumItemStyle.List }
        AlbumItemWidget {
            id: callerRow; width: win.width; album: win.single; style: AlbumItemStyle.List
            showMenu: true; isLast: true
            menuButton: AlbumMoreMenuButton { id: callerButton; album: win.single; showUnfavoriteOption: true; iconColor: "#999999" }
        }
        AlbumItemWidget { id: menuRow; width: win.width; album: win.single; style: AlbumItemStyle.List; showMenu: true }
    }
}
)";

// Wraps each bean so the list can be assigned to the scene's `var albums`. An empty input gives an
// empty list, which the "empty" grid row relies on.
QVariantList variantsOf(const QList<AlbumBean> &albums)
{
    QVariantList out;
    for (const AlbumBean &a : albums)
        out << QVariant::fromValue(a);
    return out;
}

// Walks the item tree: Repeater rows are not QObject children of their scene.
QList<QQuickItem *> named(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        // Taking from the front and appending children makes the walk breadth first, so siblings
        // come out in child order. The grid tests depend on that when they compare the first
        // result with the first album.
        QQuickItem *item = todo.takeFirst();
        if (item->objectName() == name)
            out << item;
        // Children are queued whether or not the item matched or is visible, so the result also
        // counts hidden items.
        todo << item->childItems();
    }
    return out;
}

void clickItem(QQuickWindow *window, QQuickItem *item)
{
    // The click is sent to the window, so the item's centre is first mapped from its own
    // coordinates to the scene's. The item must already be laid out, or the centre lands
    // elsewhere.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// Menu entries are laid out only while their menu is open.
QQuickItem *menuEntry(QObject *root, const QString &name)
{
    // Several menus in the scene hold entries with the same object name. The visibility and width
    // test picks the one belonging to the open menu.
    for (QQuickItem *item : root->findChildren<QQuickItem *>(name))
        if (item->isVisible() && item->width() > 0)
            return item;
    // Null means no open menu shows such an entry. Callers either poll until it is non-null or use
    // null as the proof that an entry is absent.
    return nullptr;
}

} // namespace

// The server, engine, share sheet and albums are made once for the run, while the navigator and
// the scene are made anew in init() for each test and each data row. Qt Test calls the private
// slots itself and pairs a test with its table through the _data suffix.
class TstAlbumCards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void gridGeometry_data();
    void gridGeometry();
    void gridShowsAtMostMaxItems_data();
    void gridShowsAtMostMaxItems();
    void badgesAndRows();
    void serverMarkupDrawnAsText();
    void tapOpensTheAlbum_data();
    void tapOpensTheAlbum();
    void menuEntries();
    void menuShareAndUnfavorite();
    void grabs();

private:
    // Valid between init() and cleanup(), while m_root exists.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_root.get()); }
    // Reads a scene alias by name. A name the scene does not declare yields an invalid QVariant
    // and therefore a null pointer, not an error.
    QQuickItem *item(const char *name) const { return m_root->property(name).value<QQuickItem *>(); }

    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<QmlHarness> m_harness;
    std::unique_ptr<QObject> m_root;
    // Length of the engine's warning list before the current scene was created; cleanup() reports
    // what was added after it.
    qsizetype m_warningsBefore = 0;
    // Owned here, while ShareService is handed the raw pointer, so the service must be told to
    // forget it before this is destroyed.
    std::unique_ptr<RecordingShareSheet> m_sheet;
    QList<AlbumBean> m_albums;
};

void TstAlbumCards::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::getInstance();
    UserData::instance().setStringValue(PrefKeys::webAppUrl, u"https://share.example"_s);
    AppRouter::initialize();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    // The address is known once the server has started, and it has to be set before the repository
    // sends its first request below.
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    HomeRepository repo;
    // The albums of the recommend sections are joined into one list in section order, and the
    // tests take as many as they need from its front.
    for (const HomeCategoryBean &section : waitTask(repo.queryHomeRecommendCategoryData()))
        m_albums << section.albums;
    // The "9 of max 8" row needs nine albums. With fewer, mid(0, 9) would quietly return a shorter
    // list and the limit would not be tested.
    QVERIFY(m_albums.size() >= 9);
    m_sheet = std::make_unique<RecordingShareSheet>();
    ShareService::instance().setShareSheet(m_sheet.get());
    // One engine for the whole run: the controls style can be chosen only once.
    m_harness = std::make_unique<QmlHarness>();
}

void TstAlbumCards::cleanupTestCase()
{
    // The service lets go of the sheet first, then the engine is destroyed while UserData is still
    // loaded, and UserData is unloaded last.
    ShareService::instance().setShareSheet(nullptr);
    m_harness.reset();
    UserData::instance().unloadForTesting();
}

void TstAlbumCards::init()
{
    // A new navigator for each test puts the route depth back to 1, the value from which the tap
    // test expects 2 and the menu test expects no change.
    m_nav = std::make_unique<Navigator>();
    m_nav->attach();
    m_nav->start();
    // Counted before the scene is built, so warnings raised while it loads are charged to this
    // test too.
    const qsizetype before = m_harness->warnings().size();
    m_root = m_harness->createFromSource(kScene);
    m_warningsBefore = before;
    QVERIFY2(m_root, qPrintable(m_harness->warningText()));
    // Mouse events and window grabs need an exposed window, so no test body starts before this.
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The recorder outlives the single test, so earlier calls are dropped and the share test can
    // count from zero.
    m_sheet->calls.clear();
}

void TstAlbumCards::cleanup()
{
    // The text is collected before teardown but checked at the very end: a failing QVERIFY2
    // returns at once, and placed earlier it would leave the scene and navigator alive. Warnings
    // raised by the teardown itself are not included.
    const QString fresh = m_harness->warningTextSince(m_warningsBefore);
    m_root.reset();
    m_nav.reset();
    QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
}

void TstAlbumCards::gridGeometry_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("card");
    QTest::addColumn<qreal>("row");
    // The expected card is the width less 30 for the sides and 12 for each gap, shared by the
    // columns: (599 - 30 - 2 * 12) / 3 = 181.67. The row height is the card plus 50.
    QTest::addRow("599") << 599.0 << 3 << 181.67 << 231.67;
    // One unit wider than the row before, a fourth column appears and the card shrinks: (600 - 30
    // - 3 * 12) / 4 = 133.5. The 799 and 800 rows do the same for the fifth column.
    QTest::addRow("600") << 600.0 << 4 << 133.5 << 183.5;
    QTest::addRow("799") << 799.0 << 4 << 183.25 << 233.25;
    QTest::addRow("800") << 800.0 << 5 << 144.4 << 194.4;
    QTest::addRow("1000") << 1000.0 << 6 << 151.67 << 201.67;
    QTest::addRow("1200") << 1200.0 << 7 << 156.86 << 206.86;
    // Still seven columns, as at 1200, so here the extra width goes into the cards: (1920 - 30 - 6
    // * 12) / 7 = 259.71.
    QTest::addRow("1920") << 1920.0 << 7 << 259.71 << 309.71;
}

void TstAlbumCards::gridGeometry()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QFETCH(qreal, card);
    QFETCH(qreal, row);
    QCOMPARE(AlbumGridLayout::columns(width), columns);
    // The table holds two decimals, so both sides are compared as whole hundredths: 545 / 3 =
    // 181.666... becomes 18167, as does 181.67.
    QCOMPARE(qRound(AlbumGridLayout::cardWidth(width) * 100), qRound(card * 100));
    QCOMPARE(qRound(AlbumGridLayout::rowHeight(width) * 100), qRound(row * 100));

    // The grid follows the window, not its own width.
    window()->resize(int(width), 900);
    // Eight is also the scene's maxItems, so each album given gets a card.
    m_root->setProperty("albums", variantsOf(m_albums.mid(0, 8)));
    QQuickItem *grid = item("grid");
    // The resize reaches the bindings through the event loop, hence the wait. Once the card width
    // has settled, the column count can be read directly.
    QTRY_COMPARE(qRound(grid->property("cardWidth").toReal() * 100), qRound(card * 100));
    QCOMPARE(grid->property("columns").toInt(), columns);
    // Cards are counted by their name labels, one in each card; the label is as wide as its card,
    // which the width check below uses.
    const QList<QQuickItem *> cards = named(grid, u"gridName"_s);
    QCOMPARE(cards.size(), 8);
    QCOMPARE(cards.at(1)->width(), AlbumGridLayout::cardWidth(width));
    // Division rounded up: eight albums in 3 columns give (8 + 2) / 3 = 3 rows, in 7 columns 14 /
    // 7 = 2.
    const int rows = (8 + columns - 1) / columns;
    // Gaps lie between rows and not after the last: at 599 the height is 3 * 231.67 + 2 * 12,
    // about 719. The tolerance absorbs floating-point rounding.
    QVERIFY(qAbs(grid->implicitHeight() - (rows * AlbumGridLayout::rowHeight(width) + (rows - 1) * 12)) < 0.01);
}

void TstAlbumCards::gridShowsAtMostMaxItems_data()
{
    QTest::addColumn<int>("albums");
    QTest::addColumn<int>("maxItems");
    QTest::addColumn<int>("cards");
    QTest::addRow("5 of max 8") << 5 << 8 << 5;
    QTest::addRow("9 of max 8") << 9 << 8 << 8;
    // A limit below the scene's own 8 shows that the property is honoured and not a fixed number.
    QTest::addRow("7 of max 6") << 7 << 6 << 6;
    QTest::addRow("empty") << 0 << 8 << 0;
}

void TstAlbumCards::gridShowsAtMostMaxItems()
{
    QFETCH(int, albums);
    QFETCH(int, maxItems);
    QFETCH(int, cards);
    QQuickItem *grid = item("grid");
    grid->setProperty("maxItems", maxItems);
    m_root->setProperty("albums", variantsOf(m_albums.mid(0, albums)));
    // In the "empty" row this holds at once, since the scene starts without albums.
    QTRY_COMPARE(named(grid, u"gridName"_s).size(), cards);
    QCOMPARE(grid->property("count").toInt(), cards);
    // With no cards there is no first label to read. The height must be 0, whereas the row formula
    // with zero rows would give -12 for the gaps.
    if (cards == 0)
        QCOMPARE(grid->implicitHeight(), 0.0);
    else
        QCOMPARE(named(grid, u"gridName"_s).first()->property("text").toString(), m_albums.first().nameValue());
}

void TstAlbumCards::badgesAndRows()
{
    // No play count is set, so the badge has to fall back to "0".
    AlbumBean twelve{.name = u"十二节"_s, .episodeCount = 12, .id = u"a12"_s};
    m_root->setProperty("single", QVariant::fromValue(twelve));
    QQuickItem *card = item("gridCard");
    auto *countBadge = card->findChild<QQuickItem *>(u"episodeCountBadge"_s);
    QVERIFY(countBadge && countBadge->isVisible());
    QCOMPARE(countBadge->childItems().first()->property("text").toString(), u"共12节"_s);
    auto *played = card->findChild<QQuickItem *>(u"playedCountBadge"_s);
    QVERIFY(played->isVisible());
    QCOMPARE(named(played, u"playedCountText"_s).first()->property("text").toString(), u"0"_s); // none received
    // The card's own menu (white icon) with showMenu.
    QCOMPARE(named(card, u"ownMenuButton"_s).size(), 1);
    QCOMPARE(named(card, u"ownMenuButton"_s).first()->property("iconColor").value<QColor>(), QColor(Qt::white));

    // The same card is reused with a new album, so the badge pointers found above stay usable.
    // Zero episodes hide the card's badge, while the list row still prints the zero.
    AlbumBean empty{.name = u"空"_s, .playedCountStr = u"3.2万"_s, .episodeCount = 0};
    m_root->setProperty("single", QVariant::fromValue(empty));
    QVERIFY(!countBadge->isVisible());

    QQuickItem *row = item("listRow");
    QCOMPARE(row->findChild<QQuickItem *>(u"listEpisodeCount"_s)->property("text").toString(), u"共0节"_s);
    QCOMPARE(row->findChild<QQuickItem *>(u"listPlayedCount"_s)->property("text").toString(), u"3.2万"_s);
    QVERIFY(!row->findChild<QQuickItem *>(u"programmeLine"_s)->isVisible());
    QVERIFY(row->findChild<QQuickItem *>(u"albumDivider"_s)->isVisible());
    QCOMPARE(row->findChild<QQuickItem *>(u"albumDivider"_s)->x(), 98.0);
    QVERIFY(named(row, u"ownMenuButton"_s).isEmpty()); // no showMenu, no caller's button

    // Having a podcast is what shows the programme line; the play count is unset again and falls
    // back to "0" in the row as well.
    m_root->setProperty("single", QVariant::fromValue(AlbumBean{.podcast = PodcastBean{.name = u"节目"_s}}));
    QCOMPARE(row->findChild<QQuickItem *>(u"listPlayedCount"_s)->property("text").toString(), u"0"_s);
    QVERIFY(row->findChild<QQuickItem *>(u"programmeLine"_s)->isVisible());

    // The last row has no divider; the caller's button replaces the row's own.
    QQuickItem *caller = item("callerRow");
    QVERIFY(!caller->findChild<QQuickItem *>(u"albumDivider"_s)->isVisible());
    QVERIFY(named(caller, u"ownMenuButton"_s).isEmpty());
    QQuickItem *callerButton = item("callerButton");
    // The button is declared by the caller, but its visual parent must be the row's trailing slot,
    // which proves the row adopted it.
    QCOMPARE(callerButton->parentItem(), caller->findChild<QQuickItem *>(u"trailing"_s));
    QVERIFY(callerButton->isVisible());
    // Without a caller's button, showMenu gives the row its own (theme-coloured) one.
    QCOMPARE(named(item("menuRow"), u"ownMenuButton"_s).size(), 1);
}

// A play count from the server carrying markup is drawn as the characters it
// is, on the card's badge and in the list row, and its picture is never asked for.
void TstAlbumCards::serverMarkupDrawnAsText()
{
    // The query marks this address, so a request for it can be told from other picture requests in
    // the server's list.
    const QString picture = m_server->url(u"/media/image/picture-01.png?markup=1"_s).toString();
    const QString markup = u"<b>9</b><img src=\""_s + picture + u"\">"_s;
    // Taken before the album is set, so any request the markup might cause falls after it.
    const qint64 since = m_server->lastSequence();
    m_root->setProperty("single", QVariant::fromValue(AlbumBean{.name = u"标记"_s, .playedCountStr = markup,
                                                                .episodeCount = 3, .id = u"markup"_s}));
    QQuickItem *badge = named(item("gridCard")->findChild<QQuickItem *>(u"playedCountBadge"_s),
                              u"playedCountText"_s).first();
    QQuickItem *row = item("listRow")->findChild<QQuickItem *>(u"listPlayedCount"_s);
    for (QQuickItem *label : {badge, row}) {
        QCOMPARE(label->property("text").toString(), markup);
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(label->property("lineCount").toInt(), 1);
    }
    // Looks through the requests logged since the mark for the query above.
    const auto pictureAsked = [&] {
        for (const QJsonValue &request : m_server->requests(since))
            if (request.toObject().value(u"query"_s).toString().contains(u"markup=1"_s))
                return true;
        return false;
    };
    // The test passes by the request staying away, so a good run always spends the full second
    // here.
    QVERIFY(!QTest::qWaitFor(pictureAsked, 1000));
}

void TstAlbumCards::tapOpensTheAlbum_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("albumId");
    QTest::addRow("card without id") << u"gridCard"_s << QString();
    QTest::addRow("row with id") << u"listRow"_s << u"a7"_s;
}

void TstAlbumCards::tapOpensTheAlbum()
{
    QFETCH(QString, which);
    QFETCH(QString, albumId);
    AlbumBean album{.name = u"点我"_s, .episodeCount = 3};
    // Without an id in the table the bean's id stays unset; the route argument must still carry
    // `albumId`, as an empty string.
    if (!albumId.isEmpty())
        album.id = albumId;
    m_root->setProperty("single", QVariant::fromValue(album));
    QQuickItem *target = item(which.toUtf8().constData());
    // The card's name area (away from its menu button) or the row's text.
    const QPointF at = target->mapToScene(QPointF(20, target->height() - 10));
    // The point lies 20 from the left edge and 10 above the bottom of the item.
    QTest::mouseClick(window(), Qt::LeftButton, {}, at.toPoint());
    QTRY_COMPARE(m_nav->depth(), 2);
    QCOMPARE(m_nav->current()->location(), u"/collect/recDetails"_s);
    QCOMPARE(m_nav->current()->argument().toMap(), (QVariantMap{{u"albumId"_s, albumId}}));
}

void TstAlbumCards::menuEntries()
{
    m_root->setProperty("single", QVariant::fromValue(m_albums.first()));
    // The row's own menu: "分享" only.
    QQuickItem *own = named(item("menuRow"), u"ownMenuButton"_s).first();
    QObject *menu = own->property("menu").value<QObject *>();
    clickItem(window(), own);
    // A popup reports `opened` after its opening transition and drops `visible` after its closing
    // one, so these two waits span the animations.
    QTRY_VERIFY(menu->property("opened").toBool());
    QCOMPARE(menu->property("count").toInt(), 1);
    QVERIFY(menuEntry(m_root.get(), u"shareEntry"_s));
    QVERIFY(!menuEntry(m_root.get(), u"unfavoriteEntry"_s));
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());

    // The caller's menu with the removal entry, drawn in the error colour.
    QQuickItem *caller = item("callerButton");
    menu = caller->property("menu").value<QObject *>();
    clickItem(window(), caller);
    QTRY_VERIFY(menu->property("opened").toBool());
    QCOMPARE(menu->property("count").toInt(), 2);
    QQuickItem *removal = nullptr;
    // QTRY_VERIFY evaluates its expression again on each attempt, so the assignment inside it
    // refreshes the pointer until the entry is laid out.
    QTRY_VERIFY((removal = menuEntry(m_root.get(), u"unfavoriteEntry"_s)));
    QCOMPARE(removal->property("text").toString(), u"取消收藏"_s);
    QCOMPARE(removal->property("tint").value<QColor>(), MyTheme::getInstance().lightTheme().error);
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
}

void TstAlbumCards::menuShareAndUnfavorite()
{
    const AlbumBean album = m_albums.first();
    m_root->setProperty("single", QVariant::fromValue(album));
    // A known text on the clipboard, so that the later comparison can tell a new copy from what
    // was there.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    QQuickItem *caller = item("callerButton");
    // The item is known here only as a QQuickItem, so the signal is named by string instead of by
    // member pointer.
    QSignalSpy actions(caller, SIGNAL(menuAction(int)));
    QObject *menu = caller->property("menu").value<QObject *>();

    // "分享": the album text on the clipboard, the toast, the sheet at the button, then the action.
    clickItem(window(), caller);
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *share = nullptr;
    QTRY_VERIFY((share = menuEntry(m_root.get(), u"shareEntry"_s)));
    clickItem(window(), share);
    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.first().first().toInt(), int(AlbumMenuAction::share));
    QTRY_COMPARE(m_sheet->calls.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), ShareService::albumText(album));
    QCOMPARE(m_sheet->calls.first().text, ShareService::albumText(album));
    QVERIFY(m_sheet->calls.first().origin.has_value());
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().first().toString(), u"已复制到剪贴板，可直接粘贴分享"_s);
    QTRY_VERIFY(!menu->property("visible").toBool());

    // "取消收藏": only the action; no share, no toast.
    QGuiApplication::clipboard()->setText(u"before"_s);
    clickItem(window(), caller);
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *removal = nullptr;
    QTRY_VERIFY((removal = menuEntry(m_root.get(), u"unfavoriteEntry"_s)));
    clickItem(window(), removal);
    // The spies keep counting over both halves: the actions rise to 2 while the sheet calls and
    // toasts must stay at 1.
    QTRY_COMPARE(actions.size(), 2);
    QCOMPARE(actions.at(1).first().toInt(), int(AlbumMenuAction::unfavorite));
    QCOMPARE(m_sheet->calls.size(), 1);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(m_nav->depth(), 1); // the menu's taps never reach the row
}

void TstAlbumCards::grabs()
{
    m_root->setProperty("single", QVariant::fromValue(m_albums.at(1)));
    m_root->setProperty("albums", variantsOf(m_albums.mid(0, 8)));
    // 599 and 600 show the change from three to four columns, and 1200 the seven-column grid.
    for (int width : {599, 600, 1200}) {
        window()->resize(width, 900);
        QQuickItem *grid = item("grid");
        QTRY_COMPARE(grid->property("cardWidth").toReal(), AlbumGridLayout::cardWidth(width));
        // Wait for the covers, so the picture shows them and not their placeholders.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // An item with a `loaded` property counts as a cover. Hidden ones and those
                // without an address are passed over, as there is no picture to wait for.
                for (QQuickItem *cover : named(window()->contentItem(), QString()))
                    if (cover->property("loaded").isValid() && cover->isVisible()
                        && !cover->property("url").toString().isEmpty() && !cover->property("loaded").toBool())
                        return false;
                return true;
            }(),
            10000);
        const QImage image = window()->grabWindow();
        QVERIFY(!image.isNull());
        // Saved under a relative name in the working directory for viewing; the test compares it
        // with nothing.
        QVERIFY(image.save(u"album_cards_%1.png"_s.arg(width)));
    }
}

QTEST_MAIN(TstAlbumCards)
#include "tst_album_cards.moc"
