// The keyboard alone, in the running app at 1280×800 with real key events
// through the window: Tab from the top of every page of the route table (and
// each home tab) visits every control a click can use and Shift+Tab walks
// the same way back; Enter or Space on one control of each page does what a
// click on it does; the arrows go from row to row of a list; a text field
// gives Tab up; the ⋮ that a menu was opened from by key keeps its mark after
// Esc; a click beside a text field takes its focus, so a closing menu does
// not hand it back; and a listener registers, signs in, plays an episode and
// changes its speed, comments and goes home without the mouse.
#include "support/AppSignIn.h"
#include "support/AudioAppRig.h"
#include "support/FakeUrlLauncher.h"
#include "support/FakeVideoPlayer.h"
#include "support/SeededRoutes.h"

#include "app/TabChain.h"
#include "base/GlobalLoader.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/AppNet.h"
#include "nav/AppRouter.h"
#include "nav/Navigator.h"
#include "service/share/DesktopShareSheet.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QScopeGuard>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMostTabs = 700;

using TabChain::listens;

// What a click can use, read from the item tree: buttons, fields that take
// text, MouseAreas and TapHandlers whose click does something.
bool answersClicks(const QQuickItem *item)
{
    if (const QVariant stop = item->property("tabStop"); stop.isValid() && !stop.toBool())
        return false;
    if (item->inherits("QQuickAbstractButton"))
        return true;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    if (item->inherits("QQuickMouseArea"))
        return item->property("enabled").toBool() && (item->property("acceptedButtons").toInt() & Qt::LeftButton)
               && listens(item, "clicked");
    // A handler declared in a view sits on the view's content: the view is what is clicked.
    const QQuickItem *parent = item->parentItem();
    if (parent && parent->inherits("QQuickFlickable") && parent->property("contentItem").value<QQuickItem *>() == item)
        return false;
    const QObjectList children = item->inherits("QQuickFlickable")
                                     ? item->property("contentItem").value<QQuickItem *>()->children()
                                     : item->children();
    return std::any_of(children.cbegin(), children.cend(), [](const QObject *child) {
        return child->inherits("QQuickTapHandler") && child->property("enabled").toBool()
               && (child->property("acceptedButtons").toInt() & Qt::LeftButton)
               && (listens(child, "tapped") || listens(child, "singleTapped"));
    });
}

// The visible, enabled controls under item that the listener can see or
// scroll to (menus and dialogs, drawn in the overlay, are layers of their
// own); of a view that shows one page at a time (a carousel, a swipe view)
// only the page in view.
__attribute__((no_sanitize("vptr"))) void findControls(QQuickItem *item, const QRectF &window, bool scrolls,
                                                      QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0.01 || item->inherits("QQuickOverlay"))
        return;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->isEnabled() && item->width() > 0 && item->height() > 0 && answersClicks(item)
        && (scrolls || window.intersects(box)))
        out << item;
    constexpr int snapOneItem = 2;
    if (item->inherits("QQuickListView") && item->property("snapMode").toInt() == snapOneItem) {
        for (QQuickItem *child : item->childItems())
            findControls(child, window.intersected(box), false, out);
        return;
    }
    const bool scroller = scrolls || (item->inherits("QQuickFlickable") && item->property("interactive").toBool());
    for (QQuickItem *child : item->childItems())
        findControls(child, window, scroller, out);
}

// A control told by its kind, name and the first text it shows.
__attribute__((no_sanitize("vptr"))) QString firstText(const QQuickItem *item)
{
    const QString own = item->property("text").toString();
    if (!own.isEmpty())
        return own;
    for (const QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (const QString text = firstText(child); !text.isEmpty())
            return text;
    }
    return {};
}

__attribute__((no_sanitize("vptr"))) bool showsText(const QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return false;
    if (item->property("text").toString() == text)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](const QQuickItem *child) { return showsText(child, text); });
}

// On screen: inside the window and inside every view and clip that holds it.
__attribute__((no_sanitize("vptr"))) bool inSight(const QQuickItem *item, const QSizeF &window)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!box.intersects(QRectF(QPointF(0, 0), window)))
        return false;
    for (const QQuickItem *holder = item->parentItem(); holder; holder = holder->parentItem()) {
        if ((holder->clip() || holder->inherits("QQuickFlickable"))
            && !box.intersects(holder->mapRectToScene(QRectF(0, 0, holder->width(), holder->height()))))
            return false;
    }
    return true;
}

QString describe(const QQuickItem *item)
{
    if (!item)
        return u"(none)"_s;
    const QString kind = QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0);
    // An area over a row or card shows nothing itself: the row's text tells it.
    QString text = firstText(item);
    if (text.isEmpty() && item->parentItem())
        text = firstText(item->parentItem());
    return kind + u'/' + item->objectName() + u'/' + text.left(16);
}

} // namespace

