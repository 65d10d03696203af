#pragma once

#include "bean/DefUserBean.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

// A device identity for a listener who is not signed in. Stateless.
class MeRepository
{
public:
    static const QString kDevicePath;

    // The map is the JSON body (callers send an empty map: "{}"). Without id
    // when the request failed.
    QCoro::Task<DefUserBean> createDefUserIdByNoLogin(QVariantMap body);
};
