#pragma once

#include <QImage>

class QWindow;

// The first frame as the X window's own background: the X server paints a
// window's background the instant it maps it, before the app has drawn a
// thing into it. Only on X11; elsewhere nothing is placed.
namespace MapBackground {

// Whether windows here are X windows (a frame can be placed).
bool available();

// Makes `frame` the background of `window`'s X window (created now if it is
// not yet). False, with nothing changed, when not on X11 or when the frame
// does not match the window's size or pixel format: the window then maps
// empty, as it would have anyway.
bool place(QWindow *window, const QImage &frame);

// No background again: from now on the app draws every pixel itself, and a
// resize must not repeat the old frame in the new area.
void remove(QWindow *window);

} // namespace MapBackground
