/*
 * Lets tests run the audio service's coroutines to their end without real playback or real
 * waiting. A task is started detached and leaves its result in a shared outcome, while the test
 * moves the manual clock in steps until that outcome is done. The rig builds the player, session
 * and service in that order and takes the service down again in its destructor, while the clock is
 * still alive. A hook reads and sets the service's internal flags, so a test can check states that
 * exist briefly between two steps.
 */
#pragma once

// The audio service on the fake player and a manual clock, with direct access
// to its private steps.
#include "base/AppError.h"
#include "nav/RouteEntry.h"
#include "service/audio/AudioPlayerService.h"
#include "support/FakeMediaPlayer.h"
#include "support/ManualClock.h"

#include <QDeadlineTimer>
#include <QTest>

// Needs friend access to the service, since the flags are read and written as members. Queue and
// current item go through the service's own publishing steps instead.
struct AudioPlayerServiceTestHook
{
    static void setQueue(AudioPlayerService *s, QList<MediaItem> items) { s->publishQueue(std::move(items)); }
    static void setCurrent(AudioPlayerService *s, MediaItem item) { s->publishMediaItem(std::move(item)); }
    static void setManual(AudioPlayerService *s, bool on) { s->m_isManualMediaItemSetting = on; }
    static void setInitialLoading(AudioPlayerService *s, bool on) { s->m_isInitialLoading = on; }
    static bool initialLoading(AudioPlayerService *s) { return s->m_isInitialLoading; }
    static bool settingSource(AudioPlayerService *s) { return s->m_isSettingAudioSource; }
    static bool manual(AudioPlayerService *s) { return s->m_isManualMediaItemSetting; }
    static bool skipStart(AudioPlayerService *s) { return s->m_skipPlayStartSaving; }
    static bool forceStart(AudioPlayerService *s) { return s->m_forceSavePlayStart; }
    static bool handlingCompletion(AudioPlayerService *s) { return s->m_isHandlingCompletion; }
    static void setStopAfterCurrentFlag(AudioPlayerService *s, bool on) { s->m_stopAfterCurrent = on; }
    // Starts the loader without the queue and toast handling of the play methods. No position and
    // position 0 both mean that no seek follows.
    static QCoro::Task<> load(AudioPlayerService *s, QList<QUrl> sources, int index, std::optional<qint64> position)
    {
        return s->safeSetAudioSource(std::move(sources), index, position);
    }
    static QCoro::Task<> completed(AudioPlayerService *s) { return s->handlePlaybackCompleted(); }
};
using Hook = AudioPlayerServiceTestHook;

// Records how a task ended.
struct TaskOutcome
{
    // Set last, so whoever sees it true can read the error as well.
    bool done = false;
    QString error; // empty: success
};

// Both parameters are taken by value because they must live in the coroutine frame: the caller
// drops the returned task while this is still suspended.
inline QCoro::Task<> trackTask(QCoro::Task<> task, std::shared_ptr<TaskOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const PlayerException &e) {
        outcome->error = e.error().text;
    } catch (const AppError &e) {
        outcome->error = e.message();
    } catch (...) {
        // Any other exception still leaves a text that isn't empty, so it can't pass for success.
        outcome->error = QStringLiteral("?");
    }
    // Reached after a failure too, so a loop waiting on the outcome ends either way.
    outcome->done = true;
}

// A QCoro task runs at once up to its first suspension and goes on when its handle is dropped. The
// outcome may therefore be done already on return.
inline std::shared_ptr<TaskOutcome> startTask(QCoro::Task<> task)
{
    auto outcome = std::make_shared<TaskOutcome>();
    trackTask(std::move(task), outcome);
    return outcome;
}

class CountingSession : public MediaSession
{
public:
    int registrations = 0;
    int unregistrations = 0;
    bool fail = false;
    QList<PlaybackState> states;
    QCoro::Task<> registerHandler(AudioPlayerService *, MediaSessionConfig) override
    {
        // Counted before the throw, so a failed registration shows in the count as well.
        ++registrations;
        if (fail)
            throw std::runtime_error("no session bus");
        // Makes this a coroutine, so the exception above reaches the caller at its co_await and
        // not at the call.
        co_return;
    }
    void unregisterHandler() override { ++unregistrations; }
    void setPlaybackState(const PlaybackState &state) override { states << state; }
    void setMediaItem(const std::optional<MediaItem> &) override {}
    void setQueue(const QList<MediaItem> &) override {}
};

struct AudioServiceRig
{
    ManualClock clock;
    // The rig never deletes the player or the session; it hands both to the service.
    FakeMediaPlayer *player = nullptr;
    CountingSession *session = nullptr;
    AudioPlayerService *service = nullptr;
    // Read by the probe at each call, so a test can cut the network in the middle of a run.
    bool network = true;

    explicit AudioServiceRig(bool failSession = false)
    {
        player = new FakeMediaPlayer;
        session = new CountingSession;
        session->fail = failSession;
        service = AudioPlayerService::createForTest(player, &clock, session);
        service->setNetworkProbeForTest([this] { return network; });
        // No report reaches the network from these tests.
        service->setReportSenderForTest([](QVariantMap) -> QCoro::Task<> { co_return; });
        // Runs what construction has queued, so that a test starts from a settled service.
        ManualClock::flush();
    }
    ~AudioServiceRig()
    {
        AudioPlayerService::resetForTest();
        // As the app does on quit: the steps the service had paused end now,
        // not in a turn that never comes.
        RouteResult::finishAll();
    }

    // Moves the clock in small steps until the task has ended (at most limitMs).
    bool runUntil(const std::shared_ptr<TaskOutcome> &outcome, qint64 limitMs = 60000, qint64 stepMs = 10)
    {
        // The outcome is checked before each step, so a finished task moves the clock no further.
        // With a limit of 2000 and steps of 10 there are at most 201 steps, or 2010 ms.
        for (qint64 t = 0; t <= limitMs && !outcome->done; t += stepMs)
            clock.advance(stepMs);
        return outcome->done;
    }

    // Moves the clock along while the event loop runs (the network, the
    // pages) until cond holds, at most realMs of real time.
    template<typename F>
    bool runClockUntil(F cond, int realMs = 10000)
    {
        const QDeadlineTimer deadline(realMs);
        while (!deadline.hasExpired()) {
            // Up to 10 ms of real time for the event loop, then 20 ms on the manual clock, so
            // service timers and real events both make progress.
            if (QTest::qWaitFor(cond, 10))
                return true;
            clock.advance(20);
        }
        // The last advance may have met the condition just as the deadline passed.
        return cond();
    }
};

// The duration is in seconds, unlike the player's positions and durations, which are in
// milliseconds.
inline MediaItem testItem(const QString &episodeId, const QString &title = QString(), qint64 durationS = 0)
{
    MediaItem m;
    m.id = QStringLiteral("http://127.0.0.1/media/audio/") + episodeId + QStringLiteral(".mp3");
    m.title = title.isEmpty() ? episodeId : title;
    m.duration = durationS;
    // Kept apart from the URL, so a test can replace the item's id with a file path and still find
    // the episode in the queue.
    m.extras.insert(MediaItemKeys::playingEpisodeId, episodeId);
    return m;
}
