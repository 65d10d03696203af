#pragma once

#include <QCoreApplication>

// The in-app web pages bring the web engine in with their QML import, the
// first time one is shown. Linked into the app, the engine would start with
// the application object, whether or not a web page is ever opened (some
// 20 MiB resident and tens of milliseconds before the first frame). What it
// needs from the start is a GL share context, which the application object
// makes when asked here, also when the scene graph draws in software: the
// engine's compositor uses it either way and fails without it.
namespace WebEngineStart {

// Before the application object is made.
inline void prepare()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace WebEngineStart
