#pragma once

#include "service/player/MediaPlayerTypes.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>
#include <coroutine>
#include <memory>
#include <optional>

// The media player with its own playlist, as the audio service uses it.
//
// The playing flag is the request to play: true at play(), false at pause()
// and stop(), unchanged when an item ends or the player moves on by itself.
// At the end of an item the player follows PlaylistCursor::endOfItem().
class IMediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit IMediaPlayer(QObject *parent = nullptr);
    ~IMediaPlayer() override;

    // Completes when the item at initialIndex is loaded (Ready). Throws
    // PlayerException: Failed with the player's text, or Interrupted when
    // stop() or a newer setSources() comes first.
    virtual QCoro::Task<> setSources(QList<QUrl> sources, int initialIndex) = 0;
    // New addresses for the playlist's items, as many as before (else
    // ignored): the current item plays on from what it loaded, the others
    // load from their new address when they become current.
    virtual void replaceSources(QList<QUrl> sources) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> stop() = 0;
    // Seeks in the current item, or loads the item at index first.
    virtual QCoro::Task<> seek(qint64 positionMs, std::optional<int> index = std::nullopt) = 0;
    virtual QCoro::Task<> seekToNext() = 0;
    virtual QCoro::Task<> seekToPrevious() = 0;
    virtual QCoro::Task<> setLoopMode(LoopMode mode) = 0;
    // A new random order; it is never switched on, so next and previous keep queue order.
    virtual QCoro::Task<> reshuffle() = 0;
    virtual QCoro::Task<> setSpeed(double speed) = 0;
    // While set, the end of an item ends in Completed instead of moving on.
    virtual void setStopAtItemEnd(bool stop) = 0;
    // Whether something on screen shows the position (set at first): while
    // it does, a playing position is reported at the rate it is drawn; while
    // nothing does, only as often as the end of an item needs it reported.
    // position() always answers the position of the moment.
    virtual void setPositionShown(bool shown) = 0;

    virtual bool playing() const = 0;
    virtual ProcessingState processingState() const = 0;
    virtual qint64 position() const = 0;
    virtual std::optional<qint64> duration() const = 0;
    virtual qint64 bufferedPosition() const = 0;
    virtual double speed() const = 0;
    virtual std::optional<int> currentIndex() const = 0;
    virtual bool hasSource() const = 0;
    virtual LoopMode loopMode() const = 0;

    PlayerState playerState() const { return {playing(), processingState()}; }
    struct LoadSlot;
    PlaybackEvent currentEvent() const;

Q_SIGNALS:
    void currentIndexChanged();
    void positionChanged(qint64 positionMs);
    void durationChanged();
    void playerStateChanged(PlayerState state);
    void playbackEvent(PlaybackEvent event);
    void playbackError(PlayerError error);

protected:
    // One pending load at a time: starting a new one interrupts the old one.
    using LoadTicket = std::shared_ptr<LoadSlot>;
    LoadTicket beginLoad();
    // Settles the running load (if any); a null error means success. Waiters
    // resume in a later turn of the event loop, never inside this call.
    void settleLoad(std::optional<PlayerError> error);
    bool loadPending() const;
    // co_await waitForLoad(ticket); then throwIfFailed(ticket). The awaiter
    // holds a plain pointer and never throws: GCC 12 destroys the temporaries
    // of a co_await expression twice when await_resume throws.
    struct LoadWait
    {
        LoadSlot *slot;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        void await_resume() const noexcept {}
    };
    static LoadWait waitForLoad(const LoadTicket &ticket) { return LoadWait{ticket.get()}; }
    static void throwIfFailed(const LoadTicket &ticket);

private:
    LoadTicket m_load;
};
