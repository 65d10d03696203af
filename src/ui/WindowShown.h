#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;
class QWindow;

// Whether the window an item sits in is on screen: exposed (mapped, not
// withdrawn by the window manager) and not minimised. What is polled or laid
// out only for the eye (the playing position, a turning cover's clock) stands
// while it is not, and reads the moment again when it shows.
//
// Attached in QML: `WindowShown.shown` in an item, or in an object declared
// inside one (a timer, a position), follows that item's window. Until the
// item is in a window it counts as shown, as items outside the app's window
// (a test's scene) always do.
class WindowShown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowShown is an attached property")
    QML_ATTACHED(WindowShown)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    static WindowShown *qmlAttachedProperties(QObject *object);
    // A window on screen; a null window counts as shown.
    static bool isShown(const QWindow *window);

    bool shown() const { return m_shown; }

Q_SIGNALS:
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowShown(QQuickItem *item, QObject *parent);
    void follow(QQuickWindow *window);
    void update();

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_visibility;
    bool m_shown = true;
};
