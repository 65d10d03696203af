#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <coroutine>

// co_await signalOrGone(sender, &Sender::signal) ends true once the sender
// emitted the signal and false once it was destroyed first. QCoro's own
// signal wait never resumes when its sender dies: the suspended frame, and
// all it holds (often the frames that await it), would live for good.
//
// The waiter resumes in a later turn of the event loop, never inside the
// emit nor inside the sender's destructor (its owner may be half destroyed
// then): after the wait, the coroutine checks its own guards (a QPointer)
// before it touches the sender or whoever owns it.
class SignalWait
{
public:
    explicit SignalWait(QObject *sender);
    ~SignalWait();
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;

    void watch(QMetaObject::Connection connection) { m_signal = connection; }
    void settle(bool arrived);
    bool arrived() const { return m_arrived; }

    // Holds a plain pointer: GCC 12 destroys awaiter members twice.
    struct Awaiter
    {
        SignalWait *wait;
        bool await_ready() const noexcept { return wait->m_settled; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wait->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };

private:
    QMetaObject::Connection m_signal;
    QMetaObject::Connection m_gone;
    std::coroutine_handle<> m_waiter;
    bool m_settled = false;
    bool m_arrived = false;
};

template<typename Sender, typename Signal>
QCoro::Task<bool> signalOrGone(Sender *sender, Signal signal)
{
    if (!sender)
        co_return false;
    SignalWait wait(sender);
    wait.watch(QObject::connect(sender, signal, sender, [pending = &wait] { pending->settle(true); }));
    co_await SignalWait::Awaiter{&wait};
    co_return wait.arrived();
}
