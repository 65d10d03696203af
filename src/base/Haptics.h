#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Haptic feedback. A desktop has no vibration motor, so each pulse is only
// counted (tests read the counts). QML reaches the same counters through the
// singleton; the counts are process-wide, whichever engine asks.
class Haptics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Haptics() = default;

    Q_INVOKABLE static void mediumImpact();
    static int mediumImpactCount();
    Q_INVOKABLE static void lightImpact();
    static int lightImpactCount();
};
