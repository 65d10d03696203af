#pragma once

#include <coroutine>
#include <deque>

// Work that start-up creates but that need not be done before the window's
// first frame (the desktop's media controls, the download restore) waits
// here. Start-up closes the gate before its first step; the root object opens
// it once its window has drawn a frame, when it goes, or when start-up ends
// without a window. Waiters go on in the order they came, each on its own
// turn of the event loop. While the gate is not closed (the usual case
// outside start-up, and in tests that build services by hand) nothing waits.
//
//   QPointer<Foo> self(this);
//   co_await FirstFrameGate::opened();
//   if (!self)
//       co_return; // the owner went while it waited
class FirstFrameGate
{
public:
    static void close();
    static void open();
    static bool isOpen();
    // Once the event loop has ended no frame and no posted turn comes: opens
    // the gate and runs every waiter to its next wait now, in order.
    static void finishWaiters();

    struct Awaiter
    {
        bool await_ready() const noexcept { return FirstFrameGate::isOpen(); }
        void await_suspend(std::coroutine_handle<> waiter) { FirstFrameGate::enqueue(waiter); }
        void await_resume() const noexcept {}
    };
    static Awaiter opened() { return {}; }

private:
    static void enqueue(std::coroutine_handle<> waiter);
};
