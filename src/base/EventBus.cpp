#include "base/EventBus.h"

#include "base/AppZone.h"

#include <QMetaObject>
#include <algorithm>

EventBus &EventBus::instance()
{
    static EventBus bus;
    return bus;
}

void EventBus::addListener(std::type_index type, Listener listener)
{
    auto &list = m_listeners[type];
    // Drop listeners that have ended, so the list does not grow with page visits.
    std::erase_if(list, [](const Listener &l) { return !l.receiver || !*l.active; });
    list.push_back(std::move(listener));
}

void EventBus::deliverLater(std::type_index type, std::shared_ptr<const void> event)
{
    std::vector<Listener> snapshot;
    if (auto it = m_listeners.find(type); it != m_listeners.end())
        snapshot = it->second;
    if (snapshot.empty())
        return;
    // Queued calls run in the order they were posted, which keeps events in order.
    QMetaObject::invokeMethod(
        this,
        [snapshot = std::move(snapshot), event = std::move(event)] {
            for (const Listener &listener : snapshot) {
                if (!listener.receiver || !*listener.active)
                    continue;
                AppZone::guard([&] { listener.handler(event.get()); });
            }
        },
        Qt::QueuedConnection);
}
