#pragma once

#include <QObject>
#include <QTimer>

#include <ctime>

// How long the thread's event loop stood busy: a timer asks to run every 5 ms,
// and the longest stretch between two of its runs is kept while it is on,
// counted in the thread's own CPU time. Work that holds the loop (a decode on
// this thread) burns that time; a busy machine that merely keeps the thread
// waiting for a core does not, so the figure does not depend on the load.
class LoopGaps
{
public:
    LoopGaps()
    {
        m_ticker.setInterval(5);
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            const qint64 now = threadCpuMs();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }

    void start()
    {
        // Counted from now: a stall before the first run is a gap too.
        m_longest = 0;
        m_last = threadCpuMs();
        m_ticker.start();
    }
    // The longest gap so far, in milliseconds of the thread's CPU time; stops
    // measuring.
    qint64 stop()
    {
        m_ticker.stop();
        return m_longest;
    }

private:
    static qint64 threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    QTimer m_ticker;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