class TstKeyboardReach : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { m_rig.stop(); }

    void tabVisitsEveryControl_data();
    void tabVisitsEveryControl();
    void enterDoesWhatAClickDoes_data();
    void enterDoesWhatAClickDoes();
    void arrowsGoFromRowToRow();
    void tabWaitsForRowsBuiltBetweenFrames();
    void commentFieldGivesUpTab_data();
    void commentFieldGivesUpTab();
    void menuButtonKeepsItsMarkAfterEsc();
    void closingMenuLeavesTheFieldAlone();
    void keyboardOnlyJourney();

private:
    Navigator *navigator() const { return NavigateUtils::instance().navigator(); }
    QQuickWindow *window() const { return m_rig.window(); }
    QQuickItem *focusItem() const { return window()->activeFocusItem(); }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(window(), Qt::Key(key), mods);
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }
    // Opens a route's page or a home tab ("home:N") at the top of the
    // chain, its data in.
    QQuickItem *openAtTop(const QString &location, const QVariant &argument = {});
    // The top of the chain: no control holds the focus (a typing page's
    // field gives it up).
    void toTop()
    {
        for (QQuickItem *focus = focusItem(); focus && answersClicks(focus); focus = focusItem())
            focus->setFocus(false);
    }
    // Tab (or Shift+Tab) until `matches` holds for the focused item; it is
    // given, or null after kMostTabs.
    QQuickItem *tabUntil(const std::function<bool(QQuickItem *)> &matches, bool forward = true)
    {
        QStringList walked;
        for (int i = 0; i < kMostTabs; ++i) {
            key(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (QQuickItem *item = focusItem(); item && matches(item))
                return item;
            if (walked.size() < 60)
                walked << describe(focusItem());
        }
        qInfo().noquote() << "Tab went through" << walked.join(u" | "_s);
        return nullptr;
    }
    // Tab to the control named `name`, or to the one control inside the item
    // of that name (the area of a drawn button, a speed display's delegate).
    QQuickItem *tabTo(const QString &name, bool forward = true)
    {
        return tabUntil(
            [&](QQuickItem *item) {
                for (int up = 0; item && up < 3; ++up, item = item->parentItem()) {
                    if (item->objectName() == name)
                        return true;
                }
                return false;
            },
            forward);
    }
    bool marked(QQuickItem *item) const
    {
        const QList<QQuickItem *> rings = PageRig::visibleItems(window()->contentItem(), u"focusRing"_s);
        return item && focusItem() == item && rings.size() == 1 && rings.first()->parentItem() == item;
    }
    // What a tap or a key did, as the listener and the app see it: the pages
    // and layers up, what went to the browser, the toasts, what plays, and
    // the plain state of the page's view models.
    QStringList outcome() const;

    AudioAppRig m_rig;
    std::shared_ptr<FakeUrlLauncher> m_launcher = std::make_shared<FakeUrlLauncher>();
    std::optional<ToastSpy> m_toasts;
};

void TstKeyboardReach::initTestCase()
{
    QVERIFY(m_rig.startServer());
    UserData::instance().unloadForTesting();
    QFile::remove(UserData::storeFilePath());
    storeSignIn(m_rig.server);
    UrlLauncherUtils::setLauncher(m_launcher);
    m_rig.audio = std::make_unique<AudioServiceRig>();
    m_rig.audio->player->setAutoCompleteLoads(600000);
    AppUtils::instance().audioService = m_rig.audio->service;
    QVERIFY(m_rig.startApp());
}

void TstKeyboardReach::init()
{
    QTest::failOnWarning(QRegularExpression(u"qrc:/.*"_s));
    window()->resize(1280, 800);
    QTRY_COMPARE(window()->contentItem()->size(), QSizeF(1280, 800));
    QVERIFY(m_rig.home());
    m_toasts.emplace();
}

void TstKeyboardReach::cleanup()
{
    while (navigator() && navigator()->topOverlay())
        navigator()->dismissOverlay(navigator()->topOverlay());
    DesktopShareSheet::instance().close();
    GlobalLoader::instance().hide();
}

