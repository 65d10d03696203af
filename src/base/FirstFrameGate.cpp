#include "base/FirstFrameGate.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
struct GateState
{
    bool closed = false;
    std::deque<std::coroutine_handle<>> waiters;
};

GateState &state()
{
    static GateState gate;
    return gate;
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
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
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
