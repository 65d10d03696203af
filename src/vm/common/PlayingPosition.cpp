#include "vm/common/PlayingPosition.h"

#include "base/PlaybackTime.h"
#include "service/audio/AudioPlayerService.h"

// The QML singleton's own instance: the items that show the position read
// everything else of the service through it, and may be made before it.
PlayingPosition::PlayingPosition(QObject *parent) : PlayingPosition(AudioPlayerService::create(nullptr, nullptr), parent)
{
}

PlayingPosition::PlayingPosition(AudioPlayerService *service, QObject *parent) : QObject(parent), m_service(service)
{
    follow(true);
}

PlayingPosition::~PlayingPosition()
{
    follow(false);
}

void PlayingPosition::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    follow(active);
    Q_EMIT activeChanged();
}

void PlayingPosition::follow(bool on)
{
    QObject::disconnect(m_reports);
    QObject::disconnect(m_length);
    if (!m_service)
        return;
    m_service->setPositionShownBy(this, on);
    if (!on)
        return;
    // A report carries the position the player just read; the position of
    // the moment is read when it shows again.
    m_reports = connect(m_service, &AudioPlayerService::positionChanged, this,
                        [this] { show(m_service->positionStream().value()); });
    m_length = connect(m_service, &AudioPlayerService::durationChanged, this, &PlayingPosition::showSeconds);
    show(m_service->currentPosition());
    showSeconds();
}

void PlayingPosition::show(qint64 positionMs)
{
    if (positionMs == m_position)
        return;
    m_position = positionMs;
    Q_EMIT positionChanged();
    showSeconds();
}

void PlayingPosition::showSeconds()
{
    const qint64 seconds = PlaybackTime::shownPositionSeconds(m_position, m_service ? m_service->durationMs() : 0);
    if (seconds == m_shownSeconds)
        return;
    m_shownSeconds = seconds;
    Q_EMIT shownSecondsChanged();
}
