/*
 * Holds one text and one single-shot timer; show() starts the timer and its timeout runs
 * dismiss().
 */
#include "base/ToastHost.h"

#include <QJSEngine>
#include <QQmlEngine>

ToastHost::ToastHost()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToastHost::dismiss);
}

ToastHost &ToastHost::instance()
{
    static ToastHost host;
    return host;
}

ToastHost *ToastHost::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void ToastHost::show(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text = text;
    m_showing = true;
    // Starting a running timer restarts it: a toast that replaces another after 1500 ms still gets
    // its full 2000 ms.
    m_timer.start(m_durationMs);
    Q_EMIT changed();
    Q_EMIT toastRequested(text);
}

void ToastHost::dismiss()
{
    m_timer.stop();
    if (!m_showing)
        return;
    m_showing = false;
    Q_EMIT changed();
}
