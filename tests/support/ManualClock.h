#pragma once

#include "base/Clock.h"

#include <vector>

// A clock that moves only when the test says so. advance() fires the due
// timers and sleeps in time order and lets the queued deliveries each one
// causes run before the next fires.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000) : m_now(startMs) {}

    qint64 nowMs() const override { return m_now; }
    TimerHandle startTimer(qint64 ms, std::function<void()> fn) override;

    void advance(qint64 ms);
    // Runs queued deliveries without moving time.
    static void flush();
    int pendingTimers() const;

private:
    struct Entry
    {
        qint64 due;
        quint64 order;
        std::shared_ptr<bool> pending;
        std::function<void()> fn;
    };
    qint64 m_now;
    quint64 m_nextOrder = 0;
    std::vector<Entry> m_entries;
};
