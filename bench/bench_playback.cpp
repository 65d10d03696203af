// What playing and idling cost, run by hand on an X server (./dev bench
// playback gives it an Xvfb of its own): build/bench/bench_playback
// [--idle|--player|--hidden] [seconds per window] [rounds] (--idle: the idle
// rows alone; --player: the player page's playing rows alone; --hidden: the
// window unmapped and minimised, beside the player page focused).
//
// The app runs in this process as it starts for a listener (the same start-up
// steps, the stand-in server started here), with Qt Quick's software
// renderer unless HEYIN_BENCH_GL is set. Each round, in alternating order,
// plays the same 12.7-minute MP3 (the stand-in's voices joined, a local
// file) with the app on the player page, the home and the settings page (no
// cover there) and, over the same seconds beside each of them, with
// `gst-launch-1.0 playbin` (the floor); it prints the CPU per minute of each
// and the app/floor ratios. Measured side by side, a machine that gets
// busier or calmer between windows moves both figures alike. Both use the
// same audio sink ("fakesink sync=true" unless HEYIN_AUDIO_SINK says
// otherwise): the machine may have no sound server. The player and settings
// pages are measured twice, with the window focused (as a listener's window
// in front) and unfocused (behind another window): the app draws and ticks
// differently in each. The player page is also left playing in a window
// taken off the screen, unmapped (another workspace) and minimised, as a
// window manager does both (the bench does it itself: no window manager
// runs on its X server). Then, paused, it idles on the home (focused: the
// banner carousel runs; unfocused: it stands), a programme page listing 100
// episodes (10 loaded, more to come), the player page and the settings page,
// each window starting 5 s after arriving, and prints the frames per second
// and the CPU per minute of each (medians of the rounds). CPU is the whole
// process's (every thread, GStreamer's included). With --idle only the idle
// rows run. HEYIN_BENCH_UNPACED=1 draws the carousel's timed slides at the
// window's full pace (as before they were paced), for a before-and-after pair.
#include "BenchStats.h"
#include "../tests/program/ProgrammeShapes.h"
#include "support/StandinServer.h"

#include "app/AppStartup.h"
#include "app/MivoApp.h"
#include "base/AppZone.h"
#include "bean/MediaItem.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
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
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <xcb/xcb.h>
#include <functional>
#include <map>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// CPU seconds a process has used so far (user + system, all threads).
double cpuSeconds(const QString &pid)
{
    QFile stat(u"/proc/"_s + pid + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces: state is field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of this process's main (GUI) thread: what drawing and the
// bindings cost, apart from GStreamer's threads. Read from the thread's own
// clock (to the nanosecond: /proc counts in 10-ms ticks, as much as an idle
// window costs); called on the main thread.
double mainThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Times this process's main (GUI) thread went to sleep and was woken so far
// (its voluntary context switches): each wake-up costs the thread the
// kernel's round trip and Qt's event loop turn besides the work it was woken
// for. Called on the main thread.
long mainThreadWakeups()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// CPU seconds of this whole process so far, every thread, to the nanosecond.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// CPU seconds of each of this process's threads so far, summed by thread
// name (GStreamer names its streaming threads after their pads).
std::map<std::string, double> threadSeconds()
{
    std::map<std::string, double> out;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir tasks(u"/proc/"_s + self + u"/task"_s);
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + u"/comm"_s));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const std::string name = comm.readAll().trimmed().toStdString();
        out[name] += cpuSeconds(self + u"/task/"_s + tid);
    }
    return out;
}

