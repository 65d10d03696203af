/*
 * Keeps each waiting handle in a cell shared by a list and a queued call: whichever of the event
 * loop and runAll() comes first resumes it, and the other finds the cell empty.
 */
#include "base/PlannedResume.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::vector<std::shared_ptr<std::coroutine_handle<>>> g_planned;

void resumePlanned(const std::shared_ptr<std::coroutine_handle<>> &planned)
{
    // Unlisted and emptied before the resume, since the coroutine may plan new waits or end while
    // it runs.
    std::erase(g_planned, planned);
    if (const std::coroutine_handle<> waiter = std::exchange(*planned, {}))
        waiter.resume();
}

} // namespace

namespace PlannedResume {

void later(std::coroutine_handle<> waiter)
{
    auto planned = std::make_shared<std::coroutine_handle<>>(waiter);
    g_planned.push_back(planned);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [planned] { resumePlanned(planned); },
                              Qt::QueuedConnection);
}

void runAll()
{
    // Walks a copy, because resumePlanned() erases from g_planned.
    for (const auto &planned : std::vector(g_planned))
        resumePlanned(planned);
}

int count()
{
    return int(g_planned.size());
}

} // namespace PlannedResume
