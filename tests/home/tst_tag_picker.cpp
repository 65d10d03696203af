// The recommend tag picker sheet in the navigator's real overlay host: the
// opener's map, paging at the end of the chips (one request at a time, an
// empty or failed page asked again), the selection and the closing values.
#include "base/LogUtils.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "net/AppNet.h"
#include "support/QmlHarness.h"
#include "support/StandinServer.h"
#include "support/TaskWait.h"
#include "support/TempAppDirs.h"
#include "vm/home/RecommendTagsDialogState.h"

#include <QJsonArray>
#include <QQmlError>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kHotTags = u"/api/podcast-management/flutter-home/get-hot-tags"_s;
const QString kSheet = u"dialog/RecommendTagsDialog.qml"_s;

// The smallest scene a sheet can open in: a navigator and the overlay host bound to it, in a
// window of phone size. The alias makes the navigator reachable from the root object.
const QByteArray kTagPickerScene = R"(
import QtQuick
import Heyin
Window {
    width: 390; height: 844; visible: true; color: "#FFFFFF"
    property alias navigator: nav
    Navigator { id: nav }
    RouteOverlayHost { anchors.fill: parent; navigator: nav }
}
)";

// Long names, so that ten chips fill more than the chip area and it scrolls.
RecommendHotTagBean tag(int n)
{
    return {.name = u"第%1个个性化推荐标签的名字"_s.arg(n), .id = u"t%1"_s.arg(n)};
}

// Counts up from `from`: tags(11, 7) gives t11 to t17, and a count of 0 gives an empty list. With
// tags(1, n) the tag at index i is t(i + 1).
QList<RecommendHotTagBean> tags(int from, int count)
{
    QList<RecommendHotTagBean> out;
    for (int n = from; n < from + count; ++n)
        out << tag(n);
    return out;
}

// Wraps each bean in a QVariant of its own, the form in which the sheet takes its tags and hands
// them back.
QVariantList variants(const QList<RecommendHotTagBean> &list)
{
    QVariantList out;
    for (const RecommendHotTagBean &t : list)
        out << QVariant::fromValue(t);
    return out;
}

// The total is 99 whatever the page holds, so it cannot tell the picker where the list ends; that
// has to follow from the number of rows in the page.
QByteArray page(int from, int count)
{
    QJsonArray items;
    for (const RecommendHotTagBean &t : tags(from, count))
        items.append(QJsonObject{{u"name"_s, t.nameValue()}, {u"id"_s, t.idValue()}});
    return QJsonDocument(QJsonObject{{u"items"_s, items}, {u"totalCount"_s, 99}}).toJson(QJsonDocument::Compact);
}

// An element of another type would turn into a default bean and show up as an empty id, so a
// comparison with expected ids fails on it.
QStringList idsOf(const QVariant &data)
{
    QStringList ids;
    for (const QVariant &v : data.toList())
        ids << v.value<RecommendHotTagBean>().idValue();
    return ids;
}

} // namespace

// Each test gets a fresh scene and a reset server, while the engine and the server process are
// shared by the whole run. A test calls open() first, which fills m_state, m_chipArea, m_result
// and m_since for the other helpers.
class TstTagPicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void opensWithTheGivenTags();
    void argumentMaps_data();
    void argumentMaps();
    void pagesAtTheEnd();
    void emptyPageIsAskedAgain();
    void failedPageIsAskedAgain();
    void oneRequestAtATime();
    void confirmResult();
    void closeAndEmptyConfirm();
    void tagsWithoutId();
    void grabs();

private:
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_root.get()); }
    void open(const QVariant &arguments);
    QList<QQuickItem *> chips() const;
    QQuickItem *byName(const QString &name) const;
    QObject *openedPopup() const;
    void scrollToEnd();
    void click(QQuickItem *item);
    // SkipCount of every hot-tag request since the sheet opened.
    QList<int> requestedSkips();

    // Members are destroyed in reverse order: the scene before the harness that created it, then
    // the server, and the directories last.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<QmlHarness> m_harness;
    std::unique_ptr<QObject> m_root;
    qsizetype m_warningsBefore = 0;
    // The closing value comes long after open() has returned, so it is collected in a shared
    // object that the test asks later.
    std::shared_ptr<Collected<QVariant>> m_result;
    // This pointer and m_chipArea belong to the open sheet. They dangle once it is gone and are
    // set anew by the next open().
    RecommendTagsDialogState *m_state = nullptr;
    QQuickItem *m_chipArea = nullptr;
    qint64 m_since = 0;
};

