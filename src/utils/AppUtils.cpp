#include "utils/AppUtils.h"

#include <QJSEngine>
#include <QQmlEngine>

AppUtils &AppUtils::instance()
{
    static AppUtils utils;
    return utils;
}

AppUtils *AppUtils::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}
