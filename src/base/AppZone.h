#pragma once

#include <QCoro/QCoroTask>
#include <functional>

// The guarded zone. Work started "without waiting" goes through spawn(): an
// exception that escapes it is logged as "mainErr:<text>" and the program goes
// on. Qt aborts when an exception reaches its event loop, so nothing may leave
// a slot, a Q_INVOKABLE or a timer callback unguarded.
class AppZone
{
public:
    static void spawn(QCoro::Task<> task);

    template<typename T>
    static void spawn(QCoro::Task<T> task)
    {
        spawn(discardResult(std::move(task)));
    }

    // Runs a plain callback inside the zone.
    static void guard(const std::function<void()> &body);

    // Logs an escaped error the way the zone does.
    static void reportError(std::exception_ptr error);

private:
    template<typename T>
    static QCoro::Task<> discardResult(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }
};
