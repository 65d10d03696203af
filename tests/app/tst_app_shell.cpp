/*
 * Tests the ground the app stands on, one piece at a time: log lines, the error zone, the event
 * bus, the locale rule and the recorded screen size, then a whole MivoApp with its window. Log
 * text is read through a LogCapture made before the code that writes it runs. Results that need
 * the event loop are awaited with the QTRY_ macros; a plain QCOMPARE or QVERIFY checks what must
 * hold at that moment. The bus and the screen metrics are single instances shared by the tests, so
 * a test listens with objects of its own or calls reset() first.
 */
#include "app/MivoApp.h"
#include "base/AppError.h"
#include "base/AppLocale.h"
#include "base/AppZone.h"
#include "base/EventBus.h"
#include "base/LogUtils.h"
#include "support/LogCapture.h"
#include "support/TempAppDirs.h"
#include "ui/ScreenMetrics.h"
#include "utils/MyTheme.h"

#include <QCoro/QCoroTimer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstAppShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setupGlobalDebugPrint(); }

    void zoneLogsEscapedErrorsAndGoesOn();
    void logPrefixes_data();
    void logPrefixes();
    void hookForwardsLinesUnchanged();
    void busDeliversLaterAndByType();
    void busSkipsLateAndDeadListeners();
    void localeFromPreferences_data();
    void localeFromPreferences();
    void screenMetricsKeepFirstSize();
    void rootWindowUsesLightThemeAndTitle();
    void qtTextsInTheAppLanguage();
};

namespace {
// Suspends for a millisecond before it throws, so the error rises from a resumed coroutine on the
// event loop, when no caller's try block is around it any more.
QCoro::Task<> failLater()
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw AppError(u"boom"_s);
}
}

void TstAppShell::zoneLogsEscapedErrorsAndGoesOn()
{
    LogCapture log;
    AppZone::spawn(failLater());
    // The throw happens inside the guard() call, so its line can be checked at once; the spawned
    // task's line needs the loop to turn first.
    AppZone::guard([] { throw std::runtime_error("sync"); });
    QVERIFY(log.contains(u"mainErr:sync"_s));
    QTRY_VERIFY(log.contains(u"mainErr:boom"_s));
    // The loop is still alive and runs further work.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    QTRY_VERIFY(ran);
}

void TstAppShell::logPrefixes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("log") << 0 << u"hello"_s << u"hello"_s;
    QTest::addRow("error") << 1 << u"bad"_s << u"ERROR: bad"_s;
    // An empty text still gives a line: the prefix with its trailing space.
    QTest::addRow("error empty") << 1 << QString() << u"ERROR: "_s;
    QTest::addRow("network") << 2 << u"GET /x"_s << u"NETWORK: GET /x"_s;
    QTest::addRow("quarn") << 3 << u"up"_s << u"QUARN: up"_s;
}

void TstAppShell::logPrefixes()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    LogCapture log;
    switch (kind) {
    case 0: LogUtils::log(text); break;
    case 1: LogUtils::error(text); break;
    case 2: LogUtils::network(text); break;
    // Takes kind 3, and any other number too, so a row with a new kind needs a case of its own
    // above this one.
    default: LogUtils::quarn(text); break;
    }
    // Compares the whole list, so a second line fails the test as surely as a wrong prefix.
    QCOMPARE(log.lines(), QStringList{expected});
}

void TstAppShell::hookForwardsLinesUnchanged()
{
    LogCapture log;
    // Each of these could tempt a hook to change it: text outside ASCII, outer spaces, a prefix
    // already in place, and an empty line that might be dropped.
    const QStringList sent{u"第一行"_s, u"  spaced  "_s, u"mainErr:x"_s, QString()};
    for (const QString &line : sent)
        logPrint(line);
    qWarning("%s", "a Qt warning");
    QCOMPARE(log.lines(), sent + QStringList{u"a Qt warning"_s});
}

void TstAppShell::busDeliversLaterAndByType()
{
    QObject receiver;
    QList<bool> logins;
    int logouts = 0;
    EventBus::instance().on<LoginStateChangedEvent>(&receiver, [&](const LoginStateChangedEvent &e) { logins << e.isLoggedIn; });
    EventBus::instance().on<LogoutEvent>(&receiver, [&](const LogoutEvent &) { ++logouts; });

    EventBus::instance().publish(LoginStateChangedEvent{true});
    EventBus::instance().publish(LoginStateChangedEvent{false});
    QVERIFY(logins.isEmpty()); // publish returns before any listener runs
    // Both events wait in the queue and arrive in the order they were published, true before
    // false.
    QTRY_COMPARE(logins, (QList<bool>{true, false}));
    QCOMPARE(logouts, 0);

    EventBus::instance().publish(LogoutEvent{});
    QTRY_COMPARE(logouts, 1);
    QCOMPARE(logins.size(), 2);
}

