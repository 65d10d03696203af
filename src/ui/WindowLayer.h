#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A layer of the app's own drawn over the page, such as the share panel or
// the video's full screen: while it is active and shown, the window's back
// keys (Esc, Alt+Left, the mouse's back button) close it, and only it, before
// any page goes back. It stacks where it sits in the item tree. Qt Quick
// popups (menus, dialogs, sheets, Qt's file dialog) are such layers by
// themselves and need none.
class WindowLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    explicit WindowLayer(QQuickItem *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // Asks the layer's owner to close it (closeRequested).
    void requestClose();

Q_SIGNALS:
    void activeChanged();
    // The back keys asked for this layer to close.
    void closeRequested();

private:
    bool m_active = true;
};