void TstTagPicker::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    AppRouter::initialize();
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->output()));
    // The address is known only once the server has started.
    AppNet::instance().setBaseUrl(m_server->baseUrl().toString());
    // One engine for the whole run: the controls style can be chosen only once.
    m_harness = std::make_unique<QmlHarness>();
}

void TstTagPicker::cleanupTestCase()
{
    m_harness.reset();
    m_server.reset();
}

// The harness keeps its warnings across tests, so their number is noted here and cleanup() looks
// at the later ones alone. Clicks and pictures need a window that is really exposed, hence the
// wait.
void TstTagPicker::init()
{
    QVERIFY(m_server->reset());
    m_warningsBefore = m_harness->warnings().size();
    m_root = m_harness->createFromSource(kTagPickerScene);
    QVERIFY2(m_root, qPrintable(m_harness->warningText()));
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    m_state = nullptr;
    m_chipArea = nullptr;
}

// The check stands last because a failing QVERIFY2 returns at once and would leave the scene and
// the result alive for the next test.
void TstTagPicker::cleanup()
{
    const QString fresh = m_harness->warningTextSince(m_warningsBefore);
    m_result.reset();
    m_root.reset();
    QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
}

// The sequence number is taken before the sheet opens, so requestedSkips() would also catch a
// request sent by the opening itself.
void TstTagPicker::open(const QVariant &arguments)
{
    m_since = m_server->lastSequence();
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    m_result = collect(NavigateUtils::instance().showOverlay(kSheet, arguments, sheet));
    QTRY_VERIFY((m_state = m_root->findChild<RecommendTagsDialogState *>()));
    // The area exists before it is laid out; with a height of 0, scrollToEnd() would compute a
    // wrong end.
    QTRY_VERIFY((m_chipArea = byName(u"chipArea"_s)) && m_chipArea->height() > 0);
    // Taps land where the chips are only once the opening transition has ended.
    QTRY_VERIFY(openedPopup());
}

QList<QQuickItem *> TstTagPicker::chips() const
{
    // Repeater rows hang in the item tree only, not below their QML parent object.
    QList<QQuickItem *> out;
    // Walks the visual tree breadth first from the chip area, at whatever depth the chips sit.
    QList<QQuickItem *> todo{m_chipArea};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName() == u"chip"_s)
            out << item;
        todo << item->childItems();
    }
    // Sorted by row and then from left to right, so chips().at(i) is the i-th tag once the flow
    // has placed them. Chips still waiting for their place share a position, and their order then
    // means nothing.
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return out;
}

QQuickItem *TstTagPicker::byName(const QString &name) const
{
    return m_root->findChild<QQuickItem *>(name);
}

// The popup's C++ class is not public API, so it is recognised by its class name. Its `opened`
// property turns true after the enter transition, later than `visible`.
QObject *TstTagPicker::openedPopup() const
{
    for (QObject *object : m_root->findChildren<QObject *>())
        if (object->inherits("QQuickPopup") && object->property("opened").toBool())
            return object;
    return nullptr;
}

void TstTagPicker::scrollToEnd()
{
    // The largest scroll position, cut to 0 when the content is shorter than the area. In that
    // case no end can be reached, and the check below fails.
    const qreal end = std::max<qreal>(0, m_chipArea->property("contentHeight").toReal() - m_chipArea->height());
    QVERIFY2(end > 0, "the chips must overflow the chip area");
    // Leave the end first, so that arriving there is a change of position.
    m_chipArea->setProperty("contentY", end - 5);
    m_chipArea->setProperty("contentY", end);
}

// Aims at the middle of the item in scene coordinates, which are those of the window. An item
// scrolled out of view would not be hit.
void TstTagPicker::click(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
}