QQuickItem *TstKeyboardReach::openAtTop(const QString &location, const QVariant &argument)
{
    QQuickItem *page = nullptr;
    if (location.startsWith(u"home:"_s)) {
        if (!m_rig.home())
            return nullptr;
        static const QStringList tabs{u"tabRecommend"_s, u"tabSubscription"_s, {}, u"tabSort"_s, u"tabMe"_s};
        const int slot = location.mid(5).toInt();
        QQuickItem *tab = PageRig::visibleItem(window()->contentItem(), tabs.value(slot));
        if (!tab)
            return nullptr;
        m_rig.click(tab);
        page = m_rig.currentPage()->findChild<QQuickItem *>(u"slot"_s + QString::number(slot));
        if (!page || !QTest::qWaitFor([page] { return page->isVisible(); }, slowBuildMs(5000)))
            return nullptr;
    } else {
        page = m_rig.open(location, argument);
    }
    // A page's requests can follow one another (the video page asks for the
    // programme's subscription once the episode came): the walks start once
    // none has been under way for half a second, so no control comes late.
    QElapsedTimer calm;
    calm.start();
    const auto quiet = [&calm] {
        if (AppNet::instance().requestsUnderWay() != 0)
            calm.restart();
        return calm.elapsed() >= 500;
    };
    if (!page || !QTest::qWaitFor(quiet, slowBuildMs(15000)))
        return nullptr;
    if (!QTest::qWaitFor([] { return !GlobalLoader::instance().isShowing(); }, slowBuildMs(10000))
        || !m_rig.parkMouse())
        return nullptr;
    toTop();
    return page;
}

QStringList TstKeyboardReach::outcome() const
{
    QStringList out;
    for (QQuickItem *page = m_rig.currentPage(); page;) {
        out << u"page "_s + (m_rig.currentRoute() ? m_rig.currentRoute()->location() : QString());
        out << u"depth "_s + QString::number(m_rig.stack()->property("depth").toInt());
        for (const QObject *object : page->findChildren<QObject *>()) {
            const QString cls = QString::fromLatin1(object->metaObject()->className());
            if (!cls.endsWith(u"ViewModel"_s) && !cls.endsWith(u"State"_s))
                continue;
            const QMetaObject *meta = object->metaObject();
            for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const int type = property.metaType().id();
                // The bars' fade follows the scroll, not what the listener did.
                if (QByteArrayView(property.name()).endsWith("Alpha"))
                    continue;
                if (type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::QString)
                    out << cls + u'.' + QString::fromLatin1(property.name()) + u'=' + property.read(object).toString();
            }
        }
        break;
    }
    if (RouteEntry *overlay = navigator()->topOverlay())
        out << u"overlay "_s + overlay->location();
    for (const auto &launch : m_launcher->launches)
        out << u"launched "_s + launch.first.toString();
    out << m_toasts->texts();
    out << u"share "_s + QString::number(DesktopShareSheet::instance().isOpen());
    if (auto *service = m_rig.audio->service; service && service->currentMediaItem())
        out << u"playing "_s + service->currentMediaItem()->id;
    return out;
}

void TstKeyboardReach::tabVisitsEveryControl_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("argument");
    QSet<QString> seen;
    for (const RouteDef &route : AppRouter::routes()) {
        if (seen.contains(route.path))
            continue;
        seen << route.path;
        const QString location = route.path == u"/"_s ? u"home:0"_s : seededRouteLocation(route.path);
        QTest::addRow("%s", qPrintable(route.path)) << location << seededRouteArgument(route.path);
    }
    for (const char *tab : {"home:1", "home:3", "home:4"})
        QTest::addRow("%s", tab) << QString::fromLatin1(tab) << QVariant();
}

