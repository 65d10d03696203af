#pragma once

#include "bean/BannerBean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

// What a banner tap opens, by the banner's content type: a programme, an
// episode (loaded, then played), an album, an in-app web page or an outside
// link. `page` is the page that owns the banner; the episode load stops
// touching it once it is gone.
namespace BannerJump {

void open(const BannerBean &banner, QObject *page);

// Shows the loading dialog, loads the episode and plays it; a failure toasts
// "加载音频失败" and plays nothing.
QCoro::Task<> queryEpisodeByEpisodeId(QString episodeId, QPointer<QObject> page);

// Outside links from the server: only http and https reach the desktop.
bool launchOutsideLink(const QString &link);

} // namespace BannerJump
