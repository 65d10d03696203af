// How long huge server covers hold the window, and what oversized answers and
// pictures cost in memory, run by hand: ./dev bench pictures [covers] [rounds]
// (build/bench/bench_pictures), or ./dev bench pictures --oversized.
//
// Stall: the stand-in serves a 5600 × 5600 PNG of noise over a soft gradient
// (some 25-35 MB, as large real covers are: not a flat picture that
// compresses to nothing); a window (software renderer) shows it in `covers`
// picture views at once (default 6, as a programme page's rows do), each at
// an address of its own so that nothing comes from a cache. A timer asks to
// run every 5 ms while they load; printed per round: the longest gap between
// two of its runs in the window thread's CPU time (its longest stall) and the
// time until every view showed its picture, then the medians.
//
// --oversized: each case in a process of its own, its memory read from
// /proc: an API answer of 200 MB (with its length, and chunked), a picture of
// 200 MB (with its length, and chunked), one of 20000 × 20000 pixels and one
// of 100000 frames. Printed per case: the outcome, the time it took, and how
// far the process's peak resident memory rose above where it stood before.
#include "support/LoopGaps.h"
#include "support/PictureBytes.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include "app/QmlRegistration.h"
#include "net/AppNet.h"
#include "ui/ImageUtils.h"
#include "ui/RoundedNetworkImage.h"

#include "BenchApp.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Noise of a few bits per channel over a gradient: the picture does not
// compress away, and its PNG stays inside the limit of a cover's bytes.
QByteArray noiseCover()
{
    QImage cover(5600, 5600, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int py = 0; py < cover.height(); ++py) {
        auto *line = reinterpret_cast<QRgb *>(cover.scanLine(py));
        for (int px = 0; px < cover.width(); ++px) {
            x = x * 1664525u + 1013904223u;
            const int noise = int(x >> 24);
            line[px] = qRgb((px / 22 + (noise & 0x07)) & 0xff, (py / 22 + ((noise >> 3) & 0x07)) & 0xff,
                            128 + ((noise >> 6) & 0x03));
        }
    }
    return pngOf(cover);
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const QByteArray &name)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QQuickWindow *showScene(QQmlApplicationEngine &engine, const QString &items)
{
    const QString qml = u"import QtQuick\nimport QtQuick.Window\nimport Heyin\n"
                        "Window { width: 480; height: 320; visible: true; color: \"white\"\n"
                        "  Flow { anchors.fill: parent; spacing: 8\n"_s
        + items + u"  }\n}\n"_s;
    engine.setNetworkAccessManagerFactory(&ImageCacheFactory::instance());
    registerQmlTypes(engine);
    engine.loadData(qml.toUtf8());
    auto *window = engine.rootObjects().isEmpty() ? nullptr
                                                 : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window)
        spinUntil([window] { return window->isExposed(); });
    return window;
}

int stalls(StandinServer &server, int covers, int rounds)
{
    const QByteArray cover = noiseCover();
    if (!server.serveMedia(u"image/noise-cover.png"_s, cover))
        return 1;
    const QString base = server.baseUrl().toString() + u"/media/image/noise-cover.png?bench="_s;
    std::printf("%d covers of 5600x5600 noise (%.1f MB each) per round, software renderer\n", covers,
                double(cover.size()) / 1e6);

    QList<qint64> stalls;
    QList<qint64> loads;
    for (int round = 0; round < rounds; ++round) {
        QString rows;
        for (int i = 0; i < covers; ++i)
            rows += u"NormalImage { width: 64; height: 64; radius: 5; url: \"%1%2-%3\" }\n"_s.arg(base).arg(round).arg(i);
        QQmlApplicationEngine engine;
        // The covers are answered once the window is up and being watched.
        server.delayNext(u"GET"_s, u"/media/image/noise-cover.png"_s, 500, covers);
        QQuickWindow *window = showScene(engine, rows);
        if (!window)
            return 1;
        QList<RoundedNetworkImage *> views = window->findChildren<RoundedNetworkImage *>();
        LoopGaps gaps;
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        const bool loaded = spinUntil(
            [&views] {
                return std::all_of(views.cbegin(), views.cend(), [](RoundedNetworkImage *view) {
                    return view->status() == RoundedNetworkImage::Ready && !view->drawnSize().isEmpty();
                });
            },
            120000);
        const qint64 stall = gaps.stop();
        const qint64 took = clock.elapsed();
        if (!loaded) {
            std::fprintf(stderr, "round %d: the covers did not load\n", round + 1);
            return 1;
        }
        stalls << stall;
        loads << took;
        std::printf("round %d: longest stall %lld ms, all shown after %lld ms\n", round + 1, stall, took);
        std::fflush(stdout);
        RoundedNetworkImage::clearMemoryCache();
    }
    std::printf("median: longest stall %lld ms, all shown after %lld ms\n", median(stalls), median(loads));
    return 0;
}

