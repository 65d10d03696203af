#include "base/GlobalLoader.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "base/intl/ClassicFooterTexts.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

GlobalLoader::GlobalLoader()
{
    m_autoHideTimer.setSingleShot(true);
}

GlobalLoader &GlobalLoader::instance()
{
    static GlobalLoader loader;
    return loader;
}

GlobalLoader *GlobalLoader::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void GlobalLoader::attachOverlay(QQuickItem *overlay)
{
    m_overlay = overlay;
}

QString GlobalLoader::defaultMessage()
{
    return ClassicFooterTexts::forLanguage(u"zh"_s).loading;
}

void GlobalLoader::show(int durationSeconds, const QString &message)
{
    if (m_isShowing) {
        logPrint(u"GlobalLoader is already visible."_s);
        return;
    }
    QQuickWindow *window = m_overlay ? m_overlay->window() : nullptr;
    if (!window) {
        logPrint(u"GlobalLoader: no overlay found, nothing shown."_s);
        return;
    }
    m_isShowing = true;
    m_pendingMessage = message.isEmpty() ? defaultMessage() : message;
    const quint64 token = ++m_token;
    // Inserted after the next frame, like an overlay entry added during a build.
    // With a threaded render loop the frame signal comes queued from the render
    // thread and may already be on its way when a hide cancels it: the token
    // tells that late arrival apart.
    m_pendingFrame = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, durationSeconds, token] { insertPending(durationSeconds, token); }, Qt::SingleShotConnection);
    window->update();
}

void GlobalLoader::insertPending(int durationSeconds, quint64 token)
{
    if (token != m_token || !m_isShowing) {
        logPrint(u"GlobalLoader: a frame of a loader hidden meanwhile, nothing shown."_s);
        return;
    }
    m_pendingFrame = {};
    m_message = m_pendingMessage;
    m_inserted = true;
    Q_EMIT changed();
    m_autoHideTimer.stop();
    m_autoHideTimer.disconnect(this);
    connect(&m_autoHideTimer, &QTimer::timeout, this, [this, durationSeconds, token] {
        if (token != m_token)
            return;
        logPrint(u"GlobalLoader auto-hide triggered after "_s + QString::number(durationSeconds) + u" seconds."_s);
        hide();
    });
    m_autoHideTimer.start(qMax(0, durationSeconds) * m_secondMs);
}

void GlobalLoader::cancelPendingInsertion()
{
    if (m_pendingFrame) {
        disconnect(m_pendingFrame);
        m_pendingFrame = {};
    }
}

void GlobalLoader::hide()
{
    if (!m_isShowing || m_isHiding) {
        logPrint(u"GlobalLoader is already hidden or in the process of hiding."_s);
        // The drawn box follows the flags whatever brought them apart.
        if (!m_isShowing && m_inserted) {
            m_inserted = false;
            Q_EMIT changed();
        }
        return;
    }
    m_isHiding = true;
    ++m_token;
    try {
        // A hide before the frame cancels the pending insertion, so no box is
        // left behind with nobody to hide it.
        cancelPendingInsertion();
        if (m_inserted) {
            m_inserted = false;
            Q_EMIT changed();
        }
        m_isShowing = false;
        logPrint(u"GlobalLoader hidden."_s);
    } catch (...) {
        logPrint(u"Error hiding GlobalLoader: "_s + describeException(std::current_exception()));
    }
    m_isHiding = false;
    m_autoHideTimer.stop();
}
