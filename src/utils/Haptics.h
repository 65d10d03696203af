#pragma once

// Haptic feedback. A desktop has no vibration motor, so the pulse is only
// counted (tests read the count).
class Haptics
{
public:
    static void mediumImpact();
    static int mediumImpactCount();
};
