// How long one Tab takes, run by hand: build/bench/bench_tab_walk [tabs]
// (offscreen; ./dev bench tabwalk).
//
// The app runs in this process as it starts for a listener (a fresh profile,
// the stand-in server in its own process, Qt Quick's software renderer) in a
// 1280x800 window: the wide home, with the rail, the banner carousel and the
// recommend tab's rows, the page with the most stops. Once its requests have
// ended, Tab is pressed through the window N times (default 300, round the
// page more than once) and the time from each key to the focus having moved
// is printed: the median, the 90th percentile and the slowest, in ms, and the
// number of stops met.
#include "support/StandinServer.h"

#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "base/AppZone.h"
#include "nav/NavigateUtils.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"

#include "BenchApp.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QQuickItem *currentPage(QQuickWindow *window)
{
    auto *stack = window->findChild<QQuickItem *>(u"pageStack"_s);
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

bool atHome(QQuickWindow *window)
{
    auto *stack = window->findChild<QQuickItem *>(u"pageStack"_s);
    QQuickItem *page = currentPage(window);
    auto *route = page ? qobject_cast<RouteEntry *>(page->property("route").value<QObject *>()) : nullptr;
    return stack && !stack->property("busy").toBool() && route && route->location() == u"/"_s;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir profile;
    useFirstStartEnvironment(profile);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);
    const QStringList args = application.arguments();
    const int tabs = args.size() > 1 ? qMax(10, args.at(1).toInt()) : 300;

    StandinServer server;
    if (!startStandinForApp(server))
        return 1;
    MivoApp *app = QCoro::waitFor(AppStartup::run());
    QQuickWindow *window = app ? app->window() : nullptr;
    if (!window) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    window->resize(1280, 800);
    window->show();
    // The home with its data in: no request under way for a second.
    QElapsedTimer calm;
    calm.start();
    const bool home = spinUntil([&] {
        if (!atHome(window) || AppNet::instance().requestsUnderWay() != 0)
            calm.restart();
        return calm.elapsed() >= 1000;
    }, 60000);
    if (!home) {
        std::fprintf(stderr, "no home\n");
        return 1;
    }
    spin(2000);

    QList<double> times;
    QSet<QQuickItem *> stops;
    QElapsedTimer clock;
    for (int i = 0; i < tabs; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        clock.start();
        QGuiApplication::sendEvent(window, &press);
        times << clock.nsecsElapsed() / 1e6;
        QGuiApplication::sendEvent(window, &release);
        stops << window->activeFocusItem();
        // What the move set off (the mark, a scroll into view) is drawn
        // before the next key, as between a listener's keys.
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const auto at = [&times](double share) { return times.at(qMin(times.size() - 1, qsizetype(times.size() * share))); };
    std::printf("wide home 1280x800, %d Tabs over %lld stops: median %.2f ms, 90%% %.2f ms, slowest %.2f ms\n", tabs,
                static_cast<long long>(stops.size()), at(0.5), at(0.9), times.constLast());
    delete app;
    return 0;
}
