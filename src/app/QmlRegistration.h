#pragma once

class QQmlEngine;

// The one place that exposes C++ types and singletons to QML. The app and
// every test that loads QML call it, so they see the same module.
void registerQmlTypes(QQmlEngine &engine);
