/*
 * Builds and wires the one audio service, which stands between the media player, the desktop's
 * media session and QML. getInstance() stores the object first, then initialize() runs
 * setupListeners(), which connects the player's signals to the handlers here. Those handlers turn
 * player signals into subject values, QML change signals, session updates, completion triggers and
 * loading errors. The injected clock times a 30-second buffering watch and a 10-second error
 * display. The player is held weakly, because dispose() deletes it while the service may live on,
 * so the readers fall back to defaults when it is null.
 */
#include "service/audio/AudioPlayerService.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/FirstFrameGate.h"
#include "base/LogUtils.h"
#include "net/AppNet.h"
#include "service/audio/AudioLogText.h"
#include "service/player/GstMediaPlayer.h"
#include "service/session/MprisMediaSession.h"
#include "utils/AppUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QJSEngine>

using namespace Qt::StringLiterals;
using AudioLogText::boolText;

AudioPlayerService *AudioPlayerService::s_instance = nullptr;
bool AudioPlayerService::isUpdate = false;

namespace {

// Backends waiting for the next getInstance(). Each null pointer separately means the production
// default, so a test may replace just one of them.
struct TestBackends
{
    IMediaPlayer *player = nullptr;
    Clock *clock = nullptr;
    MediaSession *session = nullptr;
};

TestBackends &testBackends()
{
    static TestBackends backends;
    return backends;
}

QString stateText(ProcessingState state)
{
    return u"ProcessingState."_s + processingStateName(state);
}

// A position this far past the stream's length shows the length is not the
// stream's (a demuxer's guess): it is no end.
constexpr qint64 kPastLengthMs = 1000;

} // namespace

// Takes over the player and the session but only borrows the clock, which must outlive the
// service. The subjects filled here have no value until then, so a reader of the streams finds one
// before the first player signal.
AudioPlayerService::AudioPlayerService(IMediaPlayer *player, Clock *clock, std::unique_ptr<MediaSession> session,
                                       QObject *parent)
    : QObject(parent), m_audioPlayer(player), m_clock(clock), m_session(std::move(session))
{
    // As a child of the service the player is deleted with it, unless dispose() has deleted it
    // earlier.
    m_audioPlayer->setParent(this);
    m_lastSaveTimeMs = m_clock->nowMs();
    // The handler's own streams: idle and not playing, no queue, no item.
    PlaybackState initial;
    initial.updateTimeMs = m_clock->nowMs();
    m_playbackStateSubject.add(initial);
    m_playerStateSubject.add(m_audioPlayer->playerState());
    m_positionSubject.add(m_audioPlayer->position());
    m_durationSubject.add(m_audioPlayer->duration());
}

// Also clears the static pointer, so instance() gives nullptr instead of a dangling address when
// the application object deletes the service.
AudioPlayerService::~AudioPlayerService()
{
    // Timer callbacks hold this object; none may fire after it is gone.
    m_bufferingTimer.cancel();
    m_errorClearTimer.cancel();
    m_keepTimer.cancel();
    if (s_instance == this)
        s_instance = nullptr;
}

// Stores the instance before awaiting initialize(), so a call made during the set-up gets the same
// object instead of building a second one.
QCoro::Task<AudioPlayerService *> AudioPlayerService::getInstance()
{
    if (s_instance)
        co_return s_instance;
    // Taking the backends out leaves the holder empty. The service built here will delete its
    // player and session, so a later getInstance() must not find the same pointers again.
    TestBackends backends = std::exchange(testBackends(), {});
    IMediaPlayer *player = backends.player ? backends.player : new GstMediaPlayer();
    Clock *clock = backends.clock ? backends.clock : &QtClock::instance();
    // The desktop's media controls over D-Bus; without a session bus its
    // registration fails and the service plays on without it.
    std::unique_ptr<MediaSession> session(backends.session ? backends.session : new MprisMediaSession());
    // Parented to the application object so that, at the latest, it goes
    // before the application does: GStreamer must not outlive it.
    s_instance = new AudioPlayerService(player, clock, std::move(session), QCoreApplication::instance());
    AudioPlayerService *service = s_instance;
    co_await service->initialize();
    co_return service;
}

AudioPlayerService *AudioPlayerService::instance()
{
    return s_instance;
}

