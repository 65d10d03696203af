// The recommend tab page offscreen against the stand-in server: its texts,
// the message badge, the sections, today's covers, the routes its controls
// open, the tag sheet's result, the error layer and the update dialog.
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "net/AppNet.h"
#include "net/NetTestSupport.h"
#include "playback/AudioServiceRig.h"
#include "repository/HomeRepository.h"
#include "support/QmlHarness.h"
#include "support/Recorders.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "ui/UpdateDialog.h"
#include "utils/AppUtils.h"
#include "vm/home/HomeRecommendViewModel.h"
#include "vm/home/StateHomeRecommendPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Used to prepare answers for an endpoint and, in requestsTo(), to count the requests that reached
// it.
const QString kRecommendStem = u"/api/podcast-management/flutter-home/"_s;

// The overlay host is declared after the page and so lies above it. vm is a required property,
// which means it has to be given when the scene is created. requestedSlot starts at -1, so a test
// can tell that no slot was asked for.
const QByteArray kRecommendScene = R"(
import QtQuick
import Heyin
Window {
    id: win
    width: 390; height: 844; visible: true; color: "#FFFFFF"
    required property HomeRecommendViewModel vm
    property alias page: page
    property int requestedSlot: -1
    Navigator { id: nav }
    HomeRecommendPage {
        id: page
        anchors.fill: parent
        viewModel: win.vm
        onSlotRequested: index => win.requestedSlot = index
    }
    RouteOverlayHost { anchors.fill: parent; navigator: nav }
}
)";

// One section without a page or view model around it. pageState is required at creation, while
// albums has a default and is filled afterwards by sectionCards().
const QByteArray kSectionScene = R"(
import QtQuick
import Heyin
Window {
    id: win
    width: 390; height: 844; visible: true
    required property StateHomeRecommendPage pageState
    property var albums: []
    property alias section: section
    RecommendSection { id: section; width: 390; pageState: win.pageState; categoryName: "测试"; albums: win.albums }
}
)";

// Turns the end of a task without a result into a true that QVERIFY can check.
QCoro::Task<bool> recommendFinished(QCoro::Task<> task)
{
    co_await task;
    co_return true;
}

// Walks the tree breadth first, root included. It follows childItems(), the visual children,
// because items made by a Repeater or a view hang there and need not be QObject children of the
// root.
QList<QQuickItem *> allItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        out << item;
        todo << item->childItems();
    }
    return out;
}

// An item counts as visible only if its ancestors are visible too, so the parts of a hidden layer
// drop out. Being scrolled out of the window does not hide an item. The order is that of the tree,
// not of the screen, so callers that care about positions sort the result. Pass false to reach an
// item that may be hidden.
QList<QQuickItem *> namedItems(QQuickItem *root, const QString &name, bool visibleOnly = true)
{
    QList<QQuickItem *> out;
    for (QQuickItem *item : allItems(root))
        if (item->objectName() == name && (!visibleOnly || item->isVisible()))
            out << item;
    return out;
}

// Compares the class by name, as QQuickText is a private Qt class without a public header. Texts
// below the fold are included, since they are visible in Qt Quick's sense.
QStringList shownTexts(QQuickItem *root)
{
    QStringList texts;
    for (QQuickItem *item : allItems(root))
        if (item->isVisible() && item->inherits("QQuickText"))
            texts << item->property("text").toString();
    return texts;
}

