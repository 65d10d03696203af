/*
 * Holds the current message and a one-shot timer that hides it through the same path as a manual
 * dismissal.
 */
#include "ui/SnackBarHost.h"

#include <QJSEngine>

SnackBarHost::SnackBarHost()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::dismiss);
}

SnackBarHost &SnackBarHost::instance()
{
    static SnackBarHost host;
    return host;
}

SnackBarHost *SnackBarHost::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void SnackBarHost::show(const QString &text, const QColor &background, int durationMs)
{
    if (text.isEmpty())
        return;
    m_text = text;
    m_background = background;
    m_showing = true;
    // Restarting a running timer gives a replacement message its full duration.
    m_timer.start(durationMs);
    Q_EMIT changed();
    Q_EMIT snackBarRequested(text, background, durationMs);
}

void SnackBarHost::dismiss()
{
    m_timer.stop();
    // Dismissing twice signals once; text and colour stay set after hiding.
    if (!m_showing)
        return;
    m_showing = false;
    Q_EMIT changed();
}
