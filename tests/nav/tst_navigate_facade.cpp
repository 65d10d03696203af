/*
 * Checks the NavigateUtils singleton against a real Navigator: name conversion, the page stack,
 * overlays, results handed back to waiting callers, and the retry after an error. Each test gets a
 * new navigator, attached in init() and destroyed in cleanup(), while the route table is set up
 * once. A push stays pending until its page closes, so tests run it through start(), which records
 * the end in a shared Outcome. The stack is checked directly after a call, but completion is
 * awaited with QTRY_VERIFY, which runs the event loop.
 */
#include "base/AppError.h"
#include "base/LogUtils.h"
#include "nav/AppRouter.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"
#include "support/LogCapture.h"

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How a navigation task ended, shared by the test and the coroutine that waits. An invalid value
// with an empty error means that it finished with nothing.
struct Outcome
{
    bool done = false;
    QVariant value;
    QString error;
};

// Both parameters are taken by value, so the coroutine frame keeps the task and the Outcome alive
// even after the test function has returned. Only AppError is turned into text; another exception
// would leave done false.
QCoro::Task<> collect(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (const AppError &e) {
        out->error = e.message();
    }
    // Set last on both paths, so a test that sees done can read value and error at once.
    out->done = true;
}

// The same for tasks without a result: value stays invalid, and only error tells success from
// failure.
QCoro::Task<> collectVoid(QCoro::Task<> task, std::shared_ptr<Outcome> out)
{
    try {
        co_await std::move(task);
    } catch (const AppError &e) {
        out->error = e.message();
    }
    out->done = true;
}

// QCoro tasks run eagerly, up to their first real suspension, so the page is already on the stack
// when this returns.
std::shared_ptr<Outcome> start(QCoro::Task<QVariant> task)
{
    auto out = std::make_shared<Outcome>();
    // The returned task is dropped on purpose. That does not cancel the coroutine, which goes on
    // and reports through the Outcome.
    collect(std::move(task), out);
    return out;
}

// Raises from its first `failures` operations, then works.
class FlakyNavigator : public Navigator
{
public:
    // How many of the coming operations still fail. Push, pop and replaceAll draw on the same
    // count, and at 0 they go straight to the base class.
    int failures = 0;
    RouteEntry *push(const QString &location, const QVariant &extra) override
    {
        // Raises before the base class is reached, so a failed attempt leaves the stack as it was.
        failIfDue();
        return Navigator::push(location, extra);
    }
    void pop(const QVariant &result) override
    {
        failIfDue();
        Navigator::pop(result);
    }
    void replaceAll(const QString &location) override
    {
        failIfDue();
        Navigator::replaceAll(location);
    }

private:
    void failIfDue()
    {
        if (failures > 0) {
            // Counts down before throwing, so the retry sees the lower number: with 1 the first
            // attempt fails and the second works, with 2 both fail.
            --failures;
            throw AppError(u"flaky"_s);
        }
    }
};

} // namespace

// Qt Test calls init() and cleanup() around each test, and around each row of a test that has a
// matching _data slot, so no row sees the stack of another.
class TstNavigateFacade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void routeNames_data();
    void routeNames();
    void aliasesOpenTheirPages_data();
    void aliasesOpenTheirPages();
    void unknownNameIsLoggedAndIgnored();
    void pushCompletesWithThePopResult();
    void popOnTheOnlyPageLeavesHome();
    void removeUntilLeavesOnePageAndReleasesWaiters();
    void popClosesOverlayBeforePage();
    void directPushByPageName();
    void noNavigatorAttached();
    void failuresAreRetriedOnce_data();
    void failuresAreRetriedOnce();
    void stateHelperCounts();

private:
    // Empty between tests. A test may also reset it early, as noNavigatorAttached() does, since
    // resetting it again in cleanup() does nothing.
    std::unique_ptr<FlakyNavigator> m_nav;
};

void TstNavigateFacade::initTestCase()
{
    setupGlobalDebugPrint();
    // Needed once, before the first navigator starts and looks up a route.
    AppRouter::initialize();
}

void TstNavigateFacade::init()
{
    m_nav = std::make_unique<FlakyNavigator>();
    m_nav->attach();
    m_nav->start();
    // Tests count from this home page: after one push the depth is 2.
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});
}

void TstNavigateFacade::cleanup()
{
    m_nav.reset();
    // Pages a test left open took their waiters' results with them: those
    // waiters end now, as on quit, not as frames left for good.
    RouteResult::finishAll();
    // A waiter left over here would belong to the test that just ran, so the leak is reported
    // there and not in a later one.
    QCOMPARE(RouteResult::pendingWaiters(), 0);
    // Destroying the navigator must also detach it, or the singleton would keep a dangling
    // pointer.
    QCOMPARE(NavigateUtils::instance().navigator(), nullptr);
}

