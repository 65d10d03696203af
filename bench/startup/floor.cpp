// The floor of the start-up benchmark: a bare Qt Quick ApplicationWindow of
// the same size, built with the same Qt, timed by the same trace as the app.
#include "base/StartupTrace.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { visible: true; width: 1280; height: 800; title: \"floor\" }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    StartupTrace::watch(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    return QGuiApplication::exec();
}
