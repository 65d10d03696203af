#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

// A stream that holds its latest value. A value is readable at once after
// add(); listeners receive it later, from the event loop, in the order the
// values were added, never from inside add() (a publisher is never re-entered
// by its own listeners). A new listener first receives the current value, if
// there is one. close() ends the stream: listeners get one closed notice.
// Deliveries are bound to a context object and dropped once it is destroyed.
template<typename T>
class ValueSubject
{
public:
    // Cancels one listener; destroying the handle does not.
    class Subscription
    {
    public:
        Subscription() = default;
        void cancel()
        {
            if (auto alive = m_alive.lock())
                *alive = false;
        }

    private:
        friend class ValueSubject;
        explicit Subscription(std::weak_ptr<bool> alive) : m_alive(std::move(alive)) {}
        std::weak_ptr<bool> m_alive;
    };

    ValueSubject() = default;
    explicit ValueSubject(T initial) : m_value(std::move(initial)) {}
    ValueSubject(const ValueSubject &) = delete;
    ValueSubject &operator=(const ValueSubject &) = delete;

    bool hasValue() const { return m_value.has_value(); }
    const std::optional<T> &value() const { return m_value; }
    bool isClosed() const { return m_closed; }

    void add(T value)
    {
        if (m_closed)
            return;
        m_value = std::move(value);
        prune();
        for (const auto &listener : m_listeners)
            deliver(listener, *m_value);
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        prune();
        for (const auto &listener : m_listeners) {
            QMetaObject::invokeMethod(
                listener->context.data(),
                [listener] {
                    if (*listener->alive && listener->onClosed)
                        listener->onClosed();
                    *listener->alive = false;
                },
                Qt::QueuedConnection);
        }
        m_listeners.clear();
    }

    Subscription listen(QObject *context, std::function<void(const T &)> onValue,
                        std::function<void()> onClosed = {})
    {
        auto listener = std::make_shared<Listener>();
        listener->context = context;
        listener->onValue = std::move(onValue);
        listener->onClosed = std::move(onClosed);
        listener->alive = std::make_shared<bool>(true);
        if (m_value)
            deliver(listener, *m_value);
        if (m_closed) {
            QMetaObject::invokeMethod(
                context,
                [listener] {
                    if (*listener->alive && listener->onClosed)
                        listener->onClosed();
                },
                Qt::QueuedConnection);
        } else {
            prune();
            m_listeners.append(listener);
        }
        return Subscription(listener->alive);
    }

    qsizetype listenerCount()
    {
        prune();
        return m_listeners.size();
    }

private:
    struct Listener
    {
        QPointer<QObject> context;
        std::function<void(const T &)> onValue;
        std::function<void()> onClosed;
        std::shared_ptr<bool> alive;
    };

    static void deliver(const std::shared_ptr<Listener> &listener, const T &value)
    {
        QMetaObject::invokeMethod(
            listener->context.data(),
            [listener, value] {
                if (*listener->alive && listener->onValue)
                    listener->onValue(value);
            },
            Qt::QueuedConnection);
    }

    void prune()
    {
        m_listeners.removeIf([](const std::shared_ptr<Listener> &l) { return !*l->alive || !l->context; });
    }

    std::optional<T> m_value;
    bool m_closed = false;
    QList<std::shared_ptr<Listener>> m_listeners;
};
