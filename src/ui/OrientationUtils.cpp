/*
 * Reports the size of the app window as a plain value and switches that window in and out of full
 * screen. Calls that concern a window first pick it through appWindow(), then read or change it. A
 * ScreenInfo is a snapshot whose breakpoint is worked out from its width on demand, so callers
 * must ask again after a resize. ResponsiveHelper takes the same width into its own three-way
 * choice.
 */
#include "ui/OrientationUtils.h"

#include "base/AppWindow.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// May return null when no window exists or has focus, so callers test the result before using it.
QWindow *appWindow(QWindow *given)
{
    if (given)
        return given;
    if (QQuickWindow *window = AppWindow::current())
        return window;
    return QGuiApplication::focusWindow();
}

// Shortest text that reads back as the same double, with at least one decimal.
QString shortestDecimal(double value)
{
    // 800 reads "800" here and leaves as "800.0"; text with an exponent, inf or nan stays as it
    // is, since a suffix would spoil it.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s) && !text.contains(u"nan"_s))
        text += u".0"_s;
    return text;
}

} // namespace

ResponsiveBreakpoint::Value ResponsiveBreakpoint::forWidth(double width)
{
    // Upper bounds are exclusive and tested in rising order: 600 fails the first two tests and
    // gives medium.
    if (width < 480)
        return extraSmall;
    if (width < 600)
        return small;
    if (width < 768)
        return medium;
    if (width < 1024)
        return large;
    if (width < 1440)
        return extraLarge;
    return ultraWide;
}

QString ResponsiveBreakpoint::name(Value value)
{
    switch (value) {
    case extraSmall: return u"extraSmall"_s;
    case small: return u"small"_s;
    case medium: return u"medium"_s;
    case large: return u"large"_s;
    case extraLarge: return u"extraLarge"_s;
    case ultraWide: return u"ultraWide"_s;
    }
    return QString();
}

ScreenInfo ScreenInfo::of(double width, double height)
{
    ScreenInfo info;
    info.width = width;
    info.height = height;
    // A square counts as not landscape.
    info.isLandscape = width > height;
    return info;
}

QString ScreenInfo::toString() const
{
    return u"ScreenInfo(width: "_s + shortestDecimal(width) + u", height: "_s + shortestDecimal(height)
        + u", isLandscape: "_s + (isLandscape ? u"true"_s : u"false"_s) + u", isWeb: "_s
        + (isWeb ? u"true"_s : u"false"_s) + u", breakpoint: ResponsiveBreakpoint."_s
        + ResponsiveBreakpoint::name(breakpoint()) + u')';
}

OrientationUtils &OrientationUtils::instance()
{
    static OrientationUtils utils;
    return utils;
}

OrientationUtils *OrientationUtils::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would own the returned object and try to delete a function-local
    // static.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

ScreenInfo OrientationUtils::getScreenInfo(QWindow *window)
{
    if (QWindow *w = appWindow(window))
        return ScreenInfo::of(w->width(), w->height());
    // With no window the primary screen's full size stands in; with no screen either, the result
    // is zero-sized, which reads as extraSmall.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return ScreenInfo::of(screen->size().width(), screen->size().height());
    return {};
}

bool OrientationUtils::isLandscape(QWindow *window)
{
    return getScreenInfo(window).isLandscape;
}

void OrientationUtils::setPreferredOrientations(const QVariantList &)
{
}

void OrientationUtils::enterLandscapeFullscreen(QWindow *window)
{
    if (QWindow *w = appWindow(window))
        w->showFullScreen();
}

void OrientationUtils::exitFullscreen(QWindow *window)
{
    if (QWindow *w = appWindow(window))
        w->showNormal();
}

ResponsiveHelper &ResponsiveHelper::instance()
{
    static ResponsiveHelper helper;
    return helper;
}

ResponsiveHelper *ResponsiveHelper::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QVariant ResponsiveHelper::getValueForScreenSize(const QVariant &desktop, const QVariant &mobile,
                                                 const QVariant &tablet)
{
    // A window 800 wide gets the tablet value.
    return valueForWidth(OrientationUtils::getScreenInfo().width, desktop, mobile, tablet);
}
