// Parsing a 1,000-episode page into records against a bare JSON parse of the
// same bytes. Goal: the records cost at most 1.6 times the bare parse. Both
// ratios are printed: on a loaded machine the wall time mostly measures the
// waits for a core, and the CPU time is the fairer figure.
#include "bean/AudioBean.h"
#include "bean/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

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

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonParseError error;
        QJsonDocument doc = QJsonDocument::fromJson(page(), &error);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ParseIntoRecords(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(page(), &error);
        QList<AudioBean> episodes = listOf<AudioBean>(doc.object());
        if (episodes.size() != 1000)
            state.SkipWithError("wrong number of records");
        benchmark::DoNotOptimize(episodes);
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
    benchmark::Shutdown();
    return 0;
}
