#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// Marks a motion that runs by itself, nobody's hand on it (a carousel's
// timed slide): while it runs, the software renderer draws the item's window
// at most every other screen refresh, about 30 frames a second, instead of
// every refresh it can manage. Each of those frames costs the same whatever
// moves, so the slide's few hundred milliseconds cost a quarter less and look
// the same. A motion that follows the listener (a drag, a flick, the wheel,
// a key) keeps the full pace: the window's input within the last half second
// lifts the limit. Nothing changes with a GPU, whose buffer swap waits for
// the display.
//
//   PacedMotion { item: root; running: slide.running }
class PacedMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    using QObject::QObject;
    ~PacedMotion() override;

    QQuickItem *item() const;
    void setItem(QQuickItem *item);
    bool running() const { return m_running; }
    void setRunning(bool running);

Q_SIGNALS:
    void itemChanged();
    void runningChanged();

private:
    void hold(bool on);

    QPointer<QQuickItem> m_item;
    bool m_running = false;
    QPointer<QQuickWindow> m_window; // the window this motion holds, if any
};
