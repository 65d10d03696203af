#include "RouteRows.h"
#include "app/MivoApp.h"
#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/NavigatorProxy.h"
#include "support/FailOnWarnings.h"
#include "support/FakeUrlLauncher.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct NavOutcome
{
    bool done = false;
    QVariant value;
};

QCoro::Task<> collectNavigation(QCoro::Task<QVariant> task, std::shared_ptr<NavOutcome> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

std::shared_ptr<NavOutcome> startNavigation(QCoro::Task<QVariant> task)
{
    auto out = std::make_shared<NavOutcome>();
    collectNavigation(std::move(task), out);
    return out;
}

int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

} // namespace

class TstNavigationQml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void everyRouteOpensItsPage_data();
    void everyRouteOpensItsPage();
    void noExitsPageGoesBack();
    void backOnlyWhereThereIsSomewhereToGo();
    void qmlCallersGetThePopResult();
    void overlaysCloseThroughTheNavigator();

private:
    QQuickItem *stack() const { return m_window->findChild<QQuickItem *>(u"pageStack"_s); }
    QQuickItem *currentPage() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    RouteEntry *currentRoute() const
    {
        QQuickItem *page = currentPage();
        return page ? qobject_cast<RouteEntry *>(page->property("route").value<QObject *>()) : nullptr;
    }
    QObject *popupFor(RouteEntry *entry) const;
    bool settled() const { return !stack()->property("busy").toBool(); }

    QTemporaryDir m_runtime;
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<MivoApp> m_app;
    QQuickWindow *m_window = nullptr;
};

void TstNavigationQml::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    // Pages that hand addresses to the browser ("/web") must not start one.
    UrlLauncherUtils::setLauncher(std::make_shared<FakeUrlLauncher>());
    m_app = std::make_unique<MivoApp>();
    QVERIFY(m_app->run());
    m_window = m_app->window();
    QVERIFY(m_window);
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(currentRoute());
    QCOMPARE(currentRoute()->location(), u"/"_s);
    QCOMPARE(NavigateUtils::instance().navigator()->depth(), 1);
}

void TstNavigationQml::init()
{
    failOnAnyWarning();
    // A page opened by an earlier row may have left the global loader up
    // while its request waits out the retry delay (no server here).
    GlobalLoader::instance().hide();
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s);
    QTRY_COMPARE(stack()->property("depth").toInt(), 1);
}

void TstNavigationQml::cleanupTestCase()
{
    m_app.reset();
    m_dirs.reset();
}

void TstNavigationQml::everyRouteOpensItsPage_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QVariant>("argument");
    int i = 0;
    for (const RouteRow &r : routeRows())
        QTest::addRow("%d %s", ++i, qPrintable(r.location)) << r.location << r.extra << r.pageName << r.argument;
}

void TstNavigationQml::everyRouteOpensItsPage()
{
    QFETCH(QString, location);
    QFETCH(QVariant, extra);
    QFETCH(QString, pageName);
    QFETCH(QVariant, argument);

    // Through QML, as a page would call it: the map goes through JavaScript once.
    QVERIFY(QMetaObject::invokeMethod(m_window, "openRoute", Q_ARG(QVariant, location), Q_ARG(QVariant, extra)));
    QTRY_VERIFY(currentRoute() && currentRoute()->location() == location);
    QCOMPARE(stack()->property("depth").toInt(), 2);
    RouteEntry *route = currentRoute();
    QCOMPARE(route->pageName(), pageName);
    if (route->placeholder())
        QCOMPARE(currentPage()->objectName(), pageName);
    QCOMPARE(route->argument().isValid(), argument.isValid());
    if (argument.isValid())
        QCOMPARE(route->argument().toMap(), argument.toMap());

    NavigatorProxy::instance().pop();
    QTRY_COMPARE(currentRoute()->location(), u"/"_s);
}

void TstNavigationQml::noExitsPageGoesBack()
{
    NavigateUtils::instance().pushNamed(u"/mine/msg"_s);
    NavigateUtils::instance().pushNamed(u"/no/such"_s);
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/no/such"_s);
    QCOMPARE(currentPage()->objectName(), u"NoExitsPage"_s);
    QCOMPARE(currentRoute()->pageName(), u"NoExitsPage"_s);

    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    image.save(u"no-such-route.png"_s);
    const int w = image.width(), h = image.height();
    QVERIFY2(darkPixels(image, QRect(0, 0, 48, 56)) > 10, "the back arrow is drawn at the top left");
    QVERIFY2(darkPixels(image, QRect(w / 2 - 40, h / 2 - 20, 80, 60)) > 20, "\"data\" is drawn in the centre");
    QCOMPARE(darkPixels(image, QRect(60, 80, w / 2 - 120, h / 2 - 120)), 0);

    // The back arrow goes to the previous page, then on the only page to "/".
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(24, 28));
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/mine/msg"_s);
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/no/such"_s);
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/no/such"_s);
    QCOMPARE(stack()->property("depth").toInt(), 1);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(24, 28));
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/"_s);
    QCOMPARE(stack()->property("depth").toInt(), 1);
}

