// What the app keeps in memory, run by hand on an X server (./dev bench
// memory gives it an Xvfb of its own): build/bench/bench_memory [openings].
//
// The app runs in this process as it starts for a listener (the same start-up
// steps, a fresh profile, the stand-in server in its own process), with Qt
// Quick's software renderer unless HEYIN_BENCH_GL is set, in a 1280x800
// window. Prints the resident memory (VmRSS) and where it is (heap and
// anonymous maps, fonts, libraries, shared pixmaps, the rest) at four points:
// idle on the home 5 s after the first frame, after the programme page was
// opened and closed once, after N openings of the player page and after N
// openings of the programme page (default 50), with the growth per opening.
// Also prints what malloc holds in use, so that pieces of freed heap the
// allocator keeps are told from live objects.
#include "support/StandinServer.h"

#include "app/AppMemory.h"
#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "base/AppZone.h"
#include "bean/MediaItem.h"
#include "nav/NavigateUtils.h"
#include "nav/RouteEntry.h"
#include "net/AppNet.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

#include "BenchApp.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Resident memory by kind of mapping, in KiB, from /proc/self/smaps.
struct Breakdown
{
    std::map<std::string, double> kinds;
    std::map<std::string, double> libraries;
    double total = 0;
};

Breakdown breakdown()
{
    Breakdown out;
    // Files under /proc have no size: read to the end, not while !atEnd().
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return out;
    QByteArray path;
    for (const QByteArray &raw : smaps.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.contains(':') || (line.at(0) >= '0' && line.at(0) <= '9') || (line.at(0) >= 'a' && line.at(0) <= 'f')) {
            // "start-end perms offset dev inode   path": a new mapping.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 5 && fields.at(0).contains('-')) {
                path = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray();
                continue;
            }
        }
        if (!line.startsWith("Rss:"))
            continue;
        const double kib = line.mid(4).trimmed().split(' ').value(0).toDouble();
        std::string kind;
        if (path.isEmpty() || path == "[heap]" || path.startsWith("[anon"))
            kind = "heap and anonymous";
        else if (path.endsWith(".ttc") || path.endsWith(".ttf") || path.endsWith(".otf"))
            kind = "fonts";
        else if (path.contains(".so")) {
            kind = "libraries";
            out.libraries[path.mid(path.lastIndexOf('/') + 1).toStdString()] += kib;
        } else if (path.startsWith("/dev/shm") || path.startsWith("/memfd") || path.startsWith("/SYSV"))
            kind = "shared (pixmaps)";
        else if (path.startsWith("[stack"))
            kind = "stacks";
        else
            kind = "other files";
        out.kinds[kind] += kib;
        out.total += kib;
    }
    return out;
}

double rssMib()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

void report(const char *when)
{
    const Breakdown b = breakdown();
    const struct mallinfo2 info = mallinfo2();
    std::printf("%s: %.1f MiB resident (malloc: %.1f MiB in use, %.1f MiB free inside its arenas)\n", when, rssMib(),
                double(info.uordblks + info.hblkhd) / (1 << 20), double(info.fordblks) / (1 << 20));
    for (const auto &[kind, kib] : b.kinds)
        std::printf("    %-22s %7.1f MiB\n", kind.c_str(), kib / 1024);
    std::vector<std::pair<double, std::string>> libraries;
    for (const auto &[name, kib] : b.libraries)
        libraries.emplace_back(kib, name);
    std::sort(libraries.rbegin(), libraries.rend());
    std::printf("    largest libraries:");
    for (size_t i = 0; i < std::min<size_t>(6, libraries.size()); ++i)
        std::printf(" %s %.1f", libraries[i].second.c_str(), libraries[i].first / 1024);
    std::printf(" (MiB)\n");
    std::fflush(stdout);
}

class Bench
{
public:
    QQuickWindow *window = nullptr;

