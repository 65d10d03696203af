#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AudioPlayerService;

// The playing position for an item that shows it (the player's time, slider
// and turning cover, the mini bar's line, the home's ring). While active (its
// item on screen) it follows the audio service's reports and counts as
// showing the position, so the player reports it at the rate it is drawn;
// inactive it stands, costs nothing per report, and the player reports only
// as often as the item's end needs. Becoming active, it reads the position of
// the moment: the item shows the right place as soon as it is back.
class PlayingPosition : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    // The whole seconds shown for it (never past a known length): changes
    // once a second, so what shows only seconds is laid out once a second.
    Q_PROPERTY(qint64 shownSeconds READ shownSeconds NOTIFY shownSecondsChanged)
public:
    // Follows the audio service QML reaches (made here if QML has not yet).
    explicit PlayingPosition(QObject *parent = nullptr);
    // Follows the given service (none: stays at 0).
    explicit PlayingPosition(AudioPlayerService *service, QObject *parent = nullptr);
    ~PlayingPosition() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    // In ms; while inactive, the position it had when it became inactive.
    qint64 position() const { return m_position; }
    qint64 shownSeconds() const { return m_shownSeconds; }

Q_SIGNALS:
    void activeChanged();
    void positionChanged();
    void shownSecondsChanged();

private:
    void follow(bool on);
    void show(qint64 positionMs);
    void showSeconds();

    QPointer<AudioPlayerService> m_service;
    bool m_active = true;
    qint64 m_position = 0;
    qint64 m_shownSeconds = 0;
    QMetaObject::Connection m_reports;
    QMetaObject::Connection m_length;
};