// A bar made on the start page has nothing to go back to: no chevron. One
// made on a page opened over it has one.
void TstNavigationQml::backOnlyWhereThereIsSomewhereToGo()
{
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/"_s);
    QQmlComponent component(m_app->engine());
    component.setData("import Heyin\nAppTopBar { title: \"t\" }\n", QUrl(u"qrc:/test/bar.qml"_s));
    const auto showsBack = [&component] {
        std::unique_ptr<QObject> bar(component.create());
        return bar ? std::optional<bool>(bar->property("showBack").toBool()) : std::nullopt;
    };
    QCOMPARE(showsBack(), std::optional<bool>(false));

    NavigateUtils::instance().pushNamed(u"/mine/msg"_s);
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/mine/msg"_s);
    QCOMPARE(showsBack(), std::optional<bool>(true));

    NavigatorProxy::instance().pop();
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/"_s);
    QCOMPARE(showsBack(), std::optional<bool>(false));
}

void TstNavigationQml::qmlCallersGetThePopResult()
{
    QQmlComponent component(m_app->engine());
    component.setData(R"(
        import QtQml
        import Heyin
        QtObject {
            property var result: "pending"
            property var unknown: "pending"
            function go() {
                NavigatorProxy.pushNamed("/mine/editProfile", {"k": 1}).then(function(r) { result = r })
                NavigatorProxy.pushNamed("login").then(function(r) { unknown = r === undefined ? "empty" : r })
            }
            function close() { NavigatorProxy.pop(true) }
        })", QUrl(u"qrc:/test/caller.qml"_s));
    std::unique_ptr<QObject> caller(component.create());
    QVERIFY2(caller, qPrintable(component.errorString()));
    LogCapture log;
    QMetaObject::invokeMethod(caller.get(), "go");
    QTRY_COMPARE(caller->property("unknown").toString(), u"empty"_s);
    QVERIFY(log.contains(u"Unknown route: login"_s));
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/mine/editProfile"_s);
    QCOMPARE(caller->property("result").toString(), u"pending"_s);
    QMetaObject::invokeMethod(caller.get(), "close");
    QTRY_COMPARE(caller->property("result"), QVariant(true));
    QTRY_VERIFY(settled() && currentRoute()->location() == u"/"_s);
}

QObject *TstNavigationQml::popupFor(RouteEntry *entry) const
{
    for (QObject *object : m_window->findChildren<QObject *>()) {
        if (object->inherits("QQuickPopup") && object->property("route").value<QObject *>() == entry)
            return object;
    }
    return nullptr;
}

void TstNavigationQml::overlaysCloseThroughTheNavigator()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"Answer.qml"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"(
        import QtQuick
        import QtQuick.Controls
        import Heyin
        Item {
            required property RouteEntry route
            implicitWidth: 300
            implicitHeight: 160
            Label { anchors.centerIn: parent; text: "answer " + route.argument.n }
        })");
    file.close();
    const QString qml = QUrl::fromLocalFile(file.fileName()).toString();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    // Not dismissible: Esc and a click outside leave it open; pop closes it with its value.
    OverlayOptions fixed;
    fixed.dismissible = false;
    auto answer = startNavigation(NavigateUtils::instance().showOverlay(qml, QVariantMap{{u"n"_s, 7}}, fixed));
    RouteEntry *entry = NavigateUtils::instance().navigator()->topOverlay();
    QVERIFY(entry);
    QObject *popup = nullptr;
    QTRY_VERIFY((popup = popupFor(entry)) && popup->property("opened").toBool());
    QVERIFY(!popup->findChildren<QQuickItem *>().isEmpty());
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 590));
    QTest::qWait(50);
    QVERIFY(popup->property("opened").toBool());
    QVERIFY(!answer->done);
    NavigatorProxy::instance().pop(42);
    QTRY_VERIFY(answer->done);
    QCOMPARE(answer->value, QVariant(42));
    QTRY_VERIFY(!popupFor(entry) || !popup->property("visible").toBool());
    QCOMPARE(currentRoute()->location(), u"/"_s);

    // Dismissible sheet: Esc closes it with nothing, and the navigator knows.
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    auto dismissed = startNavigation(NavigateUtils::instance().showOverlay(qml, QVariantMap{{u"n"_s, 1}}, sheet));
    entry = NavigateUtils::instance().navigator()->topOverlay();
    QTRY_VERIFY((popup = popupFor(entry)) && popup->property("opened").toBool());
    // The 800-wide window is wider than a sheet grows: it centres.
    QCOMPARE(popup->property("width").toReal(), 600.0);
    QCOMPARE(popup->property("x").toReal(), 100.0);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(dismissed->done);
    QVERIFY(!dismissed->value.isValid());
    QVERIFY(NavigateUtils::instance().navigator()->overlays().isEmpty());
}

QTEST_MAIN(TstNavigationQml)
#include "tst_navigation_qml.moc"
