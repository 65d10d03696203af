/*
 * Loads QML scenes into real windows and checks how their lists ask for the next page and what
 * their footers show. Each test calls load() for a new engine and window, finds items by object
 * name, moves the lists and reads the scene's "loads" counter. In the load-more scene the lists
 * add different amounts to it, 1 for the long list and 100 for the short one, so the sum tells
 * which of them asked. Requests and footer changes may need turns of the event loop, hence the
 * polling comparisons.
 */
#include "app/QmlRegistration.h"
#include "base/AppLocale.h"
#include "base/IntlUtils.h"
#include "base/LogUtils.h"
#include "base/intl/LocalizationScope.h"
#include "support/FailOnWarnings.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

class TstLoadMoreViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void scrollingToTheEndLoadsOnce();
    void endTexts();
    void footerStatesAndPullUp();

private:
    // Call it first in each test: item() goes through the window it stores. It returns null if the
    // scene fails to load or its root is not a window.
    QQuickWindow *load(const QString &file);
    // Repeater rows are not QObject children of the window: walk the item tree.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        // Searches depth first, so with repeated names the first match along a branch wins; a null
        // result means the name is nowhere below the root.
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *item(const QString &name) { return find(m_window->contentItem(), name); }
    QQuickItem *footerOf(QQuickItem *list) { return list->property("footerItem").value<QQuickItem *>(); }
    // A missing label and a hidden one both give an empty string, so comparing with an expected
    // text also proves that the label is visible.
    static QString textIn(QQuickItem *root, const QString &name)
    {
        QQuickItem *label = find(root, name);
        return label && label->isVisible() ? label->property("text").toString() : QString();
    }

    // Owns the root objects it loads, including the window that m_window only points to.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    // IntlUtils is given its address, so it is a member and lives through all the tests.
    LocalizationScope m_scope;
};

void TstLoadMoreViews::initTestCase()
{
    setupGlobalDebugPrint();
    // The Controls style has to be chosen before the first QML that uses Controls is loaded; later
    // calls have no effect.
    QQuickStyle::setStyle(u"Material"_s);
    // The expected footer texts are Chinese, so the locale is fixed instead of following the
    // machine's.
    m_scope.setLocale(AppLocale::fromPreferences(u"zh"_s, QString(), QString()));
    IntlUtils::initializeFromContext(&m_scope);
}

void TstLoadMoreViews::init()
{
    failOnAnyWarning();
}

QQuickWindow *TstLoadMoreViews::load(const QString &file)
{
    // Replacing the engine destroys the previous scene, so the load counter and the scroll
    // positions start anew.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The types must be known to the engine before load() resolves the scene's imports.
    registerQmlTypes(*m_engine);
    m_engine->load(QUrl::fromLocalFile(QStringLiteral(HEYIN_TEST_SOURCE_DIR "/loadmore/") + file));
    if (m_engine->rootObjects().isEmpty())
        return nullptr;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    return m_window;
}

void TstLoadMoreViews::scrollingToTheEndLoadsOnce()
{
    QVERIFY(load(u"LoadMoreScene.qml"_s));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QQuickItem *list = item(u"longList"_s);
    QQuickItem *shortList = item(u"shortList"_s);
    QQuickItem *refresher = footerOf(list);
    QVERIFY(refresher);
    // While idle the footer takes no room, so any height seen later belongs to the loading row.
    QCOMPARE(refresher->height(), 0.0);

    // A 3-row list is shorter than its view, so it can never be scrolled to
    // its end: once its rows are in it asks for the next page by itself, once.
    QTRY_COMPARE(m_window->property("loads").toInt(), 100);
    // Moving the short list about must not make it ask again; a second request would show as 200.
    QMetaObject::invokeMethod(shortList, "positionViewAtEnd");
    QMetaObject::invokeMethod(shortList, "positionViewAtBeginning");
    QCOMPARE(m_window->property("loads").toInt(), 100);

    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // 100 from the short list and 1 from the long one.
    QTRY_COMPARE(m_window->property("loads").toInt(), 101);
    QVERIFY(refresher->property("loading").toBool());
    QTRY_VERIFY(refresher->height() > 0);
    QCOMPARE(textIn(refresher, u"loadingText"_s), u"正在加载..."_s);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // Stepping back 30 and returning makes this a true new arrival at the end, and the running
    // load still turns it away.
    list->setProperty("contentY", list->property("contentY").toReal() - 30);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QCOMPARE(m_window->property("loads").toInt(), 101);
    QTest::qWait(50);
    QVERIFY(m_window->grabWindow().save(u"load-more-loading.png"_s));

    // Rows arrive: the loading row goes, and the next end-reach loads again.
    QMetaObject::invokeMethod(m_window, "addRows", Q_ARG(QVariant, 10));
    QTRY_VERIFY(!refresher->property("loading").toBool());
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_COMPARE(m_window->property("loads").toInt(), 102);
    QCOMPARE(m_window->property("loads").toInt(), 102); // the 3-row list asked only the once
}

