/*
 * Turns a cover by adding elapsed time to a running angle and setting the item's rotation
 * directly. Property setters feed update, which decides whether the cover turns and whether the
 * timer drives it; with a beat set, onBeat drives it instead. Both paths meet in advance. Nothing
 * turns until componentComplete has run, since update returns early before that.
 */
#include "vm/common/CoverTurner.h"

#include "ui/WindowShown.h"
#include "vm/common/PlayingPosition.h"

#include <QQuickItem>
#include <QtQml/qqml.h>
#include <algorithm>
#include <cmath>

CoverTurner::CoverTurner(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(stepMs());
    connect(&m_timer, &QTimer::timeout, this, [this] { advance(m_timer.interval()); });
}

CoverTurner::~CoverTurner() = default;

QQuickItem *CoverTurner::item() const
{
    return m_item;
}

void CoverTurner::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    // The new item takes the current angle at once, without waiting for the next step.
    m_item = item;
    turnItem();
    Q_EMIT itemChanged();
}

void CoverTurner::setCycleTurns(qreal turns)
{
    // Zero or less is refused because advance takes a remainder by this value; the next two
    // setters protect divisors in the same way.
    if (qFuzzyCompare(m_cycleTurns, turns) || turns <= 0)
        return;
    m_cycleTurns = turns;
    Q_EMIT cycleTurnsChanged();
}

void CoverTurner::setCycleMs(int ms)
{
    if (m_cycleMs == ms || ms <= 0)
        return;
    m_cycleMs = ms;
    Q_EMIT cycleMsChanged();
}

void CoverTurner::setStepsPerSecond(int steps)
{
    if (m_stepsPerSecond == steps || steps <= 0)
        return;
    m_stepsPerSecond = steps;
    m_timer.setInterval(stepMs());
    Q_EMIT stepsPerSecondChanged();
}

void CoverTurner::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
    update();
}

void CoverTurner::setOnScreen(bool onScreen)
{
    if (m_onScreen == onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged();
    update();
}

PlayingPosition *CoverTurner::beat() const
{
    return m_beat;
}

void CoverTurner::setBeat(PlayingPosition *beat)
{
    if (m_beat == beat)
        return;
    // Drops the old beat's connection first, or its reports would go on stepping the cover.
    QObject::disconnect(m_beatReports);
    m_beat = beat;
    if (beat)
        m_beatReports = connect(beat, &PlayingPosition::positionChanged, this, &CoverTurner::onBeat);
    Q_EMIT beatChanged();
    update();
}

void CoverTurner::componentComplete()
{
    // Declared inside an item: its window's being shown is known from here on.
    m_shown = qobject_cast<WindowShown *>(qmlAttachedPropertiesObject<WindowShown>(this, true));
    if (m_shown)
        connect(m_shown, &WindowShown::shownChanged, this, &CoverTurner::update);
    m_complete = true;
    update();
}

int CoverTurner::stepMs() const
{
    // The default 12 steps a second give 1000 / 12 = 83.3, rounded to 83 ms.
    return int(std::lround(1000.0 / m_stepsPerSecond));
}

void CoverTurner::update()
{
    if (!m_complete)
        return;
    // Read before anything changes, because paused() depends on both m_started and m_turning; the
    // end of this method compares against it.
    const bool wasPaused = paused();
    if (m_playing && !m_started) {
        m_started = true;
        Q_EMIT startedChanged();
    }
    // With no attached window object, the window counts as shown.
    const bool turning = m_playing && m_onScreen && (!m_shown || m_shown->shown());
    if (turning != m_turning) {
        m_turning = turning;
        // The first beat after a stand steps as one timer step would.
        m_steppedAt.invalidate();
        Q_EMIT turningChanged();
    }
    const bool run = m_turning && !m_beat;
    if (run != m_timer.isActive()) {
        if (run)
            m_timer.start();
        else
            m_timer.stop();
        Q_EMIT runningChanged();
    }
    if (paused() != wasPaused)
        Q_EMIT pausedChanged();
}

void CoverTurner::onBeat()
{
    if (!m_turning)
        return;
    // A late beat steps at most two steps, so a stall never jumps the cover.
    const qint64 step = m_timer.interval();
    // With 83-ms steps, a beat 500 ms after the last one moves the cover by 166 ms only.
    const qint64 gone = m_steppedAt.isValid() ? std::clamp<qint64>(m_steppedAt.elapsed(), 0, 2 * step) : step;
    m_steppedAt.start();
    advance(gone);
}

void CoverTurner::advance(qint64 ms)
{
    // By default, an 83-ms step adds 83 / 30000 of a turn, about 1 degree. The remainder wraps at
    // the end of the cycle and keeps any overshoot.
    m_turns = std::fmod(m_turns + m_cycleTurns * double(ms) / m_cycleMs, m_cycleTurns);
    turnItem();
    Q_EMIT turnsChanged();
}

void CoverTurner::turnItem()
{
    // Drawn modulo one turn, so long sessions never grow the angle.
    if (m_item)
        m_item->setRotation(std::fmod(m_turns, 1.0) * 360);
}
