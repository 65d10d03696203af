#pragma once

#include "service/player/MediaPlayerTypes.h"

#include <optional>

// The queue-order rules every player implementation shares, so that the real
// backend and the test double cannot drift apart.
namespace PlaylistCursor {

// The item a skip forward goes to; nothing when there is no neighbour.
std::optional<int> next(int index, int count, LoopMode mode);
// The item a skip backward goes to; nothing when there is no neighbour.
std::optional<int> previous(int index, int count, LoopMode mode);

enum class EndAction { Advance, Restart, Complete };
struct EndOfItem
{
    EndAction action = EndAction::Complete;
    int index = -1; // the item that plays next (Advance, Restart)
    bool operator==(const EndOfItem &) const = default;
};
// What happens when the item at index plays to its end.
EndOfItem endOfItem(int index, int count, LoopMode mode);

} // namespace PlaylistCursor
