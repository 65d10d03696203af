/*
 * Stores the active flag and turns requestClose into a signal, leaving the flag unchanged.
 */
#include "ui/WindowLayer.h"

WindowLayer::WindowLayer(QQuickItem *parent) : QQuickItem(parent)
{
}

void WindowLayer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void WindowLayer::requestClose()
{
    Q_EMIT closeRequested();
}