// Gives the offsets in the order they were asked for. A wrong page size becomes -1, so comparing
// the list checks the size along with order and number.
QList<int> TstTagPicker::requestedSkips()
{
    QList<int> skips;
    for (const QJsonValue &v : m_server->requests(m_since)) {
        const QJsonObject entry = v.toObject();
        if (entry.value(u"path"_s).toString() != kHotTags)
            continue;
        const QUrlQuery query(entry.value(u"query"_s).toString());
        if (query.queryItemValue(u"MaxResultCount"_s) != u"10"_s)
            skips << -1; // a request of another page size: never expected
        else
            skips << query.queryItemValue(u"SkipCount"_s).toInt();
    }
    return skips;
}

void TstTagPicker::opensWithTheGivenTags()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"id"_s, u"t2"_s}, {u"SkipCount"_s, 0}});
    QTRY_COMPARE(chips().size(), 10);
    QList<bool> selected;
    for (QQuickItem *chip : chips())
        selected << chip->property("selected").toBool();
    QList<bool> expected(10, false);
    // The opener's id "t2" is the second tag, so index 1 alone is selected.
    expected[1] = true;
    QCOMPARE(selected, expected);
    QCOMPARE(m_state->viewModel()->pageIndex(), 0);
    // Tapping another chip moves the selection; tapping it again keeps it.
    click(chips().at(4));
    QTRY_COMPARE(m_state->viewModel()->selectedIds(), QStringList{u"t5"_s});
    click(chips().at(4));
    QCOMPARE(m_state->viewModel()->selectedIds(), QStringList{u"t5"_s});
    QVERIFY(chips().at(4)->property("selected").toBool());
    QVERIFY(!chips().at(1)->property("selected").toBool());
    // Neither the opening with given tags nor the taps ask the server for anything.
    QCOMPARE(requestedSkips(), QList<int>{});
}

void TstTagPicker::argumentMaps_data()
{
    QTest::addColumn<QVariant>("arguments");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("tagCount");
    QTest::addColumn<int>("pageIndex");
    // Values of the wrong type are ignored, not converted: the text "2" does not become page 2,
    // and the text "t1" is not taken as a list with one tag.
    QTest::addRow("mistyped id, data and SkipCount")
        << QVariant(QVariantMap{{u"id"_s, 5}, {u"data"_s, u"t1"_s}, {u"SkipCount"_s, u"2"_s}})
        << QStringList{} << 0 << 0;
    // The list is refused as a whole; the valid first tag is not kept.
    QTest::addRow("a list with a stray element is no tag list")
        << QVariant(QVariantMap{{u"data"_s, QVariantList{QVariant::fromValue(tag(1)), u"t2"_s}}})
        << QStringList{} << 0 << 0;
    // Numbers from QML can arrive as doubles, so 2.0 has to count as page 2.
    QTest::addRow("a whole number from QML")
        << QVariant(QVariantMap{{u"id"_s, u"t1"_s}, {u"data"_s, variants(tags(1, 3))}, {u"SkipCount"_s, 2.0}})
        << QStringList{u"t1"_s} << 3 << 2;
    QTest::addRow("no map") << QVariant() << QStringList{} << 0 << 0;
}

void TstTagPicker::argumentMaps()
{
    QFETCH(QVariant, arguments);
    QFETCH(QStringList, selected);
    QFETCH(int, tagCount);
    QFETCH(int, pageIndex);
    open(arguments);
    QCOMPARE(m_state->viewModel()->selectedIds(), selected);
    QCOMPARE(m_state->viewModel()->tagList().size(), tagCount);
    QCOMPARE(m_state->viewModel()->pageIndex(), pageIndex);
    // The model is filled when open() returns, but the chips are created by the view and may take
    // a moment longer.
    QTRY_COMPARE(chips().size(), tagCount);
}

