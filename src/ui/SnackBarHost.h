#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The app's snack bar: one message at the bottom of the window for a while.
// A new message replaces the one shown. The overlay in Main.qml draws it.
class SnackBarHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
public:
    static SnackBarHost &instance();
    static SnackBarHost *create(QQmlEngine *, QJSEngine *);

    QString text() const { return m_text; }
    QColor background() const { return m_background; }
    bool showing() const { return m_showing; }

    Q_INVOKABLE void show(const QString &text, const QColor &background = QColor(0x32, 0x32, 0x32),
                          int durationMs = 4000);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void snackBarRequested(const QString &text, const QColor &background, int durationMs);
    void changed();

private:
    SnackBarHost();
    QString m_text;
    QColor m_background;
    bool m_showing = false;
    QTimer m_timer;
};
