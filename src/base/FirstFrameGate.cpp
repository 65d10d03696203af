#include "base/FirstFrameGate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace {
struct GateState
{
    bool closed = false;
    std::deque<std::coroutine_handle<>> waiters;
    // Let through, their turn posted but not yet run; by number, so that a
    // turn that finishWaiters() took already finds nothing.
    std::deque<std::pair<quint64, std::coroutine_handle<>>> due;
    quint64 lastNumber = 0;
};

GateState &state()
{
    static GateState gate;
    return gate;
}

void resumeDue(quint64 number)
{
    std::deque<std::pair<quint64, std::coroutine_handle<>>> &due = state().due;
    const auto it = std::find_if(due.begin(), due.end(), [number](const auto &entry) { return entry.first == number; });
    if (it == due.end())
        return;
    const std::coroutine_handle<> waiter = it->second;
    due.erase(it);
    waiter.resume();
}
} // namespace

void FirstFrameGate::close()
{
    state().closed = true;
}

void FirstFrameGate::open()
{
    GateState &gate = state();
    gate.closed = false;
    std::deque<std::coroutine_handle<>> waiters = std::exchange(gate.waiters, {});
    for (std::coroutine_handle<> waiter : waiters) {
        // Posted, not resumed here: the opener may be inside a frame's
        // signal or a destructor, and the work must not run in there.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            const quint64 number = ++gate.lastNumber;
            gate.due.emplace_back(number, waiter);
            QMetaObject::invokeMethod(app, [number] { resumeDue(number); }, Qt::QueuedConnection);
        } else {
            waiter.resume();
        }
    }
}

void FirstFrameGate::finishWaiters()
{
    open();
    GateState &gate = state();
    while (!gate.due.empty()) {
        const std::coroutine_handle<> waiter = gate.due.front().second;
        gate.due.pop_front();
        waiter.resume();
    }
}

bool FirstFrameGate::isOpen()
{
    return !state().closed;
}

void FirstFrameGate::enqueue(std::coroutine_handle<> waiter)
{
    state().waiters.push_back(waiter);
}