// Tab from the top goes through every control a click can use on the page
// (the window's rail, bars and mini player with it), the first one at the
// top of the window, round to the first again; Shift+Tab walks the same
// controls back.
void TstKeyboardReach::tabVisitsEveryControl()
{
    QFETCH(QString, location);
    QFETCH(QVariant, argument);
    FakeVideoPlayer::Install fakeVideo;
    QQuickItem *page = openAtTop(location, argument);
    if (!page && location == u"/web"_s)
        QSKIP("the page hands its address to the browser and closes itself");
    QVERIFY2(page, qPrintable(location));

    // The carousels stand still for the walks: a page turned between Tab
    // and Shift+Tab shows other banners to each (against a slow server the
    // walks outlast a turn).
    QList<QPointer<QObject>> carousels;
    for (QQuickItem *pager : PageRig::visibleItems(window()->contentItem(), u"bannerPager"_s)) {
        QObject *carousel = pager->parentItem()->property("carousel").value<QObject *>();
        if (carousel && carousel->property("intervalSeconds").toInt() > 0)
            carousels << carousel;
    }
    const auto turnAgain = qScopeGuard([&carousels] {
        for (QObject *carousel : std::as_const(carousels)) {
            if (carousel) {
                carousel->setProperty("intervalSeconds", carousel->property("heldInterval"));
                QMetaObject::invokeMethod(carousel, "startTimer");
            }
        }
    });
    for (QObject *carousel : std::as_const(carousels)) {
        carousel->setProperty("heldInterval", carousel->property("intervalSeconds"));
        carousel->setProperty("intervalSeconds", 0);
        QMetaObject::invokeMethod(carousel, "releaseTimer");
        QTRY_VERIFY(!carousel->property("isAutoScrolling").toBool());
    }

    QList<QQuickItem *> expected;
    findControls(window()->contentItem(), QRectF(QPointF(0, 0), window()->size()), false, expected);
    QStringList expectedNames;
    for (QQuickItem *item : std::as_const(expected))
        expectedNames << describe(item);
    QVERIFY2(!expected.isEmpty(), qPrintable(location));

    QList<QQuickItem *> visited;
    QSet<QQuickItem *> reachedWithin;
    QStringList walk;
    bool round = false;
    // A list that brings its next page as the walk reaches its end shows it
    // before the next key, as to a listener who reads on. The view asks for
    // that page when it lays out the rows the walk scrolled in, as the window
    // is drawn: the walk draws it before it looks (the timeline's next page,
    // asked for after the look, came in after the walk had gone round and
    // Shift+Tab met its rows).
    const auto settle = [this] {
        (void)window()->grabWindow();
        // The list reports the rows the draw showed in a later turn of the
        // event loop (Qt.callLater) and asks there: that turn comes first.
        QCoreApplication::processEvents();
        return QTest::qWaitFor([] { return AppNet::instance().requestsUnderWay() == 0; }, slowBuildMs(10000));
    };
    for (int tab = 0; tab < kMostTabs && !round; ++tab) {
        key(Qt::Key_Tab);
        QVERIFY(settle());
        QQuickItem *item = focusItem();
        QVERIFY2(item && item != window()->contentItem(), qPrintable(u"Tab %1 left no focus"_s.arg(tab + 1)));
        if (tab == 0) {
            const QRectF first = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(first.top() < 200, qPrintable(u"the first Tab went to %1 at y %2"_s.arg(describe(item)).arg(first.top())));
        }
        // A switched-off area (the list end's 到底了, a row whose card takes
        // the click) does nothing on Enter: no stop.
        QVERIFY2(!item->inherits("QQuickMouseArea") || item->property("enabled").toBool(),
                 qPrintable(u"Tab stopped on %1, which takes no click"_s.arg(describe(item))));
        // Where the listener sees it: brought into its list's view, never on
        // a carousel's page out of view.
        QVERIFY2(inSight(item, window()->size()),
                 qPrintable(u"Tab %1 stopped on %2, out of sight"_s.arg(tab + 1).arg(describe(item))));
        round = !visited.isEmpty() && item == visited.constFirst();
        if (!round) {
            visited << item;
            walk << describe(item);
            // A view that is a control hands the focus to its current row
            // (the banner pager to the banner shown): the view was reached.
            for (QQuickItem *holder = item->parentItem(); holder; holder = holder->parentItem())
                reachedWithin << holder;
        }
    }
    QStringList missed;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!visited.contains(expected.at(i)) && !reachedWithin.contains(expected.at(i)))
            missed << expectedNames.at(i);
    }
    if (!missed.isEmpty())
        qInfo().noquote() << "Tab went through" << walk.join(u" | "_s);

    QVERIFY2(missed.isEmpty(), qPrintable(u"never reached by Tab: "_s + missed.join(u", "_s)));
    QVERIFY2(round, qPrintable(u"no way round after %1 Tabs"_s.arg(kMostTabs)));

    // Back the same way: from the first control, Shift+Tab goes to the last,
    // then to each before it.
    QStringList back;
    for (qsizetype i = 0; i < walk.size(); ++i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(settle());
        back.prepend(describe(focusItem()));
    }
    if (back != walk)
        qInfo().noquote() << "Shift+Tab went through" << back.join(u" | "_s) << "\nTab went through" << walk.join(u" | "_s);
    QCOMPARE(back, walk);
}

void TstKeyboardReach::enterDoesWhatAClickDoes_data()
{
    tabVisitsEveryControl_data();
}

