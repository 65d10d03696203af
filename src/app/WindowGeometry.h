#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

class QQuickWindow;

// The main window's place and size across runs, kept in the preferences
// store. Written once, when the app closes: a write on every move would sync
// the store for each step of a drag.
class WindowGeometry : public QObject
{
    Q_OBJECT
public:
    // What the stored geometry gives the window before it is first shown (its
    // x, y, width and height, fitted to the screens as they are now); empty
    // when nothing usable is stored.
    static QVariantMap initialProperties();
    // Maximizes the window when it was maximized when last closed.
    static void restoreState(QQuickWindow *window);
    // Whether restoreState() will maximize it.
    static bool opensMaximized();

    // Follows `window` from now on, keeping its last normal geometry.
    explicit WindowGeometry(QQuickWindow *window, QObject *parent = nullptr);
    // Stores the window's geometry now.
    void save();

    // `stored` moved and shrunk into the screen it overlaps most (the first
    // when it overlaps none): a window saved on a screen that has gone, or
    // larger than the screen is now, opens whole on one that is there.
    static QRect fitted(QRect stored, const QList<QRect> &available, QSize minimum);
    // The stored text "x,y,w,h"; a null rect when it does not read.
    static QRect parse(const QString &text);

private:
    void noteNormal();

    QPointer<QQuickWindow> m_window;
    // The last geometry the window had while neither maximized nor full
    // screen: what it returns to, so what it opens at next time; and the one
    // before it.
    QRect m_normal;
    QRect m_previous;
};
