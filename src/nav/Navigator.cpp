/*
 * Keeps the page stack and the overlays above it, and reports pushes, closings and replacements
 * through signals that carry the entry concerned. Opening appends an entry before signalling;
 * closing removes it from its list, closes it with its value, signals, and then releases it. The
 * entry may outlive that release until its view is gone. The destructor detaches first, so that
 * NavigateUtils holds no pointer to a navigator being torn down.
 */
#include "nav/Navigator.h"

#include "base/AppZone.h"
#include "nav/NavigateUtils.h"

using namespace Qt::StringLiterals;

Navigator::Navigator(QObject *parent) : QObject(parent)
{
}

Navigator::~Navigator()
{
    detach();
    const QList<RouteEntry *> all = m_overlays + m_pages;
    m_overlays.clear();
    m_pages.clear();
    // Pages may still be on screen while the window goes: each entry stays
    // until its view is gone.
    for (RouteEntry *entry : all) {
        entry->close();
        // Without this the QObject destructor would delete the entries as children, while their
        // views may still use them.
        entry->setParent(nullptr);
        entry->release();
    }
}

void Navigator::componentComplete()
{
    attach();
}

void Navigator::attach()
{
    NavigateUtils::instance().attach(this);
}

void Navigator::detach()
{
    NavigateUtils::instance().detach(this);
}

void Navigator::start()
{
    AppZone::guard([this] {
        if (m_pages.isEmpty())
            push(QString::fromUtf16(kInitialLocation));
    });
}

RouteEntry *Navigator::pushEntry(RouteEntry *entry)
{
    // Appended before the signals, so that handlers reading current and depth see the new page.
    m_pages.append(entry);
    Q_EMIT pushed(entry);
    Q_EMIT changed();
    return entry;
}

RouteEntry *Navigator::push(const QString &location, const QVariant &extra)
{
    return pushEntry(new RouteEntry(AppRouter::match(location, extra), this));
}

RouteEntry *Navigator::pushRoute(const QString &routePath, const QString &location)
{
    return pushEntry(new RouteEntry(AppRouter::matchRoute(routePath, location), this));
}

RouteEntry *Navigator::pushPage(const QString &pageName, const QVariant &argument)
{
    return pushEntry(new RouteEntry(AppRouter::matchPage(pageName, argument), this));
}

RouteEntry *Navigator::showOverlay(const QString &qmlFile, const QVariant &argument, OverlayOptions options)
{
    auto *entry = new RouteEntry(qmlFile, argument, options.dismissible, options.bottomSheet, this);
    m_overlays.append(entry);
    Q_EMIT overlayOpened(entry);
    Q_EMIT changed();
    return entry;
}

void Navigator::closeOverlay(RouteEntry *entry, const QVariant &result)
{
    m_overlays.removeOne(entry);
    entry->close(result);
    Q_EMIT overlayClosed(entry);
    Q_EMIT changed();
    entry->release();
}

void Navigator::pop(const QVariant &result)
{
    // With one overlay above two pages, the first call closes the overlay, the second takes the
    // top page, and a third does nothing.
    if (!m_overlays.isEmpty()) {
        closeOverlay(m_overlays.constLast(), result);
        return;
    }
    if (m_pages.size() < 2)
        return;
    RouteEntry *entry = m_pages.takeLast();
    entry->close(result);
    Q_EMIT popped(entry);
    Q_EMIT changed();
    entry->release();
}

void Navigator::replaceAll(const QString &location)
{
    // Build the new page first: a location that fails to resolve leaves the stack as it was.
    auto *entry = new RouteEntry(AppRouter::match(location), this);
    // Copied before the lists are emptied: the entries are still needed for closing and, after
    // replaced() has been emitted, for release().
    const QList<RouteEntry *> gone = m_overlays + m_pages;
    while (!m_overlays.isEmpty()) {
        RouteEntry *overlay = m_overlays.takeLast();
        overlay->close();
        Q_EMIT overlayClosed(overlay);
    }
    m_pages.clear();
    // The overlays are in this list too, but they are closed already, so a second close() returns
    // at once.
    for (RouteEntry *old : gone)
        old->close();
    m_pages.append(entry);
    Q_EMIT replaced(entry);
    Q_EMIT changed();
    for (RouteEntry *old : gone)
        old->release();
}

bool Navigator::canPop() const
{
    return !m_overlays.isEmpty() || m_pages.size() > 1;
}

void Navigator::dismissOverlay(RouteEntry *entry)
{
    AppZone::guard([this, entry] {
        // The view may report an overlay that pop() has closed in the meantime; contains()
        // compares pointers and does not read the entry.
        if (entry && m_overlays.contains(entry))
            closeOverlay(entry, {});
    });
}

QStringList Navigator::locations() const
{
    QStringList list;
    for (const RouteEntry *entry : m_pages)
        list << entry->location();
    return list;
}

QCoro::Task<QVariant> Navigator::pushForResult(QString location, QVariant extra)
{
    // Not a coroutine itself: the push runs during the call, and an exception from it reaches the
    // caller directly rather than through the task.
    return awaitRouteResult(push(location, extra)->resultState());
}

QCoro::Task<QVariant> Navigator::pushPageForResult(QString pageName, QVariant argument)
{
    return awaitRouteResult(pushPage(pageName, argument)->resultState());
}

QCoro::Task<QVariant> Navigator::showOverlayForResult(QString qmlFile, QVariant argument, OverlayOptions options)
{
    return awaitRouteResult(showOverlay(qmlFile, argument, options)->resultState());
}
