/*
 * Turns escaped exceptions into log lines, for coroutines through spawn() and for plain callbacks
 * through guard(); both end in reportError().
 */
#include "base/AppZone.h"

#include "base/AppError.h"
#include "base/LogUtils.h"

using namespace Qt::StringLiterals;

QString describeException(std::exception_ptr error)
{
    // Rethrowing brings back the type behind the pointer. AppError must be caught before
    // std::exception, its base, or its own handler would never be reached.
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

namespace {
QCoro::Task<> runGuarded(QCoro::Task<> task)
{
    try {
        // The task's exception surfaces at this co_await, so it has to stand inside the try.
        co_await std::move(task);
    } catch (...) {
        AppZone::reportError(std::current_exception());
    }
}
} // namespace

void AppZone::spawn(QCoro::Task<> task)
{
    // The wrapper starts at once and keeps running after its Task handle is gone.
    runGuarded(std::move(task));
}

void AppZone::guard(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        reportError(std::current_exception());
    }
}

void AppZone::reportError(std::exception_ptr error)
{
    logPrint(u"mainErr:"_s + describeException(error));
}