// The factory QML uses for the singleton. It gives QML the same object that C++ uses and builds it
// if QML asks first.
AudioPlayerService *AudioPlayerService::create(QQmlEngine *, QJSEngine *)
{
    if (!s_instance)
        getInstance(); // nothing in the set-up waits, so it is ready at once
    // Without this the QML engine would delete the service as its own, although the application
    // object owns it as parent.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

// The order matters: with an old instance still stored, getInstance() would return that one and
// leave the new backends waiting.
AudioPlayerService *AudioPlayerService::createForTest(IMediaPlayer *player, Clock *clock, MediaSession *session)
{
    resetForTest();
    testBackends() = {player, clock, session};
    getInstance();
    return s_instance;
}

// isUpdate is static and outlives the instance, so it is cleared here too; otherwise one test's
// report flag would reach the next. With no instance the delete does nothing.
void AudioPlayerService::resetForTest()
{
    delete s_instance;
    s_instance = nullptr;
    isUpdate = false;
}

// Awaits nothing, so it has finished by the time getInstance() gets its task back. create() and
// createForTest() rely on this, as they don't wait for the result.
QCoro::Task<> AudioPlayerService::initialize()
{
    logPrint(u"🎵 === AudioPlayerService._initialize START ==="_s);
    setupListeners();
    keepPositionWhilePlaying();
    logPrint(u"🎵 === AudioPlayerService._initialize END ==="_s);
    co_return;
}

// Slots of one signal run in the order they are connected here. For a position, the completion
// check therefore runs before the subject and QML get the new value.
void AudioPlayerService::setupListeners()
{
    IMediaPlayer *player = m_audioPlayer;

    // 1. Current index to current item.
    connect(player, &IMediaPlayer::currentIndexChanged, this, &AudioPlayerService::onCurrentIndexChanged);
    // Queued entries follow the downloads (AudioDownloadSources.cpp).
    m_downloadsSubscription = EventBus::instance().on<DownloadsChangedEvent>(
        this, [this](const DownloadsChangedEvent &) { followDownloads(); });

    // 2. Completion trigger: the end of the stream, or a position in the
    //    last second of the length the stream gives (read at every position,
    //    so a length that changes while playing moves the end with it). One
    //    completion per playing of the item: a position before the end arms
    //    the rule again (a new item, a seek back, a repeat).
    connect(player, &IMediaPlayer::positionChanged, this, &AudioPlayerService::onPositionForCompletion);
    // This trigger ignores the length, so a stream with no length, or with a wrong one, still
    // completes when the player reports its end.
    connect(player, &IMediaPlayer::playerStateChanged, this, [this](PlayerState state) {
        if (state.processingState == ProcessingState::Completed)
            onCompletionCandidate();
    });

    // 3. The play order.
    m_playbackModeSubject.add(m_playbackMode);
    Q_EMIT playbackModeChanged();

    // 4. The media session, not awaited.
    AppZone::spawn(registerSession());

    // 5. Playback state for the session; errors go to the event-error handler.
    connect(player, &IMediaPlayer::playbackEvent, this, [this](const PlaybackEvent &event) {
        // One snapshot goes to both the stream and the session, so the two can't disagree about
        // the same event.
        const PlaybackState state = transformEvent(event);
        m_playbackStateSubject.add(state);
        m_session->setPlaybackState(state);
    });
    connect(player, &IMediaPlayer::playbackError, this, &AudioPlayerService::handleEventError);

    // 6. Player states: the buffering watch, then the start detection.
    connect(player, &IMediaPlayer::playerStateChanged, this, [this](PlayerState state) {
        // The subject gets the state before the QML signal and before the two handlers, so
        // whatever they set off already finds the new state in the stream.
        m_playerStateSubject.add(state);
        Q_EMIT playerStateChanged();
        handleBufferingState(state);
        detectPlaybackStart(state);
    });

    // Nothing shows the position before a watcher says so.
    player->setPositionShown(positionShown());

    // The player's own values, for the QML face and the stream views.
    connect(player, &IMediaPlayer::positionChanged, this, [this](qint64 positionMs) {
        m_positionSubject.add(positionMs);
        Q_EMIT positionChanged();
    });
    connect(player, &IMediaPlayer::durationChanged, this, [this] {
        // The player may announce a length that has not changed. Comparing with the last published
        // value, which the constructor set first, spares QML the needless updates.
        const auto duration = m_audioPlayer ? m_audioPlayer->duration() : std::nullopt;
        if (m_durationSubject.hasValue() && m_durationSubject.value() == duration)
            return;
        m_durationSubject.add(duration);
        Q_EMIT durationChanged();
    });
}

// Runs unawaited from setupListeners(). A failure is only logged, and playback goes on without
// desktop controls.
QCoro::Task<> AudioPlayerService::registerSession()
{
    // The coroutine can resume after the service was deleted, so the weak pointer is checked after
    // each wait before a member is touched.
    QPointer<AudioPlayerService> self(this);
    // The bus round trips wait until the window has drawn its first frame;
    // what the service publishes meanwhile is read at registration.
    co_await FirstFrameGate::opened();
    // A service disposed during the wait has already unregistered its session; registering now
    // would bring the controls back.
    if (!self || self->m_disposed)
        co_return;
    try {
        auto registration = m_session->registerHandler(this, MediaSessionConfig{});
        co_await registration;
        if (self)
            logPrint(u"AudioService: media session initialised"_s);
    } catch (...) {
        logPrint(u"AudioService: media session initialisation failed: "_s
                 + describeException(std::current_exception()));
    }
}

// Publishes the queue entry the player has moved to. It does nothing for a repeated index, an
// index outside the queue or an entry of the episode that is already current.
void AudioPlayerService::onCurrentIndexChanged()
{
    if (!m_audioPlayer)
        return;
    const std::optional<int> index = m_audioPlayer->currentIndex();
    // The outer optional is empty until the first signal, the inner one when the player has no
    // index. A first signal without an index therefore still counts as a change.
    if (m_lastIndex && *m_lastIndex == index)
        return;
    // Stored before the manual check below, so an index seen during a manual switch is not taken
    // for a change when it is signalled again later.
    m_lastIndex = index;
    if (m_isManualMediaItemSetting) {
        logPrint(u"Index changed during manual media item setting, skipping automatic update"_s);
        return;
    }
    // A copy of the queue, which keeps the item reference below valid while publishing runs its
    // listeners.
    const QList<MediaItem> items = queue();
    if (!index || *index < 0 || *index >= items.size())
        return;
    const MediaItem &item = items.at(*index);
    const std::optional<MediaItem> current = currentMediaItem();
    if (current && sameEpisode(item, *current)) {
        logPrint(u"Media item unchanged, episode id: "_s + episodeIdOf(item));
        return;
    }
    logPrint(u"Current index changed to "_s + QString::number(*index) + u", title: "_s + item.title);
    publishMediaItem(item);
}

void AudioPlayerService::onPositionForCompletion(qint64 positionMs)
{
    const auto duration = m_audioPlayer ? m_audioPlayer->duration() : std::nullopt;
    // Compares whole seconds. With a length of 180500 ms, position 179999 gives 179 < 180 and arms
    // the rule, while 180000 gives 180 and counts as the end.
    if (!duration || *duration <= 0 || positionMs / 1000 < *duration / 1000) {
        // Not at the end (or no length yet): the next end completes again.
        m_completionArmed = true;
        return;
    }
    // With the same 180500 ms, positions from 181500 on are ignored. The rule stays as it was, so
    // a Completed state can still complete the item.
    if (positionMs >= *duration + kPastLengthMs)
        return;
    onCompletionCandidate();
}

// Both triggers meet here, and the first one wins. If position 180000 starts the completion, the
// Completed state that follows finds the rule disarmed and is dropped.
void AudioPlayerService::onCompletionCandidate()
{
    if (!m_completionArmed)
        return;
    m_completionArmed = false;
    // The rules run after the player's publishing step, never inside it.
    QMetaObject::invokeMethod(this, [this] { AppZone::spawn(handlePlaybackCompleted()); }, Qt::QueuedConnection);
}

// Describes the player as it is now, not as it was when the event was made. The event's own values
// serve only when the player is gone.
PlaybackState AudioPlayerService::transformEvent(const PlaybackEvent &event) const
{
    PlaybackState state;
    const bool playing = m_audioPlayer && m_audioPlayer->playing();
    state.controls = {
        {u"Previous"_s, MediaAction::SkipToPrevious},
        playing ? MediaControl{u"Pause"_s, MediaAction::Pause} : MediaControl{u"Play"_s, MediaAction::Play},
        {u"Next"_s, MediaAction::SkipToNext},
    };
    // These are positions in the controls list above: previous, play or pause, next. They must be
    // changed together with that list.
    state.compactControlIndices = {0, 1, 2};
    state.systemActions = {MediaAction::Seek, MediaAction::Play, MediaAction::Pause, MediaAction::SkipToPrevious,
                           MediaAction::SkipToNext};
    state.processingState = m_audioPlayer ? m_audioPlayer->processingState() : event.processingState;
    state.playing = playing;
    state.positionMs = m_audioPlayer ? m_audioPlayer->position() : event.positionMs;
    state.bufferedPositionMs = m_audioPlayer ? m_audioPlayer->bufferedPosition() : event.bufferedPositionMs;
    state.speed = m_audioPlayer ? m_audioPlayer->speed() : 1.0;
    state.updateTimeMs = m_clock->nowMs();
    // The system's repeat and shuffle stay off whatever the play order: the
    // service applies the order itself when an item completes.
    state.repeatMode = SessionRepeatMode::None;
    state.shuffleMode = SessionShuffleMode::None;
    return state;
}

// The stored start time doubles as the sign that a watch is running, so repeated Buffering states
// neither restart the 30 seconds nor move the start.
void AudioPlayerService::handleBufferingState(const PlayerState &state)
{
    // During the initial load no watch begins and a running one is not ended; onBufferingTimeout()
    // checks the same flag.
    if (m_isInitialLoading)
        return;
    if (state.processingState == ProcessingState::Buffering && !m_bufferingStartTimeMs) {
        m_bufferingStartTimeMs = m_clock->nowMs();
        logPrint(u"🔄 Buffering started at: "_s
                 + QDateTime::fromMSecsSinceEpoch(*m_bufferingStartTimeMs).toString(Qt::ISODateWithMs));
        m_bufferingTimer.cancel();
        m_bufferingTimer = m_clock->startTimer(30000, [this] { onBufferingTimeout(); });
    } else if (state.processingState != ProcessingState::Buffering && m_bufferingStartTimeMs) {
        // Whole seconds, rounded down: 4700 ms is logged as 4s.
        const qint64 seconds = (m_clock->nowMs() - *m_bufferingStartTimeMs) / 1000;
        logPrint(u"✅ Buffering ended, duration: "_s + QString::number(seconds) + u"s"_s);
        m_bufferingStartTimeMs.reset();
        m_bufferingTimer.cancel();
        // Only Ready shows that the stream recovered. Leaving Buffering for another state, such as
        // Idle, keeps the error on show until it is cleared or its timer ends.
        if (state.processingState == ProcessingState::Ready && currentLoadingError())
            clearLoadingError();
    }
}

// Leaves the buffering start time set, so no second watch begins until the player has left
// Buffering. If it then becomes Ready, handleBufferingState() removes the error shown here.
void AudioPlayerService::onBufferingTimeout()
{
    if (!m_audioPlayer || m_audioPlayer->processingState() != ProcessingState::Buffering || m_isInitialLoading)
        return;
    logPrint(u"⚠️ Buffering timeout after 30 seconds"_s);
    if (hasNetwork())
        notifyLoadingError(u"缓冲超时"_s, u"网络状况不佳，音频缓冲超时。请检查网络连接后重试。"_s);
    else
        notifyLoadingError(u"网络已断开"_s, u"请检查网络连接后重试"_s);
    // The player's own pause: the service's pause would send a progress report.
    m_audioPlayer->pause();
}

// Chooses the message by network state first, since without a network the player's own text would
// mislead. Then the player is paused without waiting, because a signal handler can't await.
void AudioPlayerService::handleEventError(const PlayerError &error)
{
    logPrint(u"Playback event stream error: "_s + error.toString());
    // A load replaced by a newer one reports this kind. Showing it, or pausing, would disturb the
    // newer load.
    if (error.kind == PlayerError::Kind::Interrupted) {
        logPrint(u"Loading interrupted by a newer load request, not shown"_s);
        return;
    }
    if (hasNetwork()) {
        if (error.text.contains(u"403"_s) || error.text.contains(u"404"_s))
            notifyLoadingError(u"资源错误"_s, u"音频资源无法访问，可能已过期或被删除"_s);
        else
            notifyLoadingError(u"播放错误"_s, u"音频播放出现问题："_s + listenerErrorText(error.text));
    } else {
        notifyLoadingError(u"网络错误"_s, u"网络连接已断开，请检查网络设置"_s);
    }
    AppZone::spawn(pausePlayerAfterError());
}

// Catches a failing pause itself, since its caller doesn't wait for it.
QCoro::Task<> AudioPlayerService::pausePlayerAfterError()
{
    try {
        if (m_audioPlayer)
            co_await m_audioPlayer->pause();
    } catch (...) {
        logPrint(u"Error pausing player after playback error: "_s + describeException(std::current_exception()));
    }
}

// The checks run from the most specific to the general. A text with "(HTTP 410)" gives the message
// for an expired or deleted resource, "(HTTP 503)" the one for a server to try again later, and a
// text with no known mark the one for a damaged or unsupported file.
QString AudioPlayerService::listenerErrorText(const QString &playerText) const
{
    static const QRegularExpression ownText(u"[\\x{3000}-\\x{9fff}]"_s);
    static const QRegularExpression httpStatus(u"\\(HTTP (\\d{3})\\)"_s);
    if (playerText.contains(ownText))
        return playerText;
    // The load probe's mark for a source that could not be reached at all.
    if (playerText.startsWith(u"NetworkError:"_s))
        return hasNetwork() ? AppUtils::kServerUnreachableText : AppUtils::kNoNetworkText;
    const QRegularExpressionMatch status = httpStatus.match(playerText);
    if (status.hasMatch()) {
        const int code = status.captured(1).toInt();
        if (code == 403 || code == 404 || code == 410)
            return u"音频资源无法访问，可能已过期或被删除"_s;
        return u"服务器暂时无法提供音频，请稍后重试"_s;
    }
    return u"音频无法播放，文件可能已损坏或格式不受支持"_s;
}

bool AudioPlayerService::hasNetwork() const
{
    return m_networkProbe ? m_networkProbe() : AppNet::instance().hasNetwork();
}

bool AudioPlayerService::networkConnectedNow() const
{
    return m_networkProbe ? m_networkProbe() : AppNet::instance().isConnectedNow();
}

// The player is told only when the set turns from empty to filled or back. A second watcher
// changes nothing, and the first one leaving keeps the position shown. Adding the same watcher
// twice counts once, so one removal is enough.
void AudioPlayerService::setPositionShownBy(const QObject *watcher, bool shown)
{
    const bool before = positionShown();
    if (shown)
        m_positionWatchers.insert(watcher);
    else
        m_positionWatchers.remove(watcher);
    if (positionShown() != before && m_audioPlayer)
        m_audioPlayer->setPositionShown(positionShown());
}

// Returns the new count. A caller keeps it and can tell from a higher count later that a newer
// switch has overtaken its own.
quint64 AudioPlayerService::beginListenerSwitch()
{
    releaseReportHold();
    return ++m_switchGeneration;
}

void AudioPlayerService::releaseReportHold()
{
    // isUpdate also marks a report in progress. Clearing it without this check would drop the mark
    // of a report still running.
    if (!m_reportHold)
        return;
    m_reportHold = false;
    isUpdate = false;
    logPrint(u"Report hold after stop-after-current released"_s);
}

void AudioPlayerService::notifyLoadingError(const QString &title, const QString &message)
{
    m_loadingErrorSubject.add(LoadingError{title, message});
    Q_EMIT loadingErrorChanged();
    logPrint(u"🔴 Loading error notified: "_s + title + u" - "_s + message);
    logPrint(u"🔴 Current playing: "_s + boolText(isPlaying()));
    logPrint(u"🔴 Processing state: "_s + stateText(processingState()));
    // Each error gets its full 10 seconds: one shown at second 0 and replaced at second 8 is
    // cleared at second 18, not at 10.
    m_errorClearTimer.cancel();
    m_errorClearTimer = m_clock->startTimer(10000, [this] {
        logPrint(u"⏰ Auto-clearing error after 10 seconds"_s);
        clearLoadingError();
    });
}

// Publishes the empty value and signals even when no error stands. Stopping the timer keeps it
// from cutting short an error that comes later.
void AudioPlayerService::clearLoadingError()
{
    m_loadingErrorSubject.add(std::nullopt);
    Q_EMIT loadingErrorChanged();
    m_errorClearTimer.cancel();
    logPrint(u"✅ Loading error cleared"_s);
}

// The subject has no value until the first error or clear, and value() must not be read before
// that. Callers get the same empty result for "never set" and "cleared".
std::optional<LoadingError> AudioPlayerService::currentLoadingError() const
{
    if (!m_loadingErrorSubject.hasValue())
        return std::nullopt;
    return m_loadingErrorSubject.value();
}

// Shuts the service down without deleting it. The player is asked to stop and is deleted 100 ms
// later, whether or not the stop has finished.
void AudioPlayerService::dispose()
{
    logPrint(u"Disposing AudioPlayerService..."_s);
    try {
        // Set first, so that controls called from here on, and a session registration still
        // waiting for the first frame, do nothing.
        m_disposed = true;
        m_bufferingTimer.cancel();
        m_errorClearTimer.cancel();
        m_keepTimer.cancel();
        // The desktop must not offer controls of a player that is going away.
        m_session->unregisterHandler();
        if (m_audioPlayer) {
            // Takes the player as a parameter, not as a capture. The coroutine keeps its
            // parameters, whereas captures would go with the lambda object when dispose() returns.
            auto stopPlayer = [](QPointer<IMediaPlayer> player) -> QCoro::Task<> {
                try {
                    if (player)
                        co_await player->stop();
                } catch (...) {
                    logPrint(u"Error stopping audio player during dispose: "_s
                             + describeException(std::current_exception()));
                }
            };
            AppZone::spawn(stopPlayer(m_audioPlayer));
            QPointer<IMediaPlayer> player = m_audioPlayer;
            // The weak pointer covers a service destroyed within the 100 ms, which deletes the
            // player as its child; a second delete must not follow. After this delete
            // m_audioPlayer reads as null.
            m_clock->startTimer(100, [player] {
                if (player) {
                    delete player.data();
                    logPrint(u"Audio player disposed"_s);
                }
            });
        }
        m_queueSubject.close();
        m_playbackModeSubject.close();
        m_stopAfterCurrentSubject.close();
        m_playbackSpeedSubject.close();
        logPrint(u"AudioPlayerService disposed successfully"_s);
    } catch (...) {
        logPrint(u"Error during AudioPlayerService dispose: "_s + describeException(std::current_exception()));
    }
}

// This getter and the ones below stay callable once the player is gone: they then report the
// default state, position 0, not playing, Idle and length 0.
PlayerState AudioPlayerService::playerState() const
{
    return m_audioPlayer ? m_audioPlayer->playerState() : PlayerState{};
}

qint64 AudioPlayerService::currentPosition() const
{
    return m_audioPlayer ? m_audioPlayer->position() : 0;
}

bool AudioPlayerService::isPlaying() const
{
    return m_audioPlayer && m_audioPlayer->playing();
}

bool AudioPlayerService::playsNow() const
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // takes no arguments.
    return ::playsNow(isPlaying(), processingState());
}

