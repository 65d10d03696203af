#pragma once

#include "nav/Navigator.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The window's desktop keys and pointer habits, in one place for every page:
// Esc, Alt+Left and the mouse's back button ask to go back while a page is
// pushed and no dialog is up; Space plays or pauses (the page's own media
// where the page has playPauseByKey(), else the audio service) unless a text
// field (or a control the keyboard focused) takes it; a mouse click leaves keyboard focus
// where it was instead of parking it on the button clicked; Page Up/Down and
// Home/End scroll the list holding focus, else the page's main list.
class WindowKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    // The page stack: its current item is the page whose main list the scroll keys move.
    Q_PROPERTY(QQuickItem *pages READ pages WRITE setPages NOTIFY pagesChanged)
public:
    explicit WindowKeys(QObject *parent = nullptr);
    ~WindowKeys() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    Navigator *navigator() const { return m_navigator; }
    void setNavigator(Navigator *navigator);
    QQuickItem *pages() const { return m_pages; }
    void setPages(QQuickItem *pages);

    // True while the back keys would act: a page above the first and no dialog or sheet.
    bool canGoBack() const;

Q_SIGNALS:
    void windowChanged();
    void navigatorChanged();
    void pagesChanged();
    // The page on top should go back the way its own back control does.
    void backRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onKeyPress(QKeyEvent *event);
    void keepFocusFromClick(const QPointF &windowPos);
    bool scrollByKey(int key);
    QQuickItem *scrollTarget() const;
    // The page on top of the stack, if any.
    QQuickItem *currentPage() const;

    QPointer<QQuickWindow> m_window;
    QPointer<Navigator> m_navigator;
    QPointer<QQuickItem> m_pages;
};
