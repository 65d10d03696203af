#pragma once

#include "base/Clock.h"
#include "base/EventBus.h"
#include "base/ValueSubject.h"
#include "bean/MediaItem.h"
#include "service/audio/LoadingError.h"
#include "service/audio/PlaybackMode.h"
#include "service/player/MediaPlayerTypes.h"
#include "service/session/MediaSession.h"

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "service/player/IMediaPlayer.h"
class QQmlEngine;
class QJSEngine;

// The single background audio handler: owns the one media player, publishes
// the queue, the current item, the play order, the speed, the stop-after-
// current switch and the loading errors, and watches buffering and errors.
//
// C++ listeners use the subjects (their values arrive after the publishing
// step); QML binds to the properties.
class AudioPlayerService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap currentMediaItem READ currentMediaItemMap NOTIFY currentMediaItemChanged)
    Q_PROPERTY(QVariantList queue READ queueList NOTIFY queueChanged)
    // What the play buttons show: sound is coming out (playsNow()).
    Q_PROPERTY(bool playing READ playsNow NOTIFY playerStateChanged)
    Q_PROPERTY(ProcessingStateNs::ProcessingState processingState READ processingState NOTIFY playerStateChanged)
    Q_PROPERTY(qint64 position READ currentPosition NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(double playbackSpeed READ speed NOTIFY speedChanged)
    Q_PROPERTY(PlaybackModeNs::PlaybackMode playbackMode READ playbackMode NOTIFY playbackModeChanged)
    Q_PROPERTY(bool stopAfterCurrent READ stopAfterCurrent NOTIFY stopAfterCurrentChanged)
    Q_PROPERTY(QVariant loadingError READ loadingErrorValue NOTIFY loadingErrorChanged)

public:
    ~AudioPlayerService() override;

    // Creates the service on the first call (stored before it is initialised);
    // later calls give the stored instance at once.
    static QCoro::Task<AudioPlayerService *> getInstance();
    // The instance, or nullptr before the first getInstance().
    static AudioPlayerService *instance();
    static AudioPlayerService *create(QQmlEngine *, QJSEngine *);

    // Tests: the backends the next getInstance() builds the service on; the
    // service takes ownership of the player and the session. Returns the
    // initialised instance.
    static AudioPlayerService *createForTest(IMediaPlayer *player, Clock *clock, MediaSession *session);
    // Tests: deletes the instance so the next getInstance() builds a new one.
    static void resetForTest();

    // A play-history report is in progress, or reports are held back after a
    // stop-after-current stop (until the next play, item switch or new queue).
    static bool isUpdate;

    void dispose();

    // ---- Queue and item switching ----
    // Starts a switch to the item from its start and returns at once.
    void playMediaItem(MediaItem item);
    // Plays the item from the position; inserts it at tagIndex when it is not
    // queued. Never raises: failures end in toasts.
    QCoro::Task<> playMediaItemWithCurrentDuration(MediaItem item, qint64 currentDurationMs = 0, int tagIndex = 0);
    // Makes items the queue and plays the one at index. Never raises.
    QCoro::Task<> playNewQueue(QList<MediaItem> items, int index, std::optional<qint64> initialPositionMs = {});
    // Reports and stops a playing item, then empties the queue in place.
    QCoro::Task<> cleanPlayOldList();
    int findPlayTagInQueue(const QString &episodeId) const;
    // Appends to the current queue without publishing a new queue value:
    // readers of the current queue see the items, queue listeners are not told.
    void appendToQueueInPlace(const QList<MediaItem> &items);
    QCoro::Task<> addNewPlayingMediaItem();
    // A random queue index; throws AppError for an empty queue.
    int getRandomIndex() const;
    // Tests: the random source (bound → value in [0, bound)).
    void setRandomSourceForTest(std::function<int(int)> source) { m_randomSource = std::move(source); }

    // The player source of an item in an item switch: a network address for
    // an http(s) id, a local file only for a file inside the download folders,
    // and an empty (refused) source for anything else.
    static QUrl switchSourceFor(const QString &id);
    static bool isNetworkId(const QString &id);

    // ---- Transport ----
    QCoro::Task<> play();
    QCoro::Task<> pause(bool fromVideoPage = false);
    QCoro::Task<> stop();
    // The player's seek; its failure reaches the caller.
    QCoro::Task<> seek(qint64 positionMs);
    QCoro::Task<> skipToNext();
    QCoro::Task<> skipToPrevious();
    QCoro::Task<> pauseWithDuration();

    // ---- Play order, speed, stop after current ----
    QCoro::Task<> togglePlaybackMode();
    void setStopAfterCurrent(bool value);
    void setPlaybackSpeed(double speed);

    // ---- Who shows the position ----
    // A watcher shows the playing position on screen (or no longer does):
    // while any does, the player reports it at the rate it is drawn; while
    // none does, only as often as the end of an item needs. A watcher stops
    // showing it before it is destroyed.
    void setPositionShownBy(const QObject *watcher, bool shown);
    bool positionShown() const { return !m_positionWatchers.isEmpty(); }

    // ---- Reports ----
    // One report through the report routine when the position is above 0 s.
    QCoro::Task<> savePlayProgress(MediaItem item, qint64 positionMs);
    // Tests: replaces the request that sends one report body.
    void setReportSenderForTest(std::function<QCoro::Task<>(QVariantMap)> sender) { m_reportSender = std::move(sender); }
    // Tests: replaces the report routine (item, position in ms).
    void setReportRoutineForTest(std::function<QCoro::Task<>(MediaItem, qint64)> routine)
    {
        m_reportRoutineForTest = std::move(routine);
    }

    // ---- Keeping the position ----
    // While playing, the position is kept this often, as a pause keeps it
    // (the device's record and a report), so a process that is killed
    // restarts no further back.
    static constexpr qint64 kKeepWhilePlayingMs = 15000;
    // Keeps the position as a pause does without waiting for the report:
    // the desktop's session is ending.
    void keepPositionNow();
    // At quit, after the event loop ended: the same, and the report is
    // waited for a short while in a loop of its own.
    void keepPositionAtQuit();

    // ---- Restore of the last heard episode ----
    // Prepares the player, paused, at the episode and second the server's play
    // history records last, with its album as the queue. Never raises.
    QCoro::Task<> restoreFromServerPlayHistory();
    QCoro::Task<> restorePlayHistoryAfterLogin();
    // The last restore could not hear the server (no network, no answer, a
    // time-out, a 5xx or an answer that is not JSON): asked again later, it
    // may still find the episode.
    bool restoreMissedServer() const { return m_restoreMissedServer; }

    // ---- Controls of the player pages ----
    // Clears the loading error and reloads the current item where the player
    // stands; a failure of the reload itself becomes the loading error
    // "重试失败".
    Q_INVOKABLE QCoro::QmlTask retryCurrentAudioFromQml();
    QCoro::Task<> retryCurrentAudio();
    // The slider's report: the current item at the current position, unless
    // a report is already in progress.
    QCoro::Task<> updatePlayHistoryToServer();
    Q_INVOKABLE QCoro::QmlTask updatePlayHistoryToServerFromQml();

    // Loading errors.
    void notifyLoadingError(const QString &title, const QString &message);
    Q_INVOKABLE void clearLoadingError();
    std::optional<LoadingError> currentLoadingError() const;

    // Streams (read-only views).
    const ValueSubject<PlaybackState> &playbackStateStream() const { return m_playbackStateSubject; }
    const ValueSubject<QList<MediaItem>> &queueStream() const { return m_queueSubject; }
    const ValueSubject<std::optional<MediaItem>> &mediaItemStream() const { return m_mediaItemSubject; }
    const ValueSubject<PlaybackMode> &playbackModeStream() const { return m_playbackModeSubject; }
    const ValueSubject<bool> &stopAfterCurrentStream() const { return m_stopAfterCurrentSubject; }
    const ValueSubject<double> &playbackSpeedStream() const { return m_playbackSpeedSubject; }
    const ValueSubject<std::optional<LoadingError>> &loadingErrorStream() const { return m_loadingErrorSubject; }
    const ValueSubject<PlayerState> &playerStateStream() const { return m_playerStateSubject; }
    const ValueSubject<qint64> &positionStream() const { return m_positionSubject; }
    const ValueSubject<std::optional<qint64>> &durationStream() const { return m_durationSubject; }

    // Current values.
    PlayerState playerState() const;
    qint64 currentPosition() const;
    std::optional<MediaItem> currentMediaItem() const { return m_mediaItemSubject.value(); }
    QList<MediaItem> queue() const { return m_queueSubject.value(); }
    PlaybackMode playbackMode() const { return m_playbackMode; }
    bool stopAfterCurrent() const { return m_stopAfterCurrent; }
    double speed() const { return m_playbackSpeedSubject.value(); }
    // The player's playing flag: still set once the item reached its end.
    bool isPlaying() const;
    // Sound is coming out: what the buttons show and what they toggle.
    bool playsNow() const;
    ProcessingState processingState() const;
    qint64 durationMs() const;
    IMediaPlayer *player() const { return m_audioPlayer; }
    Clock *clock() const { return m_clock; }

    // The network flag of the REST client (the restore asks the REST client's
    // connectivity provider itself); tests replace both.
    void setNetworkProbeForTest(std::function<bool()> probe) { m_networkProbe = std::move(probe); }

    // QML faces of the published values.
    QVariantMap currentMediaItemMap() const;
    QVariantList queueList() const;
    QVariant loadingErrorValue() const;

Q_SIGNALS:
    void currentMediaItemChanged();
    void queueChanged();
    void playerStateChanged();
    void positionChanged();
    void durationChanged();
    void speedChanged();
    void playbackModeChanged();
    void stopAfterCurrentChanged();
    void loadingErrorChanged();

private:
    friend struct AudioPlayerServiceTestHook; // tests reach the flags and the queue directly

    AudioPlayerService(IMediaPlayer *player, Clock *clock, std::unique_ptr<MediaSession> session, QObject *parent);

    QCoro::Task<> initialize();
    void setupListeners();
    QCoro::Task<> registerSession();
    void onCurrentIndexChanged();
    // The completion rule: one completion per playing of an item.
    void onPositionForCompletion(qint64 positionMs);
    void onCompletionCandidate();
    PlaybackState transformEvent(const PlaybackEvent &event) const;
    void handleBufferingState(const PlayerState &state);
    void onBufferingTimeout();
    void handleEventError(const PlayerError &error);
    QCoro::Task<> pausePlayerAfterError();
    bool hasNetwork() const;
    // What a toast or the loading banner says for a player's failure text:
    // the players' own texts are English and technical, so they go to the
    // log and the listener reads the Chinese text of the failure's kind.
    // A text of our own (Chinese already) is kept.
    QString listenerErrorText(const QString &playerText) const;
    // Asks the connectivity provider now: the REST client's cached flag is
    // false until its first request, which a cold start has not sent yet.
    bool networkConnectedNow() const;
    // After dispose() (an MPRIS call during quit) every control does nothing.
    bool controlsGone() const { return m_disposed || !m_audioPlayer; }
    // A switch the listener asked for (item, queue, skip, restore): ends the
    // report hold, and completion rules and loads of the item before it no
    // longer act.
    quint64 beginListenerSwitch();
    void releaseReportHold();

    // The serialised loader and its helpers.
    class Completer;
    // A load for a listener's switch (forSwitch) that a newer switch passes
    // over while it waits its turn ends without loading: the newer one loads.
    QCoro::Task<> safeSetAudioSource(QList<QUrl> sources, int initialIndex, std::optional<qint64> initialPositionMs,
                                     std::optional<quint64> forSwitch = std::nullopt);
    QCoro::Task<> loadSource(QList<QUrl> sources, int initialIndex, std::optional<qint64> initialPositionMs);
    QCoro::Task<> completeStopAndWait();
    QCoro::Task<> applyInitialPosition(qint64 targetMs);
    QCoro::Task<> stopPlayerQuietly();
    // Sets the skip flag; the returned generation lets a delayed clear act only
    // when no newer operation has set the flag since.
    quint64 setSkipPlayStartSaving();
    void clearSkipPlayStartSavingLater(quint64 generation, const QString &logLine);
    void clearSkipPlayStartSaving();
    void clearSwitchFlags();
    void setQueueInPlace(QList<MediaItem> items);
    // Entries of episodes with a finished download get its file as their id;
    // entries whose download has gone get their network address back.
    QList<MediaItem> withDownloadSources(QList<MediaItem> items);
    static QList<QUrl> sourcesOf(const QList<MediaItem> &items);
    // A download appeared or went: the queue and the player's playlist follow.
    void followDownloads();

    QCoro::Task<> skip(bool forward);
    // The report routine: one report of the item at the position.
    QCoro::Task<> savePlayHistoryForAudio(MediaItem item, qint64 positionMs);
    QCoro::Task<> savePlayStart(MediaItem item);
    QCoro::Task<> sendReport(QVariantMap body);
    static QVariantMap reportBody(const MediaItem &item, qint64 seconds);
    // Starts a report without waiting; a failure is logged with the prefix.
    void saveInBackground(MediaItem item, qint64 positionMs, QString failurePrefix);

    // Reports the position of a playing item (not awaited) and stops the player.
    QCoro::Task<> stopCurrentAndSaveProgress();

    // Keeping the position (AudioPlayerKeep.cpp): the timer follows playing.
    void keepPositionWhilePlaying();
    void followPlayingForKeep();
    // Writes the device's record of the current item and second and returns
    // the item and position to report; nothing when there is nothing to keep
    // (no item, second 0, or paused where the record already stands).
    std::optional<std::pair<MediaItem, qint64>> keepCurrentPosition();
    // The record and the report of a pause.
    void keepAndReport(const MediaItem &item, qint64 positionMs, QString failurePrefix);
    // A sign-out (or a sign-in after one): the episode and queue of the
    // identity before leave the player.
    QCoro::Task<> emptyForSignOut();
    // Where a restore started: the restore count and the listener's switch
    // count of that moment.
    struct RestoreTurn
    {
        quint64 restore = 0;
        quint64 switches = 0;
    };
    // Sends the record the server has not confirmed (a quit or a kill while
    // it was away) before the server's history is read.
    QCoro::Task<> sendKeptPosition();
    // The server could not be heard: the episode and second of the record.
    QCoro::Task<> restoreKeptPosition(RestoreTurn turn);
    // Queue, source at the second, paused, then the current item: the last
    // step of a restore; false when it was dropped or failed.
    QCoro::Task<bool> loadRestored(QList<MediaItem> items, int target, qint64 seconds, RestoreTurn turn);
    QCoro::Task<> restoreFromServer(RestoreTurn turn);
    // A newer restore started, or the listener chose something to play,
    // since the restore of `turn` began: its answer must not replace that.
    bool restoreOvertaken(RestoreTurn turn) const;
    // Overtaken, with the reason in the log.
    bool restoreGivesWay(RestoreTurn turn) const;

    // The completion rules: report, stop after current, last item, play order.
    QCoro::Task<> handlePlaybackCompleted();
    // Sends a start record when a new item starts playing.
    void detectPlaybackStart(const PlayerState &state);

    // Publishing helpers: subject first, then the QML change signal.
    void publishMediaItem(std::optional<MediaItem> item);
    void publishQueue(QList<MediaItem> queue);

    static AudioPlayerService *s_instance;

    // The media player and its environment.
    QPointer<IMediaPlayer> m_audioPlayer;
    Clock *m_clock;
    std::unique_ptr<MediaSession> m_session;
    std::function<bool()> m_networkProbe;

    // Media-session handler state.
    ValueSubject<PlaybackState> m_playbackStateSubject;
    ValueSubject<QList<MediaItem>> m_queueSubject{QList<MediaItem>{}};
    ValueSubject<std::optional<MediaItem>> m_mediaItemSubject{std::optional<MediaItem>{}};

    // Own fields.
    PlaybackMode m_playbackMode = PlaybackMode::sequential;
    ValueSubject<PlaybackMode> m_playbackModeSubject;
    ValueSubject<bool> m_stopAfterCurrentSubject{false};
    bool m_stopAfterCurrent = false;
    ValueSubject<double> m_playbackSpeedSubject{1.0};
    bool m_isSettingAudioSource = false;
    std::shared_ptr<Completer> m_audioSourceCompleter;
    quint64 m_skipFlagGeneration = 0;
    std::function<int(int)> m_randomSource;
    std::function<QCoro::Task<>(MediaItem, qint64)> m_reportRoutineForTest;
    std::function<QCoro::Task<>(QVariantMap)> m_reportSender;
    bool m_isManualMediaItemSetting = false;
    bool m_forceSavePlayStart = false;
    bool m_skipPlayStartSaving = false;
    QString m_lastSavedEpisodeId;
    qint64 m_lastSavedPositionSeconds = 0;
    qint64 m_lastSaveTimeMs = 0;
    ValueSubject<std::optional<LoadingError>> m_loadingErrorSubject;
    TimerHandle m_bufferingTimer;
    std::optional<qint64> m_bufferingStartTimeMs;
    bool m_isInitialLoading = false;
    TimerHandle m_errorClearTimer;
    TimerHandle m_keepTimer;
    bool m_isHandlingCompletion = false;

    // Views of the player's own streams.
    ValueSubject<PlayerState> m_playerStateSubject;
    ValueSubject<qint64> m_positionSubject;
    ValueSubject<std::optional<qint64>> m_durationSubject;

    // Listener bookkeeping.
    std::optional<std::optional<int>> m_lastIndex;
    // The item's completion has not run since it last played before its
    // end: it runs once, when playback reaches the end.
    bool m_completionArmed = true;
    // The start detection's own values.
    bool m_previousPlaying = false;
    std::optional<MediaItem> m_lastStartRecordedItem;
    bool m_disposed = false;
    // A restore overtaken by a newer one drops its result.
    quint64 m_restoreGeneration = 0;
    bool m_restoreMissedServer = false;
    // Counts the listener's switches; see beginListenerSwitch().
    quint64 m_switchGeneration = 0;
    // isUpdate was set as the hold after a stop-after-current stop.
    bool m_reportHold = false;
    // What shows the position on screen now; see setPositionShownBy().
    QSet<const QObject *> m_positionWatchers;
    // Episode id -> network address of the entries queued since the start.
    QHash<QString, QString> m_networkAddresses;
    EventSubscription m_downloadsSubscription;
    EventSubscription m_signOutSubscription;
};
