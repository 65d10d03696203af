#pragma once

class QQmlEngine;

// Context-free access to the message catalogue.
class IntlUtils
{
public:
    // Called once after the first frame with the root's engine.
    static void initializeFromContext(QQmlEngine *engine);
};
