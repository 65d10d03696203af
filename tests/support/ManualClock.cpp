/*
 * Runs timers on simulated time: startTimer() queues an entry, and advance() steps m_now from one
 * due time to the next before settling on its target. Entries due together fire in the order they
 * were started. From time 0, a 30 ms timer whose callback starts a 50 ms one has both fire within
 * advance(100), at 30 and 80.
 */
#include "ManualClock.h"

#include "base/AppZone.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

TimerHandle ManualClock::startTimer(qint64 ms, std::function<void()> fn)
{
    auto pending = std::make_shared<bool>(true);
    m_entries.push_back({m_now + qMax<qint64>(0, ms), m_nextOrder++, pending, std::move(fn)});
    return TimerHandle(pending);
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    flush();
    for (;;) {
        std::erase_if(m_entries, [](const Entry &e) { return !*e.pending; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_entries.end() || next->due > target)
            break;
        // Moved out and erased before the call, since the callback may start timers and so
        // reallocate the vector.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_now = qMax(m_now, entry.due);
        *entry.pending = false;
        AppZone::guard(entry.fn);
        flush();
    }
    m_now = target;
    flush();
}

void ManualClock::flush()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int ManualClock::pendingTimers() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return *e.pending; }));
}
