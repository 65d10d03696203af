#pragma once

#include "net/NetResponse.h"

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

    // The one toast style (see ToastHost).
    Q_INVOKABLE void showToast(const QString &text);

    // The failure toast for a failed request.
    void showNetErrMsg(const NetError &error);
    // Its text; the empty text for an error without answer and message.
    static QString netErrMsgText(const NetError &error);

    // "<repository>  ->  <method>:<error>" in the log, then the failure toast.
    void printErrByRepository(const QString &repository, const QString &method, const NetError &error);

private:
    AppUtils() = default;
};
