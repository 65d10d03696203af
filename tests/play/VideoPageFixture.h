#pragma once

// The video page's controller against the stand-in server: the player is a
// FakeVideoPlayer, the page's waits run on a manual clock, and the server's
// request log tells what was asked.
#include "AudioPageFixture.h"
#include "repository/EpisodeRepository.h"
#include "service/download/DownloadPaths.h"
#include "support/FakeVideoPlayer.h"
#include "support/ManualClock.h"
#include "utils/AppUtils.h"
#include "vm/play/VideoPlayingPageState.h"

#include <QDeadlineTimer>
#include <QFile>

namespace VideoPage {

using AudioPage::sid;

inline const QString kEpisodePath = QStringLiteral("/api/podcast-management/episode/");
inline const QString kHistoryPath = QStringLiteral("/api/podcast-management/play-history");
inline const QString kHistoryListPath = QStringLiteral("/api/podcast-management/play-history/flutter");

// Moves the manual clock in steps, with real time for the network between
// them, until cond holds (at most limitMs of clock time, realMs of real time).
template<typename F>
bool advanceUntil(ManualClock &clock, F cond, qint64 limitMs = 3000, qint64 stepMs = 50, int realMs = 20000)
{
    const QDeadlineTimer deadline(realMs);
    qint64 moved = 0;
    while (!deadline.hasExpired()) {
        if (QTest::qWaitFor(cond, 10))
            return true;
        if (moved < limitMs) {
            clock.advance(stepMs);
            moved += stepMs;
        }
    }
    return cond();
}

// A seeded episode record as the server sends it.
inline AudioBean record(const QString &slug)
{
    EpisodeRepository repository;
    const std::optional<AudioBean> episode = waitTask(repository.getEpisodeById(sid(slug)));
    return episode.value_or(AudioBean{});
}

// A seeded episode's record that plays the seeded MP4.
inline AudioBean clipRecord(const StandinServer &server, const QString &episodeSlug, const QString &podcastSlug)
{
    AudioBean episode;
    episode.id = sid(episodeSlug);
    episode.podcastId = sid(podcastSlug);
    episode.name = QStringLiteral("视频节目");
    episode.fullUrl = server.url(QStringLiteral("/media/video/") + sid(QStringLiteral("episode/2/5")) + QStringLiteral(".mp4"))
                          .toString();
    return episode;
}

// The seeded MP4 copied into the app's video download folder.
inline QString downloadedClip(const QString &name = QStringLiteral("clip.mp4"))
{
    const QString path = DownloadPaths::videoDir() + u'/' + name;
    QFile::remove(path);
    QFile::copy(QStringLiteral(HEYIN_TEST_SOURCE_DIR "/../server/media/video/clip-1.mp4"), path);
    return path;
}

// The page state as the page makes it, started on the manual clock; the set-up
// runs once the 300 ms start delay has passed.
struct Page
{
    ManualClock &clock;
    std::unique_ptr<VideoPlayingPageState> state = std::make_unique<VideoPlayingPageState>();

    Page(ManualClock &c, const QVariant &argument) : clock(c)
    {
        state->start(argument);
        clock.advance(VideoPlayingPageState::kStartDelayMs);
    }
    VideoPlayingViewModel *vm() const { return state->viewModel(); }
    // Until the set-up has ended in the player being ready or an error.
    bool settle()
    {
        return advanceUntil(clock, [this] { return state->hasError() || state->isInitialized(); }, 3000);
    }
    // Until the programme, favourite, subscription and comments have loaded.
    bool details()
    {
        return advanceUntil(clock, [this] { return !state->isLoadingDetails(); }, 5000);
    }
};

} // namespace VideoPage
