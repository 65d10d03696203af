#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <coroutine>
#include <functional>
#include <memory>

// A cancellable hold on one scheduled callback. Copies share the same timer;
// dropping a handle does not cancel it.
class TimerHandle
{
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<bool> pending) : m_pending(std::move(pending)) {}
    void cancel()
    {
        if (m_pending)
            *m_pending = false;
        m_pending.reset();
    }
    bool isActive() const { return m_pending && *m_pending; }

private:
    std::shared_ptr<bool> m_pending;
};

// Every wait of the playback side goes through a clock, so tests can run
// thirty seconds of buffering in no time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs fn once, ms from now, unless the handle is cancelled first.
    virtual TimerHandle startTimer(qint64 ms, std::function<void()> fn) = 0;
    // Resumes the awaiting coroutine ms from now.
    QCoro::Task<> sleep(qint64 ms);
};

// Wall-clock time and Qt timers on the calling thread's event loop.
class QtClock : public Clock
{
public:
    static QtClock &instance();
    qint64 nowMs() const override;
    TimerHandle startTimer(qint64 ms, std::function<void()> fn) override;

private:
    QObject m_context;
};
