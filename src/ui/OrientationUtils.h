#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;


namespace ResponsiveBreakpoint {
Q_NAMESPACE
QML_ELEMENT
enum Value { extraSmall, small, medium, large, extraLarge, ultraWide };
Q_ENUM_NS(Value)

Value forWidth(double width);
QString name(Value value);
} // namespace ResponsiveBreakpoint

// A snapshot of the app window's size.
struct ScreenInfo
{
    Q_GADGET
    QML_VALUE_TYPE(screenInfo)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(bool isLandscape MEMBER isLandscape)
    Q_PROPERTY(bool isWeb MEMBER isWeb)
    Q_PROPERTY(ResponsiveBreakpoint::Value breakpoint READ breakpoint)
public:
    double width = 0;
    double height = 0;
    bool isLandscape = false;
    bool isWeb = false;

    ResponsiveBreakpoint::Value breakpoint() const { return ResponsiveBreakpoint::forWidth(width); }
    Q_INVOKABLE QString toString() const;
    static ScreenInfo of(double width, double height);
    bool operator==(const ScreenInfo &) const = default;
};

// Screen facts and the video page's full-screen switch, for the app window
// (MivoApp's, unless a window is given).
class OrientationUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static OrientationUtils &instance();
    static OrientationUtils *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static ScreenInfo getScreenInfo(QWindow *window = nullptr);
    Q_INVOKABLE static bool isLandscape(QWindow *window = nullptr);
    // Device orientations mean nothing for a desktop window: accepted, ignored.
    Q_INVOKABLE static void setPreferredOrientations(const QVariantList &orientations);
    // Full screen and back: the desktop form of landscape immersive mode.
    Q_INVOKABLE static void enterLandscapeFullscreen(QWindow *window = nullptr);
    Q_INVOKABLE static void exitFullscreen(QWindow *window = nullptr);

private:
    OrientationUtils() = default;
};

class ResponsiveHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ResponsiveHelper &instance();
    static ResponsiveHelper *create(QQmlEngine *, QJSEngine *);

    // mobile below 768, tablet from 768 to below 1024, desktop from 1024.
    template<typename T>
    static T valueForWidth(double width, T desktop, T mobile, T tablet)
    {
        if (width < 768)
            return mobile;
        if (width < 1024)
            return tablet;
        return desktop;
    }
    // The same for the app window's width (note the order: desktop first).
    Q_INVOKABLE static QVariant getValueForScreenSize(const QVariant &desktop, const QVariant &mobile,
                                                      const QVariant &tablet);

private:
    ResponsiveHelper() = default;
};
