/*
 * Stands in for a real player without playing anything: commands are logged as text, and loads,
 * positions and item ends move when a test says so. Setting sources, seeking to another item and
 * advancing at an item's end all start a load through startLoadOfCurrent(). That load stays
 * pending until it is completed, failed, interrupted or stopped, unless an automatic duration
 * completes it on the spot. setSources() waits for that outcome and throws if it was a failure,
 * while a seek to another item returns without waiting.
 */
#include "FakeMediaPlayer.h"

#include "service/player/PlaylistCursor.h"

using namespace Qt::StringLiterals;

FakeMediaPlayer::FakeMediaPlayer(QObject *parent) : IMediaPlayer(parent)
{
    // Position moves only while playing and Ready, so it stands still during loading or buffering.
    // An interval of 200 adds 200 ms per tick.
    connect(&m_positionClock, &QTimer::timeout, this, [this] {
        if (m_playing && m_state == ProcessingState::Ready)
            setPosition(m_position + m_positionClock.interval());
    });
}

FakeMediaPlayer::~FakeMediaPlayer()
{
    Q_EMIT destroyedFake();
}

QCoro::Task<> FakeMediaPlayer::setSources(QList<QUrl> sources, int initialIndex)
{
    m_calls << u"setSources(%1,@%2)"_s.arg(sources.size()).arg(initialIndex);
    m_sources = sources;
    // The ticket is taken before the load starts, because with an automatic duration the load is
    // already settled when startLoadOfCurrent() returns.
    auto ticket = beginLoad();
    m_position = 0;
    m_pendingSeek.reset();
    setIndex(sources.isEmpty() ? std::nullopt : std::optional<int>(initialIndex));
    startLoadOfCurrent();
    co_await waitForLoad(ticket);
    throwIfFailed(ticket);
}

void FakeMediaPlayer::replaceSources(QList<QUrl> sources)
{
    m_calls << u"replaceSources(%1)"_s.arg(sources.size());
    // A list of another length is logged but not taken over, which keeps the current index valid.
    if (sources.size() == m_sources.size())
        m_sources = sources;
}

void FakeMediaPlayer::startLoadOfCurrent()
{
    // value() yields an empty URL when the list is empty, so even then an entry is logged.
    m_loaded << m_sources.value(m_index.value_or(0));
    m_duration.reset();
    Q_EMIT durationChanged();
    setProcessing(ProcessingState::Loading);
    if (m_autoDuration)
        completeLoad(m_autoDuration);
}

QCoro::Task<> FakeMediaPlayer::play()
{
    m_calls << u"play"_s;
    // A prepared failure is used up by the throw: this call fails, the next one plays. The call is
    // logged either way.
    if (!m_playFailure.isEmpty())
        throw PlayerException(PlayerError{PlayerError::Kind::Failed, std::exchange(m_playFailure, {})});
    if (!m_playing) {
        m_playing = true;
        Q_EMIT playerStateChanged(playerState());
        publishEvent();
    }
    co_return;
}

QCoro::Task<> FakeMediaPlayer::pause()
{
    m_calls << u"pause"_s;
    if (m_playing) {
        m_playing = false;
        Q_EMIT playerStateChanged(playerState());
        publishEvent();
    }
    co_return;
}

QCoro::Task<> FakeMediaPlayer::stop()
{
    m_calls << u"stop"_s;
    settleLoad(PlayerError{PlayerError::Kind::Interrupted, u"Loading interrupted"_s});
    // Cleared before the state change, so that the player state sent out by setProcessing()
    // already shows both.
    m_playing = false;
    setProcessing(ProcessingState::Idle);
    co_return;
}

QCoro::Task<> FakeMediaPlayer::seek(qint64 positionMs, std::optional<int> index)
{
    m_calls << u"seek(%1,@%2)"_s.arg(positionMs).arg(index ? QString::number(*index) : u"-"_s);
    if (!m_seekFailure.isEmpty())
        throw PlayerException(PlayerError{PlayerError::Kind::Failed, std::exchange(m_seekFailure, {})});
    // Only a different index inside the list starts a load. With three sources at index 1, seek(0,
    // 2) loads the last one, while seek(0, 7) just moves the position within the current item.
    if (index && *index != m_index.value_or(-1) && *index >= 0 && *index < m_sources.size()) {
        setIndex(index);
        m_position = positionMs;
        startLoadOfCurrent();
        co_return;
    }
    // The offset lets a seek land beside its target: with 30, a seek to 1000 ends at 1030.
    m_position = positionMs + m_seekOffset;
    Q_EMIT positionChanged(m_position);
    publishEvent();
}

