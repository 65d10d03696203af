#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

// The one app-wide spinner box. C++ decides when it is shown; the overlay item
// in Main.qml (GlobalLoaderOverlay) registers itself and draws the box while
// `inserted` is true. Only the box takes input; the page below stays usable.
class GlobalLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool inserted READ inserted NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
public:
    static GlobalLoader &instance();
    static GlobalLoader *create(QQmlEngine *, QJSEngine *);

    // Shown after the next frame; hidden by itself after durationSeconds.
    Q_INVOKABLE void show(int durationSeconds = 3, const QString &message = QStringLiteral("Loading..."));
    Q_INVOKABLE void hide();

    // The overlay layer of the root window; the last one registered wins.
    Q_INVOKABLE void attachOverlay(QQuickItem *overlay);

    bool isShowing() const { return m_isShowing; }
    bool inserted() const { return m_inserted; }
    QString message() const { return m_message; }
    bool autoHidePending() const { return m_autoHideTimer.isActive(); }

    // Tests: a second stands for this many milliseconds.
    void setSecondMs(int ms) { m_secondMs = ms; }

Q_SIGNALS:
    void changed();

private:
    GlobalLoader();
    void insertPending(int durationSeconds);
    void cancelPendingInsertion();

    QPointer<QQuickItem> m_overlay;
    bool m_isShowing = false;
    bool m_isHiding = false;
    bool m_inserted = false;
    QString m_message;
    QString m_pendingMessage;
    QMetaObject::Connection m_pendingFrame;
    QTimer m_autoHideTimer;
    int m_secondMs = 1000;
};
