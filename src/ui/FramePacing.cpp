#include "ui/FramePacing.h"

#include "ui/SceneGraphBackend.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

void FramePacing::install()
{
    if (qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME") || !SceneGraphBackend::isSoftware())
        return; // a GPU's buffer swap waits for the display
    const qreal rate = refreshRate(QGuiApplication::primaryScreen());
    // Qt reads it once, at the first window's first request for a frame.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", QByteArray::number(std::max(1, int(std::floor(1000.0 / rate)))));
}

qreal FramePacing::refreshRate(const QScreen *screen)
{
    return screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
}
