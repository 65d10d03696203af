#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

// The window's one keyboard focus mark (qml/widget/FocusRing.qml): placed
// into whatever item took the focus from the keyboard (Tab, Shift+Tab, or a
// control that reports visual focus), drawn over it and moving, clipping and
// going with it; taken away when the focus moves on by other means (a click,
// a page or dialog taking it). The item is brought into view in the lists
// that hold it, so the mark is where the listener can see it.
class KeyboardFocusMark : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardFocusMark(QObject *parent = nullptr);

    void setWindow(QQuickWindow *window);
    QQuickItem *mark() const { return m_mark; }
    void setMark(QQuickItem *mark);

    // A Tab or Shift+Tab is being delivered: the focus it moves comes from
    // the keyboard.
    void tabPressed();
    // The item that holds the focus the keyboard gave it; null when none.
    QQuickItem *markedItem() const;

private:
    void follow();
    void place(QQuickItem *item);

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_mark;
    QPointer<QQuickItem> m_marked;
    // The marked item the focus left for a layer (a menu, a dialog), until
    // the focus lands outside one.
    QPointer<QQuickItem> m_beforeLayer;
    QMetaObject::Connection m_focusConnection;
    bool m_tabbing = false;
};
