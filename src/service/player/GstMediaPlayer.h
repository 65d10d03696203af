#pragma once

#include "service/player/IMediaPlayer.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <coroutine>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstObject GstObject;
typedef struct _GstMessage GstMessage;
typedef struct _GstBus GstBus;
class QNetworkAccessManager;

// The production player: one GStreamer playbin whose audio filter is
// scaletempo, so a faster speed keeps the voice's pitch; our own playlist on
// top; bus messages handled on Qt's event loop.
//
// GStreamer starts on a thread of its own (gst_init scans every installed
// plugin on a first start, and loading the playback plugins takes a while on
// every start), so creating the player never blocks the window. It starts
// with the player's first request, not with the player: an app that only
// browses never loads its registry and plugins (some 7 MiB), and with the
// registry cached the start is a matter of milliseconds beside the stream's
// own. Until it is ready the values are those of an idle player, and every
// request waits for it and is then carried out in the order it was made.
class GstMediaPlayer : public IMediaPlayer
{
    Q_OBJECT
public:
    explicit GstMediaPlayer(QObject *parent = nullptr);
    ~GstMediaPlayer() override;

    // Starts GStreamer (gst_init and the plugins the player uses) on a
    // background thread; a player's first request starts it when nobody did
    // before.
    static void startGStreamerInBackground();
    // The pipeline is built and the requests made so far have been started.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void ready();

public:
    // Tests replace the audio sink (a capture sink, a fake sink). Without a
    // factory the environment variable HEYIN_AUDIO_SINK (a pipeline
    // description such as "fakesink sync=true") chooses, else autoaudiosink.
    static void setAudioSinkFactoryForTest(std::function<GstElement *()> factory);
    // False when no MP3 decoder is installed.
    static bool canDecodeMp3();

    QCoro::Task<> setSources(QList<QUrl> sources, int initialIndex) override;
    void replaceSources(QList<QUrl> sources) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(qint64 positionMs, std::optional<int> index = std::nullopt) override;
    QCoro::Task<> seekToNext() override;
    QCoro::Task<> seekToPrevious() override;
    QCoro::Task<> setLoopMode(LoopMode mode) override;
    QCoro::Task<> reshuffle() override;
    QCoro::Task<> setSpeed(double speed) override;
    void setStopAtItemEnd(bool stop) override { m_stopAtItemEnd = stop; }
    void setPositionShown(bool shown) override;

    bool playing() const override { return m_playing; }
    ProcessingState processingState() const override { return m_state; }
    qint64 position() const override;
    std::optional<qint64> duration() const override { return m_duration; }
    qint64 bufferedPosition() const override;
    double speed() const override { return m_speed; }
    std::optional<int> currentIndex() const override { return m_index; }
    bool hasSource() const override { return !m_sources.isEmpty(); }
    LoopMode loopMode() const override { return m_loopMode; }

private:
    struct ReadyAwaiter
    {
        GstMediaPlayer *player; // a plain pointer: GCC 12 destroys awaiter members twice
        bool await_ready() const { return player->startIfNeeded(); }
        void await_suspend(std::coroutine_handle<> waiter) { player->m_readyWaiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    ReadyAwaiter whenReady() { return ReadyAwaiter{this}; }
    static void runGStreamerStart();
    // Ready now (true), or GStreamer is on its way and this player waits for it.
    bool startIfNeeded();
    static void startWaitingPlayers();
    void onGStreamerStarted();
    void buildPipeline();

    static int onBusSync(GstBus *bus, GstMessage *message, void *self);
    static void onElementRemoved(GstElement *playbin, GstElement *bin, GstElement *element, void *self);
    // Frees what the network queues taken out of the pipeline still hold.
    void releaseRemovedQueues();
    // Whether the element that posted a buffering level is still filling.
    static bool stillBuffering(GstObject *queue);
    void watchBufferingOf(GstObject *queue);
    void checkBuffering();
    void handleMessage(GstMessage *message, quint64 generation);
    void loadCurrent(std::optional<qint64> startAtMs);
    void onPrerolled();
    void onEndOfStream();
    void onBuffering(int percent);
    void onError(QString text);
    QCoro::Task<> reportErrorWithStatus(QString text, QUrl url, quint64 generation);
    void failCurrentLoad(const QString &text);
    void applyPlayingState();
    void seekInPipeline(qint64 positionMs);
    void queryDuration();
    void setProcessing(ProcessingState state);
    void setIndex(std::optional<int> index);
    void publishEvent();
    void pollPosition();
    // How long after a read at this position the next one is due.
    int pollIntervalAt(qint64 positionMs) const;
    void resetPipeline();
    // A new scaletempo as the audio filter; false when none is installed.
    bool giveNewTempoFilter();

    GstElement *m_playbin = nullptr;
    std::atomic<quint64> m_generation{0};
    QList<QUrl> m_sources;
    QList<int> m_shuffleOrder;
    std::optional<int> m_index;
    bool m_playing = false;
    ProcessingState m_state = ProcessingState::Idle;
    std::optional<qint64> m_duration;
    double m_speed = 1.0;
    LoopMode m_loopMode = LoopMode::Off;
    bool m_stopAtItemEnd = false;
    bool m_positionShown = true;
    bool m_startAsked = false;
    bool m_loaded = false;       // the current source has prerolled
    bool m_stopped = false;      // stop() keeps the place; play() reloads there
    bool m_errorReported = false; // one error per load
    int m_bufferPercent = 100;
    qint64 m_stoppedPositionMs = 0;
    std::optional<qint64> m_pendingSeekMs;
    std::optional<qint64> m_seekTargetMs; // answered until the seek has settled
    qint64 m_lastPositionMs = -1;
    QTimer m_positionTimer;
    QTimer m_bufferingWatch; // runs only while a level below 100 % stands
    GstObject *m_bufferingQueue = nullptr; // a reference of ours
    QNetworkAccessManager *m_probe = nullptr;
    std::function<GstElement *()> m_sinkFactory; // the test's sink at construction
    bool m_ready = false;
    std::deque<std::coroutine_handle<>> m_readyWaiters;
    std::mutex m_removedQueuesMutex;
    std::vector<GstElement *> m_removedQueues; // each with a reference of ours
};
