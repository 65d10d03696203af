// Parsing a 1,000-episode page into records against a bare JSON parse of the
// same bytes. Goal: the records cost at most 1.6 times the bare parse.
// The table's runs come one after the other, so a change of the machine's
// pace between them (another process, the clock) lands in the ratio. The
// headline figure is therefore paired: rounds of a few bare parses and a few
// parses into records, back to back in alternating order, timed on the
// thread's CPU clock; the median of the rounds' ratios is printed.
#include "BenchStats.h"
#include "bean/AudioBean.h"
#include "bean/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray episodePage(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        const QString id = u"3a0f1c2e-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0'));
        QJsonObject podcast{{u"id"_s, u"p-1"_s}, {u"name"_s, u"晨读时光"_s}, {u"oneWord"_s, u"每天十分钟"_s},
                            {u"logoFullUrl"_s, u"https://img.example/p/1.png"_s}, {u"commentsEnabled"_s, true},
                            {u"podcasterId"_s, u"u-1"_s}, {u"rank"_s, 3}, {u"verified"_s, true}};
        QJsonArray attachments{
            QJsonObject{{u"id"_s, QString(id + u"-v"_s)}, {u"name"_s, u"视频"_s}, {u"resourceType"_s, 2},
                        {u"url"_s, u"video/1.mp4"_s}, {u"fullUrl"_s, u"https://media.example/video/1.mp4"_s}},
            QJsonObject{{u"id"_s, QString(id + u"-h"_s)}, {u"resourceType"_s, 5},
                        {u"fullUrl"_s, u"https://web.example/handout/1"_s}}};
        items.append(QJsonObject{
            {u"id"_s, id}, {u"podcastId"_s, u"p-1"_s}, {u"name"_s, u"第 %1 集：清晨的故事"_s.arg(i)},
            {u"description"_s, u"这是一段节目简介，讲述清晨的故事与读书的乐趣。"_s}, {u"duration"_s, 600 + i},
            {u"size"_s, 9600000 + i}, {u"logoFullUrl"_s, u"https://img.example/e/1.png"_s},
            {u"playedCountStr"_s, u"1.2万"_s}, {u"url"_s, u"audio/1.mp3"_s},
            {u"fullUrl"_s, u"https://media.example/audio/1.mp3"_s}, {u"externalUrl"_s, QJsonValue::Null},
            {u"publishDate"_s, u"2024-03-05T08:07:00Z"_s}, {u"episodeType"_s, 1}, {u"currentDuration"_s, 0},
            {u"likedCount"_s, 12}, {u"sharedCount"_s, 3}, {u"useExternalUrl"_s, false},
            {u"creationTime"_s, u"2024-03-01T10:00:00Z"_s}, {u"podcast"_s, podcast},
            {u"attachments"_s, attachments},
            {u"episodeTags"_s, QJsonArray{QJsonObject{{u"id"_s, u"t1"_s}, {u"tagName"_s, u"读书"_s}}}}});
    }
    return QJsonDocument(QJsonObject{{u"items"_s, items}, {u"totalCount"_s, count}}).toJson(QJsonDocument::Compact);
}

const QByteArray &page()
{
    static const QByteArray bytes = episodePage(1000);
    return bytes;
}

// The two jobs compared, here and in the paired rounds below.
void bareParse()
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(page(), &error);
    benchmark::DoNotOptimize(doc);
}

qsizetype parseIntoRecords()
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(page(), &error);
    QList<AudioBean> episodes = listOf<AudioBean>(doc.object());
    benchmark::DoNotOptimize(episodes);
    return episodes.size();
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state)
        bareParse();
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ParseIntoRecords(benchmark::State &state)
{
    for (auto _ : state) {
        if (parseIntoRecords() != 1000)
            state.SkipWithError("wrong number of records");
    }
}
BENCHMARK(BM_ParseIntoRecords)->Unit(benchmark::kMillisecond);