    QQuickItem *stack() const { return window->findChild<QQuickItem *>(u"pageStack"_s); }
    RouteEntry *route() const
    {
        auto *page = stack() ? stack()->property("currentItem").value<QQuickItem *>() : nullptr;
        return page ? qobject_cast<RouteEntry *>(page->property("route").value<QObject *>()) : nullptr;
    }
    bool settled() const { return stack() && !stack()->property("busy").toBool(); }
    bool home()
    {
        while (settled() && route() && route()->location() != u"/"_s && stack()->property("depth").toInt() > 1) {
            NavigateUtils::instance().pop();
            spinUntil([&] { return settled(); });
        }
        if (route() && route()->location() == u"/"_s)
            return true;
        AppZone::spawn(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s));
        // Signed out, the home's subscription tab meets a 401 and opens the
        // sign-in page over the home once.
        return spinUntil([&] {
            if (settled() && route() && route()->location() == u"/login/main"_s)
                NavigateUtils::instance().pop();
            return settled() && route() && route()->location() == u"/"_s;
        });
    }
    bool open(const QString &location, const QVariant &args = {})
    {
        QMetaObject::invokeMethod(window, "openRoute", Q_ARG(QVariant, location), Q_ARG(QVariant, args));
        return spinUntil([&] { return settled() && route() && route()->location() == location; });
    }
    // Opens the page, lets it load its data and show its pictures, and goes
    // back to the home.
    bool visit(const QString &location, const QVariant &args = {})
    {
        if (!open(location, args))
            return false;
        spin(1500);
        return home();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    AppMemory::limitArenas();
    QTemporaryDir profile;
    useFirstStartEnvironment(profile);
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);
    const QStringList args = application.arguments();
    const int openings = args.size() > 1 ? qMax(2, args.at(1).toInt()) : 50;

    StandinServer server;
    if (!startStandinForApp(server))
        return 1;
    Bench bench;
    MivoApp *app = QCoro::waitFor(AppStartup::run());
    if (!app || !(bench.window = app->window())) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    bench.window->resize(1280, 800);
    bool framed = false;
    QObject::connect(bench.window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
    if (!spinUntil([&] { return framed; }) || !bench.home()) {
        std::fprintf(stderr, "no home\n");
        return 1;
    }
    std::printf("%s renderer, 1280x800, %d openings\n",
                qEnvironmentVariableIsSet("HEYIN_BENCH_GL") ? "OpenGL" : "software", openings);
    spin(5000);
    report("idle on the home, 5 s after the first frame");

    const QVariantMap programme{{u"CategoryId"_s, StandinServer::seedId(u"podcast/1"_s)}};
    if (!bench.visit(u"/program/details"_s, programme)) {
        std::fprintf(stderr, "could not open the programme page\n");
        return 1;
    }
    spin(3000);
    report("after the programme page opened and closed once");

    // The player page shows what is queued: an episode of the stand-in, paused.
    AudioPlayerService *service = AppUtils::instance().audioService;
    MediaItem item;
    const QString episode = StandinServer::seedId(u"episode/1/45"_s);
    item.id = server.url(u"/media/audio/"_s + episode + u".mp3"_s).toString();
    item.title = u"bench"_s;
    item.duration = 40;
    item.extras.insert(MediaItemKeys::playingEpisodeId, episode);
    item.extras.insert(MediaItemKeys::playingPodcastId, StandinServer::seedId(u"podcast/1"_s));
    QCoro::waitFor(done(service->playNewQueue({item}, 0)));
    spinUntil([&] { return service->isPlaying(); }, 10000);
    QCoro::waitFor(done(service->pause()));

    const auto repeat = [&](const char *name, const QString &location, const QVariant &routeArgs) {
        // The first openings fill the caches a page uses (pictures, the QML
        // of its components): growth is counted from the second tenth on.
        const int warm = qMax(1, openings / 10);
        double from = 0;
        for (int i = 0; i < openings; ++i) {
            if (i == warm) {
                spin(1000);
                from = rssMib();
            }
            if (!bench.visit(location, routeArgs)) {
                std::fprintf(stderr, "could not open the %s\n", name);
                std::exit(1);
            }
        }
        spin(3000);
        const double to = rssMib();
        char when[160];
        std::snprintf(when, sizeof when, "after %d openings of the %s (%+.1f MiB over the last %d, %+.3f MiB each)",
                      openings, name, to - from, openings - warm, (to - from) / (openings - warm));
        report(when);
    };
    repeat("player page", u"/play/audio"_s, {});
    repeat("programme page", u"/program/details"_s, programme);
    delete app;
    return 0;
}