// One control of each page, a row, card, tick or link where the page has one
// that does something: Enter (Space on every other page) on it after Tab
// leaves the app as a click on it does.
void TstKeyboardReach::enterDoesWhatAClickDoes()
{
    QFETCH(QString, location);
    QFETCH(QVariant, argument);
    FakeVideoPlayer::Install fakeVideo;
    const int keyUsed = QTest::currentDataTag()[1] % 2 ? Qt::Key_Space : Qt::Key_Return;
    QQuickItem *page = openAtTop(location, argument);
    if (!page && location == u"/web"_s)
        QSKIP("the page hands its address to the browser and closes itself");
    QVERIFY(page);

    // The candidates, in the order Tab reaches them: first those that are not
    // buttons nor fields, then the buttons; the first whose click changes
    // something is checked.
    QStringList candidates;
    QStringList buttons;
    for (int tab = 0; tab < 80; ++tab) {
        key(Qt::Key_Tab);
        QQuickItem *item = focusItem();
        if (!item || (!candidates.isEmpty() && describe(item) == candidates.constFirst()))
            break;
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            continue;
        // The rail and the mini player are the frame's, not the page's.
        if (!page->isAncestorOf(item) && item != page)
            continue;
        (item->inherits("QQuickAbstractButton") ? buttons : candidates) << describe(item);
    }
    candidates << buttons;
    QVERIFY(!candidates.isEmpty());

    const auto reopen = [&] {
        // What the click changed on the server (a message read, a
        // subscription) is undone before the key does it again.
        if (!m_rig.server.reset())
            return static_cast<QQuickItem *>(nullptr);
        storeSignIn(m_rig.server);
        m_launcher->launches.clear();
        ToastHost::instance().dismiss();
        m_toasts.emplace();
        while (navigator()->topOverlay())
            navigator()->dismissOverlay(navigator()->topOverlay());
        DesktopShareSheet::instance().close();
        return m_rig.home() ? openAtTop(location, argument) : nullptr;
    };
    int checked = 0;
    for (const QString &candidate : std::as_const(candidates)) {
        if (checked)
            break;
        QVERIFY(reopen());
        const QStringList before = outcome();
        // By mouse.
        QList<QQuickItem *> controls;
        findControls(window()->contentItem(), QRectF(QPointF(0, 0), window()->size()), false, controls);
        QQuickItem *target = nullptr;
        for (QQuickItem *item : std::as_const(controls)) {
            if (describe(item) == candidate && !target)
                target = item;
        }
        if (!target)
            continue;
        PageRig::scrollIntoView(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        if (!QRectF(QPointF(0, 0), window()->size()).contains(centre))
            continue;
        m_rig.click(target);
        QVERIFY(QTest::qWaitFor([] { return AppNet::instance().requestsUnderWay() == 0; }, slowBuildMs(10000)));
        QTest::qWait(0);
        QVERIFY(QTest::qWaitFor([this] { return m_rig.settled(); }, slowBuildMs(5000)));
        const QStringList byClick = outcome();
        if (byClick == before)
            continue;

        // By key, on a fresh page.
        QVERIFY(reopen());
        QQuickItem *reached = tabUntil([&](QQuickItem *item) { return describe(item) == candidate; });
        QVERIFY2(reached, qPrintable(candidate));
        QVERIFY(marked(reached));
        key(keyUsed);
        QVERIFY(QTest::qWaitFor([] { return AppNet::instance().requestsUnderWay() == 0; }, slowBuildMs(10000)));
        QTRY_VERIFY(m_rig.settled());
        QTRY_COMPARE(outcome(), byClick);
        ++checked;
    }
    QVERIFY2(checked, qPrintable(u"no control of %1 changed anything: %2"_s.arg(location, candidates.join(u", "_s))));
}

// In the programme's episode list Down and Up go from row to row, keeping
// the kind of control the keyboard was on.
void TstKeyboardReach::arrowsGoFromRowToRow()
{
    QQuickItem *page = openAtTop(u"/podcast/"_s + StandinServer::seedId(u"podcast/1"_s));
    QVERIFY(page);
    QQuickItem *first = tabTo(u"rowTapArea"_s);
    QVERIFY(first);
    const QString title = describe(first);
    QVERIFY(marked(first));
    QStringList titles{title};
    for (int i = 0; i < 8; ++i) {
        key(Qt::Key_Down);
        QQuickItem *item = focusItem();
        QVERIFY(item);
        QCOMPARE(describe(item).section(u'/', 0, 1), u"QQuickMouseArea/rowTapArea"_s);
        QVERIFY(marked(item));
        QVERIFY(!titles.contains(describe(item)));
        titles << describe(item);
    }
    for (int i = titles.size() - 2; i >= 0; --i) {
        key(Qt::Key_Up);
        QCOMPARE(describe(focusItem()), titles.at(i));
        QVERIFY(marked(focusItem()));
    }
}

// A view builds the rows beyond its edge a piece at a time between frames;
// one begun and not finished lies at the start of the view, undrawn and not
// in its place, until the view takes it in (a slow machine leaves it so for
// a few frames). Tab through the recommended programmes while one is so
// goes from card to card in their order, each in sight, and to 进入首页 only
// after the last; Shift+Tab goes back the same way.
void TstKeyboardReach::tabWaitsForRowsBuiltBetweenFrames()
{
    // A phone's width: two cards a row, most rows beyond the view.
    window()->resize(390, 800);
    QTRY_COMPARE(window()->contentItem()->width(), 390.0);

    // Builds in the background only when the test asks: one row is begun
    // and left half made while the walk goes.
    class HeldIncubation : public QQmlIncubationController
    {
    };
    HeldIncubation held;
    QQmlEngine *engine = qmlEngine(window());
    QVERIFY(engine);
    QQmlIncubationController *own = engine->incubationController();
    engine->setIncubationController(&held);
    const auto release = qScopeGuard([&] {
        held.incubateFor(60000);
        engine->setIncubationController(own);
    });

    QQuickItem *page = openAtTop(u"/login/recSubProgram"_s);
    QVERIFY(page);
    QQuickItem *grid = PageRig::visibleItem(page, u"programmeGrid"_s);
    QVERIFY(grid);
    const int count = grid->property("count").toInt();
    // More rows than the view shows, so it builds some as the walk goes.
    const int rows = (count + grid->property("columns").toInt() - 1) / grid->property("columns").toInt();
    QVERIFY2(rows * grid->property("cellHeight").toDouble() > 3 * grid->height(), qPrintable(u"%1 rows"_s.arg(rows)));
    QQuickItem *content = grid->property("contentItem").value<QQuickItem *>();
    // The card an item lies on, as the view counts them: -2 for one the view
    // has not taken in, -1 off the view.
    const auto cardOf = [grid, content](QQuickItem *item) {
        while (item && item->parentItem() != content)
            item = item->parentItem();
        if (!item)
            return -1;
        int index = -1;
        QMetaObject::invokeMethod(grid, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, item->x() + 1),
                                  Q_ARG(qreal, item->y() + 1));
        QQuickItem *built = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, built), Q_ARG(int, index));
        return built == item ? index : -2;
    };
    const auto halfBuilt = [&] {
        const QList<QQuickItem *> children = content->childItems();
        return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *child) { return cardOf(child) == -2; });
    };
    const auto stepTo = [&](bool forward, int expected) {
        key(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        (void)window()->grabWindow();
        QQuickItem *item = focusItem();
        if (!item)
            return u"no focus"_s;
        const int card = cardOf(item);
        if (expected < 0 ? item->objectName() != u"homeButton"_s : card != expected)
            return u"went to %1 (card %2, -2: one not in its place)"_s.arg(describe(item)).arg(card);
        if (!inSight(item, window()->size()))
            return u"%1 out of sight at y %2"_s.arg(describe(item)).arg(item->mapToScene(QPointF()).y());
        return QString();
    };

    QVERIFY(tabTo(u"subscribePill"_s));
    QCOMPARE(cardOf(focusItem()), 0);
    for (int sliver = 0; sliver < 20 && !halfBuilt(); ++sliver)
        held.incubateFor(0);
    QVERIFY(halfBuilt());
    for (int card = 1; card <= count; ++card) {
        const QString wrong = stepTo(true, card < count ? card : -1);
        QVERIFY2(wrong.isEmpty(), qPrintable(u"Tab after card %1: "_s.arg(card - 1) + wrong));
    }
    for (int card = count - 1; card >= 0; --card) {
        const QString wrong = stepTo(false, card);
        QVERIFY2(wrong.isEmpty(), qPrintable(u"Shift+Tab to card %1: "_s.arg(card) + wrong));
    }
}