// The bytes of an MP3 file without its first frame when that frame is a
// LAME/Xing "Info" or "Xing" header: joined files would otherwise report the
// first file's length as the whole file's, and the app would take every
// position past it for the item's end (and report it each second).
QByteArray withoutInfoFrame(const QByteArray &data)
{
    if (data.size() < 64 || uchar(data[0]) != 0xFF || (uchar(data[1]) & 0xE6) != 0xE2)
        return data; // no Layer III frame at the start
    const uchar b1 = uchar(data[1]), b2 = uchar(data[2]);
    const int version = (b1 >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    static const int mpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int bitrateIndex = b2 >> 4, rateIndex = (b2 >> 2) & 3;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || version == 1)
        return data;
    const int kbps = version == 3 ? mpeg1[bitrateIndex] : mpeg2[bitrateIndex];
    const int rate = rates[version == 3 ? 2 : version == 2 ? 1 : 0][rateIndex];
    const int size = (version == 3 ? 144 : 72) * kbps * 1000 / rate + ((b2 >> 1) & 1);
    const QByteArray first = data.left(size);
    if (!first.contains("Info") && !first.contains("Xing"))
        return data;
    return data.mid(size);
}

struct Window
{
    double cpuPerMinute = 0; // seconds
    double framesPerSecond = 0;
    double playedSeconds = 0; // how far playback went over the window
    double mainThreadPerMinute = 0; // seconds, the GUI thread's share
    double mainWakeupsPerSecond = 0; // the GUI thread's
    std::map<std::string, double> threadsPerMinute; // seconds, by thread name
    double floorPerMinute = 0; // seconds, gst-launch-1.0 playbin's beside the app
};

class Bench
{
public:
    int seconds = 30;
    QString sink;
    MivoApp *app = nullptr;
    QQuickWindow *window = nullptr;
    int frames = 0;
    AudioPlayerService *service = nullptr;