QByteArray countBody(int count)
{
    return QJsonDocument(QJsonObject{{u"count"_s, count}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TstRecommendPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void textsOnRecommend();
    void badge_data();
    void badge();
    void sectionCards_data();
    void sectionCards();
    void todayCovers();
    void routes();
    void searchResult_data();
    void searchResult();
    void tagSheetResults_data();
    void tagSheetResults();
    void tagRows();
    void chipKeepsThePagePut();
    void errorLayerBlocks();
    void serverAwayAtStartThenBack();
    void oneUpdateDialog();
    void grabs();

private:
    // Null when the root is not a window. Both accessors read m_root, so they may be used only
    // after a scene has been created.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_root.get()); }
    QQuickItem *page() const { return m_root->property("page").value<QQuickItem *>(); }
    void open(bool waitForLoad = true);
    // The first load has ended: the tabs are there, nothing is loading.
    bool loaded() const;
    void click(QQuickItem *item);
    void checkWarnings();
    int requestsTo(const QString &name, qint64 since);

    // Declared in the order in which they depend on one another. Destruction runs backwards, so
    // the scene goes before the view model it points to, and both go before the harness.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<CountingTransport> m_wire;
    std::unique_ptr<QmlHarness> m_harness;
    std::unique_ptr<HomeRecommendViewModel> m_vm;
    std::unique_ptr<QObject> m_root;
    // The number of QML warnings already seen. checkWarnings() reports just those that came after
    // it.
    qsizetype m_warningsBefore = 0;
    QList<AlbumBean> m_albums;
};

// The transport is wrapped in a counting one for the whole run: errorLayerBlocks holds an answer
// back with it, and the serverAway case waits until its counters agree. It is installed before the
// first request of this class goes out.
void TstRecommendPage::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    UserData::getInstance();
    AppRouter::initialize();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    m_wire = std::make_shared<CountingTransport>(AppNet::instance().plainTransport());
    AppNet::instance().setTransport(m_wire);
    HomeRepository repo;
    // The albums are fetched through the repository, without a page, and collected over all
    // sections. At least nine are needed for the largest row of sectionCards_data; todayCovers
    // also takes logo addresses from the list.
    for (const HomeCategoryBean &c : waitTask(repo.queryHomeRecommendCategoryData()))
        m_albums << c.albums;
    QVERIFY(m_albums.size() >= 9);
    m_harness = std::make_unique<QmlHarness>();
}

void TstRecommendPage::cleanupTestCase()
{
    AppNet::instance().setTransport(nullptr);
    m_harness.reset();
}

void TstRecommendPage::init()
{
    QVERIFY(m_server->reset());
    HomeRecommendViewModel::setRunningVersionProvider([] { return u"1.0.0"_s; });
    UserData::instance().setStringValue(PrefKeys::ignoredUpdateVersion, QString());
}

// The held answers are let go first, in case a test failed between hold() and release(). A failing
// checkWarnings() returns only from itself, so the scene and the view model are still taken down,
// the scene first because it holds a plain pointer to the view model.
void TstRecommendPage::cleanup()
{
    m_wire->release();
    checkWarnings();
    m_root.reset();
    m_vm.reset();
    HomeRecommendViewModel::setRunningVersionProvider(nullptr);
}

void TstRecommendPage::checkWarnings()
{
    const QString fresh = m_harness->warningTextSince(m_warningsBefore);
    // The mark moves on before the check, so a warning fails one case and is not reported again by
    // the next.
    m_warningsBefore = m_harness->warnings().size();
    QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
}

// Builds a new view model and scene for the case. The page itself starts the first load, so
// answers prepared for that load have to be in place before this call. With false it returns while
// the load may still be under way, for cases that look at the loading state or expect an error.
void TstRecommendPage::open(bool waitForLoad)
{
    m_vm = std::make_unique<HomeRecommendViewModel>();
    m_warningsBefore = m_harness->warnings().size();
    m_root = m_harness->createFromSource(kRecommendScene, {{u"vm"_s, QVariant::fromValue(m_vm.get())}});
    QVERIFY2(m_root, qPrintable(m_harness->warningText()));
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The Navigator is declared in the scene, so it can be started only after the scene has been
    // created.
    NavigateUtils::instance().navigator()->start();
    if (waitForLoad)
        QTRY_VERIFY(loaded());
}

bool TstRecommendPage::loaded() const
{
    // The tab list is part of the condition because both flags could also be down before the load
    // has begun.
    return !m_vm->isInitialLoading() && !m_vm->isTagLoading() && !m_vm->topTabList().isEmpty();
}

// Sends a real mouse click to the window at the middle of the item. Whatever lies on top there
// receives it, which is what errorLayerBlocks uses to show that the controls below the layer are
// out of reach.
void TstRecommendPage::click(QQuickItem *item)
{
    QVERIFY(item);
    // Rows below the fold: scroll the page until the item is in the window.
    const auto scrollTo = [this, item] {
        // The scroller is looked up even when hidden. An item outside its content, such as one of
        // the error layer, is left where it is.
        const QList<QQuickItem *> scrollers = namedItems(page(), u"recommendScroller"_s, false);
        if (scrollers.isEmpty())
            return;
        QQuickItem *scroller = scrollers.first();
        auto *content = scroller->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(item))
            return;
        const QPointF inContent = item->mapToItem(content, QPointF(0, 0));
        // Puts the item a third of the way down the scroller, limited to the range the page can
        // scroll. With a scroller 600 high and an item at 1000 in the content, contentY becomes
        // 800; on content 1200 high it stops at 600.
        const qreal top = std::max<qreal>(0, inContent.y() - scroller->height() / 3);
        const qreal maxY = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        scroller->setProperty("contentY", std::min(top, maxY));
    };
    // Sections that were just filled may still be laid out (on a slow server
    // they arrive after the page is open and push the rows down): aim once the
    // item has held its place for a few turns of the event loop, inside the
    // window, scrolling again when the layout moved it out.
    const auto centreOf = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    const QRectF inWindow(QPointF(0, 0), QSizeF(window()->size()));
    QPointF centre = centreOf();
    int steady = 0;
    scrollTo();
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QPointF now = centreOf();
            // Five equal positions in a row count as settled, and any movement starts the count
            // again. If the item has settled outside the window, the page is scrolled once more
            // and the count restarts, so a click never goes to a position the item has just left.
            steady = now == centre ? steady + 1 : 0;
            centre = now;
            if (steady < 5)
                return false;
            if (inWindow.contains(centre))
                return true;
            scrollTo();
            steady = 0;
            return false;
        },
        15000));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
}

// Counts exact matches of the path; the query is not looked at. The log is fetched anew on each
// call, so it works inside a QTRY macro.
int TstRecommendPage::requestsTo(const QString &name, qint64 since)
{
    int n = 0;
    for (const QJsonValue &v : m_server->requests(since))
        if (v.toObject().value(u"path"_s).toString() == kRecommendStem + name)
            ++n;
    return n;
}

void TstRecommendPage::textsOnRecommend()
{
    open();
    // The sections may be laid out shortly after the view model has finished loading, so the texts
    // are collected once section names are in the tree.
    QTRY_VERIFY(!namedItems(page(), u"sectionName"_s).isEmpty());
    const QStringList texts = shownTexts(page());
    for (const QString &t : {u"搜索相关内容"_s, u"推荐"_s, u"我的收藏"_s, u"订阅更新"_s, u"收听历史"_s, u"今日更新"_s,
                             u"播放全部"_s, u"为你推荐"_s, u"查看更多"_s})
        QVERIFY2(texts.contains(t), qPrintable(t));
    QVERIFY(texts.contains(m_vm->hotTagList().first().nameValue()));
    // Holds for sections below the fold as well, since shownTexts() does not look at the scroll
    // position.
    for (const HomeCategoryBean &c : m_vm->categoryList())
        QVERIFY2(texts.contains(c.categoryValue().nameValue()), qPrintable(c.categoryValue().nameValue()));
    QVERIFY(texts.contains(m_vm->featuredCategory()->categoryValue().nameValue()));
    // The page ran the initial load once; the quick menu and the tag block show on "推荐".
    QCOMPARE(namedItems(page(), u"quickMenuEntry"_s).size(), 3);
    QVERIFY(!namedItems(page(), u"tagBlock"_s).isEmpty());
}