void TstTagPicker::pagesAtTheEnd()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"id"_s, u"t2"_s}, {u"SkipCount"_s, 0}});
    QTRY_COMPARE(chips().size(), 10);
    // Seven rows are fewer than the page size of 10, so this page counts as the last: 10 + 7 = 17
    // chips. The opener's page 0 makes the next page 1, hence SkipCount 10.
    QVERIFY(m_server->canned(u"GET"_s, kHotTags, 200, page(11, 7)));
    scrollToEnd();
    QTRY_COMPARE(chips().size(), 17);
    QCOMPARE(requestedSkips(), QList<int>{10});
    QVERIFY(m_state->viewModel()->noMoreTags());
    QCOMPARE(m_state->viewModel()->pageIndex(), 1);
    // A short page was the last: further arrivals at the end ask for nothing.
    scrollToEnd();
    QVERIFY(!m_state->viewModel()->loading()); // the decision is taken on the spot
    scrollToEnd();
    QVERIFY(!m_state->viewModel()->loading());
    QCOMPARE(requestedSkips(), QList<int>{10});
}

void TstTagPicker::emptyPageIsAskedAgain()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"SkipCount"_s, 0}});
    // A full page leaves open whether more follows, so the next arrival at the end may ask again.
    QVERIFY(m_server->canned(u"GET"_s, kHotTags, 200, page(11, 10)));
    scrollToEnd();
    QTRY_COMPARE(chips().size(), 20);
    // Two empty answers, one for each of the two arrivals at the end that follow.
    QVERIFY(m_server->canned(u"GET"_s, kHotTags, 200, page(0, 0), u"application/json; charset=utf-8"_s, 2));
    scrollToEnd();
    QTRY_COMPARE(requestedSkips().size(), 2);
    // The first empty answer must be dealt with before the next scroll, which would be ignored
    // while a request is still running.
    QTRY_VERIFY(!m_state->viewModel()->loading());
    QCOMPARE(m_state->viewModel()->pageIndex(), 1);
    scrollToEnd();
    QTRY_COMPARE(requestedSkips().size(), 3);
    QTRY_VERIFY(!m_state->viewModel()->loading());
    // After the full page the index is 1, so 20 is asked for. An empty page does not advance the
    // index, so the same 20 is asked for again.
    QCOMPARE(requestedSkips(), (QList<int>{10, 20, 20}));
    QCOMPARE(chips().size(), 20);
    // Unlike a short page, an empty one does not mark the end of the list.
    QVERIFY(!m_state->viewModel()->noMoreTags());
    QCOMPARE(m_state->viewModel()->pageIndex(), 1);
}

void TstTagPicker::failedPageIsAskedAgain()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"SkipCount"_s, 0}});
    QVERIFY(m_server->failNext(u"GET"_s, kHotTags, 500));
    scrollToEnd();
    QTRY_COMPARE(requestedSkips().size(), 1);
    QTRY_VERIFY(!m_state->viewModel()->loading());
    QCOMPARE(chips().size(), 10);
    // The index moves on with a page that brought tags, not when it is asked for. It stays 0 after
    // the failure, and the second try asks for SkipCount 10 again.
    QCOMPARE(m_state->viewModel()->pageIndex(), 0);
    QVERIFY(m_server->canned(u"GET"_s, kHotTags, 200, page(11, 10)));
    scrollToEnd();
    QTRY_COMPARE(chips().size(), 20);
    QCOMPARE(requestedSkips(), (QList<int>{10, 10}));
    QCOMPARE(m_state->viewModel()->pageIndex(), 1);
}

void TstTagPicker::oneRequestAtATime()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"SkipCount"_s, 0}});
    // The delay keeps the first request running while the second arrival happens.
    QVERIFY(m_server->delayNext(u"GET"_s, kHotTags, 300));
    QVERIFY(m_server->canned(u"GET"_s, kHotTags, 200, page(11, 10)));
    scrollToEnd();
    scrollToEnd();
    QVERIFY(m_state->viewModel()->loading());
    QTRY_COMPARE(chips().size(), 20);
    // The second arrival was dropped and not put off: one request in all, and the index went up by
    // 1.
    QCOMPARE(requestedSkips(), QList<int>{10});
    QCOMPARE(m_state->viewModel()->pageIndex(), 1);
}

