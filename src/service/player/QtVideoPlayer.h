#pragma once

#include "service/player/IVideoPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>

class QNetworkAccessManager;

// The video player on Qt Multimedia (GStreamer): a QMediaPlayer with its own
// audio output, drawing into the VideoOutput the page hands over.
class QtVideoPlayer : public IVideoPlayer
{
    Q_OBJECT
public:
    explicit QtVideoPlayer(QObject *parent = nullptr);
    ~QtVideoPlayer() override;

    QCoro::Task<> open(QUrl source) override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    void setMuted(bool muted) override;
    void setVideoOutput(QObject *output) override;

    QUrl source() const override { return m_player.source(); }
    bool isPrepared() const override { return m_prepared; }
    qint64 duration() const override { return m_player.duration(); }
    qint64 position() const override { return m_player.position(); }
    qint64 bufferedPosition() const override;
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    bool isBuffering() const override;
    bool isMuted() const override { return m_audio.volume() == 0.0F; }

    QMediaPlayer *mediaPlayer() { return &m_player; }

Q_SIGNALS:
    // The load started by open() ended (prepared, or m_loadError set).
    void loadSettled();

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString &text);
    QCoro::Task<> describeAndFail(QString text, QUrl source, quint64 load);
    void settle(const QString &error);

    // The output outlives the player that holds it.
    QAudioOutput m_audio;
    QMediaPlayer m_player;
    QNetworkAccessManager *m_probe = nullptr;
    bool m_prepared = false;
    bool m_loading = false;
    bool m_errorSeen = false;
    quint64 m_load = 0;
    QString m_loadError;
};
