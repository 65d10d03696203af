#pragma once

#include <QtGlobal>

class QScreen;

// Frames no faster than the screen shows them. The software renderer has no
// display's beat to wait for: a window that asks for its next frame at once
// (an animator asks in every frame) is redrawn every few milliseconds, and
// every other one of those frames shows what the last one did. Each request
// for a frame then waits one screen refresh instead of Qt's 5 ms. Call
// before the first window exists; a value set in QT_QPA_UPDATE_IDLE_TIME
// holds.
namespace FramePacing {
void install();
// The screen's refreshes a second; 60 where it does not say (or there is
// no screen).
qreal refreshRate(const QScreen *screen);
}
