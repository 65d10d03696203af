#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

struct LoginStateChangedEvent
{
    bool isLoggedIn = false;
};

struct LogoutEvent
{
};

// A finished download appeared or went (its file with it, or only its row):
// whoever plays downloaded files looks at the downloads again.
struct DownloadsChangedEvent
{
};

// A listener's hold on the bus. It ends when cancelled or when its receiver dies.
class EventSubscription
{
public:
    EventSubscription() = default;
    explicit EventSubscription(std::shared_ptr<bool> active) : m_active(std::move(active)) {}
    void cancel()
    {
        if (m_active)
            *m_active = false;
    }
    bool isActive() const { return m_active && *m_active; }

private:
    std::shared_ptr<bool> m_active;
};

// One app-wide broadcast stream. publish() returns before any listener runs:
// the listeners subscribed at that moment get the event in a later turn of the
// event loop, in the order events were published.
class EventBus : public QObject
{
    Q_OBJECT
public:
    static EventBus &instance();

    template<typename Event>
    EventSubscription on(QObject *receiver, std::function<void(const Event &)> handler)
    {
        auto active = std::make_shared<bool>(true);
        Listener listener{QPointer<QObject>(receiver), active,
                          [handler = std::move(handler)](const void *event) {
                              handler(*static_cast<const Event *>(event));
                          }};
        addListener(std::type_index(typeid(Event)), std::move(listener));
        return EventSubscription(active);
    }

    template<typename Event>
    void publish(const Event &event)
    {
        auto shared = std::make_shared<Event>(event);
        deliverLater(std::type_index(typeid(Event)), std::shared_ptr<const void>(shared, shared.get()));
    }

private:
    explicit EventBus(QObject *parent = nullptr) : QObject(parent) {}

    struct Listener
    {
        QPointer<QObject> receiver;
        std::shared_ptr<bool> active;
        std::function<void(const void *)> handler;
    };

    void addListener(std::type_index type, Listener listener);
    void deliverLater(std::type_index type, std::shared_ptr<const void> event);

    std::unordered_map<std::type_index, std::vector<Listener>> m_listeners;
};
