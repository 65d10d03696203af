#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AudioPlayerService;
class QQmlEngine;
class QJSEngine;

// The shared utilities object.
class AppUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AppUtils &instance();
    static AppUtils *create(QQmlEngine *, QJSEngine *);

    // The single audio service: set by start-up, checked by every playback
    // starter, disposed when the application is detached.
    AudioPlayerService *audioService = nullptr;

private:
    AppUtils() = default;
};