ProcessingState AudioPlayerService::processingState() const
{
    return m_audioPlayer ? m_audioPlayer->processingState() : ProcessingState::Idle;
}

qint64 AudioPlayerService::durationMs() const
{
    const auto duration = m_audioPlayer ? m_audioPlayer->duration() : std::nullopt;
    // QML gets 0 for an unknown length and can't tell it from a real 0; C++ readers can use
    // durationStream(), which keeps the difference.
    return duration.value_or(0);
}

// The item is moved into the subject, so the session is given the stored value, not the emptied
// parameter. The signal comes last because QML reads the subject when it arrives.
void AudioPlayerService::publishMediaItem(std::optional<MediaItem> item)
{
    m_mediaItemSubject.add(std::move(item));
    m_session->setMediaItem(m_mediaItemSubject.value());
    Q_EMIT currentMediaItemChanged();
}

void AudioPlayerService::publishQueue(QList<MediaItem> items)
{
    m_queueSubject.add(std::move(items));
    m_session->setQueue(m_queueSubject.value());
    Q_EMIT queueChanged();
}

QVariantMap AudioPlayerService::currentMediaItemMap() const
{
    const auto item = currentMediaItem();
    return item ? item->toVariantMap() : QVariantMap{};
}

// Builds a new list of maps at each read, so the cost grows with the queue's length.
QVariantList AudioPlayerService::queueList() const
{
    QVariantList rows;
    for (const MediaItem &item : queue())
        rows.append(item.toVariantMap());
    return rows;
}

// With no error the QVariant is invalid, which QML sees as undefined, so a binding can test it
// directly.
QVariant AudioPlayerService::loadingErrorValue() const
{
    const auto error = currentLoadingError();
    return error ? QVariant(error->toVariantMap()) : QVariant();
}