    RouteEntry *route() const
    {
        auto *stack = window->findChild<QQuickItem *>(u"pageStack"_s);
        auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return page ? qobject_cast<RouteEntry *>(page->property("route").value<QObject *>()) : nullptr;
    }
    bool settled() const
    {
        auto *stack = window->findChild<QQuickItem *>(u"pageStack"_s);
        return stack && !stack->property("busy").toBool();
    }
    bool home()
    {
        // Back to the home that is there: a new one restores the play
        // history over what plays.
        auto *stack = window->findChild<QQuickItem *>(u"pageStack"_s);
        while (settled() && route() && route()->location() != u"/"_s && stack->property("depth").toInt() > 1) {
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

    // Gives the window the keyboard focus, as a click on it or the window
    // manager would, or takes it away (to the screen's root, as when another
    // window comes to the front): the app is active only with it.
    bool focus(bool on)
    {
        // Set with the server's own time: Qt's last event time may be older
        // than the last change made here, and X ignores a change older than
        // the one before.
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_POINTER_ROOT,
                                on ? xcb_window_t(window->winId()) : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT),
                                XCB_CURRENT_TIME);
            xcb_flush(x11->connection());
        }
        const Qt::ApplicationState wanted = on ? Qt::ApplicationActive : Qt::ApplicationInactive;
        return spinUntil([&] { return QGuiApplication::applicationState() == wanted; }, 5000);
    }

    // Takes the window off the screen as a window manager does, or puts it
    // back: unmapped (another workspace), or also marked iconic (minimised;
    // Qt then reports the window minimised). Under the bench's bare X server
    // no window manager does it. True once the app sees the window as it is.
    bool mapped(bool on, bool iconic = false)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return false;
        xcb_connection_t *c = x11->connection();
        const auto window = xcb_window_t(this->window->winId());
        const xcb_atom_t wmState = atom(c, "WM_STATE");
        // ICCCM's WM_STATE: 1 normal, 3 iconic; no icon window.
        const uint32_t state[2] = {on ? 1u : (iconic ? 3u : 1u), XCB_NONE};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
        if (on)
            xcb_map_window(c, window);
        else
            xcb_unmap_window(c, window);
        xcb_flush(c);
        return spinUntil([&] {
            const bool minimised = this->window->visibility() == QWindow::Minimized;
            return on ? this->window->isExposed() && !minimised
                      : !this->window->isExposed() && minimised == iconic;
        }, 5000);
    }

    static xcb_atom_t atom(xcb_connection_t *c, const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t out = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return out;
    }

    // The app's cost over one window, after a settling pause. With a file,
    // gst-launch-1.0 playbin plays it beside the app and its cost over the
    // same window is the floor.
    Window measureApp(const QUrl &floorFile = {}, int settleMs = 2000)
    {
        QProcess gst;
        if (!floorFile.isEmpty()) {
            gst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            gst.setStandardOutputFile(QProcess::nullDevice());
            gst.start(u"gst-launch-1.0"_s,
                      {u"-q"_s, u"playbin"_s, u"uri="_s + floorFile.toString(), u"audio-sink="_s + sink});
            if (!gst.waitForStarted()) {
                std::fprintf(stderr, "gst-launch-1.0 did not start\n");
                std::exit(1);
            }
        }
        const QString floorPid = QString::number(gst.processId());
        spin(settleMs);
        const double floor0 = floorFile.isEmpty() ? 0 : cpuSeconds(floorPid);
        // Read first: reading every thread's /proc files costs the GUI thread
        // milliseconds, as much as a window at rest.
        const std::map<std::string, double> threads0 = threadSeconds();
        const double cpu0 = processSeconds();
        const double main0 = mainThreadSeconds();
        const long wakeups0 = mainThreadWakeups();
        const int frames0 = frames;
        const qint64 position0 = service->currentPosition();
        QElapsedTimer clock;
        clock.start();
        spin(seconds * 1000);
        const double elapsed = clock.nsecsElapsed() / 1e9;
        Window out{(processSeconds() - cpu0) * 60 / elapsed, (frames - frames0) / elapsed,
                   (service->currentPosition() - position0) / 1000.0, (mainThreadSeconds() - main0) * 60 / elapsed, 0, {}, 0};
        out.mainWakeupsPerSecond = double(mainThreadWakeups() - wakeups0) / elapsed;
        if (!floorFile.isEmpty()) {
            out.floorPerMinute = (cpuSeconds(floorPid) - floor0) * 60 / elapsed;
            gst.kill();
            gst.waitForFinished();
        }
        // A thread that ended during the window is missing here: its time is
        // in the process's total only.
        for (const auto &[name, seconds] : threadSeconds()) {
            const auto before = threads0.find(name);
            out.threadsPerMinute[name] = (seconds - (before == threads0.end() ? 0 : before->second)) * 60 / elapsed;
        }
        return out;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir profile;
    useFirstStartEnvironment(profile);

    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(u"heyin"_s);
    QGuiApplication::setApplicationName(u"heyin"_s);

    Bench bench;
    QStringList args = application.arguments();
    // --idle: only the idle rows (the playing rounds take minutes).
    const bool idleOnly = args.removeAll(u"--idle"_s) > 0;
    // --player: the player page's rows alone (old and new builds in turn).
    const bool playerOnly = args.removeAll(u"--player"_s) > 0;
    // --hidden: the window unmapped and minimised, beside the player page focused.
    const bool hiddenOnly = args.removeAll(u"--hidden"_s) > 0;
    bench.seconds = args.size() > 1 ? args.at(1).toInt() : 30;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 3;
    bench.sink = qEnvironmentVariable("HEYIN_AUDIO_SINK");

    StandinServer server;
    if (!startStandinForApp(server))
        return 1;
    const QString programme = makeProgramme(server, u"bench-programme/100"_s, 100);

    bench.app = QCoro::waitFor(AppStartup::run());
    if (!bench.app || !(bench.window = bench.app->window())) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    bench.window->resize(1280, 800);
    QObject::connect(bench.window, &QQuickWindow::frameSwapped, [&bench] { ++bench.frames; });
    if (!bench.home()) {
        std::fprintf(stderr, "no home\n");
        return 1;
    }

    AudioPlayerService *service = AppUtils::instance().audioService;
    bench.service = service;
    const QString episode = StandinServer::seedId(u"episode/1/45"_s);
    // The stand-in's voices last 36-50 s each: three rounds of all six, one
    // after the other in one file (MP3 frames join as they are), last about
    // 12.7 minutes, long enough for every window.
    const QString file = profile.path() + u"/bench-voices.mp3"_s;
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        for (int pass = 0; pass < 3; ++pass) {
            for (int voice = 1; voice <= 6; ++voice) {
                QFile in(QStringLiteral(HEYIN_MEDIA_DIR "/voice-%1.mp3").arg(voice));
                if (!in.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "cannot read %s\n", qPrintable(in.fileName()));
                    return 1;
                }
                out.write(withoutInfoFrame(in.readAll()));
            }
        }
    }
    const QUrl url = QUrl::fromLocalFile(file);
    MediaItem item;
    item.id = url.toString();
    item.title = u"bench"_s;
    item.duration = 762;
    item.extras.insert(MediaItemKeys::playingEpisodeId, episode);
    item.extras.insert(MediaItemKeys::playingPodcastId, StandinServer::seedId(u"podcast/1"_s));
    // A cover from the stand-in, as an episode has: the player page turns it.
    item.extras.insert(MediaItemKeys::playingAlbumIcon, QString(server.baseUrl().toString() + u"/media/image/cover-03.png"_s));
    // The home may restore the play history (from the first play's report)
    // over the queue, paused: each window plays the bench's file again.
    const auto ensurePlaying = [&] {
        const std::optional<MediaItem> current = service->currentMediaItem();
        if (!current || current->id != item.id)
            QCoro::waitFor(done(service->playNewQueue({item}, 0)));
        else if (!service->isPlaying())
            QCoro::waitFor(done(service->play()));
        return spinUntil([&] { return service->isPlaying(); });
    };
    if (!ensurePlaying()) {
        std::fprintf(stderr, "the app does not play\n");
        return 1;
    }

    struct Place
    {
        const char *name;
        std::function<bool()> go;
    };
    const QVariantMap programmeArgs{{u"CategoryId"_s, programme}};
    const auto focused = [&](bool on, const std::function<bool()> &go) {
        return [&bench, on, go] { return bench.mapped(true) && go() && bench.focus(on); };
    };
    // The player page left on screen, then the window taken off it.
    const auto hidden = [&](bool iconic) {
        return [&bench, iconic] {
            return bench.mapped(true) && bench.home() && bench.open(u"/play/audio"_s) && bench.mapped(false, iconic);
        };
    };
    const auto player = [&] { return bench.home() && bench.open(u"/play/audio"_s); };
    const auto settings = [&] { return bench.home() && bench.open(u"/mine/setting"_s); };
    const auto home = [&] { return bench.home(); };
    std::vector<Place> playing{
        {"player page, focused", focused(true, player)},
        {"player page, unfocused", focused(false, player)},
        {"home", focused(false, home)},
        {"settings page, focused", focused(true, settings)},
        {"settings page, unfocused", focused(false, settings)},
        {"window unmapped", hidden(false)},
        {"window minimised", hidden(true)},
    };
    if (playerOnly)
        playing.resize(2);
    if (hiddenOnly)
        playing = {playing.front(), playing.at(playing.size() - 2), playing.back()};
    const std::vector<Place> idle{
        {"home, focused", focused(true, home)},
        {"home, unfocused", focused(false, home)},
        {"100-row list", focused(false, [&] {
             return bench.home() && bench.open(u"/program/details"_s, programmeArgs);
         })},
        {"paused player", focused(false, player)},
        {"settings page", focused(false, settings)},
    };

    {
        QFile load(u"/proc/loadavg"_s);
        if (load.open(QIODevice::ReadOnly))
            std::printf("load average at start: %s", load.readAll().constData());
    }
    std::printf("%d s windows, %d rounds, sink \"%s\", %s renderer\n", bench.seconds, rounds, qPrintable(bench.sink),
                qEnvironmentVariableIsSet("HEYIN_BENCH_GL") ? "OpenGL" : "software");

    // Paused, each place in turn (the first one moving along each round),
    // measured from 5 s after arriving.
    const auto idleRows = [&] {
        QCoro::waitFor(done(service->pause()));
        std::printf("\nidle (paused), %d s each from 5 s after arriving:\n", bench.seconds);
        std::map<std::string, std::vector<double>> idleCpu, idleMain, idleFps;
        for (int round = 0; round < rounds; ++round) {
            std::printf("round %d", round + 1);
            for (std::size_t k = 0; k < idle.size(); ++k) {
                const Place &place = idle.at((k + std::size_t(round)) % idle.size());
                if (!place.go()) {
                    std::fprintf(stderr, "could not open the %s\n", place.name);
                    return false;
                }
                const Window w = bench.measureApp({}, 5000);
                idleCpu[place.name].push_back(w.cpuPerMinute * 1000);
                idleMain[place.name].push_back(w.mainThreadPerMinute * 1000);
                idleFps[place.name].push_back(w.framesPerSecond);
                std::printf("; %s %.0f ms (GUI %.0f, %.2f fps)", place.name, w.cpuPerMinute * 1000,
                            w.mainThreadPerMinute * 1000, w.framesPerSecond);
                std::fflush(stdout);
            }
            std::printf("\n");
        }
        std::printf("idle, medians of %d rounds:\n", rounds);
        for (const Place &place : idle)
            std::printf("  %s: %.2f fps, %.0f ms CPU per minute (GUI thread %.0f ms)\n", place.name,
                        median(idleFps[place.name]), median(idleCpu[place.name]), median(idleMain[place.name]));
        std::fflush(stdout);
        return true;
    };
    // The idle rows alone, paused after playing a while as they are after
    // the playing rows.
    if (idleOnly) {
        spin(15000);
        const bool ok = idleRows();
        delete bench.app;
        return ok ? 0 : 1;
    }

    std::map<std::string, std::vector<double>> ratios, appCpu, appFps, floorCpu, mainCpu, mainWakeups;
    for (int round = 0; round < rounds; ++round) {
        // The places in turn, the first one moving along each round.
        std::map<std::string, Window> got;
        for (std::size_t k = 0; k < playing.size(); ++k) {
            const Place &place = playing.at((k + std::size_t(round)) % playing.size());
            if (!place.go() || !ensurePlaying()) {
                std::fprintf(stderr, "could not open the %s or play there\n", place.name);
                return 1;
            }
            got[place.name] = bench.measureApp(url);
        }
        std::printf("round %d", round + 1);
        for (const Place &place : playing) {
            const Window w = got[place.name];
            appCpu[place.name].push_back(w.cpuPerMinute);
            appFps[place.name].push_back(w.framesPerSecond);
            mainCpu[place.name].push_back(w.mainThreadPerMinute);
            mainWakeups[place.name].push_back(w.mainWakeupsPerSecond);
            floorCpu[place.name].push_back(w.floorPerMinute);
            ratios[place.name].push_back(w.cpuPerMinute / w.floorPerMinute);
            std::printf("; %s %.2f s/min beside playbin %.2f (%.1fx, %.1f fps, played %.0f s)", place.name,
                        w.cpuPerMinute, w.floorPerMinute, ratios[place.name].back(), w.framesPerSecond,
                        w.playedSeconds);
        }
        std::printf("\n");
        // Where each place's time went, by thread (those above 10 ms a minute).
        for (const Place &place : playing) {
            std::printf("  %s by thread:", place.name);
            for (const auto &[name, perMinute] : got[place.name].threadsPerMinute) {
                if (perMinute >= 0.01)
                    std::printf(" %s %.2f", name.c_str(), perMinute);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    std::printf("\nplaying, medians of %d rounds:\n", rounds);
    for (const Place &place : playing)
        std::printf("  app on the %s: %.2f s CPU per minute (GUI thread %.2f, woken %.1f times a second), %.1f fps; "
                    "playbin beside it %.2f; %.2fx playbin (paired)\n",
                    place.name, median(appCpu[place.name]), median(mainCpu[place.name]),
                    median(mainWakeups[place.name]), median(appFps[place.name]), median(floorCpu[place.name]),
                    median(ratios[place.name]));

    if (playerOnly || hiddenOnly) {
        delete bench.app;
        return 0;
    }
    if (!idleRows())
        return 1;
    delete bench.app;
    return 0;
}
