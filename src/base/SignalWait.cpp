#include "base/SignalWait.h"

#include <QCoreApplication>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Resumes planned for the next turn: what finishPlanned() runs on quit.
std::vector<std::shared_ptr<std::coroutine_handle<>>> g_planned;

void resumePlanned(const std::shared_ptr<std::coroutine_handle<>> &planned)
{
    std::erase(g_planned, planned);
    if (const std::coroutine_handle<> waiter = std::exchange(*planned, {}))
        waiter.resume();
}

} // namespace

SignalWait::SignalWait(QObject *sender)
{
    m_gone = QObject::connect(sender, &QObject::destroyed, [this] { settle(false); });
}

SignalWait::~SignalWait()
{
    QObject::disconnect(m_signal);
    QObject::disconnect(m_gone);
}

void SignalWait::settle(bool arrived)
{
    if (m_settled)
        return;
    m_settled = true;
    m_arrived = arrived;
    // Only the first of the two ends counts; the other must not call into a
    // frame that has moved on.
    QObject::disconnect(m_signal);
    QObject::disconnect(m_gone);
    if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {})) {
        auto planned = std::make_shared<std::coroutine_handle<>>(waiter);
        g_planned.push_back(planned);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [planned] { resumePlanned(planned); },
                                  Qt::QueuedConnection);
    }
}

void SignalWait::finishPlanned()
{
    // Resumed code may wait again and be settled at once; a bounded number of rounds.
    for (int round = 0; round < 100 && !g_planned.empty(); ++round) {
        for (const auto &planned : std::vector(g_planned))
            resumePlanned(planned);
    }
}
