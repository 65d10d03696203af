#pragma once

#include "bean/MediaItem.h"
#include "service/player/MediaPlayerTypes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class AudioPlayerService;

// The options a background media session is registered with. Linux knows
// none of the notification ones; they are kept for platforms that do.
struct MediaSessionConfig
{
    bool mediaButtonClickResumes = true;
    QString notificationChannelId = QStringLiteral("com.xq.qeln");
    QString notificationChannelName = QStringLiteral("禾音");
    QString notificationChannelDescription = QStringLiteral("音频播放控制");
    QString notificationIcon = QStringLiteral("mipmap/ic_launcher");
    bool showBadge = false;
    bool notificationClickOpensApp = true;
    bool notificationOngoing = false;
    bool stopForegroundOnPause = true;
    qint64 fastForwardIntervalMs = 15000;
    qint64 rewindIntervalMs = 15000;
    bool preloadArtwork = false;
};

enum class MediaAction { Seek, Play, Pause, SkipToPrevious, SkipToNext, Stop };
enum class SessionRepeatMode { None, One, All };
enum class SessionShuffleMode { None, All };

struct MediaControl
{
    QString label;  // "Previous", "Pause", "Play", "Next"
    MediaAction action = MediaAction::Play;
    bool operator==(const MediaControl &) const = default;
};

// The playback state shown to the system's media controls.
struct PlaybackState
{
    QList<MediaControl> controls;
    QList<int> compactControlIndices;
    QList<MediaAction> systemActions;
    ProcessingState processingState = ProcessingState::Idle;
    bool playing = false;
    qint64 positionMs = 0;
    qint64 bufferedPositionMs = 0;
    double speed = 1.0;
    qint64 updateTimeMs = 0;
    SessionRepeatMode repeatMode = SessionRepeatMode::None;
    SessionShuffleMode shuffleMode = SessionShuffleMode::None;
    bool captioningEnabled = false;
    std::optional<int> queueIndex;
};

// The system's media session. The handler's requests reach the service through
// its transport methods; the session only shows what the service publishes.
class MediaSession
{
public:
    virtual ~MediaSession() = default;
    // Throws on failure; the service goes on without the session.
    virtual QCoro::Task<> registerHandler(AudioPlayerService *service, MediaSessionConfig config) = 0;
    // Takes the controls off the desktop; the service is being disposed.
    virtual void unregisterHandler() {}
    virtual void setPlaybackState(const PlaybackState &state) = 0;
    virtual void setMediaItem(const std::optional<MediaItem> &item) = 0;
    virtual void setQueue(const QList<MediaItem> &queue) = 0;
};

// No system controls: registration succeeds and nothing is shown.
class NullMediaSession : public MediaSession
{
public:
    QCoro::Task<> registerHandler(AudioPlayerService *, MediaSessionConfig) override { co_return; }
    void setPlaybackState(const PlaybackState &) override {}
    void setMediaItem(const std::optional<MediaItem> &) override {}
    void setQueue(const QList<MediaItem> &) override {}
};
