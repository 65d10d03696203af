#pragma once

// Start-up timing for the start-up benchmark: with HEYIN_STARTUP_TRACE set,
// the window's first exposure ("mapped") and first swapped frame ("frame")
// are written to stderr as CLOCK_MONOTONIC nanoseconds, the clock the
// benchmark took just before it launched the process. Header-only so the
// benchmark's bare floor window uses the very same code.

#include <QEvent>
#include <QObject>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>

namespace StartupTrace {

inline bool enabled()
{
    static const bool on = qEnvironmentVariableIsSet("HEYIN_STARTUP_TRACE");
    return on;
}

// CLOCK_MONOTONIC in nanoseconds: the clock a launcher reads before it starts us.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline void mark(const char *what)
{
    if (!enabled())
        return;
    std::fprintf(stderr, "HEYIN_STARTUP %s %lld\n", what, static_cast<long long>(monotonicNs()));
    std::fflush(stderr);
}

class ExposeWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            mark("mapped");
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

// Marks the window's first exposure and its first frame.
inline void watch(QQuickWindow *window)
{
    if (!enabled() || !window)
        return;
    window->installEventFilter(new ExposeWatch(window));
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { mark("frame"); }, Qt::SingleShotConnection);
}

} // namespace StartupTrace
