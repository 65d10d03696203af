/*
 * Starts the app once, opens its update dialog from small JSON snippets, and checks what the
 * dialog shows and which callbacks its buttons run. show() opens a dialog and waits for it,
 * click() presses one of its items by object name, and the callbacks count into members that
 * init() zeroes. cleanup() closes whatever a test leaves open, because show() waits for the
 * previous dialog to be gone. The app, its window and the version lookup are shared between tests,
 * so the test that replaces the lookup puts it back.
 */
#include "app/MivoApp.h"
#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "nav/NavigateUtils.h"
#include "support/FailOnWarnings.h"
#include "support/TempAppDirs.h"
#include "ui/AppSdkInitialize.h"
#include "ui/UpdateDialog.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The text has to be a JSON object: anything else gives an empty object here, and the bean is then
// built from no fields.
UpdateVersionBean beanFrom(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    return UpdateVersionBean::fromJson(doc.object());
}

} // namespace

class TstUpdateDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void currentVersion();
    void withIgnoreOption();
    void withoutIgnoreOption();
    void updateButtonDismissesAndSaysNoAddress();
    void accidentalClosingDoesNothing();

private:
    // An item's visibility takes its parents into account, so one inside a hidden popup is
    // reported as absent and callers can poll for a dialog coming or going.
    QQuickItem *dialogItem(const QString &name) const
    {
        for (QQuickItem *candidate : m_window->findChildren<QQuickItem *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    void click(const QString &name);
    void show(const char *json, bool ignore);

    // Declared before m_app, so the directories outlive the app on destruction.
    std::unique_ptr<TempAppDirs> m_dirs;
    std::unique_ptr<MivoApp> m_app;
    QQuickWindow *m_window = nullptr;
    int m_dismissed = 0;
    int m_ignored = 0;
    int m_lookups = 0;
};

void TstUpdateDialog::initTestCase()
{
    setupGlobalDebugPrint();
    m_dirs = std::make_unique<TempAppDirs>();
    m_app = std::make_unique<MivoApp>();
    QVERIFY(m_app->run());
    m_window = m_app->window();
    m_window->resize(480, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The lambda holds this, so cleanupTestCase() takes it out again. Calls are counted to show
    // whether a lookup took place.
    UpdateDialog::setVersionLookup([this]() -> std::optional<QString> {
        ++m_lookups;
        return u"2.0.1"_s;
    });
}

void TstUpdateDialog::init()
{
    failOnAnyWarning();
    m_dismissed = m_ignored = m_lookups = 0;
    // With a version already stored, the lookup is not needed; currentVersion() clears it to reach
    // the other sources.
    AppSdkInitialize::appVersion = u"1.0.0"_s;
}

void TstUpdateDialog::cleanup()
{
    // Close whatever is left open, then wait until it is gone.
    while (NavigateUtils::instance().navigator()->topOverlay())
        NavigateUtils::instance().pop();
    QTRY_VERIFY(!dialogItem(u"updateButton"_s));
}

void TstUpdateDialog::cleanupTestCase()
{
    UpdateDialog::setVersionLookup({});
    m_app.reset();
}

void TstUpdateDialog::click(const QString &name)
{
    QTest::qWait(300); // the popup's enter transition
    QQuickItem *target = nullptr;
    QTRY_VERIFY((target = dialogItem(name)));
    // mouseClick() takes window coordinates, so the centre is mapped out of the item: for one of
    // 100 by 40 that is its point (50, 20).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

void TstUpdateDialog::show(const char *json, bool ignore)
{
    QTRY_VERIFY(!dialogItem(u"updateButton"_s)); // the previous dialog is gone
    // The coroutine ends once the dialog is open, not when it is answered: the overlay is checked
    // right after it and the clicks come later.
    QCoro::waitFor(UpdateDialog::instance().showUpdateDialog(
        beanFrom(json), [this] { ++m_dismissed; }, [this] { ++m_ignored; }, ignore));
    QVERIFY(NavigateUtils::instance().navigator()->topOverlay());
    QTRY_VERIFY(dialogItem(u"updateButton"_s));
}

// Walks through the sources in order: the stored version, the lookup, then the fixed 1.4.4.
void TstUpdateDialog::currentVersion()
{
    QCOMPARE(UpdateDialog::currentVersion(), u"1.0.0"_s);
    QCOMPARE(m_lookups, 0); // already known: the platform is not asked
    AppSdkInitialize::appVersion.clear();
    QCOMPARE(UpdateDialog::currentVersion(), u"2.0.1"_s);
    // The looked-up version has been stored, so the next call would not need the lookup.
    QCOMPARE(AppSdkInitialize::appVersion, u"2.0.1"_s);
    QCOMPARE(m_lookups, 1);

    AppSdkInitialize::appVersion.clear();
    UpdateDialog::setVersionLookup([]() -> std::optional<QString> { return std::nullopt; });
    QCOMPARE(UpdateDialog::currentVersion(), u"1.4.4"_s);
    // The fallback is not stored, which leaves a later call free to ask the lookup again.
    QVERIFY(AppSdkInitialize::appVersion.isEmpty());
    UpdateDialog::setVersionLookup([this]() -> std::optional<QString> {
        ++m_lookups;
        return u"2.0.1"_s;
    });
}

void TstUpdateDialog::withIgnoreOption()
{
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    show(R"({"versionNumber": "1.5.0", "releaseNotes": "修复了若干问题。\n新增下载管理。", "versionCode": 150})", true);
    QCOMPARE(dialogItem(u"leftButton"_s)->property("text").toString(), u"稍后更新"_s);
    QVERIFY(dialogItem(u"ignoreButton"_s));
    QCOMPARE(dialogItem(u"versionLine"_s)->property("text").toString(), u"v1.0.0 → v1.5.0"_s);
    QVERIFY(dialogItem(u"notesBox"_s));
    // The JSON carries no address, so there is no row for one.
    QVERIFY(!dialogItem(u"addressRow"_s));
    QTest::qWait(300);
    QVERIFY(m_window->grabWindow().save(u"update-dialog-ignore.png"_s));

    click(u"ignoreButton"_s);
    QTRY_COMPARE(m_ignored, 1);
    QCOMPARE(m_dismissed, 0);
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"已忽略此版本更新"_s);
    QVERIFY(!NavigateUtils::instance().navigator()->topOverlay());
}

void TstUpdateDialog::withoutIgnoreOption()
{
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    // The "me" tab: no options, no callbacks; a bean without a version number or notes.
    QCoro::waitFor(UpdateDialog::instance().showUpdateDialog(beanFrom(R"({"versionCode": 3, "releaseNotes": ""})")));
    QTRY_VERIFY(dialogItem(u"updateButton"_s));
    QCOMPARE(dialogItem(u"leftButton"_s)->property("text").toString(), u"取消"_s);
    QVERIFY(!dialogItem(u"ignoreButton"_s));
    QVERIFY(!dialogItem(u"versionLine"_s));
    QVERIFY(!dialogItem(u"notesBox"_s));
    QTest::qWait(300);
    QVERIFY(m_window->grabWindow().save(u"update-dialog-cancel.png"_s));
    click(u"leftButton"_s);
    QTRY_VERIFY(!NavigateUtils::instance().navigator()->topOverlay());
    // Gives a late toast time to arrive before the count of none is trusted.
    QTest::qWait(20);
    QCOMPARE(toasts.size(), 0);
}

void TstUpdateDialog::updateButtonDismissesAndSaysNoAddress()
{
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    show(R"({"versionNumber": "1.5.0"})", true);
    click(u"updateButton"_s);
    QTRY_COMPARE(m_dismissed, 1);
    QCOMPARE(m_ignored, 0);
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"暂无更新链接"_s);

    // The left button dismisses as well, taking the count from 1 to 2, but adds no toast about a
    // link.
    show(R"({"versionNumber": "1.5.0"})", true);
    click(u"leftButton"_s);
    QTRY_COMPARE(m_dismissed, 2);
    QCOMPARE(toasts.size(), 1);
}

void TstUpdateDialog::accidentalClosingDoesNothing()
{
    show(R"({"versionNumber": "1.5.0"})", false);
    QTest::qWait(300);
    QTest::keyClick(m_window, Qt::Key_Escape);
    // A press near the top left corner of the 480 by 760 window must leave the dialog open, as
    // Escape must.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(100);
    QVERIFY(dialogItem(u"updateButton"_s));
    QVERIFY(NavigateUtils::instance().navigator()->topOverlay());
    QCOMPARE(m_dismissed, 0);
}

QTEST_MAIN(TstUpdateDialog)
#include "tst_update_dialog.moc"
