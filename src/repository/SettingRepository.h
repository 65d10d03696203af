#pragma once

#include "bean/SettingWebBean.h"
#include "net/NetBody.h"

#include <QCoro/QCoroTask>
#include <QString>

// The web addresses the server configures. Stateless.
class SettingRepository
{
public:
    static const QString kSettingsPath;

    // The empty record (every address absent) when the request failed.
    QCoro::Task<SettingWebBean> querySettingWebUrlBean(RequestOptions options = {});
};
