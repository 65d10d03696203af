#include "ui/FramePacing.h"

#include "ui/SceneGraphBackend.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

namespace {

// Whether install() took Qt's own wait away: every frame is then paced here.
bool g_everyFrame = false;
// Qt's raster painting hands every fill, text and picture more than about a
// hundred lines high to the global thread pool in pieces, one per idle
// thread, and the window thread sleeps until they are done. For a frame at
// rest (the player's turning cover, a quarter of a second apart) the waking
// and waiting cost more than the painting: each piece wakes a thread of its
// own. Such a frame is painted by one helper, its pieces one after another;
// a frame the listener waits on (input, a window resized or shown, a motion
// or an animation running) by as many as the pool had. Set before each
// frame, on the window thread that paints it.
int g_helpersInMotion = 0;

bool within(const QElapsedTimer &clock, qint64 ms)
{
    return clock.isValid() && clock.elapsed() <= ms;
}

void setPaintHelpers(bool inMotion)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int wanted = inMotion ? g_helpersInMotion : 1;
    if (pool->maxThreadCount() != wanted)
        pool->setMaxThreadCount(wanted);
}

// One per window, its child, made at the window's first frame request once
// install() ran, or when a motion first runs there. It holds a frame request
// back until its time and then makes the frame itself:
// - once installed, until a refresh after the window's last frame ended;
// - while a motion holds the window, until two refreshes after its last frame
//   began (one refresh in two), unless the listener moved something in the
//   last half second.
class WindowPacer : public QObject
{
public:
    explicit WindowPacer(QQuickWindow *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(name());
        const qreal rate = FramePacing::refreshRate(window->screen() ? window->screen() : QGuiApplication::primaryScreen());
        m_refreshNs = qint64(1e9 / rate);
        m_held.setSingleShot(true);
        m_held.setTimerType(Qt::PreciseTimer);
        connect(&m_held, &QTimer::timeout, this, [this] {
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(m_window, &request);
        });
        // The software renderer shows its frames on the window thread.
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            m_frameEnd.start();
            // Whatever was asked for before is drawn: a request after this
            // frame asks again.
            m_held.stop();
        }, Qt::DirectConnection);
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
        case QEvent::Expose:
        case QEvent::Resize:
            // Drawn whole: as for input, the listener waits on it. An exposed
            // window draws from this event, without a frame request.
            m_lastReshape.start();
            if (g_everyFrame)
                setPaintHelpers(true);
            return false;
        case QEvent::UpdateRequest: {
            // Timers end on the millisecond: less than one left is due.
            const qint64 waitNs = wait();
            if (waitNs >= 1000000) {
                if (!m_held.isActive())
                    m_held.start(int((waitNs + 999999) / 1000000));
                return true;
            }
            m_held.stop();
            if (g_everyFrame)
                setPaintHelpers(inMotion());
            m_frameStart.start();
            return false;
        }
        default:
            return false;
        }
    }

private:
    static QString name() { return QStringLiteral("heyinFramePacer"); }

    qint64 wait() const
    {
        qint64 ns = 0;
        if (g_everyFrame && m_frameEnd.isValid())
            ns = m_refreshNs - m_frameEnd.nsecsElapsed();
        const bool listenerMoves = within(m_lastInput, 500);
        if (m_motions > 0 && m_frameStart.isValid() && !listenerMoves)
            ns = std::max(ns, 2 * m_refreshNs - m_frameStart.nsecsElapsed());
        return ns;
    }

    // Whether the frame about to start is one of several in a row, or one the
    // listener's hand asked for, rather than a lone change at rest.
    bool inMotion() const
    {
        const bool frameAgo = m_frameEnd.isValid() && m_frameEnd.nsecsElapsed() < 3 * m_refreshNs;
        return m_motions > 0 || frameAgo || within(m_lastInput, 500) || within(m_lastReshape, 500);
    }

    QQuickWindow *m_window;
    qint64 m_refreshNs = 0;
    int m_motions = 0;
    QTimer m_held;
    QElapsedTimer m_frameStart;
    QElapsedTimer m_frameEnd;
    QElapsedTimer m_lastInput;
    QElapsedTimer m_lastReshape;
};

// Gives every window of the application its pacer at its first frame request.
class WindowWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            // A new pacer's filter is in place for this request already.
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                WindowPacer::of(window);
        }
        return false;
    }
};

} // namespace

void FramePacing::install()
{
    if (g_everyFrame || !SceneGraphBackend::isSoftware() || !qApp)
        return; // a GPU's buffer swap waits for the display
    const QByteArray idle = qgetenv("QT_QPA_UPDATE_IDLE_TIME");
    if (!idle.isNull() && idle != "0")
        return;
    // Qt reads it once, at the first window's first request for a frame.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    g_everyFrame = true;
    g_helpersInMotion = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    qApp->installEventFilter(new WindowWatcher(qApp));
}

qreal FramePacing::refreshRate(const QScreen *screen)
{
    return screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
}

void FramePacing::holdMotion(QQuickWindow *window, bool on)
{
    if (!window || !SceneGraphBackend::isSoftware())
        return;
    WindowPacer::of(window)->hold(on);
}