// 999 is the highest count shown as a number, and 1000 becomes 999+. The empty text stands for a
// hidden badge.
void TstRecommendPage::badge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addRow("0") << 0 << QString();
    QTest::addRow("5") << 5 << u"5"_s;
    QTest::addRow("999") << 999 << u"999"_s;
    QTest::addRow("1000") << 1000 << u"999+"_s;
}

void TstRecommendPage::badge()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    open();
    // Prepared after open(), or the first load would take this answer. The count is then asked for
    // again by hand.
    QVERIFY(m_server->canned(u"GET"_s, kRecommendStem + u"get-comment-new-notifications-count"_s, 200, countBody(count)));
    QVERIFY(waitTask(recommendFinished(m_vm->queryMsgCountNoContext())));
    QCOMPARE(m_vm->msgCount(), count);
    // Looked up among hidden items too, because at a count of 0 the badge is in the tree but not
    // shown.
    QQuickItem *badge = namedItems(page(), u"messageBadge"_s, false).first();
    QCOMPARE(badge->isVisible(), !text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(namedItems(badge, u"messageBadgeText"_s).first()->property("text").toString(), text);
    QCOMPARE(StateHomeRecommendPage::badgeText(-3), QString());
}

// Seven albums give six cards and nine give eight, while five and eight are shown in full. So the
// number of cards is more than a plain upper limit.
void TstRecommendPage::sectionCards_data()
{
    QTest::addColumn<int>("albums");
    QTest::addColumn<int>("cards");
    QTest::addRow("7 albums") << 7 << 6;
    QTest::addRow("9 albums") << 9 << 8;
    QTest::addRow("5 albums") << 5 << 5;
    QTest::addRow("8 albums") << 8 << 8;
}

void TstRecommendPage::sectionCards()
{
    QFETCH(int, albums);
    QFETCH(int, cards);
    StateHomeRecommendPage state;
    // open() is not used here, so the warning mark has to be set by hand for cleanup() to judge
    // this scene alone.
    m_warningsBefore = m_harness->warnings().size();
    QVariantList list;
    for (const AlbumBean &a : m_albums.mid(0, albums))
        list << QVariant::fromValue(a);
    m_root = m_harness->createFromSource(kSectionScene, {{u"pageState"_s, QVariant::fromValue(&state)}});
    QVERIFY2(m_root, qPrintable(m_harness->warningText()));
    m_root->setProperty("albums", list);
    QQuickItem *section = m_root->property("section").value<QQuickItem *>();
    QTRY_COMPARE(namedItems(section, u"gridName"_s).size(), cards);
}

