#pragma once

#include "vm/common/PlayingPosition.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AudioPlayerService;

// What the home frame's centre button shows of the audio service: the
// progress ring's fraction, the playing flag and the cover address. Fed by
// the service's signals; without a service everything stays empty.
class HomePlayButtonState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY coverUrlChanged)
    // The ring is on screen (set at first): only then does its progress
    // follow the position, and only then does it count as showing it.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
public:
    // Follows the app's audio service (AppUtils).
    explicit HomePlayButtonState(QObject *parent = nullptr);
    // Follows the given service (none: the empty state).
    explicit HomePlayButtonState(AudioPlayerService *service, QObject *parent = nullptr);

    double progress() const { return m_progress; }
    bool playing() const { return m_playing; }
    QString coverUrl() const { return m_coverUrl; }
    bool onScreen() const { return m_position.active(); }
    void setOnScreen(bool onScreen);

    // p / d in whole seconds, clamped to 0..1; 0 when d is under one second
    // or unknown.
    static double ringFraction(std::optional<qint64> durationMs, qint64 positionMs);

Q_SIGNALS:
    void progressChanged();
    void playingChanged();
    void coverUrlChanged();
    void onScreenChanged();

private:
    void attach(AudioPlayerService *service);
    void updateProgress();
    void updatePlaying();
    void updateCover();

    QPointer<AudioPlayerService> m_service;
    PlayingPosition m_position;
    double m_progress = 0;
    bool m_playing = false;
    QString m_coverUrl;
};
