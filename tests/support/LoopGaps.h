#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long the thread's event loop stood: a timer asks to run every 5 ms, and
// the longest gap between two of its runs is kept while it is on.
class LoopGaps
{
public:
    LoopGaps()
    {
        m_ticker.setInterval(5);
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }

    void start()
    {
        // Counted from now: a stall before the first run is a gap too.
        m_longest = 0;
        m_last = 0;
        m_clock.start();
        m_ticker.start();
    }
    // The longest gap so far, in milliseconds; stops measuring.
    qint64 stop()
    {
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