void TstLoadMoreViews::endTexts()
{
    QVERIFY(load(u"LoadMoreScene.qml"_s));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Both lists have no more pages; one has rows and one has none, which decides the text their
    // footers show.
    QQuickItem *end = footerOf(item(u"albumEnd"_s));
    QQuickItem *empty = footerOf(item(u"albumEmpty"_s));
    QCOMPARE(textIn(end, u"endText"_s), u"到底了"_s);
    QCOMPARE(textIn(empty, u"endText"_s), u"暂无数据"_s);
    QVERIFY(end->height() > 20);
    // Placed right after the last row.
    QCOMPARE(end->y(), 5 * 40.0);
    // The short list of the scene asks once by itself (100); the ended album never (1000).
    QTRY_COMPARE(m_window->property("loads").toInt(), 100);
    // Had the ended album asked as well, the counter would read 1100.
    QMetaObject::invokeMethod(item(u"albumEnd"_s), "positionViewAtEnd");
    QTest::qWait(20);
    QCOMPARE(m_window->property("loads").toInt(), 100);
    QVERIFY(m_window->grabWindow().save(u"load-more-end-texts.png"_s));
}

void TstLoadMoreViews::footerStatesAndPullUp()
{
    QVERIFY(load(u"FooterScene.qml"_s));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const QList<QPair<QString, QString>> states{{u"idle"_s, u"上拉加载"_s}, {u"ready"_s, u"松手开始加载数据"_s},
                                                {u"loading"_s, u"加载中…"_s}, {u"noMore"_s, u"没有更多数据了"_s},
                                                {u"failed"_s, u"加载失败"_s}};
    // The scene names its sample footers after their states, so "footer_" and "idle" lead to the
    // idle one.
    for (const auto &[state, text] : states)
        QCOMPARE(textIn(item(u"footer_"_s + state), u"footerText"_s), text);
    QTest::qWait(50);
    QVERIFY(m_window->grabWindow().save(u"pull-up-footer-states.png"_s));

    QQuickItem *list = item(u"pullList"_s);
    QQuickItem *footer = item(u"pullFooter"_s);
    QCOMPARE(footer->height(), 0.0);
    // Reaching the end without a drag (End, the wheel) loads as a released
    // pull does.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_COMPARE(footer->property("loadState").toString(), u"loading"_s);
    QCOMPARE(m_window->property("loads").toInt(), 1);
    // The argument is wrapped in a QVariant because untyped parameters of a QML function have that
    // type; a plain QString would not match. Its value is the state the footer moves to once the
    // load is over.
    QMetaObject::invokeMethod(footer, "finishLoad", Q_ARG(QVariant, u"idle"_s));
    QTRY_COMPARE(footer->property("loadState").toString(), u"idle"_s);
    QTRY_COMPARE(footer->height(), 0.0);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTest::qWait(20);
    // No rows came: the page is still out, so the end asks nothing more.
    QCOMPARE(m_window->property("loads").toInt(), 1);
    // Drag the list up past its end, then let go.
    QPoint at(480, 350);
    QTest::mousePress(m_window, Qt::LeftButton, {}, at);
    // Twenty steps of 15 carry the pointer 300 up, from y 350 to 50. The pauses of 16 ms let the
    // list follow it as a drag.
    for (int i = 0; i < 20; ++i) {
        at.ry() -= 15;
        QTest::mouseMove(m_window, at, 16);
    }
    // Still held, the pull only arms the footer; the load starts on release.
    QTRY_COMPARE(footer->property("loadState").toString(), u"ready"_s);
    QCOMPARE(textIn(footer, u"footerText"_s), u"松手开始加载数据"_s);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, at, 16);
    QTRY_COMPARE(footer->property("loadState").toString(), u"loading"_s);
    // One load from reaching the end and one from the released pull.
    QCOMPARE(m_window->property("loads").toInt(), 2);
    QCOMPARE(footer->height(), 60.0);
    QMetaObject::invokeMethod(footer, "finishLoad", Q_ARG(QVariant, u"noMore"_s));
    QTRY_COMPARE(footer->property("loadState").toString(), u"noMore"_s);
    // The footer folds away after the last page too, so its height returns to 0 although the state
    // stays noMore.
    QTRY_COMPARE(footer->height(), 0.0);
}

QTEST_MAIN(TstLoadMoreViews)
#include "tst_load_more_views.moc"