void FakeMediaPlayer::setDuration(std::optional<qint64> durationMs)
{
    m_duration = durationMs;
    Q_EMIT durationChanged();
    publishEvent();
}

QCoro::Task<> FakeMediaPlayer::seekToNext()
{
    m_calls << u"seekToNext"_s;
    // Going through seek() logs a second entry, such as "seek(0,@2)" after "seekToNext". Without a
    // target only the first is logged.
    if (const auto target = PlaylistCursor::next(m_index.value_or(-1), int(m_sources.size()), m_loopMode))
        co_await seek(0, *target);
}

QCoro::Task<> FakeMediaPlayer::seekToPrevious()
{
    m_calls << u"seekToPrevious"_s;
    if (const auto target = PlaylistCursor::previous(m_index.value_or(-1), int(m_sources.size()), m_loopMode))
        co_await seek(0, *target);
}

QCoro::Task<> FakeMediaPlayer::setLoopMode(LoopMode mode)
{
    m_calls << u"setLoopMode(%1)"_s.arg(loopModeName(mode));
    m_loopMode = mode;
    co_return;
}

QCoro::Task<> FakeMediaPlayer::reshuffle()
{
    m_calls << u"reshuffle"_s;
    co_return;
}

QCoro::Task<> FakeMediaPlayer::setSpeed(double speed)
{
    m_calls << u"setSpeed(%1)"_s.arg(speed);
    m_speed = speed;
    publishEvent();
    co_return;
}

void FakeMediaPlayer::setStopAtItemEnd(bool stop)
{
    m_calls << (stop ? u"setStopAtItemEnd(true)"_s : u"setStopAtItemEnd(false)"_s);
    m_stopAtItemEnd = stop;
}

void FakeMediaPlayer::completeLoad(std::optional<qint64> durationMs)
{
    m_duration = durationMs;
    Q_EMIT durationChanged();
    // Duration and Ready are set before the load is settled, so whoever waits in setSources()
    // resumes with both in place.
    setProcessing(ProcessingState::Ready);
    settleLoad(std::nullopt);
}

// The failure is reported twice, as a signal and then as the exception that setSources() throws to
// its caller.
void FakeMediaPlayer::failLoad(const QString &text)
{
    setProcessing(ProcessingState::Idle);
    const PlayerError error{PlayerError::Kind::Failed, text};
    Q_EMIT playbackError(error);
    settleLoad(error);
}

void FakeMediaPlayer::interruptLoad()
{
    // Unlike stop(), this ends the wait but leaves the processing state and the playing flag as
    // they are.
    settleLoad(PlayerError{PlayerError::Kind::Interrupted, u"Loading interrupted"_s});
}

void FakeMediaPlayer::setBuffering()
{
    setProcessing(ProcessingState::Buffering);
}

void FakeMediaPlayer::setReady()
{
    setProcessing(ProcessingState::Ready);
}

void FakeMediaPlayer::setPosition(qint64 ms)
{
    m_position = ms;
    Q_EMIT positionChanged(ms);
}

void FakeMediaPlayer::runPositionClock(int everyMs)
{
    if (everyMs > 0)
        m_positionClock.start(everyMs);
    else
        m_positionClock.stop();
}

void FakeMediaPlayer::finishItem()
{
    auto end = PlaylistCursor::endOfItem(m_index.value_or(-1), int(m_sources.size()), m_loopMode);
    // Overrides the loop mode: even an item that would repeat or advance ends as Completed.
    if (m_stopAtItemEnd)
        end.action = PlaylistCursor::EndAction::Complete;
    switch (end.action) {
    case PlaylistCursor::EndAction::Complete:
        setProcessing(ProcessingState::Completed);
        break;
    // Repeating the same item goes back to 0 without a new load, so nothing is added to the loaded
    // URLs.
    case PlaylistCursor::EndAction::Restart:
        m_position = 0;
        Q_EMIT positionChanged(0);
        publishEvent();
        break;
    case PlaylistCursor::EndAction::Advance:
        m_position = 0;
        setIndex(end.index);
        startLoadOfCurrent();
        break;
    }
}

void FakeMediaPlayer::emitError(const QString &text, PlayerError::Kind kind)
{
    Q_EMIT playbackError(PlayerError{kind, text});
}

void FakeMediaPlayer::setProcessing(ProcessingState state)
{
    // An unchanged state sends nothing, so listeners see transitions only.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT playerStateChanged(playerState());
    publishEvent();
}

void FakeMediaPlayer::setIndex(std::optional<int> index)
{
    // New sources at the same index, such as 0 after 0, therefore bring no index signal.
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT currentIndexChanged();
}

void FakeMediaPlayer::publishEvent()
{
    Q_EMIT playbackEvent(currentEvent());
}
