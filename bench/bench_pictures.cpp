// How long a huge server cover holds the window, run by hand: ./dev bench
// pictures (build/bench/bench_pictures [covers] [rounds]).
//
// The stand-in serves a 5600 × 5600 PNG; a window (software renderer) shows
// it in `covers` picture views at once (default 6, as a programme page's
// rows do), each at an address of its own so that nothing comes from a
// cache. A timer asks to run every 5 ms while they load; printed per round:
// the longest gap between two of its runs (the window's longest stall) and
// the time until every view showed its picture, then the medians.
#include "support/LoopGaps.h"
#include "support/StandinServer.h"
#include "support/TempAppDirs.h"

#include "app/QmlRegistration.h"
#include "ui/ImageUtils.h"
#include "ui/RoundedNetworkImage.h"

#include "BenchApp.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QByteArray hugeCover()
{
    QImage huge(5600, 5600, QImage::Format_RGB32);
    huge.fill(QColor(40, 120, 200));
    QPainter(&huge).fillRect(0, 0, 2800, 5600, QColor(220, 90, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "png");
    return png;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int covers = argc > 1 ? qMax(1, atoi(argv[1])) : 6;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    TempAppDirs dirs;
    StandinServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the stand-in did not start\n%s\n", qPrintable(server.output()));
        return 1;
    }
    if (!server.serveMedia(u"image/huge-cover.png"_s, hugeCover()))
        return 1;
    const QString base = server.baseUrl().toString() + u"/media/image/huge-cover.png?bench="_s;
    std::printf("%d covers of 5600x5600 per round, software renderer\n", covers);

    QList<qint64> stalls;
    QList<qint64> loads;
    for (int round = 0; round < rounds; ++round) {
        QString rows;
        for (int i = 0; i < covers; ++i) {
            rows += u"NormalImage { width: 64; height: 64; radius: 5; url: \"%1%2-%3\" }\n"_s.arg(base).arg(round).arg(i);
        }
        const QString qml = u"import QtQuick\nimport QtQuick.Window\nimport Heyin\n"
                            "Window { width: 480; height: 320; visible: true; color: \"white\"\n"
                            "  Flow { anchors.fill: parent; spacing: 8\n"_s
            + rows + u"  }\n}\n"_s;
        QQmlApplicationEngine engine;
        engine.setNetworkAccessManagerFactory(&ImageCacheFactory::instance());
        registerQmlTypes(engine);
        // The covers are answered once the window is up and being watched.
        server.delayNext(u"GET"_s, u"/media/image/huge-cover.png"_s, 500, covers);
        engine.loadData(qml.toUtf8());
        auto *window = engine.rootObjects().isEmpty() ? nullptr
                                                     : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window)
            return 1;
        spinUntil([window] { return window->isExposed(); });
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
            60000);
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
