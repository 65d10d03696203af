#pragma once

#include <QString>

namespace SceneGraphBackend {

// The scene graph draws in software when the environment asks for it (Qt
// reads the same variables; there is no query before the application object,
// nor before the first window).
inline bool isSoftware()
{
    const QString backend = qEnvironmentVariable("QT_QUICK_BACKEND", qEnvironmentVariable("QMLSCENE_DEVICE"));
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

} // namespace SceneGraphBackend