void TstRecommendPage::todayCovers()
{
    // Only covers 2 and 4: cover 2 at the right end, cover 4 over it to the left.
    const QVariantList placed = StateHomeRecommendPage::coverSlots({QString(), u"b"_s, QString(), u"d"_s}, 360, 230);
    QCOMPARE(placed.size(), 2);
    const qreal d = StateHomeRecommendPage::coverDiameter(360);
    QCOMPARE(d, 55.0); // 0.13 × 360 = 46.8, raised to 55
    QCOMPARE(placed.at(0).toMap().value(u"url"_s).toString(), u"b"_s);
    QCOMPARE(placed.at(0).toMap().value(u"x"_s).toReal(), 230 - d);
    QCOMPARE(placed.at(1).toMap().value(u"url"_s).toString(), u"d"_s);
    // The next shown cover moves left by 0.65 of the diameter: 230 - 35.75 - 55 = 139.25. Its
    // right edge at 194.25 passes the left edge of the first cover at 175, so the two overlap by
    // 19.25. Places without a picture take up no room.
    QCOMPARE(placed.at(1).toMap().value(u"x"_s).toReal(), 230 - 0.65 * d - d);
    // 0.13 × 1000 = 130, lowered to the upper limit of 75.
    QCOMPARE(StateHomeRecommendPage::coverDiameter(1000), 75.0);

    // On the page, from today's answer.
    QJsonArray four;
    for (int i = 1; i <= 4; ++i) {
        QJsonObject e{{u"id"_s, u"e%1"_s.arg(i)}};
        // Episodes 2 and 4 get a podcast with a logo, 1 and 3 none, so the page shows the same
        // pattern of covers as the computed case above.
        if (i % 2 == 0)
            e.insert(u"podcast"_s, QJsonObject{{u"logoFullUrl"_s, m_albums.at(i).logoFullUrlValue()}});
        four.append(e);
    }
    QVERIFY(m_server->canned(u"GET"_s, kRecommendStem + u"get-today-episodes"_s, 200,
                             QJsonDocument(QJsonObject{{u"items"_s, four}}).toJson(QJsonDocument::Compact)));
    open();
    QList<QQuickItem *> covers;
    QTRY_COMPARE((covers = namedItems(page(), u"todayCover"_s)).size(), 2);
    // Sorted by stacking order: the cover of episode 2 comes first and that of episode 4, lying
    // over it, second.
    std::sort(covers.begin(), covers.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    QCOMPARE(covers.at(0)->property("url").toString(), m_albums.at(2).logoFullUrlValue());
    QVERIFY(covers.at(1)->x() < covers.at(0)->x());
    QVERIFY(covers.at(1)->x() + covers.at(1)->width() > covers.at(0)->x()); // overlapping
    // The first cover ends exactly at the right edge of its parent.
    QCOMPARE(covers.at(0)->x() + covers.at(0)->width(), covers.at(0)->parentItem()->width());
}

void TstRecommendPage::routes()
{
    open();
    Navigator *navigator = NavigateUtils::instance().navigator();
    PushRecorder pushes(navigator);
    // The signal is named as text because page() returns a plain QQuickItem, which has no C++
    // member for a signal declared in QML.
    QSignalSpy slots(page(), SIGNAL(slotRequested(int)));

    QList<QQuickItem *> quick;
    QTRY_COMPARE((quick = namedItems(page(), u"quickMenuEntry"_s)).size(), 3);
    // The entries come in tree order, so they are sorted from left to right before they are
    // clicked by index.
    std::sort(quick.begin(), quick.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
    click(quick.at(0));
    QTRY_COMPARE(pushes.locations(), QStringList{u"/mine/collect"_s});
    navigator->pop();
    // The middle entry pushes no route. It asks the surrounding home page for slot 1 through a
    // signal, so there is nothing to pop afterwards.
    click(quick.at(1));
    QTRY_COMPARE(slots.size(), 1);
    QCOMPARE(slots.first().first().toInt(), 1);
    click(quick.at(2));
    QTRY_COMPARE(pushes.locations().last(), u"/mine/recently"_s);
    navigator->pop();
    click(namedItems(page(), u"todayCard"_s).first());
    QTRY_COMPARE(pushes.locations().last(), u"/home/updateToday"_s);
    navigator->pop();

    // "查看更多" of the featured section.
    QQuickItem *featured = namedItems(page(), u"featuredSection"_s).first();
    // Searched inside the featured section, as the other sections may have a control of the same
    // name.
    click(namedItems(featured, u"sectionMore"_s).first());
    QTRY_COMPARE(pushes.locations().last(), u"/program/collectionRec"_s);
    const CategoryBean category = m_vm->featuredCategory()->categoryValue();
    QCOMPARE(pushes.pushes.last().argument.toMap(),
             (QVariantMap{{u"podcastId"_s, category.idValue()}, {u"podcastName"_s, category.nameValue()}}));
    navigator->pop();

    // Messages: when the page closes, the count is asked again.
    const qint64 since = m_server->lastSequence();
    click(namedItems(page(), u"messageButton"_s).first());
    QTRY_COMPARE(pushes.locations().last(), u"/mine/msg"_s);
    QCOMPARE(pushes.pushes.last().argument, QVariant());
    // Opening the messages must not ask for the count. The one request comes after the pop, when
    // the listener may have read some of them.
    QCOMPARE(requestsTo(u"get-comment-new-notifications-count"_s, since), 0);
    navigator->pop();
    QTRY_COMPARE(requestsTo(u"get-comment-new-notifications-count"_s, since), 1);
}

// Only the boolean true asks for slot 3. A text that reads true is not converted, and -1 is the
// scene's starting value, which means that nothing was asked for.
void TstRecommendPage::searchResult_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<int>("slot");
    QTest::addRow("true") << QVariant(true) << 3;
    QTest::addRow("false") << QVariant(false) << -1;
    QTest::addRow("none") << QVariant() << -1;
    QTest::addRow("the text true") << QVariant(u"true"_s) << -1;
}

void TstRecommendPage::searchResult()
{
    QFETCH(QVariant, result);
    QFETCH(int, slot);
    open();
    Navigator *navigator = NavigateUtils::instance().navigator();
    PushRecorder pushes(navigator);
    click(namedItems(page(), u"searchPill"_s).first());
    QTRY_COMPARE(pushes.locations(), QStringList{u"/search/main"_s});
    navigator->pop(result);
    QTRY_COMPARE(navigator->depth(), 1);
    // Lets events queued by the pop run before the slot is read; three of the four rows expect
    // that nothing happens, and a reading taken too early would always agree with them.
    QCoreApplication::processEvents();
    QCOMPARE(m_root->property("requestedSlot").toInt(), slot);
}

void TstRecommendPage::tagSheetResults_data()
{
    QTest::addColumn<int>("kind"); // 0 empty id, 1 in list, 2 not in list, 3 no map
    QTest::addRow("empty id") << 0;
    QTest::addRow("tag in its list") << 1;
    QTest::addRow("tag not in its list") << 2;
    QTest::addRow("no map") << 3;
}

// First checks what the sheet is given: the selected id, a skip count of 0 and the whole tag list.
// Then it closes the sheet with one of four results and checks the chips, the selection, the skip
// count and the number of episode requests.
void TstRecommendPage::tagSheetResults()
{
    QFETCH(int, kind);
    open();
    Navigator *navigator = NavigateUtils::instance().navigator();
    const QList<RecommendHotTagBean> before = m_vm->hotTagList();
    const QString selectedBefore = m_vm->selectedTagId();
    click(namedItems(page(), u"tagLookMore"_s).first());
    QTRY_VERIFY_WITH_TIMEOUT(navigator->topOverlay(), 15000);
    const QVariantMap given = navigator->topOverlay()->argument().toMap();
    QCOMPARE(given.value(u"id"_s).toString(), selectedBefore);
    QCOMPARE(given.value(u"SkipCount"_s).toInt(), 0);
    QCOMPARE(given.value(u"data"_s).toList().size(), before.size());

    const qint64 since = m_server->lastSequence();
    QVariantList data = given.value(u"data"_s).toList();
    const QString third = before.at(2).idValue();
    switch (kind) {
    case 0:
        navigator->pop(QVariantMap{{u"id"_s, QString()}, {u"data"_s, data}, {u"SkipCount"_s, 1}});
        break;
    case 1:
        // The third tag of the list the sheet was given. It moves to the front of the chips, the
        // list keeps its length, and the skip count of 1 is taken over.
        navigator->pop(QVariantMap{{u"id"_s, third}, {u"data"_s, data}, {u"SkipCount"_s, 1}});
        break;
    case 2:
        // An id that the list does not contain, and no SkipCount. The chips stay in their order
        // and the count falls back to 0, but the id is still selected and its episodes are asked
        // for.
        navigator->pop(QVariantMap{{u"id"_s, u"elsewhere"_s}, {u"data"_s, data}});
        break;
    case 3:
        navigator->pop();
        break;
    }
    QTRY_VERIFY(navigator->overlays().isEmpty());
    QTRY_VERIFY(!m_vm->isTagLoading());
    switch (kind) {
    case 0:
    case 3:
        // An empty id and a sheet closed without a result both count as no choice: nothing is
        // changed and nothing is requested.
        QCOMPARE(m_vm->hotTagList(), before);
        QCOMPARE(m_vm->selectedTagId(), selectedBefore);
        QCOMPARE(requestsTo(u"get-home-tag-episodes"_s, since), 0);
        break;
    case 1:
        QTRY_COMPARE(requestsTo(u"get-home-tag-episodes"_s, since), 1);
        QCOMPARE(m_vm->hotTagList().first().idValue(), third);
        QCOMPARE(m_vm->hotTagList().size(), before.size());
        QCOMPARE(m_vm->tagSkipCount(), 1);
        QCOMPARE(m_vm->selectedTagId(), third);
        break;
    case 2:
        QTRY_COMPARE(requestsTo(u"get-home-tag-episodes"_s, since), 1);
        QCOMPARE(m_vm->hotTagList(), before); // the chips as they came
        QCOMPARE(m_vm->tagSkipCount(), 0);
        QCOMPARE(m_vm->selectedTagId(), u"elsewhere"_s);
        break;
    }
}

void TstRecommendPage::tagRows()
{
    AudioServiceRig rig;
    rig.player->setAutoCompleteLoads(600000);
    AppUtils::instance().audioService = rig.service;
    // Declared after the rig, so it runs first when the test ends, on a failure too: the global
    // pointer is cleared before the rig and its service are destroyed.
    auto resetService = qScopeGuard([] { AppUtils::instance().audioService = nullptr; });
    open();
    // The selected tag answers four of the seeded audio episodes with a video
    // one among them.
    const QJsonArray seeded = m_server->get(kRecommendStem + u"get-today-episodes?SkipCount=0&MaxResultCount=4"_s)
                                  .json()[u"items"_s].toArray();
    QCOMPARE(seeded.size(), 4);
    QJsonArray mixed = seeded;
    // Episode type 2 is what the page reads as video, as the search for a video row further down
    // confirms. The video sits between audio episodes, so a queue that failed to skip it would
    // show.
    QJsonObject asVideo = mixed.at(2).toObject();
    asVideo.insert(u"episodeType"_s, 2);
    mixed.replace(2, asVideo);
    QVERIFY(m_server->canned(u"GET"_s, kRecommendStem + u"get-home-tag-episodes"_s, 200,
                             QJsonDocument(QJsonObject{{u"items"_s, mixed}, {u"totalCount"_s, 4}}).toJson(QJsonDocument::Compact)));
    QVERIFY(waitTask(recommendFinished(m_vm->queryContentDataWithCheckedTag(m_vm->selectedTagId()))));
    QCOMPARE(m_vm->tagEpisodeList().size(), 4);
    const auto isAudio = [](const AudioBean &e) {
        return e.episodeType == EpisodeTypeEnum::audio || e.episodeType == EpisodeTypeEnum::unknown;
    };
    const QList<AudioBean> list = m_vm->tagEpisodeList();
    QList<QQuickItem *> rows;
    QTRY_COMPARE((rows = namedItems(page(), u"tagEpisodeRow"_s)).size(), list.size());
    // Sorted from top to bottom, so that the row at an index belongs to the episode at the same
    // index of the list.
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    Navigator *navigator = NavigateUtils::instance().navigator();
    PushRecorder pushes(navigator);

    // An audio row that is not queued: a new queue of the list's playable episodes, from that row.
    QList<int> audioRows;
    // These are indexes into the list, not into the queue. With the video third of four they are
    // 0, 1 and 3, so the row tapped first is 1 and the one tapped after it is 0.
    for (int i = 0; i < list.size(); ++i)
        if (isAudio(list.at(i)))
            audioRows << i;
    const int second = audioRows.at(1);
    // Emits the row's signal directly instead of clicking, so the row does not have to be scrolled
    // into the window.
    QMetaObject::invokeMethod(rows.at(second), "tapped");
    QTRY_VERIFY(pushes.locations().contains(u"/play/audio"_s));
    // The rig has a clock of its own that moves only when it is advanced. The loop takes up to 300
    // steps of 10 and stops as soon as the wanted episode is current; the check that there is a
    // current item comes first because the queue starts out empty.
    for (int i = 0; i < 300 && !(rig.service->currentMediaItem()
                                 && episodeIdOf(*rig.service->currentMediaItem()) == list.at(second).idValue());
         ++i)
        rig.clock.advance(10);
    QStringList queued;
    for (const MediaItem &item : rig.service->queue())
        queued << episodeIdOf(item);
    QStringList playable;
    for (int i : audioRows)
        playable << list.at(i).idValue();
    // The whole list is queued without the video, in list order, although playback starts at the
    // second audio episode and not at the head of the queue.
    QCOMPARE(queued, playable);
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), list.at(second).idValue());
    // The playing row is highlighted.
    QTRY_VERIFY(rows.at(second)->property("isCurrent").toBool());
    QVERIFY(!rows.at(audioRows.at(0))->property("isCurrent").toBool());

    // A row already queued: played within the queue, no new queue.
    const int first = audioRows.at(0);
    const int before = pushes.pushes.size();
    QMetaObject::invokeMethod(rows.at(first), "tapped");
    QTRY_VERIFY(pushes.pushes.size() > before);
    // There is a current item from the tap before, so it can be read without a check here. The
    // unchanged queue length below shows that the row was found in the queue and not added again.
    for (int i = 0; i < 300 && episodeIdOf(*rig.service->currentMediaItem()) != list.at(first).idValue(); ++i)
        rig.clock.advance(10);
    QCOMPARE(episodeIdOf(*rig.service->currentMediaItem()), list.at(first).idValue());
    QCOMPARE(rig.service->queue().size(), queued.size());
    // The highlight moved with the current item.
    QTRY_VERIFY(rows.at(first)->property("isCurrent").toBool());
    QVERIFY(!rows.at(second)->property("isCurrent").toBool());

    // A video row opens the video page.
    int video = -1;
    for (int i = 0; i < list.size() && video < 0; ++i)
        if (list.at(i).episodeType == EpisodeTypeEnum::video)
            video = i;
    QMetaObject::invokeMethod(rows.at(video), "tapped");
    QTRY_COMPARE(pushes.locations().last(), u"/play/video"_s);
    // Opening the video leaves the audio queue as it was.
    QCOMPARE(rig.service->queue().size(), queued.size());
}

