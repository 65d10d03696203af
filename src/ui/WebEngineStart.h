#pragma once

// The in-app web pages bring the web engine in with their QML import, the
// first time one is shown. Linked into the app, the engine would start with
// the application object, whether or not a web page is ever opened (some
// 20 MiB resident and tens of milliseconds before the first frame). What it
// needs is a GL context shared with the scene graph's (its compositor fails
// without one, also when the scene graph draws in software).
namespace WebEngineStart {

// Before the application object is made. When the scene graph draws with
// OpenGL the application object makes the shared context, so the window's
// context shares it from its first frame. When it draws in software no
// context of the window has to share it, and making it there would load the
// GL driver on every start (~50 MiB resident with a software GL driver and
// tens of milliseconds): it is made by ensureShareContext() instead.
void prepare();

// Before the web engine is first brought in (the article viewer's view
// model calls it). Makes the shared context if the start did not; safe to
// call any number of times, on the GUI thread, with the application object
// alive.
void ensureShareContext();

} // namespace WebEngineStart
