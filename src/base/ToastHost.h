#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one toast of the app. C++ and tests watch toastRequested; the overlay in
// Main.qml draws text while showing is true. A new toast replaces the one
// shown; an empty text shows nothing.
class ToastHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showing READ showing NOTIFY changed)
public:
    static ToastHost &instance();
    static ToastHost *create(QQmlEngine *, QJSEngine *);

    QString text() const { return m_text; }
    bool showing() const { return m_showing; }

    Q_INVOKABLE void show(const QString &text);
    Q_INVOKABLE void dismiss();

    // How long a toast stays; tests may shorten it.
    void setDurationMs(int ms) { m_durationMs = ms; }
    int durationMs() const { return m_durationMs; }

Q_SIGNALS:
    void toastRequested(const QString &text);
    void changed();

private:
    ToastHost();
    QString m_text;
    bool m_showing = false;
    int m_durationMs = 2000;
    QTimer m_timer;
};