// A tag chip tapped low on the page: while the tag's episodes load and after
// they arrive, the page stays where the listener had it.
void TstRecommendPage::chipKeepsThePagePut()
{
    open();
    QTRY_VERIFY(!namedItems(page(), u"tagEpisodeRow"_s).isEmpty());
    QList<QQuickItem *> chips;
    QTRY_VERIFY((chips = namedItems(page(), u"tagChip"_s)).size() >= 2);
    QQuickItem *scroller = namedItems(page(), u"recommendScroller"_s, false).value(0);
    QVERIFY(scroller);
    const int rowsBefore = int(namedItems(page(), u"tagEpisodeRow"_s).size());
    // The chip row near the top of the window, the episodes filling the rest.
    auto *content = scroller->property("contentItem").value<QQuickItem *>();
    QQuickItem *chip = nullptr;
    // Takes the first chip that is not selected. A tap on the selected one would start no request,
    // and there would be no loading to watch.
    for (QQuickItem *candidate : chips) {
        if (!chip && !candidate->property("selected").toBool())
            chip = candidate;
    }
    QVERIFY(chip);
    // Every part of the tab in (a slow server's sections come after the
    // tag's rows): then the page is tall enough to scroll the chips up.
    const auto chipY = [&] { return chip->mapToItem(content, QPointF(0, 0)).y(); };
    QTRY_VERIFY2(scroller->property("contentHeight").toReal() - scroller->height() > chipY() - 120
                     && !m_vm->isInitialLoading(),
                 "the page is too short to scroll the chips up");
    scroller->setProperty("contentY", chipY() - 120);
    // Read back from the scroller instead of using the value that was set, so the later
    // differences are measured from where the page really stands.
    const qreal placed = scroller->property("contentY").toReal();
    QTRY_VERIFY(!scroller->property("moving").toBool());

    const QString path = kRecommendStem + u"get-home-tag-episodes"_s;
    // The answer is held for 800 ms, which leaves time to see whether the page jumps while the tag
    // is loading.
    QVERIFY(m_server->delayNext(u"GET"_s, path, 800));
    const qint64 since = m_server->lastSequence();
    // The mouse is sent straight to the chip. click() would scroll the page first and spoil the
    // position that this test measures.
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
    QTRY_VERIFY(m_vm->isTagLoading());
    // The page is loading as the request leaves; the server logs it only
    // once it has crossed the socket.
    QTRY_COMPARE(requestsTo(u"get-home-tag-episodes"_s, since), 1);
    qreal furthest = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Keeps the largest distance over all polls. A page that jumped and came back before
            // the answer arrived would pass a check made only at the end.
            furthest = std::max(furthest, std::abs(scroller->property("contentY").toReal() - placed));
            return !m_vm->isTagLoading();
        }(),
        10000);
    QVERIFY2(furthest <= 3, qPrintable(u"the page moved by %1 px while the tag loaded"_s.arg(furthest)));
    QCOMPARE(requestsTo(u"get-home-tag-episodes"_s, since), 1);
    QTRY_COMPARE(namedItems(page(), u"tagEpisodeRow"_s).size(), m_vm->tagEpisodeList().size());
    // A shorter list could shorten the page and move its position by itself, so the new tag has to
    // bring at least as many rows as before.
    QVERIFY(m_vm->tagEpisodeList().size() >= rowsBefore);
    QVERIFY(std::abs(scroller->property("contentY").toReal() - placed) <= 3);
}

