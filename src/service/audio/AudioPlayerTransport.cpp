// The audio service's transport controls, completion rules and play order.
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "service/audio/AudioLogText.h"
#include "service/audio/AudioPlayerService.h"
#include "service/audio/AudioSession.h"
#include "utils/AppUtils.h"

#include <cmath>

using namespace Qt::StringLiterals;
using AudioLogText::boolText;
using AudioLogText::errorText;
using AudioLogText::secondsText;

// Passes a session step that may fail without stopping playback, then a check that there is
// something to play, before the player starts. An error from the player ends in a log line and a
// toast instead of reaching the caller.
QCoro::Task<> AudioPlayerService::play()
{
    if (controlsGone())
        co_return;
    releaseReportHold();
    // The service can be deleted while a co_await below is suspended; this pointer then turns
    // null, and no member may be touched after that.
    QPointer<AudioPlayerService> self(this);
    logPrint(u"🎵 ==================== PLAY CALLED ===================="_s);
    logPrint(u"🎵 Current playing state: "_s + boolText(isPlaying()));
    logPrint(u"🎵 Current processing state: ProcessingState."_s + processingStateName(processingState()));
    logPrint(u"🎵 Current position: "_s + QString::number(currentPosition()) + u" ms"_s);
    logPrint(u"🎵 Has media item: "_s + boolText(currentMediaItem().has_value()));
    try {
        AudioSession::activate();
        logPrint(u"🎵 Audio session activated"_s);
    } catch (...) {
        logPrint(u"⚠️ Failed to activate audio session: "_s + describeException(std::current_exception()));
    }

    // Kept until after the self check below, so a service deleted during the wait ends quietly,
    // without a toast.
    std::exception_ptr failure;
    try {
        if (!m_audioPlayer)
            throw AppError(u"no player"_s);
        if (m_audioPlayer->processingState() == ProcessingState::Completed) {
            logPrint(u"🎵 Audio was completed, seeking to start..."_s);
            co_await m_audioPlayer->seek(0);
            // Checked again because the seek suspended, and the next step uses the player.
            if (!self || controlsGone())
                co_return;
        }
        // Gives up only when both are missing: a player that has a source still plays with an
        // empty queue.
        if (!m_audioPlayer->hasSource() && queue().isEmpty()) {
            logPrint(u"❌ No audio source or empty queue, cannot play"_s);
            AppUtils::instance().showToast(u"没有可播放的音频"_s);
            co_return;
        }
        logPrint(u"🎵 Calling _audioPlayer.play()..."_s);
        co_await m_audioPlayer->play();
        logPrint(u"✅ Audio playback started successfully"_s);
        // Reached only if the player's play() did not throw, so a failed attempt leaves the
        // earlier loading error standing.
        if (self && currentLoadingError()) {
            logPrint(u"✅ Playback started, clearing previous error state"_s);
            clearLoadingError();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        logPrint(u"❌ Error starting playback: "_s + describeException(failure));
        logPrint(u"❌ Stack trace: (not available)"_s);
        AppUtils::instance().showToast(u"播放失败: "_s + errorText(failure));
    }
    logPrint(u"🎵 ==================== PLAY FINISHED ===================="_s);
    logPrint(u"🎵 Final playing state: "_s + boolText(isPlaying()));
}

QCoro::Task<> AudioPlayerService::pause(bool fromVideoPage)
{
    if (controlsGone())
        co_return;
    // Returns before the redirect to play(), so a request from the video page cannot start audio.
    // It saves no progress, and an error from the player goes to the caller.
    if (fromVideoPage) {
        if (m_audioPlayer && m_audioPlayer->playing()) {
            co_await m_audioPlayer->pause();
            logPrint(u"🎬 Audio paused by video page request"_s);
        }
        co_return;
    }
    // With nothing playing, the request turns into play(), so a second pause() in a row starts
    // playback again.
    if (!isPlaying()) {
        AppUtils::instance().showToast(u"检测到错误调用，重定向到 play()"_s);
        co_await play();
        co_return;
    }
    try {
        const auto item = currentMediaItem();
        // isUpdate suppresses the report, for example after a stop at the item's end, where the
        // completed length has already been reported.
        if (!isUpdate && item) {
            // Read and handed on before the player is paused, so the report does not wait for the
            // player or depend on its success.
            const qint64 position = currentPosition();
            logPrint(u"Saving current audio progress on pause: "_s + secondsText(position) + u"s"_s);
            keepAndReport(*item, position, u"Error in async pause progress save: "_s);
        }
        co_await m_audioPlayer->pause();
        logPrint(u"Audio playback paused successfully"_s);
    } catch (...) {
        logPrint(u"Error pausing playback: "_s + describeException(std::current_exception()));
    }
}

// Leaves both saving and stopping to stopCurrentAndSaveProgress(). Errors are logged and
// swallowed, so handlePlaybackCompleted(), which awaits this, does not count a failed stop as a
// failed completion.
QCoro::Task<> AudioPlayerService::stop()
{
    if (controlsGone())
        co_return;
    try {
        co_await stopCurrentAndSaveProgress();
        logPrint(u"Audio playback stopped successfully"_s);
    } catch (...) {
        logPrint(u"Error stopping playback: "_s + describeException(std::current_exception()));
    }
}

// Unlike play() and stop(), lets an error from the player through to the caller.
QCoro::Task<> AudioPlayerService::seek(qint64 positionMs)
{
    if (controlsGone())
        co_return;
    co_await m_audioPlayer->seek(positionMs);
}

// Not a coroutine itself: it returns the task of skip(), which holds the logic for both
// directions.
QCoro::Task<> AudioPlayerService::skipToNext()
{
    return skip(true);
}

QCoro::Task<> AudioPlayerService::skipToPrevious()
{
    return skip(false);
}

// Refuses at the ends of the queue, sends the old item's progress off in the background, then
// moves the player and starts it. The save is not awaited, so a slow one does not delay the
// switch.
QCoro::Task<> AudioPlayerService::skip(bool forward)
{
    if (controlsGone())
        co_return;
    QPointer<AudioPlayerService> self(this);
    const QString name = forward ? u"skipToNext"_s : u"skipToPrevious"_s;
    logPrint(u"=== SMART "_s + name + u" CALLED ==="_s);
    std::exception_ptr failure;
    try {
        const int count = int(queue().size());
        const auto index = m_audioPlayer ? m_audioPlayer->currentIndex() : std::nullopt;
        // With 5 items, forward stops at index 4 and backward at index 0. An unknown index is no
        // edge, so the player is then left to decide.
        const bool atEdge = index && (forward ? *index >= count - 1 : *index < 1);
        if (count <= 1 || atEdge) {
            AppUtils::instance().showToast(forward ? u"已经是最后一首了"_s : u"已经是第一首了"_s);
            co_return;
        }
        // Comes after the edge check, so a refused skip does not count as a switch by the
        // listener.
        beginListenerSwitch();
        const auto item = currentMediaItem();
        if (m_playbackStateSubject.value().playing && item) {
            // Item and position must be captured before the seek; afterwards they would describe
            // the new track.
            const qint64 position = currentPosition();
            logPrint(u"Capturing audio info for async save: "_s + item->title + u", "_s + secondsText(position)
                     + u"s"_s);
            saveInBackground(*item, position, u"Error in async skip save: "_s);
        }
        logPrint(forward ? u"Seeking to next track..."_s : u"Seeking to previous track..."_s);
        if (forward)
            co_await m_audioPlayer->seekToNext();
        else
            co_await m_audioPlayer->seekToPrevious();
        if (!self || controlsGone())
            co_return;
        logPrint(u"Starting playback..."_s);
        // Starts the player directly, without the session activation and empty-queue check of
        // play().
        co_await m_audioPlayer->play();
        logPrint(u"Smart "_s + name + u" completed successfully"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logPrint(u"Error in smart "_s + name + u": "_s + describeException(failure));
        AppUtils::instance().showToast((forward ? u"切换下一首失败: "_s : u"切换上一首失败: "_s) + errorText(failure));
    }
}

// Takes the default path of pause(), including its redirect to play() when nothing is playing.
QCoro::Task<> AudioPlayerService::pauseWithDuration()
{
    co_await pause();
}

// Reports the finished item first, then applies one rule: give way to a listener's switch, stop
// after the current item, stop at the end of the queue, or follow the play order. Each branch
// tests self, so none runs if the service was deleted during the report.
QCoro::Task<> AudioPlayerService::handlePlaybackCompleted()
{
    if (m_isHandlingCompletion || controlsGone())
        co_return; // a completion that arrives meanwhile is dropped, not queued
    m_isHandlingCompletion = true;
    QPointer<AudioPlayerService> self(this);
    // The rules act on the item that completed; a switch the listener makes
    // while the report is on its way wins over them.
    const quint64 switchGeneration = m_switchGeneration;
    std::exception_ptr failure;
    try {
        // The full length of the finished item.
        if (const auto item = currentMediaItem(); !isUpdate && item) {
            logPrint(u"Saving completed audio progress: "_s + QString::number(item->duration) + u"s"_s);
            // The stop after the last item reports where it stands, the same
            // place: this report is the item's one completion, so that stop
            // takes it as already made.
            m_lastSavedEpisodeId = episodeIdOf(*item);
            // Stored in seconds, while savePlayProgress() takes milliseconds: a 1800 s item is
            // recorded as 1800 and reported as 1800000.
            m_lastSavedPositionSeconds = item->duration;
            m_lastSaveTimeMs = m_clock->nowMs();
            co_await savePlayProgress(*item, item->duration * 1000);
        }
        // A generation that differs from the one taken before the report means another item may be
        // current, and stopping or seeking now would act on the wrong one.
        if (self && (switchGeneration != m_switchGeneration || controlsGone())) {
            logPrint(u"The listener moved on while the completed item was reported; completion rules skipped"_s);
        } else if (self && m_stopAfterCurrent) {
            // Stop after the current item.
            m_stopAfterCurrent = false;
            if (m_audioPlayer)
                m_audioPlayer->setStopAtItemEnd(false);
            // Held until the next play, item switch or new queue.
            isUpdate = true;
            m_reportHold = true;
            m_stopAfterCurrentSubject.add(false);
            Q_EMIT stopAfterCurrentChanged();
            co_await stop();
        } else if (self) {
            // The last item, played to its full length.
            const auto index = m_audioPlayer ? m_audioPlayer->currentIndex() : std::nullopt;
            const auto item = currentMediaItem();
            // With 3 items this holds from index 2 on; without a known index it is false and the
            // play order applies.
            const bool last = index && *index >= int(queue().size()) - 1;
            // Compares whole seconds: for a duration of 1800, position 1800400 matches, while
            // 1799900 gives 1799 and falls through to the play order.
            if (last && item && item->duration > 0 && currentPosition() / 1000 == item->duration) {
                co_await stop();
            } else {
                // The play order.
                switch (m_playbackMode) {
                case PlaybackMode::repeatOne:
                    // Seeks to 0 within the same index, which replays the finished item.
                    m_audioPlayer->seek(0, m_audioPlayer->currentIndex());
                    break;
                case PlaybackMode::shuffle: {
                    const int target = getRandomIndex();
                    m_audioPlayer->seek(0, target);
                    AppZone::spawn(addNewPlayingMediaItem());
                    break;
                }
                // Needs no seek here; moving on is left to the player.
                case PlaybackMode::sequential:
                    break;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reset on success and failure alike; otherwise the guard at the top would drop every later
    // completion.
    if (self) {
        m_isHandlingCompletion = false;
        // A completion that failed did not happen: the end may complete again.
        if (failure)
            m_completionArmed = true;
    }
    if (failure)
        std::rethrow_exception(failure); // reaches the guarded zone
}

// Cycles sequential, shuffle, repeatOne and back, pairing them with the player's loop modes Off
// for shuffle, One for repeatOne and All for sequential.
QCoro::Task<> AudioPlayerService::togglePlaybackMode()
{
    if (controlsGone())
        co_return;
    switch (m_playbackMode) {
    case PlaybackMode::sequential:
        AppUtils::instance().showToast(u"随机播放"_s);
        m_playbackMode = PlaybackMode::shuffle;
        co_await m_audioPlayer->reshuffle();
        // The service may have been disposed during the reshuffle, and the next call needs the
        // player.
        if (controlsGone())
            co_return;
        co_await m_audioPlayer->setLoopMode(LoopMode::Off);
        break;
    case PlaybackMode::shuffle:
        AppUtils::instance().showToast(u"单曲循环"_s);
        m_playbackMode = PlaybackMode::repeatOne;
        co_await m_audioPlayer->setLoopMode(LoopMode::One);
        break;
    case PlaybackMode::repeatOne:
        AppUtils::instance().showToast(u"顺序播放"_s);
        m_playbackMode = PlaybackMode::sequential;
        co_await m_audioPlayer->setLoopMode(LoopMode::All);
        break;
    }
    // Published only after the player's calls have finished, though m_playbackMode itself changes
    // before them.
    m_playbackModeSubject.add(m_playbackMode);
    Q_EMIT playbackModeChanged();
}

// Arms a stop for one item only: handlePlaybackCompleted() clears the flag and the player's
// setting when it acts on them.
void AudioPlayerService::setStopAfterCurrent(bool value)
{
    if (controlsGone())
        return;
    m_stopAfterCurrent = value;
    // The player must not move on by itself while the rules still report
    // the finished item: the next one would play meanwhile.
    if (m_audioPlayer)
        m_audioPlayer->setStopAtItemEnd(value);
    m_stopAfterCurrentSubject.add(value);
    Q_EMIT stopAfterCurrentChanged();
}

void AudioPlayerService::setPlaybackSpeed(double speed)
{
    if (controlsGone())
        return;
    // A rate of 0 or below stalls or breaks the GStreamer pipeline.
    if (!std::isfinite(speed) || speed <= 0) {
        // NaN needs the finite test, because comparing it with 0 yields false. The previous speed
        // stays in force.
        logPrint(u"Ignoring playback speed "_s + QString::number(speed));
        return;
    }
    // Stored even without a player: loadSource() compares the player's speed with this value after
    // each successful load and applies it again if they differ.
    m_playbackSpeedSubject.add(speed);
    Q_EMIT speedChanged();
    if (m_audioPlayer)
        AppZone::spawn(m_audioPlayer->setSpeed(speed));
}

// ---- Reports (the routine itself is the play-history work's) ----

QCoro::Task<> AudioPlayerService::savePlayProgress(MediaItem item, qint64 positionMs)
{
    // Integer division drops anything under one second: 999 ms is not saved, 1000 ms is.
    if (positionMs / 1000 <= 0)
        co_return;
    logPrint(u"Saving play progress for: "_s + item.title + u", duration: "_s + secondsText(positionMs) + u"s"_s);
    co_await savePlayHistoryForAudio(std::move(item), positionMs);
}

// Starts a save that nobody awaits; a failure ends in the log under the given prefix.
void AudioPlayerService::saveInBackground(MediaItem item, qint64 positionMs, QString failurePrefix)
{
    // Everything is passed as a parameter and nothing captured: parameters are kept in the
    // coroutine frame, while captures would die with the lambda object when this function returns.
    auto run = [](QPointer<AudioPlayerService> self, MediaItem item, qint64 positionMs,
                  QString prefix) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->savePlayProgress(std::move(item), positionMs);
        } catch (...) {
            logPrint(prefix + describeException(std::current_exception()));
        }
    };
    AppZone::spawn(run(QPointer<AudioPlayerService>(this), std::move(item), positionMs, std::move(failurePrefix)));
}
