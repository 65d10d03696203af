// Throughput of the download manager against curl, run by hand:
// build/bench/bench_downloads [megabytes] [pairs]. The stand-in server serves
// a real file made for the run in its temporary folder (200 MB by default);
// each pair downloads it once with the manager and once with curl, in
// alternating order (whoever goes first meets colder caches), and deletes
// both copies. Prints every pair's ratio and the median ratio.
#include "BenchStats.h"
#include "support/StandinServer.h"

#include "db/DatabaseHelper.h"
#include "service/download/DownloadManagerService.h"
#include "service/download/DownloadPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Adds the episode as a task, then turns the event loop until the manager lists its id as
// downloaded; the file's path comes back through `path`, from the database record. The id must be
// new to the manager: one already listed would end the wait at once. A failed task ends the whole
// process.
double managerSeconds(const QUrl &url, const QString &episodeId, QString *path)
{
    auto &manager = DownloadManagerService::instance();
    LocalAudioBean record;
    record.episodeId = episodeId;
    record.name = episodeId;
    record.pathUrl = url.toString();
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(manager.addTask(record));
    while (!manager.isInDownloadedIds(episodeId)) {
        const auto task = manager.task(episodeId);
        if (task && task->status == DownloadStatus::failed) {
            std::fprintf(stderr, "download failed\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Read before the database lookup, so that the query is not counted as download time.
    const double seconds = clock.nsecsElapsed() / 1e9;
    *path = DatabaseHelper::instance().queryAudioByEpisodeId(episodeId)->filePath.value_or(QString());
    return seconds;
}

// The clock starts before the process does, so launching curl counts in its time.
double curlSeconds(const QUrl &url, const QString &path)
{
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, path, url.toString()});
    // No time limit (-1). The wait also returns false when curl could not be started. An HTTP
    // error page still gives exit code 0, as curl runs without -f; the size check in main catches
    // that.
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(1);
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int pairs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    // Decimal megabytes, matching the division by 1e6 in the printed rates: 200 gives 200,000,000
    // bytes.
    const qint64 size = megabytes * 1000 * 1000;

    QTemporaryDir home;
    // Set before the manager and the database are first used, so that standard paths derived from
    // the home folder fall inside the temporary one.
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);

    StandinServer standin;
    if (!standin.start()) {
        std::fprintf(stderr, "the stand-in server did not start: %s\n", qPrintable(standin.output()));
        return 1;
    }
    const QString episode = StandinServer::seedId(u"episode/1/1"_s);
    // The path the server's own store holds for this episode: replacing that file makes the
    // episode's audio address serve the big one.
    const QString relative = standin.storeValue(u"SELECT media_file FROM episodes WHERE id = ?"_s, {episode}).toString();
    if (!standin.replaceMedia(relative, size, 3)) {
        std::fprintf(stderr, "could not make the %lld MB file\n", static_cast<long long>(megabytes));
        return 1;
    }
    const QUrl url = standin.url(u"/media/audio/"_s + episode + u".mp3"_s);
    DownloadManagerService::instance().setPlayRecordSender([](QVariantMap) -> QCoro::Task<> { co_return; });

    std::printf("file: %lld MB from the stand-in server, %d pairs in alternating order\n",
                static_cast<long long>(megabytes), pairs);
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const QString curlPath = home.path() + u"/curl.out"_s;
        QString managerPath;
        double manager = 0;
        double curl = 0;
        // With the default 5 pairs the manager goes first in pairs 1, 3 and 5, curl in 2 and 4.
        const bool managerFirst = i % 2 == 0;
        if (managerFirst) {
            manager = managerSeconds(url, u"bench-%1"_s.arg(i), &managerPath);
            curl = curlSeconds(url, curlPath);
        } else {
            curl = curlSeconds(url, curlPath);
            manager = managerSeconds(url, u"bench-%1"_s.arg(i), &managerPath);
        }
        if (QFile(managerPath).size() != size || QFile(curlPath).size() != size) {
            std::fprintf(stderr, "a download is incomplete\n");
            return 1;
        }
        QFile::remove(managerPath);
        QFile::remove(curlPath);
        // Both fetch the same bytes, so the size cancels out: 0.45 s for curl over 0.50 s for the
        // manager gives 0.90.
        const double ratio = curl / manager; // the manager's rate over curl's
        ratios.push_back(ratio);
        std::printf("pair %d (%s first): manager %.1f MB/s, curl %.1f MB/s, ratio %.2f\n", i + 1,
                    managerFirst ? "manager" : "curl", double(size) / manager / 1e6, double(size) / curl / 1e6, ratio);
        std::fflush(stdout);
    }
    // The target is only printed: a lower median does not change the exit code.
    std::printf("median ratio: %.2f (target >= 0.90)\n", median(ratios));

    // Done before the return, which destroys `home` and deletes the temporary folder.
    DownloadManagerService::resetInstanceForTests();
    DatabaseHelper::instance().close();
    return 0;
}