void TstRecommendPage::errorLayerBlocks()
{
    // The closed page of the case before may still wait for answers: one of
    // them would take the canned answer or be held in place of this page's.
    QTRY_COMPARE(AppNet::instance().requestsUnderWay(), 0);
    // A malformed answer for today's episodes that comes last: the last step
    // to end sets the error. It is held until every other request of the
    // first load has its answer (the banners after the tabs too); a fixed
    // delay was outrun by the banners on a busy machine, which then cleared
    // the error.
    const QString todayPath = kRecommendStem + u"get-today-episodes"_s;
    const QJsonObject malformed{{u"method"_s, u"GET"_s}, {u"path"_s, todayPath}, {u"status"_s, 200},
                                {u"body"_s, u"{\"items\":[{\"id\":5}]}"_s}};
    QCOMPARE(m_server->send("POST", u"/_standin/canned"_s, QJsonDocument(malformed).toJson()).status, 200);
    m_wire->hold(todayPath);
    open(false);
    // The held request still counts as under way. One held and one under way therefore mean that
    // all the others are finished, and the malformed answer let go next is the last to be read.
    QTRY_VERIFY(m_wire->heldCount() == 1 && AppNet::instance().requestsUnderWay() == 1);
    m_wire->release();
    QTRY_VERIFY(loaded());
    QCOMPARE(m_vm->errorMsg(), u"加载每日推荐数据失败，请重试"_s);
    QQuickItem *layer = namedItems(page(), u"errorLayer"_s).first();
    QVERIFY(layer->isVisible());
    QVERIFY(shownTexts(layer).contains(u"加载每日推荐数据失败，请重试"_s));
    QVERIFY(window()->grabWindow().save(u"recommend_page_error_layer.png"_s));

    Navigator *navigator = NavigateUtils::instance().navigator();
    PushRecorder pushes(navigator);
    const int counter = m_vm->requestCounter();
    // The pill and an unselected tab are clicked at their usual places while the layer lies above
    // them. No route may be pushed, and the request counter may not move, which a tab switch would
    // have caused.
    click(namedItems(page(), u"searchPill"_s).first());
    QList<QQuickItem *> tabs = namedItems(page(), u"topTab"_s);
    QVERIFY(tabs.size() > 1);
    for (QQuickItem *tab : tabs)
        if (!tab->property("selected").toBool()) {
            click(tab);
            break;
        }
    QCoreApplication::processEvents();
    QVERIFY(pushes.pushes.isEmpty());
    QCOMPARE(m_vm->requestCounter(), counter);

    const qint64 since = m_server->lastSequence();
    click(namedItems(layer, u"errorRetry"_s).first());
    QTRY_VERIFY(!layer->isVisible());
    // The retry loads real data: the tags and the sections are each asked for once more. The
    // prepared malformed answer was used up by the first load.
    QTRY_COMPARE(requestsTo(u"get-hot-tags"_s, since), 1);
    QTRY_COMPARE(requestsTo(u"get-home-category-albums"_s, since), 1);
}

