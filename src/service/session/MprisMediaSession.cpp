#include "service/session/MprisMediaSession.h"

#include "base/AppError.h"
#include "base/AppWindow.h"
#include "base/AppZone.h"
#include "base/PlaybackTime.h"
#include "service/audio/AudioPlayerService.h"
#include "service/session/MprisMetadata.h"
#include "service/session/MprisPlayerAdaptor.h"
#include "service/session/MprisRootAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

const QString kPlayerInterface = u"org.mpris.MediaPlayer2.Player"_s;

// A playback event whose position differs from where the previous one would
// have run to by more than this is a jump: a seek or a restart.
constexpr qint64 kJumpToleranceMs = 1000;

QString objectPath()
{
    return QString::fromLatin1(MprisMediaSession::kObjectPath);
}

} // namespace

MprisMediaSession::MprisMediaSession(QString connectionName, QObject *parent)
    : QObject(parent), m_connectionName(std::move(connectionName)), m_connection(QString())
{
    new MprisRootAdaptor(this);
    m_player = new MprisPlayerAdaptor(this);
}

MprisMediaSession::~MprisMediaSession()
{
    unregisterHandler();
}

void MprisMediaSession::unregisterHandler()
{
    if (!m_busName.isEmpty())
        m_connection.unregisterService(std::exchange(m_busName, QString()));
    if (m_objectRegistered) {
        m_connection.unregisterObject(objectPath());
        m_objectRegistered = false;
    }
    m_service = nullptr;
}

QCoro::Task<> MprisMediaSession::registerHandler(AudioPlayerService *service, MediaSessionConfig config)
{
    m_service = service;
    m_config = std::move(config);
    if (m_service) {
        m_state = m_service->playbackStateStream().value();
        m_item = m_service->currentMediaItem();
    }
    // Connecting is deferred to here so that creating the session never
    // touches the bus.
    m_connection = m_connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_connectionName);
    if (!m_connection.isConnected()) {
        const QString reason = m_connection.lastError().isValid() ? m_connection.lastError().message()
                                                                  : u"not connected"_s;
        throw AppError(u"no D-Bus session bus: "_s + reason);
    }
    // The object goes first, so a client that sees the name finds it at once.
    if (!m_connection.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors))
        throw AppError(u"cannot export "_s + objectPath() + u": "_s + m_connection.lastError().message());
    m_objectRegistered = true;
    const QString name = QString::fromLatin1(kBusName);
    // Another instance already holds the plain name: MPRIS's per-instance form.
    const QString instanceName = name + u".instance"_s + QString::number(QCoreApplication::applicationPid());
    for (const QString &candidate : {name, instanceName}) {
        if (m_connection.registerService(candidate)) {
            m_busName = candidate;
            break;
        }
    }
    if (m_busName.isEmpty()) {
        m_connection.unregisterObject(objectPath());
        m_objectRegistered = false;
        throw AppError(u"cannot own "_s + instanceName + u": "_s + m_connection.lastError().message());
    }
    // What the desktop reads from now on is the baseline of later changes;
    // a jump made before it was there is nothing to tell it about.
    m_announced = snapshot();
    m_seekedPending = false;
    co_return;
}

void MprisMediaSession::setPlaybackState(const PlaybackState &state)
{
    if (m_state && seekedByJump(*m_state, state))
        m_seekedPending = true;
    m_state = state;
    scheduleFlush();
}

void MprisMediaSession::setMediaItem(const std::optional<MediaItem> &item)
{
    const QDBusObjectPath before = MprisMetadata::trackIdOf(m_item);
    if (item && MprisMetadata::trackIdOf(item) != before)
        m_seekedPending = true;
    m_item = item;
    scheduleFlush();
}

void MprisMediaSession::setQueue(const QList<MediaItem> &)
{
    // The queue is not exported (HasTrackList is false).
}

QString MprisMediaSession::playbackStatus() const
{
    const PlaybackState state = m_state.value_or(PlaybackState{});
    if (playsNow(state.playing, state.processingState))
        return u"Playing"_s;
    if (state.processingState == ProcessingState::Completed)
        return u"Stopped"_s;
    const bool hasSource = m_service && m_service->player() && m_service->player()->hasSource();
    if (state.processingState == ProcessingState::Idle && !hasSource)
        return u"Stopped"_s;
    return u"Paused"_s;
}

QVariantMap MprisMediaSession::metadata() const
{
    const std::optional<qint64> length = lengthMs();
    return MprisMetadata::metadataFor(m_item, length ? std::optional<qint64>(*length * 1000) : std::nullopt);
}

double MprisMediaSession::rate() const
{
    if (m_service && m_service->player())
        return m_service->player()->speed();
    return 1.0;
}

qint64 MprisMediaSession::positionUs() const
{
    if (!m_service)
        return 0;
    return PlaybackTime::shownPositionMs(m_service->currentPosition(), lengthMs().value_or(0)) * 1000;
}

