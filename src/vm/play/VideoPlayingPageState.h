#pragma once

#include "base/Clock.h"
#include "bean/AudioBean.h"
#include "nav/RouteEntry.h"
#include "service/player/IVideoPlayer.h"
#include "vm/play/VideoPlayingViewModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The video page's controller: finds the episode and its video, prepares the
// player (30 s limit), resumes and starts it, loads the programme, favourite,
// subscription and comments beside it, and runs the page's controls. Created
// inside the page; everything it started ends with it.
class VideoPlayingPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(VideoPlayingViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(int retryCount READ retryCount NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isLoadingEpisode READ isLoadingEpisode NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY changed)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(qint64 currentPosition READ currentPosition NOTIFY changed)
    Q_PROPERTY(qint64 totalDuration READ totalDuration NOTIFY changed)
    Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY changed)
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY changed)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY changed)
    Q_PROPERTY(bool controlsHideTimer READ controlsHideTimerActive NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(qint64 bufferedPosition READ bufferedPosition NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

public:
    static constexpr int kMaxAttempts = 3;
    static constexpr qint64 kStartDelayMs = 300;
    static constexpr qint64 kPrepareLimitMs = 30000;
    static constexpr qint64 kDetailsSettleMs = 500;
    static constexpr qint64 kControlsHideMs = 5000;
    static constexpr qint64 kFullScreenResumeMs = 50;

    explicit VideoPlayingPageState(QObject *parent = nullptr);
    ~VideoPlayingPageState() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    VideoPlayingViewModel *viewModel() const { return m_viewModel; }
    int retryCount() const { return m_retryCount; }
    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }
    bool isLoadingEpisode() const { return m_isLoadingEpisode; }
    bool isLoading() const { return m_isLoading; }
    bool isInitialized() const { return m_isInitialized; }
    bool isBuffering() const { return m_isBuffering; }
    qint64 currentPosition() const { return m_currentPosition; }
    qint64 totalDuration() const { return m_totalDuration; }
    bool isLoadingDetails() const { return m_isLoadingDetails; }
    bool showControls() const { return m_showControls; }
    bool isFullScreen() const { return m_isFullScreen; }
    bool isMuted() const { return m_isMuted; }
    bool controlsHideTimerActive() const { return m_hideTimer.isActive(); }
    bool isPlaying() const;
    qint64 bufferedPosition() const;
    // The loading view's one line, the first that applies.
    QString statusText() const;
    IVideoPlayer *player() const { return m_player; }

    void classBegin() override {}
    void componentComplete() override;
    // Starts the page with this argument (QML does it once the page is built).
    void start(const QVariant &argument);
    // Leaves the page: saves the position, releases the player, restores the window.
    void dispose();
    bool disposed() const { return m_disposed; }

    // The set-up (exposed for the tests that await it).
    QCoro::Task<> initializePlayer();
    QCoro::Task<> loadAdditionalDetails();

    // ---- Page controls ----
    // Where the player draws (the page's VideoOutput).
    Q_INVOKABLE void setVideoOutput(QObject *output);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void togglePlayPause();
    QCoro::Task<> togglePlayPauseTask();
    // The full-screen bar's play/pause: no history save, no toast.
    Q_INVOKABLE void playPauseQuietly();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleFullScreen();
    // A tap on the full-screen video: shows or hides the controls.
    Q_INVOKABLE void tapVideo();
    Q_INVOKABLE void startControllerHideTimer();
    // The slider: every drag change seeks, the release saves the position.
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void sliderReleased();
    Q_INVOKABLE void savePlayHistory();
    // The app bar's back: pauses a ready player, then leaves.
    Q_INVOKABLE void back();
    Q_INVOKABLE static QString formatDuration(double seconds);

    // Waits of the page (start, limit, hide timer) go through this clock; a
    // test sets its manual clock, nullptr restores the real one.
    static void setClock(Clock *clock);
    static Clock *clock();

Q_SIGNALS:
    void routeChanged();
    void changed();

private:
    bool shown() const { return !m_disposed; }
    void rebuild() { Q_EMIT changed(); }
    void fail(const QString &message, bool episodeToo);
    void startPreparation(QUrl source, AudioBean episode);
    QCoro::Task<> prepare(IVideoPlayer *player, QUrl source, quint64 preparation, AudioBean episode);
    void onPrepareTimeout(quint64 preparation);
    QCoro::Task<> onPrepared(AudioBean episode);
    void onPrepareFailed(const QString &error, bool timedOut);
    void updatePosition();
    void checkBuffering();
    void releasePlayer();

    QPointer<RouteEntry> m_route;
    QVariant m_argument;
    VideoPlayingViewModel *m_viewModel;
    QPointer<IVideoPlayer> m_player;
    QPointer<QObject> m_videoOutput;
    bool m_started = false;
    bool m_disposed = false;
    int m_retryCount = 0;
    bool m_hasError = false;
    QString m_errorMessage;
    bool m_isLoadingEpisode = true;
    bool m_isLoading = true;
    bool m_isInitialized = false;
    bool m_isBuffering = false;
    qint64 m_currentPosition = 0;
    qint64 m_totalDuration = 0;
    bool m_isLoadingDetails = true;
    bool m_showControls = true;
    bool m_isFullScreen = false;
    bool m_isMuted = false;
    quint64 m_preparation = 0;
    TimerHandle m_startTimer;
    TimerHandle m_prepareLimit;
    TimerHandle m_hideTimer;
    TimerHandle m_resumeTimer;
};