// Conversion is looked at alone here, without opening a page. A name with a leading slash gives a
// path even if no route serves it; a name without one, or an empty name, gives none.
void TstNavigateFacade::routeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // "-" for none
    QTest::addRow("/login") << u"/login"_s << u"/login/main"_s;
    QTest::addRow("/register") << u"/register"_s << u"/login/register"_s;
    QTest::addRow("/home") << u"/home"_s << u"/"_s;
    QTest::addRow("/homeMe") << u"/homeMe"_s << u"/home/me"_s;
    QTest::addRow("identity") << u"/mine/feedChat"_s << u"/mine/feedChat"_s;
    QTest::addRow("listed without route") << u"/program/feedback"_s << u"/program/feedback"_s;
    // The id and the query must survive the conversion unchanged.
    QTest::addRow("id passes through") << u"/episode/42?t=3"_s << u"/episode/42?t=3"_s;
    QTest::addRow("unlisted path passes") << u"/mine/account-deletion"_s << u"/mine/account-deletion"_s;
    QTest::addRow("no slash") << u"login"_s << u"-"_s;
    QTest::addRow("empty") << QString() << u"-"_s;
}

void TstNavigateFacade::routeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    const std::optional<QString> converted = NavigateUtils::convertRouteNameToPath(name);
    // A missing result has its own branch; in the other, value_or shows "-" in the failure message
    // instead of reading an empty optional.
    if (path == u"-"_s)
        QVERIFY(!converted);
    else
        QCOMPARE(converted.value_or(u"-"_s), path);
}

void TstNavigateFacade::aliasesOpenTheirPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pageName");
    QTest::addRow("/login") << u"/login"_s << u"LoginPage"_s;
    QTest::addRow("/register") << u"/register"_s << u"RegisterPage"_s;
    // Pushing home is not a return to the first page: a second HomeParentPage lands on top of it.
    QTest::addRow("/home") << u"/home"_s << u"HomeParentPage"_s;
    QTest::addRow("/homeMe") << u"/homeMe"_s << u"HomeMePage"_s;
    // Converts to a path but has no route, so a NoExitsPage is pushed; compare a name without a
    // slash, which pushes nothing.
    QTest::addRow("/program/feedback") << u"/program/feedback"_s << u"NoExitsPage"_s;
}

void TstNavigateFacade::aliasesOpenTheirPages()
{
    QFETCH(QString, name);
    QFETCH(QString, pageName);
    // The outcome is not needed, and the page is never popped. Its waiter is ended by finishAll()
    // in cleanup().
    start(NavigateUtils::instance().pushNamed(name));
    QCOMPARE(m_nav->depth(), 2);
    QCOMPARE(m_nav->current()->pageName(), pageName);
}

void TstNavigateFacade::unknownNameIsLoggedAndIgnored()
{
    // Capturing has to begin before the call, because the message is logged while pushNamed()
    // runs.
    LogCapture log;
    auto out = start(NavigateUtils::instance().pushNamed(u"login"_s));
    QVERIFY(log.contains(u"Unknown route: login"_s));
    QTRY_VERIFY(out->done);
    // The caller is released with an empty result and no error, so awaiting a wrong name neither
    // hangs nor raises.
    QVERIFY(!out->value.isValid());
    QVERIFY(out->error.isEmpty());
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});

    auto replaced = std::make_shared<Outcome>();
    // Replacing the stack with an unknown name must leave the old pages in place, not clear them
    // first.
    collectVoid(NavigateUtils::instance().pushNamedAndRemoveUntil(u"home"_s), replaced);
    QTRY_VERIFY(replaced->done);
    QVERIFY(log.contains(u"Unknown route: home"_s));
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});
}

void TstNavigateFacade::pushCompletesWithThePopResult()
{
    auto first = start(NavigateUtils::instance().pushNamed(u"/mine/msg"_s));
    auto second = start(NavigateUtils::instance().pushNamed(u"/web"_s, QVariantMap{{u"webUrl"_s, u"u"_s}}));
    QCOMPARE(m_nav->locations(), (QStringList{u"/"_s, u"/mine/msg"_s, u"/web"_s}));
    QCOMPARE(m_nav->current()->argument().toMap().value(u"webUrl"_s), QVariant(u"u"_s));

    // The result belongs to the top page, so only the second caller is released; the first goes on
    // waiting until its own page closes.
    NavigateUtils::instance().pop(true);
    QTRY_VERIFY(second->done);
    QCOMPARE(second->value, QVariant(true));
    QVERIFY(!first->done);

    NavigateUtils::instance().pop();
    QTRY_VERIFY(first->done);
    QVERIFY(!first->value.isValid());
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});
}