void TstKeyboardReach::commentFieldGivesUpTab_data()
{
    QTest::addColumn<QString>("location");
    QTest::addRow("video page") << u"/play/video?episodeId="_s + StandinServer::seedId(u"episode/2/5"_s);
}

// Tab in the video page's comment field moves on (Shift+Tab back to it); it
// types no tab. The audio player's field: keyboardOnlyJourney.
void TstKeyboardReach::commentFieldGivesUpTab()
{
    QFETCH(QString, location);
    FakeVideoPlayer::Install fakeVideo;
    QVERIFY(openAtTop(location));
    QTRY_VERIFY(PageRig::visibleItem(window()->contentItem(), u"commentField"_s));
    QQuickItem *field = tabTo(u"commentField"_s);
    QVERIFY(field);
    type(u"hi"_s);
    key(Qt::Key_Tab);
    QCOMPARE(field->property("text").toString(), u"hi"_s);
    QVERIFY(focusItem() != field);
    QVERIFY(marked(focusItem()));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusItem(), field);
    QCOMPARE(field->property("text").toString(), u"hi"_s);
}

// A ⋮ menu opened from the keyboard closes on Esc and the ⋮ keeps the focus
// with its mark, so the next Tab goes on from there.
void TstKeyboardReach::menuButtonKeepsItsMarkAfterEsc()
{
    QVERIFY(openAtTop(u"/podcast/"_s + StandinServer::seedId(u"podcast/1"_s)));
    QQuickItem *more = tabTo(u"episodeMoreButton"_s);
    QVERIFY(more);
    QVERIFY(marked(more));
    key(Qt::Key_Return);
    QTRY_VERIFY(focusItem() != more);
    key(Qt::Key_Escape);
    QTRY_COMPARE(focusItem(), more);
    QTRY_VERIFY(marked(more));
}

