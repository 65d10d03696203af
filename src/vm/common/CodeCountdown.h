#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The 60-second countdown of an account form's "获取验证码" button. One per
// form view model; it stops with its owner.
class CodeCountdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a form view model")
    Q_PROPERTY(int value READ value NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool counting READ counting NOTIFY changed)
public:
    static constexpr int kStart = 60;

    explicit CodeCountdown(QObject *parent = nullptr);

    int value() const { return m_value; }
    QString label() const { return m_label; }
    // From the start until the tick that reaches 0; taps are refused meanwhile.
    bool counting() const { return m_timer.isActive(); }
    // Idle: no countdown runs and the value is back at 60.
    bool isIdle() const { return !counting() && m_value == kStart; }

    // Starts a countdown; a start while one runs changes nothing. Value and
    // label change only from the first tick on.
    void start();
    void stop();
    // Tests shorten the one-second tick.
    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }

Q_SIGNALS:
    void changed();

private:
    void tick();

    int m_value = kStart;
    QString m_label;
    QTimer m_timer;
};
