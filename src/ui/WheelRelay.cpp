/*
 * Filters the wheel events of the target's window and sends a copy to the target when the pointer
 * is over it. Both setters and the target's windowChanged signal lead to watch(), which moves the
 * filter to the right window or takes it off.
 */
#include "ui/WheelRelay.h"

#include <QCoreApplication>
#include <QWheelEvent>

WheelRelay::WheelRelay(QObject *parent)
    : QObject(parent)
{
}

WheelRelay::~WheelRelay()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void WheelRelay::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    // Otherwise window changes of the old target would keep calling watch().
    if (m_target)
        disconnect(m_target, &QQuickItem::windowChanged, this, &WheelRelay::watch);
    m_target = target;
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, &WheelRelay::watch);
    watch();
    Q_EMIT targetChanged();
}

void WheelRelay::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    watch();
    Q_EMIT activeChanged();
}

// Filters the target's window only while active, so that each opening puts
// the filter in front of any the overlay installed meanwhile.
void WheelRelay::watch()
{
    QQuickWindow *window = m_active && m_target ? m_target->window() : nullptr;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool WheelRelay::eventFilter(QObject *watched, QEvent *event)
{
    // The target may have been destroyed while the filter stayed installed; its QPointer is then
    // null and the event passes through.
    if (event->type() != QEvent::Wheel || watched != m_window || !m_target || !m_target->isVisible()
        || !m_target->isEnabled())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPointF local = m_target->mapFromScene(wheel->position());
    if (!m_target->contains(local))
        return false;
    // The copy carries the position in the target's own coordinates. It goes to the item, not the
    // window, so it does not come back through this filter.
    QWheelEvent relayed(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                        wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    relayed.setTimestamp(wheel->timestamp());
    QCoreApplication::sendEvent(m_target, &relayed);
    if (!relayed.isAccepted())
        return false;
    event->accept();
    return true;
}