// A click in the video page's comment field, then a click on full screen
// and Esc out of it: the field does not get the focus back, so Space plays
// instead of typing.
void TstKeyboardReach::closingMenuLeavesTheFieldAlone()
{
    FakeVideoPlayer::Install fakeVideo;
    QQuickItem *page = openAtTop(u"/play/video?episodeId="_s + StandinServer::seedId(u"episode/2/5"_s));
    QVERIFY(page);
    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = PageRig::visibleItem(page, u"commentField"_s)), 10000);
    m_rig.click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QQuickItem *full = nullptr;
    QTRY_VERIFY((full = PageRig::visibleItem(window()->contentItem(), u"fullScreenButton"_s)));
    QObject *state = page->property("pageState").value<QObject *>();
    QVERIFY(state);
    m_rig.click(full);
    QTRY_VERIFY(state->property("isFullScreen").toBool());
    key(Qt::Key_Escape);
    QTRY_VERIFY(!state->property("isFullScreen").toBool());
    QVERIFY(!field->hasActiveFocus());
    key(Qt::Key_Space);
    QCOMPARE(field->property("text").toString(), QString());
}

// Register, sign in, play an episode and change its speed, comment, go home:
// keys alone, from the home's first Tab.
void TstKeyboardReach::keyboardOnlyJourney()
{
    // Signed out, on the home, no control focused.
    UserData::instance().removerPreferencesAllKey();
    signOutApp();
    QVERIFY(openAtTop(u"home:0"_s));
    const auto at = [this](const QString &location) {
        return QTest::qWaitFor([&] {
            return m_rig.settled() && m_rig.currentRoute() && m_rig.currentRoute()->location() == location;
        }, slowBuildMs(5000));
    };
    const auto press = [this](QQuickItem *item, int which) {
        QVERIFY(marked(item));
        key(which);
    };
    const auto fieldIn = [](const QString &name) {
        return [name](QQuickItem *item) {
            return item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod) && item->objectName() == name;
        };
    };

    // 我的 on the rail, then 立即登录, then 立即注册.
    QQuickItem *me = tabTo(u"tabMe"_s);
    QVERIFY(me);
    press(me, Qt::Key_Return);
    QQuickItem *signIn = tabUntil([](QQuickItem *item) {
        return item->inherits("QQuickMouseArea") && item->parentItem() && firstText(item->parentItem()) == u"立即登录"_s;
    });
    QVERIFY(signIn);
    press(signIn, Qt::Key_Return);
    QVERIFY(at(u"/login/main"_s));
    QQuickItem *registerNow = tabTo(u"registerNow"_s);
    QVERIFY(registerNow);
    press(registerNow, Qt::Key_Space);
    QVERIFY(at(u"/login/register"_s));

    // The form, the code by its button, the tick, then 注册 by Return.
    const QString email = u"keys@example.com"_s;
    const QString password = u"keys-Word 1"_s;
    QTRY_VERIFY(focusItem() && focusItem()->objectName() == u"userNameField"_s);
    type(u"keyboarder"_s);
    QVERIFY(tabUntil(fieldIn(u"emailField"_s)));
    type(email);
    QQuickItem *codeButton = tabTo(u"codeButton"_s);
    QVERIFY(codeButton);
    press(codeButton, Qt::Key_Return);
    QTRY_VERIFY(!m_rig.server.latestCode(email).isEmpty());
    QVERIFY(tabUntil(fieldIn(u"codeField"_s), false));
    type(m_rig.server.latestCode(email));
    QVERIFY(tabUntil(fieldIn(u"passwordField"_s)));
    type(password);
    QVERIFY(tabUntil(fieldIn(u"confirmPasswordField"_s)));
    type(password);
    QQuickItem *tick = tabTo(u"acceptTick"_s);
    QVERIFY(tick);
    press(tick, Qt::Key_Space);
    QQuickItem *registerButton = tabTo(u"registerButton"_s, false);
    QVERIFY(registerButton);
    press(registerButton, Qt::Key_Return);
    QVERIFY2(at(u"/login/favoriteTags"_s), qPrintable(m_toasts->texts().join(u", "_s)));
    QVERIFY(!m_toasts->texts().contains(u"未同意用户协议"_s));
    QVERIFY(!UserData::instance().getStringValue(PrefKeys::token).isEmpty());

    // Signed out again, the sign-in page from the me tab: name, password, Return on 登录.
    UserData::instance().removerPreferencesAllKey();
    signOutApp();
    QVERIFY(openAtTop(u"home:4"_s));
    signIn = tabUntil([](QQuickItem *item) {
        return item->inherits("QQuickMouseArea") && item->parentItem() && firstText(item->parentItem()) == u"立即登录"_s;
    });
    QVERIFY(signIn);
    press(signIn, Qt::Key_Space);
    QVERIFY(at(u"/login/main"_s));
    QTRY_VERIFY(focusItem() && focusItem()->objectName() == u"userNameField"_s);
    type(u"demo"_s);
    QVERIFY(tabUntil(fieldIn(u"passwordField"_s)));
    type(StandinServer::demoPassword());
    QQuickItem *loginButton = tabTo(u"loginButton"_s);
    QVERIFY(loginButton);
    press(loginButton, Qt::Key_Return);
    QVERIFY(at(u"/"_s));
    QCOMPARE(UserData::instance().getStringValue(PrefKeys::displayId), u"demo"_s);

    // An episode from the recommend tab: its row, Enter; the player plays it.
    toTop();
    QQuickItem *recommend = tabTo(u"tabRecommend"_s);
    QVERIFY(recommend);
    press(recommend, Qt::Key_Return);
    QQuickItem *row = tabTo(u"rowTapArea"_s);
    QVERIFY(row);
    press(row, Qt::Key_Return);
    QTRY_VERIFY2(m_rig.settled() && m_rig.currentRoute()
                     && (m_rig.currentRoute()->location().startsWith(u"/episode/"_s)
                         || m_rig.currentRoute()->location().startsWith(u"/play/audio"_s)),
                 qPrintable(m_rig.currentRoute() ? m_rig.currentRoute()->location() : QString()));
    QTRY_VERIFY(m_rig.audio->service->currentMediaItem());
    QVERIFY(QTest::qWaitFor([] { return !GlobalLoader::instance().isShowing(); }, slowBuildMs(10000)));

    // The speed: its button, the wheel one step down, 确定.
    const double speed = m_rig.audio->service->speed();
    QQuickItem *speedButton = tabTo(u"speedButton"_s);
    QVERIFY(speedButton);
    press(speedButton, Qt::Key_Return);
    QTRY_VERIFY(navigator()->topOverlay());
    QTRY_VERIFY(m_rig.topOverlayOpen());
    QQuickItem *wheel = tabTo(u"speedWheel"_s);
    QVERIFY(wheel);
    const int turned = wheel->property("currentIndex").toInt();
    key(Qt::Key_Down);
    QTRY_COMPARE(wheel->property("currentIndex").toInt(), turned + 1);
    QQuickItem *confirm = tabTo(u"confirmButton"_s);
    QVERIFY(confirm);
    press(confirm, Qt::Key_Return);
    QTRY_VERIFY(!navigator()->topOverlay());
    QTRY_VERIFY(!PageRig::visibleItem(window()->contentItem(), u"speedWheel"_s));
    QVERIFY(m_rig.audio->runClockUntil([&] { return m_rig.audio->service->speed() != speed; }));

    // ▶/⏸ by Space on its button.
    toTop();
    QQuickItem *play = tabTo(u"playButton"_s);
    QVERIFY(play);
    const bool playing = m_rig.audio->service->isPlaying();
    press(play, Qt::Key_Space);
    QTRY_VERIFY(m_rig.audio->service->isPlaying() != playing);

    // A comment: the field by Tab, text, Return sends it.
    const QString comment = u"keyboard only"_s;
    QQuickItem *field = tabUntil(fieldIn(u"commentField"_s));
    QVERIFY(field);
    type(comment);
    // Tab leaves the field and Shift+Tab comes back to it; no tab typed.
    key(Qt::Key_Tab);
    QVERIFY(focusItem() != field);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusItem(), field);
    QCOMPARE(field->property("text").toString(), comment);
    const qint64 since = m_rig.server.lastSequence();
    key(Qt::Key_Return);
    // Each look reads one list: begin and end of two lists made apart walk
    // from one into memory that is not the other's.
    const auto posted = [&] {
        const QJsonArray requests = m_rig.server.requests(since);
        return std::any_of(requests.cbegin(), requests.cend(), [](const QJsonValue &request) {
            return request.toObject().value(u"method"_s).toString() == u"POST"_s
                   && request.toObject().value(u"path"_s).toString().contains(u"comment"_s);
        });
    };
    QTRY_VERIFY(posted());
    const auto shown = [&] {
        const QList<QQuickItem *> rows = PageRig::visibleItems(m_rig.currentPage(), u"commentItem"_s);
        return std::any_of(rows.cbegin(), rows.cend(), [&](const QQuickItem *item) { return showsText(item, comment); });
    };
    QTRY_VERIFY(shown());

    // Home: the back chevron by Shift+Tab round from the top, or Esc.
    key(Qt::Key_Escape);
    QVERIFY(at(u"/"_s));
    QCOMPARE(navigator()->depth(), 1);
}

QTEST_MAIN(TstKeyboardReach)
#include "tst_keyboard_reach.moc"
