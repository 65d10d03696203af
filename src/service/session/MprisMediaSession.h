#pragma once

#include "service/session/MediaSession.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <optional>

class AudioPlayerService;
class MprisPlayerAdaptor;

// The system's media controls on Linux: MPRIS 2 on the D-Bus session bus.
// The object "/org/mpris/MediaPlayer2" carries the two MPRIS interfaces;
// the desktop's requests go to the audio service's transport controls.
class MprisMediaSession : public QObject, public MediaSession
{
    Q_OBJECT
public:
    static constexpr auto kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr auto kBusName = "org.mpris.MediaPlayer2.heyin";

    // connectionName names a connection opened with QDBusConnection::connectToBus;
    // empty means the session bus.
    explicit MprisMediaSession(QString connectionName = {}, QObject *parent = nullptr);
    ~MprisMediaSession() override;

    // Throws AppError when there is no bus or no name could be had.
    QCoro::Task<> registerHandler(AudioPlayerService *service, MediaSessionConfig config) override;
    // Gives up the bus name and the object; requests no longer reach the service.
    void unregisterHandler() override;
    void setPlaybackState(const PlaybackState &state) override;
    void setMediaItem(const std::optional<MediaItem> &item) override;
    void setQueue(const QList<MediaItem> &queue) override;

    // The bus name held; empty before registration or after a failed one.
    QString busName() const { return m_busName; }
    const MediaSessionConfig &config() const { return m_config; }

    // Values the adaptors publish.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    double rate() const;
    qint64 positionUs() const;
    bool hasItem() const { return m_item.has_value(); }

    // Requests from the desktop.
    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seekBy(qint64 offsetUs);
    void setPosition(const QDBusObjectPath &trackId, qint64 positionUs);
    void raiseWindow();
    QDBusConnection connection() const { return m_connection; }

private:
    struct Announced
    {
        QString playbackStatus;
        QVariantMap metadata;
        double rate = 1.0;
        bool canPlay = false;
        bool canPause = false;
        bool canSeek = false;
    };

    Announced snapshot() const;
    void scheduleFlush();
    void flush();
    // The current item's length: its own when known, else the player's.
    std::optional<qint64> lengthMs() const;
    // The media-button rule reads the playback state the service published.
    bool publishedPlaying() const;
    bool seekedByJump(const PlaybackState &previous, const PlaybackState &next) const;

    QString m_connectionName;
    QDBusConnection m_connection;
    QPointer<AudioPlayerService> m_service;
    MediaSessionConfig m_config;
    MprisPlayerAdaptor *m_player = nullptr;
    QString m_busName;
    bool m_objectRegistered = false;

    std::optional<PlaybackState> m_state;
    std::optional<MediaItem> m_item;
    Announced m_announced;
    bool m_flushScheduled = false;
    bool m_seekedPending = false;
};
