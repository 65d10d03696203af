#include "base/SignalWait.h"

#include "base/PlannedResume.h"

#include <utility>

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
    if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
        PlannedResume::later(waiter);
}

