#include "ui/WindowShown.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

WindowShown *WindowShown::qmlAttachedProperties(QObject *object)
{
    // An object declared inside an item (a Timer, a PlayingPosition) has that
    // item as its parent from its creation on.
    QObject *walk = object;
    while (walk && !qobject_cast<QQuickItem *>(walk))
        walk = walk->parent();
    return new WindowShown(qobject_cast<QQuickItem *>(walk), object);
}

bool WindowShown::isShown(const QWindow *window)
{
    if (!window)
        return true;
    const QWindow::Visibility visibility = window->visibility();
    return window->isExposed() && visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

WindowShown::WindowShown(QQuickItem *item, QObject *parent) : QObject(parent)
{
    if (!item)
        return;
    connect(item, &QQuickItem::windowChanged, this, &WindowShown::follow);
    follow(item->window());
}

void WindowShown::follow(QQuickWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    QObject::disconnect(m_visibility);
    m_window = window;
    if (window) {
        // Qt tells of a window mapped or unmapped by its exposure alone (no
        // signal): a window the window manager withdraws, or iconifies
        // without saying so, is only seen as no longer exposed.
        window->installEventFilter(this);
        m_visibility = connect(window, &QWindow::visibilityChanged, this, &WindowShown::update);
    }
    update();
}

bool WindowShown::eventFilter(QObject *watched, QEvent *event)
{
    // The window's exposure is already set when its event arrives.
    if (watched == m_window && event->type() == QEvent::Expose)
        update();
    return QObject::eventFilter(watched, event);
}

void WindowShown::update()
{
    const bool shown = isShown(m_window);
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}
