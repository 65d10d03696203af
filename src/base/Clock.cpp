/*
 * Provides delays for coroutines and callbacks: sleep() suspends on SleepAwaiter, which hands the
 * resumption to the virtual startTimer(), so the concrete clock decides when the wait ends.
 */
#include "base/Clock.h"

#include "base/AppZone.h"

#include <QDateTime>
#include <QTimer>

namespace {
struct SleepAwaiter
{
    Clock *clock;
    qint64 ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        clock->startTimer(ms, [waiter] { waiter.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> Clock::sleep(qint64 ms)
{
    co_await SleepAwaiter{this, ms};
}

QtClock &QtClock::instance()
{
    static QtClock clock;
    return clock;
}

qint64 QtClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

TimerHandle QtClock::startTimer(qint64 ms, std::function<void()> fn)
{
    // Shared with the returned handle. After cancel() the Qt timer still fires, but finds the flag
    // false and does nothing.
    auto pending = std::make_shared<bool>(true);
    QTimer::singleShot(std::chrono::milliseconds(qMax<qint64>(0, ms)), &m_context,
                       [pending, fn = std::move(fn)] {
                           if (!*pending)
                               return;
                           *pending = false;
                           // The flag is already cleared, so isActive() reads false while fn runs.
                           AppZone::guard(fn);
                       });
    return TimerHandle(pending);
}
