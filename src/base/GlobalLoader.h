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
    // An empty message is the catalogue's loading text.
    Q_INVOKABLE void show(int durationSeconds = 3, const QString &message = QString());
    Q_INVOKABLE void hide();

    // The overlay layer of the root window; the last one registered wins.
    Q_INVOKABLE void attachOverlay(QQuickItem *overlay);

    bool isShowing() const { return m_isShowing; }
    bool inserted() const { return m_inserted; }
    QString message() const { return m_message; }
    bool autoHidePending() const { return m_autoHideTimer.isActive(); }
    // "加载中…", the loading text of the Chinese catalogue.
    static QString defaultMessage();

    // Tests: a second stands for this many milliseconds.
    void setSecondMs(int ms) { m_secondMs = ms; }

Q_SIGNALS:
    void changed();

private:
    GlobalLoader();
    void insertPending(int durationSeconds, quint64 token);
    void cancelPendingInsertion();

    QPointer<QQuickItem> m_overlay;
    bool m_isShowing = false;
    bool m_isHiding = false;
    bool m_inserted = false;
    // Each show and each hide takes a new token; a frame or a timer of an
    // older one finds it changed and does nothing.
    quint64 m_token = 0;
    QString m_message;
    QString m_pendingMessage;
    QMetaObject::Connection m_pendingFrame;
    QTimer m_autoHideTimer;
    int m_secondMs = 1000;
};