void TstTagPicker::confirmResult()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"SkipCount"_s, 0}});
    QVERIFY(m_server->canned(u"GET"_s, kHotTags, 200, page(11, 10)));
    scrollToEnd();
    QTRY_COMPARE(chips().size(), 20);
    // The new chips are placed by the flow on its next polish: until then
    // they share a position, and a click there can land on one of them.
    const auto allPlaced = [this] {
        QSet<QString> places;
        for (QQuickItem *chip : chips())
            places.insert(QString::number(chip->x()) + u',' + QString::number(chip->y()));
        return places.size() == 20;
    };
    QTRY_VERIFY(allPlaced());
    // Scrolling to the end may have moved t3 out of view; back at the top it can be clicked.
    m_chipArea->setProperty("contentY", 0);
    QQuickItem *third = nullptr;
    for (QQuickItem *chip : chips()) {
        if (chip->property("key").toString() == u"t3"_s)
            third = chip;
    }
    QVERIFY(third);
    click(third);
    QTRY_COMPARE(m_state->viewModel()->selectedIds(), QStringList{u"t3"_s});
    click(byName(u"confirmButton"_s));
    QTRY_VERIFY(m_result->done());
    const QVariantMap result = m_result->value->toMap();
    // A QVariantMap keeps its keys sorted, capitals before small letters, which fixes the order of
    // this list. These are the same three keys that open() takes, so a result can serve as the
    // next opener's map.
    QCOMPARE(result.keys(), (QStringList{u"SkipCount"_s, u"data"_s, u"id"_s}));
    QCOMPARE(result.value(u"id"_s).toString(), u"t3"_s);
    // One page was loaded after the opener's page 0. The data holds the tags of both, t1 to t20,
    // so index and list agree.
    QCOMPARE(result.value(u"SkipCount"_s).toInt(), 1);
    QStringList expected;
    for (const RecommendHotTagBean &t : tags(1, 20))
        expected << t.idValue();
    QCOMPARE(idsOf(result.value(u"data"_s)), expected);
}

void TstTagPicker::closeAndEmptyConfirm()
{
    open(QVariantMap{{u"data"_s, variants(tags(1, 10))}, {u"SkipCount"_s, 0}});
    // Nothing selected: "选好了" does nothing and the sheet stays open.
    click(byName(u"confirmButton"_s));
    QVERIFY(!m_result->done());
    QVERIFY(NavigateUtils::instance().navigator()->topOverlay());
    // The close button closes with no value.
    click(byName(u"closeButton"_s));
    QTRY_VERIFY(m_result->done());
    // An invalid value tells closing apart from confirming, which gives a map.
    QVERIFY(!m_result->value->isValid());
    QTRY_VERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
}

void TstTagPicker::tagsWithoutId()
{
    // The first two tags have no id and therefore compare as equal.
    const QList<RecommendHotTagBean> noIds{{.name = u"无编号一"_s}, {.name = u"无编号二"_s}, tag(3)};
    open(QVariantMap{{u"data"_s, variants(noIds)}});
    QTRY_COMPARE(chips().size(), 3);
    click(chips().at(0));
    // Selection goes by id, so tapping the first tag marks the second as well, while t3 stays
    // unmarked.
    QTRY_VERIFY(chips().at(1)->property("selected").toBool());
    QVERIFY(chips().at(0)->property("selected").toBool());
    QVERIFY(!chips().at(2)->property("selected").toBool());
    click(byName(u"confirmButton"_s));
    QTRY_VERIFY(m_result->done());
    // An empty id is still a selection: the confirm button closes the sheet, and the map holds an
    // empty string under "id". A missing key would give an invalid QVariant and fail the
    // comparison.
    QCOMPARE(m_result->value->toMap().value(u"id"_s), QVariant(QString()));
}

void TstTagPicker::grabs()
{
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        // Resized before the sheet opens, so that it is laid out for the new size from the start.
        window()->resize(size);
        open(QVariantMap{{u"data"_s, variants(tags(1, 14))}, {u"id"_s, u"t3"_s}, {u"SkipCount"_s, 1}});
        QTRY_COMPARE(chips().size(), 14);
        QVERIFY(window()->grabWindow().save(u"tag_picker_%1x%2.png"_s.arg(size.width()).arg(size.height())));
        click(byName(u"closeButton"_s));
        QTRY_VERIFY(m_result->done());
        // The old sheet must be gone before the next round, or open() could find its state object
        // instead of the new one.
        QTRY_VERIFY(!m_root->findChild<RecommendTagsDialogState *>());
    }
}

QTEST_MAIN(TstTagPicker)
#include "tst_tag_picker.moc"
