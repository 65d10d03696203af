// The serialised source loader of the audio service: one load at a time, a
// clean stop first, a 30 s bound, loading errors for failures, and a checked
// start position.
#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/PlannedResume.h"
#include "service/audio/AudioLogText.h"
#include "service/audio/AudioPlayerService.h"
#include "service/audio/ServiceSleep.h"

#include <coroutine>
#include <deque>

using namespace Qt::StringLiterals;
using AudioLogText::errorText;
using AudioLogText::secondsText;

// Completes once; its waiters resume first-in first-out, each in its own turn
// of the event loop (never inside complete()), or at once on quit.
class AudioPlayerService::Completer
{
public:
    void complete()
    {
        if (m_done)
            return;
        m_done = true;
        while (!m_waiters.empty()) {
            const auto waiter = m_waiters.front();
            m_waiters.pop_front();
            PlannedResume::later(waiter);
        }
    }

    struct Awaiter
    {
        Completer *completer;
        bool await_ready() const noexcept { return completer->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) { completer->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_done = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

namespace {

qint64 wholeSeconds(qint64 ms)
{
    return ms / 1000;
}

// The hand-over raced against its time limit.
struct LoadRace
{
    bool settled = false;
    bool timedOut = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void settle()
    {
        settled = true;
        if (auto w = std::exchange(waiter, {}))
            PlannedResume::later(w);
    }
};

// Holds a plain pointer: GCC 12 destroys a co_await operand's non-trivial
// members twice (a shared_ptr here would be released one time too many).
struct RaceAwaiter
{
    LoadRace *race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { race->waiter = waiter; }
    void await_resume() const noexcept {}
};

QCoro::Task<> runHandOver(QCoro::Task<> request, std::shared_ptr<LoadRace> race)
{
    std::exception_ptr error;
    try {
        co_await std::move(request);
    } catch (...) {
        error = std::current_exception();
    }
    if (race->settled)
        co_return; // the time limit came first; this outcome no longer counts
    race->error = error;
    race->settle();
}

// The service was disposed or deleted while a load waited: the new source
// has nowhere to go.
AppError playerDisposed()
{
    return AppError(u"player disposed"_s);
}

} // namespace

QCoro::Task<> AudioPlayerService::safeSetAudioSource(QList<QUrl> sources, int initialIndex,
                                                     std::optional<qint64> initialPositionMs,
                                                     std::optional<quint64> forSwitch)
{
    QPointer<AudioPlayerService> self(this);
    while (m_isSettingAudioSource) {
        if (auto completer = m_audioSourceCompleter) {
            co_await completer->wait();
            if (!self)
                throw playerDisposed();
        } else if (!co_await serviceSleep(m_clock, 50, this)) {
            throw playerDisposed();
        }
    }
    // Taps in quick succession: only the last of those still waiting loads,
    // instead of each in turn at the length of a load.
    if (forSwitch && *forSwitch != m_switchGeneration) {
        logPrint(u"Load passed over by a newer switch before its turn"_s);
        co_return;
    }
    // Tested and set in one step of the loop: two loads cannot both pass.
    m_isSettingAudioSource = true;
    auto completer = std::make_shared<Completer>();
    m_audioSourceCompleter = completer;

    std::exception_ptr failure;
    try {
        co_await loadSource(std::move(sources), initialIndex, initialPositionMs);
    } catch (...) {
        failure = std::current_exception();
    }
    // The loads queued behind this one wake either way; with the service
    // gone, they end at their own guard.
    completer->complete();
    if (!self)
        std::rethrow_exception(failure ? failure : std::make_exception_ptr(playerDisposed()));
    m_isSettingAudioSource = false;
    if (m_audioSourceCompleter == completer)
        m_audioSourceCompleter.reset();
    if (failure) {
        logPrint(u"Error in safe audio source setting: "_s + describeException(failure));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AudioPlayerService::loadSource(QList<QUrl> sources, int initialIndex,
                                             std::optional<qint64> initialPositionMs)
{
    logPrint(u"Safe audio source setting started..."_s);
    if (initialPositionMs)
        logPrint(u"Initial position requested: "_s + secondsText(*initialPositionMs) + u"s"_s);
    QPointer<AudioPlayerService> self(this);
    co_await completeStopAndWait();
    // The service may have been disposed, or deleted, while the old episode
    // stopped: the new source has nowhere to go then.
    if (!self || controlsGone())
        throw playerDisposed();

    logPrint(u"Setting audio source with initial index: "_s + QString::number(initialIndex));
    m_isInitialLoading = true;
    auto race = std::make_shared<LoadRace>();
    TimerHandle limit = m_clock->startTimer(30000, [race, alive = QPointer<AudioPlayerService>(this)] {
        if (race->settled || !alive)
            return;
        logPrint(u"⚠️ Audio source loading timeout after 30 seconds"_s);
        race->timedOut = true;
        race->settle();
    });
    runHandOver(m_audioPlayer->setSources(std::move(sources), initialIndex), race);
    co_await RaceAwaiter{race.get()};
    limit.cancel();
    if (!self)
        throw playerDisposed();

    if (race->timedOut) {
        const AppError timeout(u"音频加载超时，请检查网络连接"_s);
        logPrint(u"🔴 Timeout error: "_s + timeout.message());
        notifyLoadingError(u"加载超时"_s, u"音频加载超时，请检查网络后重试"_s);
        co_await stopPlayerQuietly();
        if (self)
            m_isInitialLoading = false;
        throw timeout;
    }
    if (race->error) {
        logPrint(u"🔴 Error setting audio source: "_s + describeException(race->error));
        notifyLoadingError(u"加载失败"_s, u"音频加载失败："_s + listenerErrorText(errorText(race->error)));
        co_await stopPlayerQuietly();
        if (self)
            m_isInitialLoading = false;
        std::rethrow_exception(race->error);
    }
    logPrint(u"✅ Audio source set successfully"_s);
    clearLoadingError();
    m_isInitialLoading = false;
    // A backend may start a new source at rate 1.0 (Qt 6.4's GStreamer one
    // does): the chosen speed is applied again.
    if (m_audioPlayer && !qFuzzyCompare(m_audioPlayer->speed(), m_playbackSpeedSubject.value()))
        co_await m_audioPlayer->setSpeed(m_playbackSpeedSubject.value());
    if (!self)
        throw playerDisposed();

    if (initialPositionMs && *initialPositionMs > 0) {
        co_await applyInitialPosition(*initialPositionMs);
        if (!self)
            throw playerDisposed();
    }
    logPrint(u"Safe audio source setting completed successfully"_s);
}

QCoro::Task<> AudioPlayerService::stopPlayerQuietly()
{
    try {
        if (m_audioPlayer)
            co_await m_audioPlayer->stop();
    } catch (...) {
        logPrint(u"Error stopping player: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> AudioPlayerService::completeStopAndWait()
{
    QPointer<AudioPlayerService> self(this);
    try {
        if (!m_audioPlayer)
            throw AppError(u"no player"_s);
        co_await m_audioPlayer->stop();
        if (!self)
            co_return;
        logPrint(u"Player stopped"_s);
        if (!co_await serviceSleep(m_clock, 300, this))
            co_return;
        for (int i = 0; i < 10; ++i) {
            if (!m_audioPlayer || m_audioPlayer->processingState() != ProcessingState::Loading)
                break;
            logPrint(u"Waiting for player to exit loading state..."_s);
            if (!co_await serviceSleep(m_clock, 100, this))
                co_return;
        }
        logPrint(u"Player is ready for new audio source"_s);
    } catch (...) {
        logPrint(u"Error during complete stop: "_s + describeException(std::current_exception()));
    }
}

QCoro::Task<> AudioPlayerService::applyInitialPosition(qint64 targetMs)
{
    QPointer<AudioPlayerService> self(this);
    const QString target = secondsText(targetMs);
    logPrint(u"Setting initial position to "_s + target + u"s"_s);
    for (int attempt = 1; attempt <= 30; ++attempt) {
        if (m_audioPlayer && m_audioPlayer->duration())
            break;
        logPrint(u"Waiting for audio duration to be available, attempt "_s + QString::number(attempt));
        if (!co_await serviceSleep(m_clock, 200, this))
            co_return;
    }
    if (!m_audioPlayer || !m_audioPlayer->duration()) {
        logPrint(u"Audio duration not available after waiting, cannot set initial position"_s);
        co_return;
    }
    logPrint(u"Audio duration available: "_s + secondsText(*m_audioPlayer->duration()) + u"s, seeking to "_s + target
             + u"s"_s);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        bool mismatch = false;
        if (!self || controlsGone())
            co_return;
        try {
            co_await m_audioPlayer->seek(targetMs);
            if (!self)
                co_return;
            if (!co_await serviceSleep(m_clock, 300, this))
                co_return;
            if (!m_audioPlayer)
                throw playerDisposed();
            const qint64 actual = m_audioPlayer->position();
            const qint64 diff = qAbs(actual - targetMs);
            logPrint(u"Seek attempt "_s + QString::number(attempt) + u" - Target: "_s + target + u"s, Actual: "_s
                     + secondsText(actual) + u"s, Diff: "_s + secondsText(diff) + u"s"_s);
            if (wholeSeconds(diff) > 3) {
                logPrint(u"❌ Position mismatch, retrying..."_s);
                mismatch = true;
            } else {
                logPrint(u"✅ Initial position set successfully"_s);
                co_return;
            }
        } catch (...) {
            logPrint(u"Error during seek attempt "_s + QString::number(attempt) + u": "_s
                     + describeException(std::current_exception()));
            continue;
        }
        if (mismatch && attempt < 3) {
            if (!co_await serviceSleep(m_clock, 200, this))
                co_return;
        }
    }
    logPrint(u"⚠️ Failed to set initial position after 3 attempts"_s);
}