// Started while the server is down: the error view with "重试" and a toast
// that says the server (not the network) is away; with the server back,
// "重试" brings back every part of the tab, not only the sections.
void TstRecommendPage::serverAwayAtStartThenBack()
{
    // The closed page of the case before may still wait for answers; the
    // server stopped under them would toast about them here.
    QTRY_COMPARE_WITH_TIMEOUT(m_wire->finished, m_wire->started, 15000);
    // Listens only after the earlier requests are finished and before the server stops, so each
    // toast it records belongs to this start.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    m_server->stop();
    bool restarted = false;
    // A server started again: a new process on a new port.
    const auto startAgain = [this] {
        m_server = std::make_unique<StandinServer>();
        if (!m_server->start())
            return false;
        AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
        return true;
    };
    // The later cases need the server whatever happens here.
    const auto restart = qScopeGuard([&] {
        if (!restarted)
            startAgain();
    });
    open(false);
    // Waits for the end of the load and for the error together, with a long limit because the
    // requests have to fail first.
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->isInitialLoading() && m_vm->isError(), 30000);
    QQuickItem *layer = namedItems(page(), u"errorLayer"_s, false).first();
    QTRY_VERIFY(layer->isVisible());
    QVERIFY(shownTexts(layer).contains(u"加载推荐数据失败，请重试"_s));
    QVERIFY(m_vm->topTabList().size() <= 1);
    QVERIFY(!toasts.isEmpty());
    // There may be several toasts, one for more than one failed request, but they must all carry
    // the text about the server.
    for (const QList<QVariant> &toast : std::as_const(toasts))
        QCOMPARE(toast.at(0).toString(), u"无法连接服务器，请稍后重试"_s);
    QVERIFY(window()->grabWindow().save(u"recommend_page_server_away.png"_s));

    // The server is back (on another port, as a restarted one may be).
    restarted = true;
    QVERIFY2(startAgain(), qPrintable(m_server->output()));
    click(namedItems(layer, u"errorRetry"_s).first());
    QTRY_VERIFY(!layer->isVisible());
    // Waits for a sign of each part: tabs beyond the recommend tab, banners, today's cover, the
    // featured section and the tags with their episodes. A retry that reloaded just the sections
    // would run into the limit.
    QTRY_VERIFY_WITH_TIMEOUT(m_vm->topTabList().size() > 1 && !m_vm->bannerList().isEmpty()
                                 && !m_vm->todayCover1().isEmpty() && m_vm->hasFeaturedCategory()
                                 && !m_vm->hotTagList().isEmpty() && !m_vm->isTagLoading(),
                             15000);
    QVERIFY(!m_vm->isError());
    QTRY_VERIFY(namedItems(page(), u"topTab"_s).size() > 1);
    QTRY_VERIFY(!namedItems(page(), u"bannerArea"_s).isEmpty());
    QVERIFY(window()->grabWindow().save(u"recommend_page_server_back.png"_s));
}

