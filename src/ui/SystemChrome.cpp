/*
 * Both helpers build a complete style and pass it to setSystemUIOverlayStyle, the one place that
 * records and announces a request.
 */
#include "ui/SystemChrome.h"

#include <QJSEngine>
#include <QQmlEngine>

SystemUiOverlayStyle SystemUiOverlayStyle::forBrightness(bool dark)
{
    SystemUiOverlayStyle style;
    style.statusBarColor = Qt::transparent;
    style.statusBarLightIcons = dark;
    style.navigationBarColor = dark ? QColor(Qt::black) : QColor(Qt::white);
    style.navigationBarLightIcons = dark;
    return style;
}

SystemChrome &SystemChrome::instance()
{
    static SystemChrome chrome;
    return chrome;
}

SystemChrome *SystemChrome::create(QQmlEngine *, QJSEngine *)
{
    // The object is static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void SystemChrome::setSystemUIOverlayStyle(const SystemUiOverlayStyle &style)
{
    // Both fields change before the signal, since it notifies lastStyle and requestCount alike; an
    // identical style still counts as a new request.
    m_last = style;
    ++m_count;
    Q_EMIT styleRequested(style);
}

void SystemChrome::applyThemeStyle(bool dark)
{
    setSystemUIOverlayStyle(SystemUiOverlayStyle::forBrightness(dark));
}

void SystemChrome::applyBarStyle(const QColor &statusBar, const QColor &navigationBar, bool lightIcons)
{
    SystemUiOverlayStyle style;
    style.statusBarColor = statusBar;
    style.statusBarLightIcons = lightIcons;
    style.navigationBarColor = navigationBar;
    style.navigationBarLightIcons = lightIcons;
    setSystemUIOverlayStyle(style);
}

void SystemChrome::resetForTest()
{
    // Back to the struct's defaults: transparent status bar, white navigation bar, dark icons.
    m_last = {};
    m_count = 0;
}
