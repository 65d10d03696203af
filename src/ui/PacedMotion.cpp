#include "ui/PacedMotion.h"

#include "ui/FramePacing.h"
#include "ui/SceneGraphBackend.h"

#include <QQuickItem>
#include <QQuickWindow>

PacedMotion::~PacedMotion()
{
    hold(false);
}

QQuickItem *PacedMotion::item() const
{
    return m_item;
}

void PacedMotion::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    hold(false);
    m_item = item;
    hold(m_running);
    Q_EMIT itemChanged();
}

void PacedMotion::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    hold(running);
    Q_EMIT runningChanged();
}

void PacedMotion::hold(bool on)
{
    if (!on) {
        if (m_window)
            FramePacing::holdMotion(m_window, false);
        m_window = nullptr;
        return;
    }
    // The window is looked at when the motion starts: an item moved to
    // another window between two slides is paced there. (Unpaced for the
    // playback benchmark's before-and-after pair, with HEYIN_BENCH_UNPACED.)
    static const bool unpaced = qEnvironmentVariableIsSet("HEYIN_BENCH_UNPACED");
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (m_window || !window || unpaced || !SceneGraphBackend::isSoftware())
        return;
    FramePacing::holdMotion(window, true);
    m_window = window;
}
