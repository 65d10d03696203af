#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The colours a page asks of the system bars.
struct SystemUiOverlayStyle
{
    Q_GADGET
    Q_PROPERTY(QColor statusBarColor MEMBER statusBarColor)
    Q_PROPERTY(bool statusBarLightIcons MEMBER statusBarLightIcons)
    Q_PROPERTY(QColor navigationBarColor MEMBER navigationBarColor)
    Q_PROPERTY(bool navigationBarLightIcons MEMBER navigationBarLightIcons)
    QML_VALUE_TYPE(systemUiOverlayStyle)
public:
    QColor statusBarColor = Qt::transparent;
    bool statusBarLightIcons = false;
    QColor navigationBarColor = Qt::white;
    bool navigationBarLightIcons = false;

    bool operator==(const SystemUiOverlayStyle &) const = default;

    // The home frame's style for a theme brightness: dark gives a black
    // navigation bar with light icons, light a white one with dark icons;
    // the status bar stays transparent in both.
    static SystemUiOverlayStyle forBrightness(bool dark);
};

// The system bars of a desktop window have no colours of their own, so a
// style request is only recorded (the last one and a count): the pages make
// the same calls they would make on a phone, and tests can read them.
class SystemChrome : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SystemUiOverlayStyle lastStyle READ lastStyle NOTIFY styleRequested)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY styleRequested)
public:
    static SystemChrome &instance();
    static SystemChrome *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void setSystemUIOverlayStyle(const SystemUiOverlayStyle &style);
    // The frame's style for the brightness (see forBrightness).
    Q_INVOKABLE void applyThemeStyle(bool dark);
    // A style with the given colours for both bars (pages whose status bar is
    // coloured, as the subscription tab's).
    Q_INVOKABLE void applyBarStyle(const QColor &statusBar, const QColor &navigationBar, bool lightIcons);

    SystemUiOverlayStyle lastStyle() const { return m_last; }
    int requestCount() const { return m_count; }
    // Tests: forget the recorded requests.
    void resetForTest();

Q_SIGNALS:
    void styleRequested(const SystemUiOverlayStyle &style);

private:
    SystemChrome() = default;
    SystemUiOverlayStyle m_last;
    int m_count = 0;
};
