#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace AppLifecycleState {
Q_NAMESPACE
QML_ELEMENT
enum Value { resumed, inactive, hidden, paused, detached };
Q_ENUM_NS(Value)
} // namespace AppLifecycleState

// The application's lifecycle as pages observe it, from Qt's application
// state: Active → resumed, Inactive → inactive, Hidden → hidden, Suspended →
// paused, and quitting → detached. On the desktop a window that loses focus
// makes the application inactive.
class AppLifecycle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppLifecycleState::Value state READ state NOTIFY stateChanged)
public:
    static AppLifecycle &instance();
    static AppLifecycle *create(QQmlEngine *, QJSEngine *);

    AppLifecycleState::Value state() const { return m_state; }
    static AppLifecycleState::Value fromApplicationState(Qt::ApplicationState state);

    // Qt's notifications arrive here; tests drive the same path.
    void handleApplicationState(Qt::ApplicationState state);
    void handleAboutToQuit();

Q_SIGNALS:
    void stateChanged(AppLifecycleState::Value state);

private:
    AppLifecycle();
    void setState(AppLifecycleState::Value state);
    AppLifecycleState::Value m_state = AppLifecycleState::resumed;
};
