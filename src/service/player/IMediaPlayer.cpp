/*
 * Tracks the one pending source load that a player and its awaiting coroutine share. beginLoad()
 * hands out a ticket, settleLoad() writes the outcome into the same slot and schedules the waiter,
 * and throwIfFailed() turns a stored error into an exception once the wait is over.
 */
#include "service/player/IMediaPlayer.h"

#include "base/PlannedResume.h"

#include <coroutine>

using namespace Qt::StringLiterals;

struct IMediaPlayer::LoadSlot
{
    bool settled = false;
    std::optional<PlayerError> error;
    std::coroutine_handle<> waiter;
};


IMediaPlayer::IMediaPlayer(QObject *parent) : QObject(parent) {}

IMediaPlayer::~IMediaPlayer()
{
    settleLoad(PlayerError{PlayerError::Kind::Interrupted, u"Player disposed"_s});
}

PlaybackEvent IMediaPlayer::currentEvent() const
{
    return {processingState(), duration(), position(), bufferedPosition(), currentIndex()};
}

IMediaPlayer::LoadTicket IMediaPlayer::beginLoad()
{
    settleLoad(PlayerError{PlayerError::Kind::Interrupted, u"Loading interrupted"_s});
    m_load = std::make_shared<LoadSlot>();
    return m_load;
}

void IMediaPlayer::settleLoad(std::optional<PlayerError> error)
{
    if (!m_load)
        return;
    // The local ticket keeps the slot alive while it is filled in. m_load is empty from here on,
    // so a second settle returns early and the first outcome stands.
    LoadTicket slot = std::move(m_load);
    m_load.reset();
    slot->settled = true;
    slot->error = std::move(error);
    if (auto waiter = std::exchange(slot->waiter, {})) {
        // Resuming here would run the caller's catch block inside whatever
        // request settled the load (often a newer setSources), or inside the
        // player's destructor.
        PlannedResume::later(waiter);
    }
}

bool IMediaPlayer::loadPending() const
{
    return m_load != nullptr;
}

bool IMediaPlayer::LoadWait::await_ready() const noexcept
{
    return slot->settled;
}

void IMediaPlayer::LoadWait::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    // The slot has room for one handle, so only one coroutine may wait on a ticket.
    slot->waiter = waiter;
}

void IMediaPlayer::throwIfFailed(const LoadTicket &ticket)
{
    if (ticket->error)
        throw PlayerException(*ticket->error);
}
