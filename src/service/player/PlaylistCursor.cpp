/*
 * Works out where a playlist goes from a given index and loop mode, keeping no state of its own;
 * endOfItem() builds on next() to choose between restarting, advancing and completing.
 */
#include "service/player/PlaylistCursor.h"

namespace PlaylistCursor {

namespace {
bool valid(int index, int count)
{
    return count > 0 && index >= 0 && index < count;
}
} // namespace

std::optional<int> next(int index, int count, LoopMode mode)
{
    if (!valid(index, count))
        return std::nullopt;
    if (mode == LoopMode::One)
        return index;
    if (index + 1 < count)
        return index + 1;
    // With three items, index 2 wraps to 0 under All and gives no index under Off.
    if (mode == LoopMode::All)
        return 0;
    return std::nullopt;
}

std::optional<int> previous(int index, int count, LoopMode mode)
{
    if (!valid(index, count))
        return std::nullopt;
    if (mode == LoopMode::One)
        return index;
    if (index > 0)
        return index - 1;
    if (mode == LoopMode::All)
        return count - 1;
    return std::nullopt;
}

EndOfItem endOfItem(int index, int count, LoopMode mode)
{
    if (!valid(index, count))
        return {EndAction::Complete, -1};
    // Tested before next(), which returns the same index under One and would turn a repeat into an
    // Advance.
    if (mode == LoopMode::One)
        return {EndAction::Restart, index};
    if (const auto following = next(index, count, mode))
        return {EndAction::Advance, *following};
    return {EndAction::Complete, -1};
}

} // namespace PlaylistCursor
