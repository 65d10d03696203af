#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Hands the window's wheel events over `target` straight to it while active.
// In Qt 6.4 a wheel over a modal popup opened over another modal popup (the
// picture file dialog over the picture chooser's sheet) reaches no item at
// all: the popup overlay takes it as blocked. A filter on the window sees the
// event before any item does; one the target would not take goes on as usual.
class WheelRelay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    explicit WheelRelay(QObject *parent = nullptr);
    ~WheelRelay() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool active() const { return m_active; }
    void setActive(bool active);

Q_SIGNALS:
    void targetChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    bool m_active = false;
};
