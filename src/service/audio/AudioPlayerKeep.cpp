// The audio service keeps where the listener is beyond a pause: every
// kKeepWhilePlayingMs while playing and at quit, in the device's record and
// in the report a pause sends, so a restart after a close or a kill comes
// back where the listener was, also when the server was away. What it holds
// belongs to the listener: a sign-out empties the player and the queue.
#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "service/audio/AudioLogText.h"
#include "service/audio/AudioPlayerService.h"
#include "service/audio/KeptPosition.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;
using AudioLogText::secondsText;

namespace {
// How long a quit waits for its report: long enough for a server that
// answers, short enough that a closing window does not seem to hang. A report
// that did not make it is sent at the next start.
constexpr int kQuitReportWaitMs = 2000;

bool reallyPlaying(const PlayerState &state)
{
    return state.playing && state.processingState != ProcessingState::Completed
           && state.processingState != ProcessingState::Idle;
}
} // namespace

void AudioPlayerService::keepPositionWhilePlaying()
{
    connect(m_audioPlayer, &IMediaPlayer::playerStateChanged, this, &AudioPlayerService::followPlayingForKeep);
    m_signOutSubscription = EventBus::instance().on<LogoutEvent>(this, [this](const LogoutEvent &) {
        if (!controlsGone() && (currentMediaItem() || !queue().isEmpty() || m_audioPlayer->hasSource()))
            AppZone::spawn(emptyForSignOut());
    });
}

QCoro::Task<> AudioPlayerService::emptyForSignOut()
{
    logPrint(u"Signed out: the player and its queue are emptied"_s);
    QPointer<AudioPlayerService> self(this);
    m_keepTimer.cancel();
    // A restore or a completion of the listener who left acts no more.
    ++m_restoreGeneration;
    beginListenerSwitch();
    m_lastStartRecordedItem.reset();
    // Nothing more is reported: the token is gone, and a report now would
    // land in another identity's history.
    publishQueue({});
    publishMediaItem(std::nullopt);
    try {
        co_await safeSetAudioSource({}, 0, std::nullopt);
    } catch (...) {
        logPrint(u"Error emptying the player at sign-out: "_s + describeException(std::current_exception()));
    }
    if (self)
        clearLoadingError();
}

void AudioPlayerService::followPlayingForKeep()
{
    if (controlsGone() || !reallyPlaying(playerState())) {
        m_keepTimer.cancel();
        return;
    }
    if (m_keepTimer.isActive())
        return;
    m_keepTimer = m_clock->startTimer(kKeepWhilePlayingMs, [this] {
        m_keepTimer = {};
        if (const auto kept = keepCurrentPosition())
            saveInBackground(kept->first, kept->second, u"Error in periodic progress save: "_s);
        followPlayingForKeep();
    });
}

std::optional<std::pair<MediaItem, qint64>> AudioPlayerService::keepCurrentPosition()
{
    if (controlsGone())
        return std::nullopt;
    const std::optional<MediaItem> item = currentMediaItem();
    const qint64 positionMs = currentPosition();
    const qint64 seconds = positionMs / 1000;
    if (!item || seconds <= 0)
        return std::nullopt;
    // Paused where the record stands (the pause kept it, or the restore
    // loaded it): nothing moved.
    if (!reallyPlaying(playerState()) && KeptPosition::holds(*item, seconds))
        return std::nullopt;
    MediaItem kept = *item;
    // The record outlives the download a file address may name.
    if (!isNetworkId(kept.id))
        kept.id = m_networkAddresses.value(episodeIdOf(kept), kept.id);
    KeptPosition::write(kept, seconds);
    logPrint(u"Kept play position: "_s + item->title + u", "_s + secondsText(positionMs) + u"s"_s);
    return std::pair{*item, positionMs};
}

void AudioPlayerService::keepAndReport(const MediaItem &item, qint64 positionMs, QString failurePrefix)
{
    if (positionMs / 1000 > 0)
        KeptPosition::write(item, positionMs / 1000);
    saveInBackground(item, positionMs, std::move(failurePrefix));
}

void AudioPlayerService::keepPositionNow()
{
    if (const auto kept = keepCurrentPosition())
        saveInBackground(kept->first, kept->second, u"Error in session end progress save: "_s);
}

void AudioPlayerService::keepPositionAtQuit()
{
    m_keepTimer.cancel();
    const auto kept = keepCurrentPosition();
    if (!kept)
        return;
    auto finished = std::make_shared<bool>(false);
    QEventLoop loop;
    auto report = [](QPointer<AudioPlayerService> self, MediaItem item, qint64 positionMs,
                     std::shared_ptr<bool> finished, QPointer<QEventLoop> waiting) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->savePlayProgress(std::move(item), positionMs);
        } catch (...) {
            logPrint(u"Error in quit progress save: "_s + describeException(std::current_exception()));
        }
        *finished = true;
        if (waiting)
            waiting->quit();
    };
    AppZone::spawn(report(QPointer<AudioPlayerService>(this), kept->first, kept->second, finished,
                          QPointer<QEventLoop>(&loop)));
    if (*finished)
        return;
    QTimer::singleShot(kQuitReportWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!*finished)
        logPrint(u"Quit progress report still unanswered; the kept position goes at the next start"_s);
}

QCoro::Task<> AudioPlayerService::sendKeptPosition()
{
    // While something plays, its own report (the restore's first step) is
    // newer than any kept second; the record stays pending for the next start.
    if (currentMediaItem())
        co_return;
    const std::optional<KeptPosition::Record> record = KeptPosition::read();
    if (!record || !record->pending || record->seconds <= 0)
        co_return;
    logPrint(u"Sending the kept play position the server has not confirmed: "_s + record->item.title + u", "_s
             + QString::number(record->seconds) + u"s"_s);
    co_await savePlayProgress(record->item, record->seconds * 1000);
}

QCoro::Task<> AudioPlayerService::restoreKeptPosition(RestoreTurn turn)
{
    const std::optional<KeptPosition::Record> record = KeptPosition::read();
    if (!record || currentMediaItem())
        co_return;
    logPrint(u"🎵 The server was not heard: restoring the kept position of "_s + record->item.title + u" at "_s
             + QString::number(record->seconds) + u"s"_s);
    QList<MediaItem> items;
    items << record->item;
    co_await loadRestored(std::move(items), 0, record->seconds, turn);
}
