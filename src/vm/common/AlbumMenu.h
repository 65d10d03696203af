#pragma once

#include "bean/AlbumBean.h"
#include "service/share/ShareService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The built-in actions of the album "more" menu (AlbumMoreMenuButton).
class AlbumMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AlbumMenu &instance();
    static AlbumMenu *create(QQmlEngine *, QJSEngine *);

    // Starts the share anchored at the menu's button and returns at once; the
    // menu tells its list right after, without waiting for the share sheet.
    Q_INVOKABLE void share(const AlbumBean &album, QQuickItem *button);
    // The share itself: a failure is logged and toasted, never passed on.
    static QCoro::Task<> shareAlbum(AlbumBean album, ShareService::Origin origin);

private:
    AlbumMenu() = default;
};
