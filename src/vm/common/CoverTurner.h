#pragma once

#include <QElapsedTimer>
#include <QQuickItem>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "vm/common/PlayingPosition.h"

class WindowShown;

// The clock of a turning cover: `turns` goes from 0 to `cycleTurns` in
// `cycleMs` and starts from 0 again, and the `item` it turns is drawn at that
// angle modulo one turn. It steps `stepsPerSecond` times a second instead of
// at the display's rate: a slow turn looks the same, and every step redraws
// the window. It stands still (and asks for no frame) while not playing, not
// on screen or its window is not shown (minimised, unmapped); playing again
// goes on from where it stood.
//
// With a `beat` (the position the page shows), it has no timer of its own: it
// steps at each of the position's reports, by the time gone since its last
// step, so the cover turns in the frames the time and the slider take and
// adds none. It then stands while the position does. A step runs no script:
// at four reports a second, a script that stepped the clock and another that
// turned the item were a tenth of what the player page cost the window
// thread.
class CoverTurner : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(qreal cycleTurns READ cycleTurns WRITE setCycleTurns NOTIFY cycleTurnsChanged)
    Q_PROPERTY(int cycleMs READ cycleMs WRITE setCycleMs NOTIFY cycleMsChanged)
    Q_PROPERTY(int stepsPerSecond READ stepsPerSecond WRITE setStepsPerSecond NOTIFY stepsPerSecondChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    // The turned item is visible: its page is on top and its part shown.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    Q_PROPERTY(PlayingPosition *beat READ beat WRITE setBeat NOTIFY beatChanged)
    Q_PROPERTY(qreal turns READ turns NOTIFY turnsChanged)
    Q_PROPERTY(bool turning READ turning NOTIFY turningChanged)
    // Once played, the clock counts as started; `paused` while it stands.
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    // Its own timer runs (never with a beat).
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit CoverTurner(QObject *parent = nullptr);
    ~CoverTurner() override;

    QQuickItem *item() const;
    void setItem(QQuickItem *item);
    qreal cycleTurns() const { return m_cycleTurns; }
    void setCycleTurns(qreal turns);
    int cycleMs() const { return m_cycleMs; }
    void setCycleMs(int ms);
    int stepsPerSecond() const { return m_stepsPerSecond; }
    void setStepsPerSecond(int steps);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    PlayingPosition *beat() const;
    void setBeat(PlayingPosition *beat);

    qreal turns() const { return m_turns; }
    bool turning() const { return m_turning; }
    bool started() const { return m_started; }
    bool paused() const { return m_started && !m_turning; }
    bool running() const { return m_timer.isActive(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void itemChanged();
    void cycleTurnsChanged();
    void cycleMsChanged();
    void stepsPerSecondChanged();
    void playingChanged();
    void onScreenChanged();
    void beatChanged();
    void turnsChanged();
    void turningChanged();
    void startedChanged();
    void pausedChanged();
    void runningChanged();

private:
    int stepMs() const;
    void update();
    void advance(qint64 ms);
    void onBeat();
    void turnItem();

    QPointer<QQuickItem> m_item;
    QPointer<PlayingPosition> m_beat;
    QMetaObject::Connection m_beatReports;
    WindowShown *m_shown = nullptr;
    QTimer m_timer;
    // Since the last beat step; invalid after a stand.
    QElapsedTimer m_steppedAt;
    qreal m_cycleTurns = 1;
    int m_cycleMs = 30000;
    int m_stepsPerSecond = 12;
    qreal m_turns = 0;
    bool m_playing = false;
    bool m_onScreen = true;
    bool m_turning = false;
    bool m_started = false;
    bool m_complete = false;
};