void TstNavigateFacade::popOnTheOnlyPageLeavesHome()
{
    // Leaves a single page that is not home, the case in which a plain pop would empty the stack.
    NavigateUtils::instance().pushNamedAndRemoveUntil(u"/mine/setting"_s);
    QCOMPARE(m_nav->locations(), QStringList{u"/mine/setting"_s});
    QVERIFY(!NavigateUtils::instance().canPop());
    // The first pop swaps the last page for home; the second finds home alone and changes nothing.
    NavigateUtils::instance().pop();
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});
    NavigateUtils::instance().pop();
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});
    QCOMPARE(m_nav->current()->pageName(), u"HomeParentPage"_s);
}

void TstNavigateFacade::removeUntilLeavesOnePageAndReleasesWaiters()
{
    auto page = start(NavigateUtils::instance().pushNamed(u"/mine/msg"_s));
    auto dialog = start(NavigateUtils::instance().showOverlay(u"dialog/Any.qml"_s));
    QVERIFY(NavigateUtils::instance().canPop());
    auto out = std::make_shared<Outcome>();
    collectVoid(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s), out);
    QTRY_VERIFY(out->done);
    QCOMPARE(m_nav->locations(), QStringList{u"/"_s});
    QVERIFY(m_nav->overlays().isEmpty());
    // Waited for separately, since the replaced page and dialog have callers of their own. Both
    // end with an invalid value, as nobody chose a result.
    QTRY_VERIFY(page->done && dialog->done);
    QVERIFY(!page->value.isValid());
    QVERIFY(!dialog->value.isValid());
}

void TstNavigateFacade::popClosesOverlayBeforePage()
{
    start(NavigateUtils::instance().pushNamed(u"/mine/msg"_s));
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    auto speed = start(NavigateUtils::instance().showOverlay(u"dialog/SpeedSheet.qml"_s,
                                                             QVariantMap{{u"speed"_s, 1.0}}, sheet));
    RouteEntry *overlay = m_nav->topOverlay();
    // Only bottomSheet was set above, so this also pins that an overlay is dismissible by default.
    QVERIFY(overlay && overlay->bottomSheet() && overlay->dismissible());
    // The name is the file name without folder and suffix: dialog/SpeedSheet.qml gives SpeedSheet.
    QCOMPARE(overlay->pageName(), u"SpeedSheet"_s);

    // With an overlay open, pop closes that one and hands it the result; the page below stays.
    NavigateUtils::instance().pop(QVariantMap{{u"data"_s, 1.5}});
    QTRY_VERIFY(speed->done);
    QCOMPARE(speed->value.toMap().value(u"data"_s), QVariant(1.5));
    QCOMPARE(m_nav->locations(), (QStringList{u"/"_s, u"/mine/msg"_s}));

    // A dismissed overlay closes with nothing.
    auto confirm = start(NavigateUtils::instance().showOverlay(u"dialog/Confirm.qml"_s));
    m_nav->dismissOverlay(m_nav->topOverlay());
    QTRY_VERIFY(confirm->done);
    QVERIFY(!confirm->value.isValid());
    QCOMPARE(m_nav->depth(), 2);
}

void TstNavigateFacade::directPushByPageName()
{
    const QVariantMap argument{{u"data"_s, QVariantMap{{u"id"_s, u"e1"_s}}}, {u"localPath"_s, u"/v.mp4"_s}};
    // The location is found from the page name, and the argument arrives exactly as given, without
    // the autoplay and timestamp entries that opening /play/video as a route adds.
    auto video = start(NavigateUtils::instance().pushPage(u"VideoPlayingPage"_s, argument));
    QCOMPARE(m_nav->current()->pageName(), u"VideoPlayingPage"_s);
    QCOMPARE(m_nav->current()->location(), u"/play/video"_s);
    QCOMPARE(m_nav->current()->argument().toMap(), argument);

    auto scan = start(NavigateUtils::instance().pushPage(u"QRScannerPage"_s));
    NavigateUtils::instance().pop(u"scanned text"_s);
    QTRY_VERIFY(scan->done);
    QCOMPARE(scan->value, QVariant(u"scanned text"_s));
    QVERIFY(!video->done);
}

