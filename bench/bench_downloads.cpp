// Throughput of the download manager against curl on the same URL, run by
// hand: build/bench/bench_downloads [megabytes]. A loopback media server in a
// thread of its own serves a generated file; the manager fetches it, then
// curl does; both rates, their ratio and the resident memory are printed.
#include "../tests/downloads/MediaTestServer.h"

#include "db/DatabaseHelper.h"
#include "service/download_manager_service.h"
#include "service/download_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const qint64 size = megabytes * 1000 * 1000;

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);

    QThread serverThread;
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    serverThread.start();
    MediaTestServer *server = nullptr;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            server = new MediaTestServer;
            server->addGeneratedFile("/media/audio/bench.mp3", size);
            server->start();
        },
        Qt::BlockingQueuedConnection);
    const QUrl url = server->url("/media/audio/bench.mp3");

    auto &manager = DownloadManagerService::instance();
    manager.setPlayRecordSender([](QVariantMap) -> QCoro::Task<> { co_return; });
    LocalAudioBean record;
    record.episodeId = u"bench"_s;
    record.name = u"bench"_s;
    record.pathUrl = url.toString();

    const qint64 rssBefore = residentKiB();
    qint64 rssPeak = rssBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPeak = qMax(rssPeak, residentKiB()); });
    sampler.start(100);

    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(manager.addTask(record));
    while (!manager.isInDownloadedIds(u"bench"_s)) {
        if (manager.task(u"bench"_s) && manager.task(u"bench"_s)->status == DownloadStatus::failed) {
            std::fprintf(stderr, "download failed\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double managerSeconds = clock.nsecsElapsed() / 1e9;
    sampler.stop();

    QProcess curl;
    clock.restart();
    curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, home.path() + u"/curl.out"_s, url.toString()});
    curl.waitForFinished(-1);
    const double curlSeconds = clock.nsecsElapsed() / 1e9;

    const double managerRate = double(size) / managerSeconds / 1e6;
    const double curlRate = double(size) / curlSeconds / 1e6;
    std::printf("file: %lld MB\n", static_cast<long long>(megabytes));
    std::printf("download manager: %.1f MB/s (%.2f s)\n", managerRate, managerSeconds);
    std::printf("curl:             %.1f MB/s (%.2f s)\n", curlRate, curlSeconds);
    std::printf("ratio: %.2f (target >= 0.90)\n", managerRate / curlRate);
    std::printf("resident memory: %lld KiB before, %lld KiB peak while downloading\n",
                static_cast<long long>(rssBefore), static_cast<long long>(rssPeak));

    QMetaObject::invokeMethod(&serverContext, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    DownloadManagerService::resetInstanceForTests();
    DatabaseHelper::instance().close();
    return 0;
}