void TstAppShell::busSkipsLateAndDeadListeners()
{
    // One event, four fates: early listens before the publish and gets it; late subscribes after
    // it; dead loses its receiver and cancelled its subscription while the event still waits.
    int early = 0, late = 0, dead = 0, cancelled = 0;
    QObject keeper;
    EventBus::instance().on<LogoutEvent>(&keeper, [&](const LogoutEvent &) { ++early; });
    auto *doomed = new QObject;
    EventBus::instance().on<LogoutEvent>(doomed, [&](const LogoutEvent &) { ++dead; });
    // Only cancel() is used to end this one: early's returned handle is thrown away and its
    // listener still runs.
    auto sub = EventBus::instance().on<LogoutEvent>(&keeper, [&](const LogoutEvent &) { ++cancelled; });

    EventBus::instance().publish(LogoutEvent{});
    EventBus::instance().on<LogoutEvent>(&keeper, [&](const LogoutEvent &) { ++late; });
    delete doomed;
    sub.cancel();
    // Waiting for early gives the event its turn; straight after the publish, the zeros below
    // would prove nothing.
    QTRY_COMPARE(early, 1);
    QCOMPARE(late, 0);
    QCOMPARE(dead, 0);
    QCOMPARE(cancelled, 0);

    // An event nobody listened to when it was published reaches nobody, not
    // even a listener that comes while it waits for delivery. The LogoutEvent
    // published after it is a marker: once that arrived, the earlier event's
    // turn is over.
    QObject other;
    int loginEvents = 0;
    EventBus::instance().publish(LoginStateChangedEvent{true});
    EventBus::instance().on<LoginStateChangedEvent>(&other, [&](const LoginStateChangedEvent &) { ++loginEvents; });
    EventBus::instance().publish(LogoutEvent{});
    QTRY_COMPARE(early, 2);
    QCOMPARE(loginEvents, 0);
    QCOMPARE(late, 1); // subscribed before the marker, so the marker reached it
    QCOMPARE(dead, 0);
    QCOMPARE(cancelled, 0);
}

void TstAppShell::localeFromPreferences_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addRow("empty key ignores the rest") << QString() << u"US"_s << u"Latn"_s << u"zh"_s;
    QTest::addRow("en without country") << u"en"_s << QString() << QString() << u"en"_s;
    // The arguments go in as key, country, code, but the name puts the code before the country:
    // zh, CN, Hans gives zh_Hans_CN.
    QTest::addRow("zh Hans CN") << u"zh"_s << u"CN"_s << u"Hans"_s << u"zh_Hans_CN"_s;
    QTest::addRow("unsupported kept") << u"fr"_s << QString() << QString() << u"fr"_s;
}

void TstAppShell::localeFromPreferences()
{
    QFETCH(QString, key);
    QFETCH(QString, country);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(AppLocale::fromPreferences(key, country, code).name(), name);
}

// The first width and height stay (800 by 600, not 1024 by 768), while the safe area follows the
// latest call: 10 and 20 become 0 and 0.
void TstAppShell::screenMetricsKeepFirstSize()
{
    auto &metrics = ScreenMetrics::instance();
    metrics.reset();
    metrics.recordBuild(800, 600, 10, 20);
    metrics.recordBuild(1024, 768, 0, 0);
    QCOMPARE(metrics.screenWidth(), 800.0);
    QCOMPARE(metrics.screenHeight(), 600.0);
    QCOMPARE(metrics.safeAreaTop(), 0.0);
    QCOMPARE(metrics.safeAreaBottom(), 0.0);
}

// Qt's own texts (the file dialog's buttons) follow the app's locale while
// the app runs: "取消" and "打开", not "Cancel" and "Open".
void TstAppShell::qtTextsInTheAppLanguage()
{
    // Lambdas, not stored strings: the answer depends on the translators installed at the moment
    // of asking, and it is asked before, during and after the app's life.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto open = [] { return QCoreApplication::translate("QPlatformTheme", "Open"); };
    QCOMPARE(cancel(), u"Cancel"_s);
    {
        // Declared before the app, so the directories outlive it; the end of this block destroys
        // the app, which must give Qt its English texts back.
        TempAppDirs dirs;
        MivoApp app;
        QCOMPARE(app.viewModel()->appLocale().name(), u"zh"_s);
        QVERIFY2(cancel().contains(u"取消"_s), qPrintable(cancel()));
        QVERIFY2(open().contains(u"打开"_s), qPrintable(open()));
        // Qt's error texts stay as Qt writes them: the app reads them to
        // choose the listener's message (a refused connection is a network
        // failure) and logs them.
        QCOMPARE(QCoreApplication::translate("QAbstractSocket", "Connection refused"), u"Connection refused"_s);
        QCOMPARE(QCoreApplication::translate("QNetworkReply", "Error transferring %1 - server replied: %2"),
                 u"Error transferring %1 - server replied: %2"_s);
    }
    QCOMPARE(cancel(), u"Cancel"_s);
}

void TstAppShell::rootWindowUsesLightThemeAndTitle()
{
    TempAppDirs dirs;
    LogCapture log;
    // Drops the 800 by 600 an earlier test leaves behind; since the first size wins, this window's
    // own would otherwise not be recorded.
    ScreenMetrics::instance().reset();
    MivoApp app;
    QVERIFY(app.run());
    QQuickWindow *window = app.window();
    QVERIFY(window);
    QCOMPARE(window->title(), u"禾音"_s);
    QCOMPARE(app.viewModel()->appLocale().name(), u"zh"_s);
    QCOMPARE(window->property("theme").value<ThemeData>().dark, false);
    QCOMPARE(window->property("theme").value<ThemeData>().primary, QColor(0x41, 0x69, 0xE1));

    window->show();
    QTRY_VERIFY(app.localizationInitialized());
    const double width = ScreenMetrics::instance().screenWidth();
    QVERIFY(width > 0);
    // With a recorded width of W the window grows to W + 100, yet the metrics must still say W.
    window->resize(window->width() + 100, window->height() + 50);
    QTRY_COMPARE(window->width(), int(width) + 100);
    QCOMPARE(ScreenMetrics::instance().screenWidth(), width);
    // The capture began before the app was built, so this covers loading, showing and resizing the
    // window.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(u"qml:"_s) && !line.contains(u"Warning"_s), qPrintable(line));
}

QTEST_MAIN(TstAppShell)
#include "tst_app_shell.moc"