void TstNavigateFacade::noNavigatorAttached()
{
    // Destroying the navigator detaches it, which leaves the singleton with nothing to navigate.
    m_nav.reset();
    LogCapture log;
    auto push = start(NavigateUtils::instance().pushNamed(u"/mine/msg"_s));
    auto replaced = std::make_shared<Outcome>();
    collectVoid(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s), replaced);
    QTRY_VERIFY(push->done && replaced->done);
    // The awaitable calls report the missing navigator as an error to their caller, while pop()
    // has no caller waiting and only logs it.
    QCOMPARE(push->error, NavigateUtils::kNoContext);
    QCOMPARE(replaced->error, u"NavigateUtils context is null. Cannot navigate."_s);
    NavigateUtils::instance().pop(true); // must not raise
    QVERIFY(log.contains(NavigateUtils::kNoContext));
    QVERIFY(!NavigateUtils::instance().canPop());
}

void TstNavigateFacade::failuresAreRetriedOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("locations");
    // The stack before the operation, and also the expected one where both attempts fail.
    const QStringList twoPages{u"/"_s, u"/mine/msg"_s};
    QTest::addRow("push retried") << u"push"_s << 1
        << QStringList{u"NavigateUtils: push failed: flaky"_s} << (twoPages + QStringList{u"/web"_s});
    QTest::addRow("push fails twice") << u"push"_s << 2
        << QStringList{u"NavigateUtils: push failed: flaky"_s, u"NavigateUtils: fallback push also failed: flaky"_s}
        << twoPages;
    QTest::addRow("pop retried") << u"pop"_s << 1 << QStringList{u"NavigateUtils: pop failed: flaky"_s}
        << QStringList{u"/"_s};
    QTest::addRow("pop fails twice") << u"pop"_s << 2
        << QStringList{u"NavigateUtils: pop failed: flaky"_s, u"NavigateUtils: fallback pop also failed: flaky"_s}
        << twoPages;
    QTest::addRow("replace retried") << u"replace"_s << 1
        << QStringList{u"NavigateUtils: stack replacement failed: flaky"_s} << QStringList{u"/search/main"_s};
    QTest::addRow("replace fails twice") << u"replace"_s << 2
        << QStringList{u"NavigateUtils: stack replacement failed: flaky"_s,
                       u"NavigateUtils: fallback stack replacement also failed: flaky"_s}
        << twoPages;
}

// Runs one operation with the given number of failures and compares the complete log and the final
// stack.
void TstNavigateFacade::failuresAreRetriedOnce()
{
    QFETCH(QString, operation);
    QFETCH(int, failures);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, locations);
    // Has to come before failures is set, or this push would use up part of the count.
    start(NavigateUtils::instance().pushNamed(u"/mine/msg"_s));
    m_nav->failures = failures;
    LogCapture log;
    // Never null, so the checks below can read it even though the pop branch does not assign it.
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    if (operation == u"push")
        out = start(NavigateUtils::instance().pushNamed(u"/web"_s));
    else if (operation == u"pop")
        NavigateUtils::instance().pop();
    else
        collectVoid(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/search/main"_s), out);
    // Compared without waiting, so the retry has to happen within the call itself and not from the
    // event loop.
    QCOMPARE(log.lines(), lines);
    QCOMPARE(m_nav->locations(), locations);
    // After two failures the caller gets an empty result and the error is only logged. With one
    // failure the page is open and its caller still waits, so done is not expected there.
    if (operation == u"push" && failures == 2) {
        QTRY_VERIFY(out->done);
        QVERIFY(out->error.isEmpty());
        QVERIFY(!out->value.isValid());
    }
}

// The count of a name follows the lifetime of its StateEx objects: 1 with first, 2 while second
// exists too, 1 again after the inner block, and 0 after the outer one. Other names are not
// affected.
void TstNavigateFacade::stateHelperCounts()
{
    QVERIFY(!StateHelper::has(u"LoginPage"_s));
    {
        StateEx first(u"LoginPage"_s);
        QVERIFY(first.createdAtMs() > 0);
        {
            StateEx second(u"LoginPage"_s);
            QCOMPARE(StateHelper::count(u"LoginPage"_s), 2);
        }
        QVERIFY(StateHelper::has(u"LoginPage"_s));
        QVERIFY(!StateHelper::has(u"RegisterPage"_s));
    }
    QVERIFY(!StateHelper::has(u"LoginPage"_s));
    QCOMPARE(StateHelper::count(u"LoginPage"_s), 0);
}

// A core application is enough: the tests read route entries and need the event loop, but show no
// window.
QTEST_GUILESS_MAIN(TstNavigateFacade)
#include "tst_navigate_facade.moc"
