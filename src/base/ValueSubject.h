#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/AppZone.h"

// A listener's hold on a subject; it also ends when its receiver dies.
class SubjectSubscription
{
public:
    SubjectSubscription() = default;
    explicit SubjectSubscription(std::shared_ptr<bool> active) : m_active(std::move(active)) {}
    void cancel()
    {
        if (m_active)
            *m_active = false;
    }
    bool isActive() const { return m_active && *m_active; }

private:
    std::shared_ptr<bool> m_active;
};

// A stream that holds its latest value. add() stores the value at once (value()
// reads it back in the same step) and delivers it to the listeners later, in
// order, on the event loop: a listener never runs inside the publishing code.
// A new listener first gets the current value, when there is one. close()
// tells every listener once that no more values will come.
template<typename T>
class ValueSubject
{
public:
    using ValueFn = std::function<void(const T &)>;
    using ClosedFn = std::function<void()>;

    ValueSubject() = default;
    explicit ValueSubject(T initial) : m_value(std::move(initial)) {}
    ValueSubject(const ValueSubject &) = delete;
    ValueSubject &operator=(const ValueSubject &) = delete;

    bool hasValue() const { return m_value.has_value(); }
    const std::optional<T> &valueOrNone() const { return m_value; }
    // Only valid when hasValue().
    const T &value() const { return *m_value; }
    bool isClosed() const { return m_closed; }

    void add(T value)
    {
        if (m_closed)
            return;
        m_value = std::move(value);
        pruneDeadListeners();
        for (const auto &listener : m_listeners)
            deliver(listener, *m_value);
    }

    // Changes the held value without telling the listeners: a change made in
    // place, which readers of value() see and listeners do not.
    void replaceSilently(T value)
    {
        if (!m_closed)
            m_value = std::move(value);
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        pruneDeadListeners();
        for (const auto &listener : m_listeners)
            deliverClosed(listener);
        m_listeners.clear();
    }

    // Listening is allowed on a read-only view of the subject.
    SubjectSubscription listen(QObject *receiver, ValueFn onValue, ClosedFn onClosed = {}) const
    {
        auto listener = std::make_shared<Listener>(
            Listener{QPointer<QObject>(receiver), std::make_shared<bool>(true), std::move(onValue),
                     std::move(onClosed)});
        if (m_closed) {
            deliverClosed(listener);
        } else {
            if (m_value)
                deliver(listener, *m_value);
            m_listeners.push_back(listener);
        }
        return SubjectSubscription(listener->active);
    }

private:
    struct Listener
    {
        QPointer<QObject> receiver;
        std::shared_ptr<bool> active;
        ValueFn onValue;
        ClosedFn onClosed;
    };
    using ListenerPtr = std::shared_ptr<Listener>;

    static void deliver(const ListenerPtr &listener, const T &value)
    {
        if (!listener->receiver)
            return;
        QMetaObject::invokeMethod(
            listener->receiver.data(),
            [listener, value] {
                if (*listener->active && listener->onValue)
                    AppZone::guard([&] { listener->onValue(value); });
            },
            Qt::QueuedConnection);
    }

    static void deliverClosed(const ListenerPtr &listener)
    {
        if (!listener->receiver)
            return;
        QMetaObject::invokeMethod(
            listener->receiver.data(),
            [listener] {
                if (*listener->active && listener->onClosed)
                    AppZone::guard(listener->onClosed);
            },
            Qt::QueuedConnection);
    }

    void pruneDeadListeners() const
    {
        std::erase_if(m_listeners, [](const ListenerPtr &l) { return !l->receiver || !*l->active; });
    }

    std::optional<T> m_value;
    bool m_closed = false;
    mutable std::vector<ListenerPtr> m_listeners;
};