// The conversion alone, from an already parsed document.
void BM_RecordsOnly(benchmark::State &state)
{
    QJsonParseError error;
    const QJsonObject answer = QJsonDocument::fromJson(page(), &error).object();
    for (auto _ : state) {
        QList<AudioBean> episodes = listOf<AudioBean>(answer);
        benchmark::DoNotOptimize(episodes);
    }
}
BENCHMARK(BM_RecordsOnly)->Unit(benchmark::kMillisecond);

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of the fastest of a few runs of fn: a run that lost its caches to
// another process or an interrupt does not count.
template<typename Fn>
double fastestMs(Fn fn)
{
    double best = 0;
    for (int i = 0; i < 5; ++i) {
        const double start = threadCpuMs();
        fn();
        const double spent = threadCpuMs() - start;
        if (i == 0 || spent < best)
            best = spent;
    }
    return best;
}

// Reads every member key of the document once as a string and nothing else:
// what a walk over the members through QJsonObject's public API costs at the
// least (Qt 6.4 hands out each key as a new QString); the records read their
// keys in place instead.
void readEveryKey(const QJsonObject &object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QString key = it.key();
        benchmark::DoNotOptimize(key);
        if (it->isObject()) {
            readEveryKey(it->toObject());
        } else if (it->isArray()) {
            const QJsonArray array = it->toArray();
            for (const QJsonValue &element : array) {
                if (element.isObject())
                    readEveryKey(element.toObject());
            }
        }
    }
}

struct Paired
{
    double ratio = 0;
    double bareMs = 0;
    double recordsMs = 0;
    double fastestRatio = 0;
    double keysRatio = 0;
};

Paired pairedRatio(int rounds)
{
    const auto keys = [] {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(page(), &error);
        readEveryKey(doc.object());
    };
    std::vector<double> ratios, keyRatios, bareTimes, recordTimes;
    for (int round = 0; round < rounds; ++round) {
        double b = 0, r = 0, k = 0;
        if (round % 2 == 0) {
            b = fastestMs(bareParse);
            r = fastestMs(parseIntoRecords);
            k = fastestMs(keys);
        } else {
            k = fastestMs(keys);
            r = fastestMs(parseIntoRecords);
            b = fastestMs(bareParse);
        }
        ratios.push_back(r / b);
        keyRatios.push_back(k / b);
        bareTimes.push_back(b);
        recordTimes.push_back(r);
    }
    return {median(ratios), median(bareTimes), median(recordTimes),
            *std::min_element(recordTimes.begin(), recordTimes.end()) /
                *std::min_element(bareTimes.begin(), bareTimes.end()),
            median(keyRatios)};
}

// Prints the usual table, remembering each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};

}

int main(int argc, char **argv)
{
    // Every run frees all it built. glibc hands the freed top of the heap back
    // to the kernel once it passes the trim threshold, unless a small block
    // still sits above it, so whether a run pays page faults for the pages of
    // its records comes down to where its last small block landed (since the
    // records read their keys in place, every run paid them: 3.1 times the
    // bare parse instead of 1.5). The app's heap is never emptied like this:
    // keep the pages, for both jobs alike. Setting one threshold stops glibc
    // from raising the other by itself, so the large blocks (the document's
    // buffers, the list of records) are kept on the heap too, as glibc's own
    // raised threshold keeps them after the first run.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.times["BM_BareParse"];
    const double records = reporter.times["BM_ParseIntoRecords"];
    const double bareCpu = reporter.cpuTimes["BM_BareParse"];
    const double recordsCpu = reporter.cpuTimes["BM_ParseIntoRecords"];
    if (bare > 0 && records > 0 && bareCpu > 0 && recordsCpu > 0) {
        std::printf("\nbare parse %.3f ms, parse into records %.3f ms, ratio %.2f (goal: at most 1.60)\n", bare,
                    records, records / bare);
        std::printf("CPU time: bare parse %.3f ms, parse into records %.3f ms, ratio %.2f\n", bareCpu, recordsCpu,
                    recordsCpu / bareCpu);
    }
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all" || filter == ".") {
        const Paired paired = pairedRatio(21);
        std::printf("Paired (21 rounds, alternating order, CPU time, medians): bare parse %.3f ms, parse into "
                    "records %.3f ms, ratio %.2f (goal: at most 1.60)\n",
                    paired.bareMs, paired.recordsMs, paired.ratio);
        std::printf("Fastest run of each: ratio %.2f\n", paired.fastestRatio);
        std::printf("Parse and read every member key once as a string, no value: ratio %.2f\n",
                    paired.keysRatio);
    }
    benchmark::Shutdown();
    return 0;
}
