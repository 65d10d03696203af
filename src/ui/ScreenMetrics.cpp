/*
 * One static object serves C++ and QML, and a single signal tells bindings to re-read all four
 * metrics.
 */
#include "ui/ScreenMetrics.h"

#include <QJSEngine>
#include <QQmlEngine>

ScreenMetrics &ScreenMetrics::instance()
{
    static ScreenMetrics metrics;
    return metrics;
}

ScreenMetrics *ScreenMetrics::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could delete the static object.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void ScreenMetrics::recordBuild(double width, double height, double safeTop, double safeBottom)
{
    // A first build of 0 by 800 lets the next replace both.
    if (m_screenWidth == 0 || m_screenHeight == 0) {
        m_screenWidth = width;
        m_screenHeight = height;
    }
    m_safeAreaTop = safeTop;
    m_safeAreaBottom = safeBottom;
    Q_EMIT changed();
}

void ScreenMetrics::reset()
{
    m_screenWidth = m_screenHeight = m_safeAreaTop = m_safeAreaBottom = 0;
    Q_EMIT changed();
}
