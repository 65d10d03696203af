#include "ui/PacedMotion.h"

#include "ui/FramePacing.h"
#include "ui/SceneGraphBackend.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// One per window, made when a motion first runs there: it lets a frame
// request through only when the last frame began more than a refresh ago
// (one refresh in two at most) or the listener moved something lately; a
// request held back is made again and comes back after Qt's own wait for
// the next refresh.
class WindowPacer : public QObject
{
public:
    explicit WindowPacer(QQuickWindow *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(name());
        const qreal rate = FramePacing::refreshRate(window->screen() ? window->screen() : QGuiApplication::primaryScreen());
        // A request held back comes back a refresh later: one and a half
        // refreshes tell the next refresh (held back) from the one after it
        // (let through) however the timers jitter.
        m_spacingNs = qint64(1500.0 / rate * 1e6);
        window->installEventFilter(this);
    }

    static WindowPacer *of(QQuickWindow *window)
    {
        // Found by name: the class has no meta-object of its own to be found by.
        auto *pacer = static_cast<WindowPacer *>(window->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
        return pacer ? pacer : new WindowPacer(window);
    }

    void hold(bool on) { m_motions += on ? 1 : -1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            m_lastInput.start();
            return false;
        case QEvent::UpdateRequest:
            if (m_motions > 0 && m_lastFrame.isValid() && m_lastFrame.nsecsElapsed() < m_spacingNs
                && (!m_lastInput.isValid() || m_lastInput.elapsed() > 500)) {
                m_window->requestUpdate();
                return true;
            }
            m_lastFrame.start();
            return false;
        default:
            return false;
        }
    }

private:
    static QString name() { return QStringLiteral("heyinFramePacer"); }

    QQuickWindow *m_window;
    qint64 m_spacingNs = 0;
    int m_motions = 0;
    QElapsedTimer m_lastFrame;
    QElapsedTimer m_lastInput;
};

} // namespace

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
        if (auto *pacer = static_cast<WindowPacer *>(m_pacer.data()))
            pacer->hold(false);
        m_pacer = nullptr;
        return;
    }
    // The window is looked at when the motion starts: an item moved to
    // another window between two slides is paced there. (Unpaced for the
    // playback benchmark's before-and-after pair, with HEYIN_BENCH_UNPACED.)
    static const bool unpaced = qEnvironmentVariableIsSet("HEYIN_BENCH_UNPACED");
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (m_pacer || !window || unpaced || !SceneGraphBackend::isSoftware())
        return;
    auto *pacer = WindowPacer::of(window);
    pacer->hold(true);
    m_pacer = pacer;
}
