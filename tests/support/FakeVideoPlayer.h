#pragma once

#include "service/player/IVideoPlayer.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// A video player without pictures or timing. By default every open completes
// at once; a test may make opens wait (and then complete or fail them), make
// them fail at once, and fail the next seek or play. The video page's player
// factory hands out fakes while a FakeVideoPlayer::Install lives.
class FakeVideoPlayer : public IVideoPlayer
{
    Q_OBJECT
public:
    enum class Mode { Complete, Fail, Wait };
    struct Script
    {
        Mode mode = Mode::Complete;
        QString error;
        qint64 durationMs = 8000;
    };

    explicit FakeVideoPlayer(Script script, QObject *parent = nullptr);
    ~FakeVideoPlayer() override;

    QCoro::Task<> open(QUrl source) override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    void setMuted(bool muted) override;
    void setVideoOutput(QObject *) override {}

    QUrl source() const override { return m_source; }
    bool isPrepared() const override { return m_prepared; }
    qint64 duration() const override { return m_duration; }
    qint64 position() const override { return m_position; }
    qint64 bufferedPosition() const override { return m_position; }
    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }
    bool isMuted() const override { return m_muted; }

    // Driving the fake.
    void completeOpen();
    void failOpen(const QString &text);
    void setPosition(qint64 ms);
    void setBuffering(bool on);
    void failNextSeek(const QString &text) { m_seekFailure = text; }
    void failNextPlay(const QString &text) { m_playFailure = text; }
    // "open <url>", "seek <ms>", "play", "pause", "mute <0|1>".
    QStringList calls() const { return m_calls; }

    // Installs the fake factory for its lifetime; `players` are those made.
    class Install
    {
    public:
        Install();
        explicit Install(Script script);
        ~Install();
        Script script;
        QList<QPointer<FakeVideoPlayer>> players;
        FakeVideoPlayer *last() const { return players.isEmpty() ? nullptr : players.last().data(); }
    };

Q_SIGNALS:
    void openSettled();

private:
    Script m_script;
    QUrl m_source;
    bool m_prepared = false;
    bool m_waiting = false;
    QString m_openError;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_muted = false;
    QString m_seekFailure;
    QString m_playFailure;
    QStringList m_calls;
};
