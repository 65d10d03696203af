#pragma once

#include "base/AppError.h"
#include "service/player/MediaPlayerTypes.h"

#include <QString>
#include <exception>

// How the audio service's log lines spell values, the same in each of its files.
namespace AudioLogText {

inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whole seconds, rounded towards zero.
inline QString secondsText(qint64 ms)
{
    return QString::number(ms / 1000);
}

// A player's own message, or a description of anything else that was thrown.
inline QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlayerException &e) {
        return e.error().text;
    } catch (...) {
        return describeException(error);
    }
}

} // namespace AudioLogText