void TstRecommendPage::oneUpdateDialog()
{
    // Has to be set before open(), since the version is checked once, at the end of the first
    // load. Code 200 is above the running 1.0.0, which compares as 100.
    QVERIFY(m_server->setLatestVersion(
        QJsonObject{{u"versionCode"_s, 200}, {u"versionNumber"_s, u"2.0.0"_s}, {u"platformType"_s, 0}}));
    open();
    QTRY_VERIFY(m_vm->pendingUpdateDialog());
    Navigator *navigator = NavigateUtils::instance().navigator();
    QTRY_COMPARE(navigator->overlays().size(), 1);
    for (int i = 0; i < 5; ++i) {
        // Sends the view model's change signal by hand, as any update of its data would, while the
        // dialog is open. The page may ask for the dialog each time, but no second one may appear.
        Q_EMIT m_vm->changed();
        QCoreApplication::processEvents();
    }
    QCOMPARE(navigator->overlays().size(), 1);
    QCOMPARE(navigator->topOverlay()->qmlFile(), UpdateDialog::kDialogQml);
    navigator->pop(u"dismiss"_s);
    QTRY_VERIFY(!m_vm->pendingUpdateDialog());
    // After the dialog is dismissed the same signal must not bring it back.
    Q_EMIT m_vm->changed();
    QCoreApplication::processEvents();
    QVERIFY(navigator->overlays().isEmpty());
}

// Takes pictures of the page in its main states and widths and, on the way, checks the empty
// category tab and the sections' own error. The states build on one another within one page, so
// the order of the steps matters.
void TstRecommendPage::grabs()
{
    // The loading state: the home banners answer late.
    QVERIFY(m_server->delayNext(u"GET"_s, kRecommendStem + u"get-home-banners"_s, 1500));
    open(false);
    QVERIFY(m_vm->isInitialLoading());
    QTRY_VERIFY(!namedItems(page(), u"initialLoading"_s).isEmpty());
    // The spinner is a canvas: it paints from its first frame in the window.
    QQuickItem *loading = namedItems(page(), u"initialLoading"_s).first();
    const QRect loadingArea = loading->mapRectToScene(QRectF(0, 0, loading->width(), loading->height())).toAlignedRect();
    QImage loadingGrab;
    // Grabs the window again until a blue pixel shows up in the loading area: strong in blue and
    // weak in red. The white background has full red and does not count, so an unpainted spinner
    // is not taken for a painted one.
    QTRY_VERIFY([&] {
        loadingGrab = window()->grabWindow();
        for (int y = loadingArea.top(); y <= loadingArea.bottom(); ++y)
            for (int x = loadingArea.left(); x <= loadingArea.right(); ++x)
                if (const QColor c = loadingGrab.pixelColor(x, y); c.blue() > 150 && c.red() < 150)
                    return true;
        return false;
    }());
    // The load must still be running at this point, or the picture would not belong to the loading
    // state.
    QVERIFY(m_vm->isInitialLoading());
    QVERIFY(loadingGrab.save(u"recommend_page_loading.png"_s));
    QTRY_VERIFY(!m_vm->isInitialLoading() && !m_vm->isTagLoading());

    // Every shown picture loaded (or failed), the cards' covers with the banners.
    const auto settle = [this] { QTRY_VERIFY(!hasPendingPicture(window()->contentItem())); };
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        window()->resize(size);
        // The resize reaches the page through its anchors after a while. Waiting for the new width
        // keeps a grab from showing the old layout.
        QTRY_COMPARE(page()->width(), qreal(size.width()));
        settle();
        QVERIFY(window()->grabWindow().save(u"recommend_page_recommend_%1.png"_s.arg(size.width())));
    }
    m_vm->changeCheckedTabIndexValue(m_vm->topTabList().at(1).idValue());
    QTRY_VERIFY(!m_vm->isInitialLoading() && !m_vm->isCategoryLoading());
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        window()->resize(size);
        QTRY_COMPARE(page()->width(), qreal(size.width()));
        settle();
        QVERIFY(window()->grabWindow().save(u"recommend_page_category_%1.png"_s.arg(size.width())));
    }
    // An empty category tab: no featured section, no sections and no error.
    const QString sectionsPath = kRecommendStem + u"get-top-category-albums"_s;
    // Prepared before the switch, so the tab chosen next gets an answer without sections. That is
    // a valid answer and must not be shown as an error.
    QVERIFY(m_server->canned(u"GET"_s, sectionsPath, 200, R"({"items":[]})"));
    m_vm->changeCheckedTabIndexValue(m_vm->topTabList().at(m_vm->topTabList().size() > 2 ? 2 : 0).idValue());
    QTRY_VERIFY(!m_vm->isInitialLoading() && !m_vm->isCategoryLoading());
    QVERIFY(!m_vm->isError());
    QVERIFY(namedItems(page(), u"featuredSection"_s).isEmpty());
    QVERIFY(namedItems(page(), u"sectionName"_s).isEmpty());
    QVERIFY(namedItems(page(), u"sectionsError"_s).isEmpty());
    // The sections' own error: a raising answer when only the sections reload.
    QVERIFY(m_server->canned(u"GET"_s, sectionsPath, 200, R"({"items":[{"category":{"name":5},"albums":[]}]})"));
    // Reloads the sections alone, because the load of a whole tab would clear the error text at
    // its end, as the raises case of the view model test shows. The error then appears in place of
    // the sections.
    m_vm->retrySections();
    QTRY_VERIFY(!m_vm->isCategoryLoading() && m_vm->isError());
    QVERIFY(!namedItems(page(), u"sectionsError"_s).isEmpty());
    QVERIFY(window()->grabWindow().save(u"recommend_page_sections_error.png"_s));
}

// As in the other test, the moc file follows at the end because the class is defined in this .cpp.
QTEST_MAIN(TstRecommendPage)
#include "tst_recommend_page.moc"
