#include "vm/home/HomePlayButtonState.h"

#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

#include <algorithm>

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
    if (onScreen == m_position.active())
        return;
    m_position.setActive(onScreen);
    Q_EMIT onScreenChanged();
}

double HomePlayButtonState::ringFraction(std::optional<qint64> durationMs, qint64 positionMs)
{
    const qint64 d = durationMs.value_or(0) / 1000;
    const qint64 p = positionMs / 1000;
    if (d < 1)
        return 0;
    return std::clamp(double(p) / double(d), 0.0, 1.0);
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
    if (fraction == m_progress)
        return;
    m_progress = fraction;
    Q_EMIT progressChanged();
}

void HomePlayButtonState::updatePlaying()
{
    const bool playing = m_service && m_service->isPlaying();
    if (playing == m_playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void HomePlayButtonState::updateCover()
{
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
