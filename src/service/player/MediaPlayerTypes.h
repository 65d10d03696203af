#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

namespace ProcessingStateNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(ProcessingState)
enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };
Q_ENUM_NS(ProcessingState)
} // namespace ProcessingStateNs
using ProcessingState = ProcessingStateNs::ProcessingState;

enum class LoopMode { Off, One, All };

QString processingStateName(ProcessingState state);
QString loopModeName(LoopMode mode);

struct PlayerState
{
    bool playing = false;
    ProcessingState processingState = ProcessingState::Idle;
    bool operator==(const PlayerState &) const = default;
};

// Sound is coming out: playing, and not stopped at the end of the item (a
// player that reached the end keeps its playing flag). What the window's
// buttons and the desktop's controls show.
inline bool playsNow(bool playing, ProcessingState state)
{
    return playing && state != ProcessingState::Completed;
}

struct PlaybackEvent
{
    ProcessingState processingState = ProcessingState::Idle;
    std::optional<qint64> durationMs;
    qint64 positionMs = 0;
    qint64 bufferedPositionMs = 0;
    std::optional<int> currentIndex;
};

struct PlayerError
{
    enum class Kind { Interrupted, Failed };
    Kind kind = Kind::Failed;
    QString text;
    QString toString() const;
};

// Thrown by a source load that failed or was overtaken.
class PlayerException : public std::exception
{
public:
    explicit PlayerException(PlayerError error);
    const PlayerError &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    PlayerError m_error;
    QByteArray m_what;
};
