/*
 * Translates Qt's application state into the lifecycle that pages observe. The constructor takes
 * the current state and connects to the application's signals; both handlers end in setState,
 * which stores the value before it emits, so an observer that reads the property sees the new one.
 */
#include "ui/AppLifecycle.h"

#include <QGuiApplication>
#include <QJSEngine>

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

AppLifecycle *AppLifecycle::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a function-local static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

AppLifecycle::AppLifecycle()
{
    // The application object must exist before the first use: without it the state stays resumed
    // and no signal is connected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_state = fromApplicationState(QGuiApplication::applicationState());
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::handleApplicationState);
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLifecycle::handleAboutToQuit);
    }
}

AppLifecycleState::Value AppLifecycle::fromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::paused;
    }
    // A value outside the four cases counts as inactive.
    return AppLifecycleState::inactive;
}

void AppLifecycle::handleApplicationState(Qt::ApplicationState state)
{
    setState(fromApplicationState(state));
}

void AppLifecycle::handleAboutToQuit()
{
    setState(AppLifecycleState::detached);
}

void AppLifecycle::setState(AppLifecycleState::Value state)
{
    // Observers hear every notification, also a repeated one (a resume
    // restarts the carousel's period each time).
    m_state = state;
    Q_EMIT stateChanged(state);
}
