#include "app/MivoApp.h"
#include "base/AppZone.h"
#include "base/GlobalLoader.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "support/LogCapture.h"
#include "support/QmlHarness.h"
#include "support/TempAppDirs.h"
#include "utils/AppUtils.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
const QString kHidden = u"GlobalLoader hidden."_s;
const QString kAlreadyHidden = u"GlobalLoader is already hidden or in the process of hiding."_s;

// Searches the visual tree, which also holds popup contents in the overlay.
QQuickItem *findInTree(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findInTree(child, name))
            return found;
    }
    return nullptr;
}

int count(const LogCapture &log, const QString &line)
{
    return int(log.lines().count(line));
}
} // namespace

class TstGlobalLoader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void noOverlayShowsNothing();
    void secondShowKeepsFirstMessage();
    void autoHideAfterDuration();
    void hideCancelsTimer();
    void hideTwiceOnlyLogs();
    void hideBeforeFrameCancelsInsertion();
    void frameQueuedBeforeHideDrawsNothing();
    void boxIsCentredAndOnlyBoxTakesInput();
    void toastOverlayShowsText();
    void loadingDialogLayout();
    void closeKeyboardClearsInputFocus();

private:
    QQuickItem *findItem(const QString &name) const;
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<MivoApp> m_app;
    QQuickWindow *m_window = nullptr;
};

void TstGlobalLoader::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    GlobalLoader::instance().setSecondMs(100);
}

void TstGlobalLoader::cleanupTestCase()
{
    m_app.reset();
}

void TstGlobalLoader::cleanup()
{
    if (GlobalLoader::instance().isShowing())
        GlobalLoader::instance().hide();
}

QQuickItem *TstGlobalLoader::findItem(const QString &name) const
{
    QQuickItem *root = m_window->contentItem();
    while (root->parentItem())
        root = root->parentItem();
    return findInTree(root, name);
}

void TstGlobalLoader::noOverlayShowsNothing()
{
    // Before the root window exists there is no overlay to show the box in.
    LogCapture log;
    GlobalLoader::instance().show(1, u"数据加载中..."_s);
    QVERIFY(log.containsPart(u"no overlay found"_s));
    QVERIFY(!GlobalLoader::instance().isShowing());
    QVERIFY(!GlobalLoader::instance().inserted());

    // From here on every test has the real root window.
    m_app = std::make_unique<MivoApp>();
    QVERIFY(m_app->run());
    m_window = m_app->window();
    QVERIFY(m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TstGlobalLoader::secondShowKeepsFirstMessage()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    loader.show(10, u"登录中..."_s);
    loader.show(10, u"数据加载中..."_s);
    QVERIFY(log.contains(u"GlobalLoader is already visible."_s));
    QTRY_VERIFY(loader.inserted());
    QCOMPARE(loader.message(), u"登录中..."_s);
    QQuickItem *box = findItem(u"globalLoaderBox"_s);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    loader.hide();
    QVERIFY(!box->isVisible());
}

void TstGlobalLoader::autoHideAfterDuration()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    loader.show(1);
    QTRY_VERIFY(loader.inserted());
    QCOMPARE(loader.message(), u"加载中…"_s);
    QTRY_VERIFY(!loader.isShowing());
    const QStringList lines = log.lines();
    const qsizetype autoLine = lines.indexOf(u"GlobalLoader auto-hide triggered after 1 seconds."_s);
    QVERIFY(autoLine >= 0);
    QVERIFY(lines.indexOf(kHidden) > autoLine);
}

void TstGlobalLoader::hideCancelsTimer()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    loader.show(10);
    QTRY_VERIFY(loader.inserted());
    loader.hide();
    QCOMPARE(count(log, kHidden), 1);
    // The timer is gone, so no auto-hide line can come later.
    QVERIFY(!loader.autoHidePending());
    QVERIFY(!log.containsPart(u"auto-hide"_s));
    QCOMPARE(count(log, kAlreadyHidden), 0);
}

void TstGlobalLoader::hideTwiceOnlyLogs()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    loader.show();
    QTRY_VERIFY(loader.inserted());
    loader.hide();
    loader.hide();
    QCOMPARE(count(log, kHidden), 1);
    QCOMPARE(count(log, kAlreadyHidden), 1);
}

void TstGlobalLoader::hideBeforeFrameCancelsInsertion()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    loader.show(10, u"正在处理，请稍候..."_s);
    QVERIFY(loader.isShowing());
    QVERIFY(!loader.inserted());
    loader.hide();
    QVERIFY(!loader.isShowing());
    // Let frames pass: the cancelled insertion never happens.
    QSignalSpy frames(m_window, &QQuickWindow::frameSwapped);
    for (int i = 0; i < 2; ++i) {
        m_window->update();
        QVERIFY(frames.wait());
    }
    QVERIFY(!loader.inserted());
    QVERIFY(!loader.autoHidePending());
    QVERIFY(!findItem(u"globalLoaderBox"_s)->isVisible());
    QVERIFY(!log.containsPart(u"Error hiding"_s));
}

