#pragma once

#include "base/Clock.h"

#include <QObject>
#include <QPointer>
#include <coroutine>

// A pause of the audio service's own steps: the awaiting step resumes ms from
// now only if the service still exists. A service deleted meanwhile (the app
// torn down) leaves the step where it was instead of running it on freed
// memory. Holds plain pointers: GCC 12 destroys a co_await operand's
// non-trivial members twice.
struct ServiceSleep
{
    Clock *clock;
    qint64 ms;
    QObject *owner;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        clock->startTimer(ms, [waiter, alive = QPointer<QObject>(owner)] {
            if (alive)
                waiter.resume();
        });
    }
    void await_resume() const noexcept {}
};
