/*
 * Mirrors the audio service into a ring fraction, a playing flag and a cover address. attach
 * connects the signals of the service and of the position source to the update methods. Each of
 * those works its value out afresh and emits only when it differs from the stored one.
 */
#include "vm/home/HomePlayButtonState.h"

#include "base/PlaybackTime.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"


HomePlayButtonState::HomePlayButtonState(QObject *parent)
    : HomePlayButtonState(AppUtils::instance().audioService, parent)
{
}

HomePlayButtonState::HomePlayButtonState(AudioPlayerService *service, QObject *parent)
    : QObject(parent), m_position(service)
{
    attach(service);
}

void HomePlayButtonState::setOnScreen(bool onScreen)
{
    // m_position alone holds the on-screen state; there is no second copy here to keep in step.
    if (onScreen == m_position.active())
        return;
    m_position.setActive(onScreen);
    Q_EMIT onScreenChanged();
}

double HomePlayButtonState::ringFraction(std::optional<qint64> durationMs, qint64 positionMs)
{
    // An unknown duration goes in as 0, which leaves the ring empty.
    return PlaybackTime::playedFraction(positionMs, durationMs.value_or(0));
}

void HomePlayButtonState::attach(AudioPlayerService *service)
{
    m_service = service;
    if (!service)
        return;
    connect(service, &AudioPlayerService::durationChanged, this, &HomePlayButtonState::updateProgress);
    connect(&m_position, &PlayingPosition::positionChanged, this, &HomePlayButtonState::updateProgress);
    connect(service, &AudioPlayerService::playerStateChanged, this, &HomePlayButtonState::updatePlaying);
    // The cover is read again with each player state, as well as with each item.
    connect(service, &AudioPlayerService::playerStateChanged, this, &HomePlayButtonState::updateCover);
    connect(service, &AudioPlayerService::currentMediaItemChanged, this, &HomePlayButtonState::updateCover);
    // Signals tell only of later changes, so what the service holds at this moment is read once by
    // hand.
    updateProgress();
    updatePlaying();
    updateCover();
}

void HomePlayButtonState::updateProgress()
{
    double fraction = 0;
    if (m_service) {
        const IMediaPlayer *player = m_service->player();
        fraction = ringFraction(player ? player->duration() : std::nullopt, m_position.position());
    }
    // The fraction counts whole seconds, so position changes within one second give the same
    // double and no signal.
    if (fraction == m_progress)
        return;
    m_progress = fraction;
    Q_EMIT progressChanged();
}

void HomePlayButtonState::updatePlaying()
{
    const bool playing = m_service && m_service->playsNow();
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void HomePlayButtonState::updateCover()
{
    // Stays empty without a service or an item, so the old cover is removed when the item goes.
    QString cover;
    if (m_service) {
        const std::optional<MediaItem> item = m_service->currentMediaItem();
        if (item)
            cover = item->extras.value(MediaItemKeys::playingAlbumIcon).toString();
    }
    if (cover == m_coverUrl)
        return;
    m_coverUrl = cover;
    Q_EMIT coverUrlChanged();
}