// A threaded render loop signals the frame from its own thread, so the
// insertion reaches the loader queued, and it may arrive after the hide that
// was meant to cancel it (a page left right after it opened).
void TstGlobalLoader::frameQueuedBeforeHideDrawsNothing()
{
    LogCapture log;
    GlobalLoader &loader = GlobalLoader::instance();
    loader.setSecondMs(20);
    loader.show(3, u"数据加载中..."_s);
    std::thread renderThread([window = m_window] { Q_EMIT window->frameSwapped(); });
    renderThread.join();
    loader.hide();
    QVERIFY(!loader.isShowing());
    // The queued frame arrives, and the time its auto-hide would take passes:
    // no box in all that time.
    QVERIFY(!QTest::qWaitFor([&] { return loader.inserted(); }, 300));
    QVERIFY(!findItem(u"globalLoaderBox"_s)->isVisible());
    QVERIFY(!loader.autoHidePending());

    // And the next loader is drawn and hidden as usual.
    loader.show(3);
    QTRY_VERIFY(loader.inserted());
    QCOMPARE(loader.message(), u"加载中…"_s);
    QVERIFY(findItem(u"globalLoaderBox"_s)->isVisible());
    loader.hide();
    QVERIFY(!findItem(u"globalLoaderBox"_s)->isVisible());
    loader.setSecondMs(1000);
}

void TstGlobalLoader::boxIsCentredAndOnlyBoxTakesInput()
{
    // A page below the overlay that counts its clicks.
    QQmlComponent component(m_app->engine());
    component.setData("import QtQuick\nMouseArea { property int clicks: 0; onClicked: clicks++ }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *page = qobject_cast<QQuickItem *>(object.get());
    page->setParentItem(m_window->contentItem());
    page->setSize(m_window->contentItem()->size());

    GlobalLoader &loader = GlobalLoader::instance();
    loader.show(10, u"数据加载中..."_s);
    QTRY_VERIFY(loader.inserted());
    QQuickItem *box = findItem(u"globalLoaderBox"_s);
    QCOMPARE(box->size(), QSizeF(150, 150));
    const QPointF centre = box->mapToScene(QPointF(75, 75));
    QCOMPARE(centre.x(), m_window->width() / 2.0);
    QCOMPARE(centre.y(), m_window->height() / 2.0);

    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(page->property("clicks").toInt(), 1);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(m_window->width() - 5, m_window->height() - 5));
    QTRY_COMPARE(page->property("clicks").toInt(), 2); // the click on the box did not reach the page

    // A picture for people to look at, and a check that the box is drawn dark.
    const QImage shot = m_window->grabWindow();
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(u"global_loader.png"_s));
    const QPoint c = centre.toPoint() + QPoint(-60, -60); // inside the box, off the spinner
    QVERIFY(qGray(shot.pixel(c)) < 140);
    QVERIFY(qGray(shot.pixel(5, 5)) > 200);
    loader.hide();
}

void TstGlobalLoader::toastOverlayShowsText()
{
    ToastHost::instance().show(u"登录成功"_s);
    QQuickItem *text = findItem(u"toastText"_s);
    QQuickItem *box = findItem(u"toastBox"_s);
    QVERIFY(text && box);
    QCOMPARE(text->property("text").toString(), u"登录成功"_s);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->property("color").value<QColor>(), QColor(0x42, 0x42, 0x42));
    QCOMPARE(text->property("color").value<QColor>(), QColor(Qt::white));
    ToastHost::instance().dismiss();
    QTRY_VERIFY(!box->isVisible());
}

void TstGlobalLoader::loadingDialogLayout()
{
    // Shown the way its openers show it: a modal overlay that cannot be dismissed.
    Navigator *navigator = NavigateUtils::instance().navigator();
    QVERIFY(navigator);
    OverlayOptions modal;
    modal.dismissible = false;
    AppZone::spawn(NavigateUtils::instance().showOverlay(u"dialog/NormalLoadingDialog.qml"_s, QVariant(), modal));
    QTRY_VERIFY(navigator->topOverlay());
    QQuickItem *box = nullptr;
    QTRY_VERIFY((box = findItem(u"loadingBox"_s)) && box->isVisible());
    QCOMPARE(box->size(), QSizeF(200, 200));
    // Nothing but the opener closes it: a click outside and Escape do not.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(navigator->topOverlay());
    QVERIFY(box->isVisible());
    NavigateUtils::instance().pop();
    QTRY_VERIFY(!navigator->topOverlay());
    QTRY_VERIFY(!findItem(u"loadingBox"_s));
}

void TstGlobalLoader::closeKeyboardClearsInputFocus()
{
    QQmlComponent component(m_app->engine());
    component.setData("import QtQuick\nItem { property alias input: field; property alias other: plain\n"
                      "TextInput { id: field; width: 100; height: 20 }\n"
                      "Item { id: plain; focus: false; activeFocusOnTab: true } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *page = qobject_cast<QQuickItem *>(object.get());
    page->setParentItem(m_window->contentItem());
    auto *input = object->property("input").value<QQuickItem *>();
    auto *other = object->property("other").value<QQuickItem *>();

    input->forceActiveFocus();
    QTRY_VERIFY(input->hasActiveFocus());
    AppUtils::closeKeyboard(page);
    QVERIFY(!input->hasActiveFocus());

    // A focused item that is not a text input is left as it is.
    other->forceActiveFocus();
    QTRY_VERIFY(other->hasActiveFocus());
    AppUtils::closeKeyboard(page);
    QVERIFY(other->hasActiveFocus());
    AppUtils::closeKeyboard(nullptr);
}

QTEST_MAIN(TstGlobalLoader)
#include "tst_global_loader.moc"
