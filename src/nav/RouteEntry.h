#pragma once

#include "nav/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <coroutine>
#include <memory>
#include <optional>

// The closing value of one page or overlay. Shared between the entry and the
// task that awaits it, so the answer survives the entry's deletion.
class RouteResult
{
public:
    void deliver(const QVariant &value);
    bool delivered() const { return m_value.has_value(); }

    // On quit: every open result that someone awaits closes with nothing and
    // every waiting coroutine (a page result's, a signal wait's: every planned
    // resume) runs to its end now, since no later turn of the
    // event loop will come (a frame left suspended would never be freed).
    static void finishAll();
    // Awaiting coroutines not yet resumed (for tests).
    static int pendingWaiters();

    struct Awaiter
    {
        std::shared_ptr<RouteResult> state;
        bool await_ready() const noexcept { return state->delivered(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        QVariant await_resume() const { return state->m_value.value_or(QVariant()); }
    };

private:
    std::optional<QVariant> m_value;
    std::coroutine_handle<> m_waiter;
};

// One page (or dialog / sheet) on the navigator.
class RouteEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Entries are made by the navigator")
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString pageName READ pageName CONSTANT)
    Q_PROPERTY(QUrl qmlUrl READ qmlUrl CONSTANT)
    Q_PROPERTY(QString qmlFile READ qmlFile CONSTANT)
    Q_PROPERTY(bool placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QVariant argument READ argument CONSTANT)
    Q_PROPERTY(QString argumentText READ argumentText CONSTANT)
    Q_PROPERTY(bool overlay READ overlay CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(bool bottomSheet READ bottomSheet CONSTANT)
    Q_PROPERTY(bool open READ isOpen NOTIFY closed)
public:
    explicit RouteEntry(const RouteMatch &match, QObject *parent = nullptr);
    // An overlay made from a QML file.
    RouteEntry(const QString &qmlFile, const QVariant &argument, bool dismissible, bool bottomSheet,
               QObject *parent = nullptr);
    ~RouteEntry() override;

    QString location() const { return m_match.location; }
    QString pageName() const { return m_match.pageName; }
    QUrl qmlUrl() const { return m_match.qmlUrl; }
    QString qmlFile() const { return m_match.qmlFile; }
    bool placeholder() const { return m_match.placeholder; }
    QVariant argument() const { return m_match.argument; }
    QString argumentText() const;
    bool overlay() const { return m_overlay; }
    bool dismissible() const { return m_dismissible; }
    bool bottomSheet() const { return m_bottomSheet; }
    bool isOpen() const { return !m_result->delivered(); }

    // Awaitable: the value the entry closed with (nothing when it had none).
    RouteResult::Awaiter result() const { return {m_result}; }
    std::shared_ptr<RouteResult> resultState() const { return m_result; }

    // Hands the result on once; later calls change nothing.
    void close(const QVariant &result = {});

    // The view showing this entry: the entry lives as long as it does, so the
    // view never sees its route vanish during an exit transition.
    Q_INVOKABLE void attachView(QObject *view);
    // Deletes the entry once it is closed and its view (if any) is gone.
    void release();

Q_SIGNALS:
    void closed(const QVariant &result);

private:
    RouteMatch m_match;
    bool m_overlay = false;
    bool m_dismissible = true;
    bool m_bottomSheet = false;
    bool m_released = false;
    QPointer<QObject> m_view;
    std::shared_ptr<RouteResult> m_result = std::make_shared<RouteResult>();
};

// Waits for an entry's closing value; safe when the entry is deleted first.
QCoro::Task<QVariant> awaitRouteResult(std::shared_ptr<RouteResult> state);

// A readable form of a route argument (for the placeholder page and logs).
QString describeRouteArgument(const QVariant &value);
