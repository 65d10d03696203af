// The audio service's controls for the player pages.
#include "base/AppError.h"
#include "base/LogUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "service/audio/ServiceSleep.h"

using namespace Qt::StringLiterals;

// Wraps the coroutine as a QmlTask, the form in which QML can wait for it.
QCoro::QmlTask AudioPlayerService::retryCurrentAudioFromQml()
{
    return retryCurrentAudio();
}

// Stops the player, waits 200 ms and plays the current item again from the position read before
// the stop. A failed stop is only logged, while a failure that reaches the outer handler becomes a
// loading error.
QCoro::Task<> AudioPlayerService::retryCurrentAudio()
{
    if (m_disposed)
        co_return; // a player that is merely missing is the retry's own failure below
    // The service may be destroyed during a wait, so this pointer is tested before members are
    // used again.
    QPointer<AudioPlayerService> self(this);
    logPrint(u"🔄 Retrying current audio playback..."_s);
    clearLoadingError();
    const std::optional<MediaItem> item = currentMediaItem();
    if (!item) {
        logPrint(u"No current media item to retry"_s);
        co_return;
    }

    QString failure;
    try {
        QPointer<IMediaPlayer> player = m_audioPlayer;
        if (!player)
            throw AppError(u"audio player is gone"_s);
        // Qt's player rewinds to 0 on stop: the place to resume is read first.
        const qint64 positionMs = player->position();
        // The handler only notes the text: co_await is not allowed inside a catch block, and the
        // retry goes on after a failed stop.
        QString stopFailure;
        try {
            // The player's own stop: the service's stop would report progress.
            co_await player->stop();
            if (!self)
                co_return;
            if (!co_await serviceSleep(m_clock, 200, this))
                co_return;
        } catch (...) {
            stopFailure = describeException(std::current_exception());
        }
        if (!stopFailure.isEmpty())
            logPrint(u"Error stopping player before retry: "_s + stopFailure);
        if (!self)
            co_return;
        co_await playMediaItemWithCurrentDuration(*item, positionMs);
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (failure.isEmpty() || !self)
        co_return;
    logPrint(u"Error retrying current audio: "_s + failure);
    notifyLoadingError(u"重试失败"_s, u"无法重新加载音频，请稍后再试"_s);
}

// Saves the current item with the position read at the moment of the call. A call that finds
// isUpdate set is dropped, not queued for later.
QCoro::Task<> AudioPlayerService::updatePlayHistoryToServer()
{
    if (controlsGone())
        co_return;
    if (isUpdate) {
        logPrint(u"Play history update already in progress, skipping"_s);
        co_return;
    }
    const std::optional<MediaItem> item = currentMediaItem();
    if (!item) {
        logPrint(u"No media item to save play history for"_s);
        co_return;
    }
    co_await savePlayProgress(*item, currentPosition());
}

QCoro::QmlTask AudioPlayerService::updatePlayHistoryToServerFromQml()
{
    return updatePlayHistoryToServer();
}
