#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The global screen metrics every page reads, in logical pixels. Width and
// height are recorded once (while either is still 0); the safe-area insets on
// every build of the root.
class ScreenMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double screenWidth READ screenWidth NOTIFY changed)
    Q_PROPERTY(double screenHeight READ screenHeight NOTIFY changed)
    Q_PROPERTY(double safeAreaTop READ safeAreaTop NOTIFY changed)
    Q_PROPERTY(double safeAreaBottom READ safeAreaBottom NOTIFY changed)
public:
    static ScreenMetrics &instance();
    static ScreenMetrics *create(QQmlEngine *, QJSEngine *);

    double screenWidth() const { return m_screenWidth; }
    double screenHeight() const { return m_screenHeight; }
    double safeAreaTop() const { return m_safeAreaTop; }
    double safeAreaBottom() const { return m_safeAreaBottom; }

    // One build of the root (or the home frame): the rule above.
    Q_INVOKABLE void recordBuild(double width, double height, double safeTop = 0, double safeBottom = 0);

    // Tests only: back to the start values.
    void reset();

Q_SIGNALS:
    void changed();

private:
    ScreenMetrics() = default;
    double m_screenWidth = 0;
    double m_screenHeight = 0;
    double m_safeAreaTop = 0;
    double m_safeAreaBottom = 0;
};
