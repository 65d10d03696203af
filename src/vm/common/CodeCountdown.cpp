/*
 * Counts down on a one-second timer and rewrites the button label at each tick; reaching zero
 * restores the starting value for the next run.
 */
#include "vm/common/CodeCountdown.h"

#include "base/intl/S.h"

using namespace Qt::StringLiterals;

CodeCountdown::CodeCountdown(QObject *parent) : QObject(parent), m_label(S::currentOrDefault()->getVerificationCodeStr())
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CodeCountdown::tick);
}

void CodeCountdown::start()
{
    if (m_timer.isActive())
        return;
    m_timer.start();
    Q_EMIT changed();
}

void CodeCountdown::stop()
{
    m_timer.stop();
}

void CodeCountdown::tick()
{
    // From 60, the first tick shows 59s. The 60th reaches 0 and stops the timer before changed()
    // is emitted, so listeners then read counting as false.
    --m_value;
    if (m_value <= 0) {
        m_label = S::currentOrDefault()->reacquireVerificationCode();
        m_value = kStart;
        m_timer.stop();
    } else {
        m_label = QString::number(m_value) + u"s"_s + S::currentOrDefault()->reacquireVerificationCode();
    }
    Q_EMIT changed();
}
