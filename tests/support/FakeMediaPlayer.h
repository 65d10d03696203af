#pragma once

#include "service/player/IMediaPlayer.h"

#include <QStringList>
#include <QTimer>

// A player without sound or timing: the test drives loads, buffering,
// positions and item ends, and reads back the requests made ("calls()").
class FakeMediaPlayer : public IMediaPlayer
{
    Q_OBJECT
public:
    explicit FakeMediaPlayer(QObject *parent = nullptr);
    ~FakeMediaPlayer() override;

    // When set, every load completes at once with this duration.
    void setAutoCompleteLoads(std::optional<qint64> durationMs) { m_autoDuration = durationMs; }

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
    void setStopAtItemEnd(bool stop) override;
    void setPositionShown(bool shown) override { m_positionShown = shown; }
    bool positionShown() const { return m_positionShown; }
    // Tests: the next seek request fails with this text.
    void failNextSeek(const QString &text) { m_seekFailure = text; }
    // Tests: the next play request fails with this text.
    void failNextPlay(const QString &text) { m_playFailure = text; }

    bool playing() const override { return m_playing; }
    ProcessingState processingState() const override { return m_state; }
    qint64 position() const override { return m_position; }
    std::optional<qint64> duration() const override { return m_duration; }
    qint64 bufferedPosition() const override { return m_position; }
    double speed() const override { return m_speed; }
    std::optional<int> currentIndex() const override { return m_index; }
    bool hasSource() const override { return !m_sources.isEmpty(); }
    LoopMode loopMode() const override { return m_loopMode; }

    // Driving the fake.
    void completeLoad(std::optional<qint64> durationMs);
    void failLoad(const QString &text);
    void interruptLoad();
    void setBuffering();
    void setReady();
    void setPosition(qint64 ms);
    // The position moves without a report, as a real player's does between
    // its reports.
    void movePositionSilently(qint64 ms) { m_position = ms; }
    // The position moves on by `everyMs` every `everyMs` while playing and
    // ready, as a real player reports it; 0 stops the clock.
    void runPositionClock(int everyMs);
    void finishItem();
    void emitError(const QString &text, PlayerError::Kind kind = PlayerError::Kind::Failed);
    // The duration becomes known (or unknown) later.
    void setDuration(std::optional<qint64> durationMs);
    // Every seek in the current item lands this far from its target.
    void setSeekOffset(qint64 ms) { m_seekOffset = ms; }

    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    QList<QUrl> sources() const { return m_sources; }
    // The address of every load started, in order.
    QList<QUrl> loadedSources() const { return m_loaded; }
    bool isLoading() const { return loadPending(); }

Q_SIGNALS:
    void destroyedFake();

private:
    void setProcessing(ProcessingState state);
    void setIndex(std::optional<int> index);
    void startLoadOfCurrent();
    void publishEvent();

    QStringList m_calls;
    QList<QUrl> m_sources;
    QList<QUrl> m_loaded;
    std::optional<int> m_index;
    bool m_playing = false;
    ProcessingState m_state = ProcessingState::Idle;
    qint64 m_position = 0;
    std::optional<qint64> m_duration;
    std::optional<qint64> m_pendingSeek;
    double m_speed = 1.0;
    LoopMode m_loopMode = LoopMode::Off;
    std::optional<qint64> m_autoDuration;
    qint64 m_seekOffset = 0;
    bool m_stopAtItemEnd = false;
    bool m_positionShown = true;
    QString m_seekFailure;
    QString m_playFailure;
    QTimer m_positionClock;
};
