#pragma once

#include <QtGlobal>

class QQuickWindow;
class QScreen;

// Frames no faster than the screen shows them, and no later than asked for.
// The software renderer has no display's beat to wait for: a window that asks
// for its next frame at once (an animator asks in every frame) would be
// redrawn every few milliseconds, and every other one of those frames shows
// what the last one did. Qt's own remedy waits a fixed time after every
// request, which also holds back the one frame a window at rest asks for
// (the player's position, four times a second): the window thread then woke
// twice for it, once for the change and once for the frame. Here a frame
// comes at once when the window's last one ended a refresh ago or more, and
// a refresh after the last one otherwise. Call before the first window
// exists; a value other than 0 set in QT_QPA_UPDATE_IDLE_TIME keeps Qt's own
// pacing (0, which this sets for Qt, and a process started from here inherits,
// is paced here).
// Nothing changes with a GPU, whose buffer swap waits for the display.
namespace FramePacing {
void install();
// The screen's refreshes a second; 60 where it does not say (or there is
// no screen).
qreal refreshRate(const QScreen *screen);
// A motion that runs by itself holds its window to every other refresh
// while it runs (see PacedMotion); calls with on and off pair up.
void holdMotion(QQuickWindow *window, bool on);
}