std::optional<qint64> MprisMediaSession::lengthMs() const
{
    if (!m_item)
        return std::nullopt;
    // The length the window shows: the player's once it knows it (the
    // catalogue's is rounded to a second of its own), in the same whole
    // seconds.
    const qint64 known = m_service ? m_service->durationMs() : 0;
    const qint64 seconds = PlaybackTime::wholeSeconds(known > 0 ? known : m_item->duration * 1000);
    if (seconds < 1)
        return std::nullopt;
    return seconds * 1000;
}

bool MprisMediaSession::seekedByJump(const PlaybackState &previous, const PlaybackState &next) const
{
    qint64 expected = previous.positionMs;
    if (previous.playing && previous.processingState == ProcessingState::Ready)
        expected += qint64(double(next.updateTimeMs - previous.updateTimeMs) * previous.speed);
    return qAbs(next.positionMs - expected) > kJumpToleranceMs;
}

MprisMediaSession::Announced MprisMediaSession::snapshot() const
{
    return {playbackStatus(), metadata(), rate(), hasItem(), hasItem(), hasItem()};
}

void MprisMediaSession::scheduleFlush()
{
    if (m_flushScheduled || m_busName.isEmpty())
        return;
    m_flushScheduled = true;
    // Everything that changes within one turn of the event loop goes out as
    // one PropertiesChanged.
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void MprisMediaSession::flush()
{
    m_flushScheduled = false;
    if (m_busName.isEmpty())
        return;
    const Announced now = snapshot();
    QVariantMap changed;
    if (now.playbackStatus != m_announced.playbackStatus)
        changed.insert(u"PlaybackStatus"_s, now.playbackStatus);
    if (now.metadata != m_announced.metadata)
        changed.insert(u"Metadata"_s, now.metadata);
    if (!qFuzzyCompare(now.rate, m_announced.rate))
        changed.insert(u"Rate"_s, now.rate);
    if (now.canPlay != m_announced.canPlay)
        changed.insert(u"CanPlay"_s, now.canPlay);
    if (now.canPause != m_announced.canPause)
        changed.insert(u"CanPause"_s, now.canPause);
    if (now.canSeek != m_announced.canSeek)
        changed.insert(u"CanSeek"_s, now.canSeek);
    m_announced = now;
    // Position is never announced: clients poll it and listen for Seeked.
    if (!changed.isEmpty()) {
        QDBusMessage signal =
            QDBusMessage::createSignal(objectPath(), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
        signal << kPlayerInterface << changed << QStringList();
        m_connection.send(signal);
    }
    if (std::exchange(m_seekedPending, false) && m_item)
        Q_EMIT m_player->Seeked(positionUs());
}

// ---- Requests from the desktop ----

void MprisMediaSession::play()
{
    if (m_service)
        AppZone::spawn(m_service->play());
}

void MprisMediaSession::pause()
{
    // The service's pause on a paused player starts it; a desktop "Pause"
    // (a headset button, a script pausing every player) must not.
    if (m_service && publishedPlaying())
        AppZone::spawn(m_service->pause());
}

void MprisMediaSession::playPause()
{
    if (!m_service)
        return;
    if (publishedPlaying())
        AppZone::spawn(m_service->pause());
    else
        AppZone::spawn(m_service->play());
}

void MprisMediaSession::stop()
{
    if (m_service)
        AppZone::spawn(m_service->stop());
}

void MprisMediaSession::next()
{
    if (m_service)
        AppZone::spawn(m_service->skipToNext());
}

void MprisMediaSession::previous()
{
    if (m_service)
        AppZone::spawn(m_service->skipToPrevious());
}

void MprisMediaSession::seekBy(qint64 offsetUs)
{
    if (!m_service || !m_item)
        return;
    qint64 target = m_service->currentPosition() + offsetUs / 1000;
    // Without any known length there is no upper bound: an episode whose
    // duration is unknown must not jump back to its start.
    if (const auto length = lengthMs())
        target = qMin(target, *length);
    target = qMax<qint64>(0, target);
    AppZone::spawn(m_service->seek(target));
}

void MprisMediaSession::setPosition(const QDBusObjectPath &trackId, qint64 positionUs)
{
    if (!m_service || !m_item)
        return;
    // A request for an item that is no longer current, or for a place outside
    // it, is ignored.
    if (trackId != MprisMetadata::trackIdOf(m_item))
        return;
    const auto length = lengthMs();
    if (positionUs < 0 || (length && positionUs > *length * 1000))
        return;
    AppZone::spawn(m_service->seek(positionUs / 1000));
}

bool MprisMediaSession::publishedPlaying() const
{
    return m_service && m_service->playbackStateStream().value().playing;
}

void MprisMediaSession::raiseWindow()
{
    QQuickWindow *window = AppWindow::current();
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized || !window->isVisible())
        window->showNormal();
    window->raise();
    window->requestActivate();
}