// ---- oversized answers and pictures ----

const QString kAnswerPath = u"/api/podcast-management/flutter-home/get-home-category-albums"_s;
constexpr qint64 kOversizedBytes = 200ll * 1000 * 1000;

struct Oversized
{
    QString name;
    QString what; // "answer" or "picture"
    QString path; // on the stand-in
    bool chunked = false;
};

QList<Oversized> oversizedCases()
{
    return {
        {u"answer-length"_s, u"answer"_s, kAnswerPath, false},
        {u"answer-chunked"_s, u"answer"_s, kAnswerPath, true},
        {u"picture-bytes-length"_s, u"picture"_s, u"/media/image/bytes-length.png"_s, false},
        {u"picture-bytes-chunked"_s, u"picture"_s, u"/media/image/bytes-chunked.png"_s, true},
        {u"picture-pixels"_s, u"picture"_s, u"/media/image/pixels.png"_s, false},
        {u"picture-frames"_s, u"picture"_s, u"/media/image/frames.gif"_s, false},
    };
}

// The parent's side of a case: what the server serves for it.
bool prepare(StandinServer &server, const Oversized &c)
{
    if (c.what == u"answer" || c.name.startsWith(u"picture-bytes"))
        return server.oversizedNext(u"GET"_s, c.path, c.what == u"answer" ? R"({"items":[]})" : "GIF89a",
                                    kOversizedBytes, c.chunked);
    if (c.name == u"picture-pixels") {
        QImage wide(20000, 20000, QImage::Format_Mono);
        wide.fill(1);
        return server.serveMedia(c.path.mid(7), pngOf(wide));
    }
    return server.serveMedia(c.path.mid(7), manyFrameGif(100000));
}

QCoro::Task<> ask(AppNet &net, QString path, std::optional<NetResult> *out)
{
    *out = co_await net.get(std::move(path));
}

// The child's side: one case, its outcome, time and peak memory.
int runCase(const QString &baseUrl, const Oversized &c)
{
    spin(200);
    const qint64 before = statusKiB("VmRSS");
    QElapsedTimer clock;
    clock.start();
    QString outcome;
    if (c.what == u"answer") {
        AppNetOptions options;
        options.baseUrl = QUrl(baseUrl);
        options.retryDelay = std::chrono::milliseconds(0);
        AppNet net(options);
        std::optional<NetResult> result;
        auto task = ask(net, c.path, &result);
        if (!spinUntil([&] { return result.has_value(); }, 300000))
            return 1;
        outcome = result->ok() ? u"answer taken (%1 items)"_s.arg(result->object().value(u"items"_s).toArray().size())
                               : u"refused: "_s + result->failure().message.value_or(QString());
    } else {
        QQmlApplicationEngine engine;
        QQuickWindow *window
            = showScene(engine, u"RoundedNetworkImage { width: 64; height: 64; source: \"%1%2\" }\n"_s.arg(baseUrl, c.path));
        if (!window)
            return 1;
        auto *view = window->findChild<RoundedNetworkImage *>();
        if (!spinUntil([view] { return view->status() == RoundedNetworkImage::Ready
                                       || view->status() == RoundedNetworkImage::Error; },
                       300000))
            return 1;
        outcome = view->status() == RoundedNetworkImage::Ready ? u"decoded and shown"_s : u"fallback picture"_s;
    }
    const qint64 took = clock.elapsed();
    const qint64 peak = statusKiB("VmHWM");
    std::printf("%-22s %-28s %6lld ms, peak memory +%lld MB\n", qPrintable(c.name), qPrintable(outcome), took,
                (peak - before) / 1024);
    return 0;
}

int oversized(StandinServer &server, const QString &self)
{
    std::printf("each case in a process of its own; the rise of its peak resident memory\n");
    std::fflush(stdout);
    for (const Oversized &c : oversizedCases()) {
        if (!prepare(server, c))
            return 1;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(self, {u"--oversized-case"_s, c.name, server.baseUrl().toString()});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: the case did not finish\n", qPrintable(c.name));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TempAppDirs dirs;
    if (args.value(0) == u"--oversized-case") {
        for (const Oversized &c : oversizedCases()) {
            if (c.name == args.value(1))
                return runCase(args.value(2), c);
        }
        return 2;
    }
    StandinServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the stand-in did not start\n%s\n", qPrintable(server.output()));
        return 1;
    }
    if (args.value(0) == u"--oversized")
        return oversized(server, app.applicationFilePath());
    const int covers = args.size() > 0 ? qMax(1, args.at(0).toInt()) : 6;
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    return stalls(server, covers, rounds);
}
