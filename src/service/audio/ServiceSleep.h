#pragma once

#include "base/Clock.h"
#include "base/SignalWait.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

// A pause of the audio service's own steps: true once ms have passed, false
// once the service was destroyed first (the app torn down). Either way the
// step resumes in a later turn of the event loop, never inside the service's
// destructor; on false it must end without touching the service, and each
// step awaiting it must check its own guard too. A step left suspended for
// good would keep its frame, and those of all that await it, alive.
inline QCoro::Task<bool> serviceSleep(Clock *clock, qint64 ms, QObject *service)
{
    QPointer<QObject> alive(service);
    if (!alive)
        co_return false;
    SignalWait wait(service);
    TimerHandle timer = clock->startTimer(ms, [pending = &wait] { pending->settle(true); });
    co_await SignalWait::Awaiter{&wait};
    timer.cancel();
    // The service may also have gone between the timer and this turn.
    co_return wait.arrived() && alive;
}
