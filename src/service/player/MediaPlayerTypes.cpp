/*
 * Turns the player's states, loop modes and errors into text.
 */
#include "service/player/MediaPlayerTypes.h"

using namespace Qt::StringLiterals;

QString processingStateName(ProcessingState state)
{
    switch (state) {
    case ProcessingState::Idle: return u"idle"_s;
    case ProcessingState::Loading: return u"loading"_s;
    case ProcessingState::Buffering: return u"buffering"_s;
    case ProcessingState::Ready: return u"ready"_s;
    case ProcessingState::Completed: return u"completed"_s;
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // about an unhandled one.
    return u"idle"_s;
}

QString loopModeName(LoopMode mode)
{
    switch (mode) {
    case LoopMode::Off: return u"Off"_s;
    case LoopMode::One: return u"One"_s;
    case LoopMode::All: return u"All"_s;
    }
    return u"Off"_s;
}

QString PlayerError::toString() const
{
    return (kind == Kind::Interrupted ? u"PlayerInterruptedException: "_s : u"PlayerException: "_s) + text;
}

// what() returns a pointer into m_what, so the bytes live as long as the exception. m_error is
// declared first and is therefore ready when m_what is built from it.
PlayerException::PlayerException(PlayerError error)
    : m_error(std::move(error)), m_what(m_error.toString().toUtf8())
{
}
