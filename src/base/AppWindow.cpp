/*
 * Holds one function pointer and asks it anew on each call, so no window pointer is cached here.
 */
#include "base/AppWindow.h"

namespace AppWindow {

namespace {
constinit Lookup g_lookup = nullptr;
} // namespace

void install(Lookup lookup)
{
    g_lookup = lookup;
}

QQuickWindow *current()
{
    return g_lookup ? g_lookup() : nullptr;
}

} // namespace AppWindow
