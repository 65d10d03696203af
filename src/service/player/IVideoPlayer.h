#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <functional>
#include <stdexcept>

// A failure of the video player; what() is the player's text.
class VideoPlayerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The video page's player: one source at a time, drawn into the page's
// VideoOutput. Every change of what the getters report is announced by
// changed(), so the page follows the player with one listener.
class IVideoPlayer : public QObject
{
    Q_OBJECT
public:
    explicit IVideoPlayer(QObject *parent = nullptr) : QObject(parent) {}
    ~IVideoPlayer() override = default;

    // Completes once the media is loaded; throws VideoPlayerError with the
    // player's text when it cannot be.
    virtual QCoro::Task<> open(QUrl source) = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual void setMuted(bool muted) = 0;
    // Where the player draws: the page's QML VideoOutput (ignored by fakes).
    virtual void setVideoOutput(QObject *output) = 0;

    virtual QUrl source() const = 0;
    virtual bool isPrepared() const = 0;
    virtual qint64 duration() const = 0;
    virtual qint64 position() const = 0;
    // The end of the part that is already loaded (the duration for a file).
    virtual qint64 bufferedPosition() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const = 0;
    virtual bool isMuted() const = 0;

    // The player the video page makes; tests put a fake in its place.
    using Factory = std::function<IVideoPlayer *(QObject *parent)>;
    static IVideoPlayer *create(QObject *parent);
    static void setFactory(Factory factory);

Q_SIGNALS:
    void changed();
};
