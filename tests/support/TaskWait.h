#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEvent>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Runs a task to completion and keeps its result where the test can read it.
template<typename T>
struct Collected
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done() const { return value.has_value() || error; }
};

template<typename T>
QCoro::Task<> collectInto(QCoro::Task<T> task, std::shared_ptr<Collected<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
}

template<typename T>
std::shared_ptr<Collected<T>> collect(QCoro::Task<T> task)
{
    auto out = std::make_shared<Collected<T>>();
    collectInto(std::move(task), out);
    return out;
}

// Runs a task to its end on the event loop and gives its value or rethrows its
// error (QCoro::waitFor of this QCoro version never returns when the task
// throws). Objects released with deleteLater() on the way go as they would in
// a running event loop.
template<typename T>
T waitTask(QCoro::Task<T> task, int timeoutMs = 30000)
{
    auto out = collect(std::move(task));
    const QDeadlineTimer deadline(timeoutMs);
    while (!out->done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (out->error)
        std::rethrow_exception(out->error);
    if (!out->value)
        throw std::runtime_error("the task did not finish in time");
    return std::move(*out->value);
}

namespace TaskWaitDetail {
inline QCoro::Task<bool> completion(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}
} // namespace TaskWaitDetail

// The same for a task without a value.
inline void waitTask(QCoro::Task<> task, int timeoutMs = 30000)
{
    waitTask(TaskWaitDetail::completion(std::move(task)), timeoutMs);
}
