#pragma once

class QQuickWindow;

// The application's main window, for the services and items that raise it or
// read its screen. The root application object that owns the window sits on
// the top floor, so the top floor installs the lookup (app/AppHooks.cpp).
namespace AppWindow {
using Lookup = QQuickWindow *(*)();
void install(Lookup lookup);
// The window; null before it exists, after it is gone, and without a lookup.
QQuickWindow *current();
} // namespace AppWindow
