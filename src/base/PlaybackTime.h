#pragma once

#include <QtGlobal>
#include <algorithm>

// Whole seconds of playback as everything shows them: the player's time and
// slider, the mini bar, the home's ring and the desktop's media controls.
// One rounding for all of them, the one desktop controls apply to the
// microseconds they are given (down to the second), so the window and the
// desktop never show two different seconds for one moment.
namespace PlaybackTime {

constexpr qint64 wholeSeconds(qint64 ms)
{
    return ms <= 0 ? 0 : ms / 1000;
}

// A position as shown: never past the length, when the length is known (a
// stream's last report can lie a little beyond it).
constexpr qint64 shownPositionMs(qint64 positionMs, qint64 durationMs)
{
    const qint64 position = std::max<qint64>(positionMs, 0);
    return durationMs > 0 ? std::min(position, durationMs) : position;
}

constexpr qint64 shownPositionSeconds(qint64 positionMs, qint64 durationMs)
{
    return wholeSeconds(shownPositionMs(positionMs, durationMs));
}

// The share of the length played, in whole seconds, 0..1; 0 for a length
// under one second or unknown.
constexpr double playedFraction(qint64 positionMs, qint64 durationMs)
{
    const qint64 length = wholeSeconds(durationMs);
    if (length < 1)
        return 0;
    return std::clamp(double(shownPositionSeconds(positionMs, durationMs)) / double(length), 0.0, 1.0);
}

} // namespace PlaybackTime
