#pragma once

#include "app/KeyboardFocusMark.h"
#include "nav/Navigator.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The window's desktop keys and pointer habits, in one place for every page:
// Esc, Alt+Left and the mouse's back button close the topmost layer (a menu,
// a dialog or sheet, Qt's file dialog, a WindowLayer such as the share panel
// or the video's full screen) and, with none up, ask to go back while a page
// is pushed; Tab and Shift+Tab go through every control a click can use
// (TabChain), the arrows from row to row of a list, and Enter and Space do
// what a click does on a row, card, tick or link they reached; Space plays or pauses (the page's own media
// where the page has playPauseByKey(), else the audio service) unless a text
// field (or a control the keyboard focused) takes it; a mouse click leaves keyboard focus
// where it was instead of parking it on the button clicked; Page Up/Down and
// Home/End scroll the list holding focus, else the page's main list. The item
// the keyboard focused wears the focus mark (KeyboardFocusMark), and Enter
// presses a button so focused as Space does. A page whose purpose is typing
// names its first field in a `typingField` property: it takes the focus each
// time the page comes on top.
class WindowKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The page stack: its current item is the page whose main list the scroll keys move.
    Q_PROPERTY(QQuickItem *pages READ pages WRITE setPages NOTIFY pagesChanged)
    // The one item drawn as the keyboard's focus mark (FocusRing.qml).
    Q_PROPERTY(QQuickItem *focusMark READ focusMark WRITE setFocusMark NOTIFY focusMarkChanged)
public:
    explicit WindowKeys(QObject *parent = nullptr);
    ~WindowKeys() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    Navigator *navigator() const { return m_navigator; }
    void setNavigator(Navigator *navigator);
    QQuickItem *pages() const { return m_pages; }
    void setPages(QQuickItem *pages);
    QQuickItem *focusMark() const { return m_focusMark.mark(); }
    void setFocusMark(QQuickItem *mark);

    // True while the back keys would go back a page: a page above the first
    // and no layer up.
    bool canGoBack() const;
    // The layer the back keys would close: the open popup or active
    // WindowLayer drawn last; null when none is up.
    QObject *topLayer() const;

Q_SIGNALS:
    void windowChanged();
    void navigatorChanged();
    void pagesChanged();
    void focusMarkChanged();
    // The page on top should go back the way its own back control does.
    void backRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // Gives the page that came on top its typing field's focus.
    void focusTypingField();

private:
    bool onKeyPress(QKeyEvent *event);
    // The back keys' one step: the top layer closes, else the page goes back.
    // False when there is nothing to do (the event goes on as usual).
    bool backOneStep(bool act);
    void keepFocusFromClick(const QPointF &windowPos);
    bool scrollByKey(int key);
    QQuickItem *scrollTarget() const;
    // What Tab walks: the top layer, else the whole window.
    QQuickItem *tabRoot() const;
    // The page on top of the stack, if any.
    QQuickItem *currentPage() const;

    QPointer<QQuickWindow> m_window;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_pages;
    QList<QMetaObject::Connection> m_pageConnections;
    // The page whose typing field was last given the focus.
    QPointer<QQuickItem> m_typingPage;
    KeyboardFocusMark m_focusMark;
};
