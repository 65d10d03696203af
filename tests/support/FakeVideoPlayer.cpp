/*
 * Acts out a video player from a script, logging a request before deciding its outcome. A waiting
 * open() suspends until completeOpen() or failOpen() clears m_waiting and emits openSettled, or
 * until the player is gone. Install puts such players behind the IVideoPlayer factory and tracks
 * them by weak pointers.
 */
#include "support/FakeVideoPlayer.h"

#include "base/SignalWait.h"

FakeVideoPlayer::FakeVideoPlayer(Script script, QObject *parent) : IVideoPlayer(parent), m_script(std::move(script)) {}

FakeVideoPlayer::~FakeVideoPlayer() = default;

QCoro::Task<> FakeVideoPlayer::open(QUrl source)
{
    // The player can be destroyed while the coroutine is suspended, so after a wait its members
    // may be read only if this guard is still set.
    QPointer<FakeVideoPlayer> self(this);
    m_calls << QStringLiteral("open ") + source.toString();
    m_source = source;
    m_prepared = false;
    m_openError.clear();
    if (m_script.mode == Mode::Fail)
        throw VideoPlayerError(m_script.error.toStdString());
    if (m_script.mode == Mode::Wait) {
        m_waiting = true;
        // As the real player: a player released while it opens ends the
        // wait too (a plain signal wait would then never end).
        while (self && m_waiting) {
            auto settled = signalOrGone(this, &FakeVideoPlayer::openSettled);
            co_await settled;
        }
        if (!self)
            throw VideoPlayerError("the player was released");
        if (!m_openError.isEmpty())
            throw VideoPlayerError(m_openError.toStdString());
    }
    m_prepared = true;
    m_duration = m_script.durationMs;
    Q_EMIT changed();
}

void FakeVideoPlayer::completeOpen()
{
    m_waiting = false;
    Q_EMIT openSettled();
}

void FakeVideoPlayer::failOpen(const QString &text)
{
    m_waiting = false;
    // Stored before the signal, since the waiting open() may resume inside the emit; an empty text
    // would let that open() complete normally.
    m_openError = text;
    Q_EMIT openSettled();
}

QCoro::Task<> FakeVideoPlayer::seek(qint64 positionMs)
{
    m_calls << QStringLiteral("seek %1").arg(positionMs);
    if (!m_seekFailure.isEmpty()) {
        // Emptied before the throw, so one text fails one seek; m_position stays as it was and
        // changed() is not emitted.
        const QString text = std::exchange(m_seekFailure, QString());
        throw VideoPlayerError(text.toStdString());
    }
    m_position = positionMs;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> FakeVideoPlayer::play()
{
    m_calls << QStringLiteral("play");
    if (!m_playFailure.isEmpty()) {
        const QString text = std::exchange(m_playFailure, QString());
        throw VideoPlayerError(text.toStdString());
    }
    m_playing = true;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> FakeVideoPlayer::pause()
{
    m_calls << QStringLiteral("pause");
    m_playing = false;
    Q_EMIT changed();
    co_return;
}

void FakeVideoPlayer::setMuted(bool muted)
{
    m_calls << QStringLiteral("mute %1").arg(muted ? 1 : 0);
    m_muted = muted;
    Q_EMIT changed();
}

void FakeVideoPlayer::setPosition(qint64 ms)
{
    m_position = ms;
    Q_EMIT changed();
}

void FakeVideoPlayer::setBuffering(bool on)
{
    m_buffering = on;
    Q_EMIT changed();
}

FakeVideoPlayer::Install::Install() : Install(Script{}) {}

FakeVideoPlayer::Install::Install(Script s) : script(std::move(s))
{
    IVideoPlayer::setFactory([this](QObject *parent) {
        // `script` is read at each creation, so changing it affects later players and not those
        // already made.
        auto *player = new FakeVideoPlayer(script, parent);
        players << player;
        return player;
    });
}

FakeVideoPlayer::Install::~Install()
{
    // The factory's lambda holds this object's address, so it must be replaced before the object
    // goes.
    IVideoPlayer::setFactory({});
}
