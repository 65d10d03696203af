#include "vm/mine/WebPageViewModel.h"

#include "base/AppZone.h"
#include "base/UrlLauncherUtils.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "utils/AppUtils.h"

#include <QCoro/QCoroTimer>

using namespace Qt::StringLiterals;

namespace {
std::chrono::milliseconds closePause{100};
} // namespace

WebPageViewModel::WebPageViewModel(QObject *parent) : QObject(parent) {}

void WebPageViewModel::setClosePause(std::chrono::milliseconds pause)
{
    closePause = pause;
}

void WebPageViewModel::setRoute(RouteEntry *route)
{
    if (m_route || !route)
        return; // the page's route is given once
    m_route = route;
    const QVariantMap argument = route->argument().toMap();
    m_title = argument.value(u"webTitle"_s).toString();
    m_url = argument.value(u"webUrl"_s).toString();
    Q_EMIT routeChanged();
    AppZone::spawn(launchUrlInNewTab());
}

QCoro::Task<> WebPageViewModel::launchUrlInNewTab()
{
    QPointer<RouteEntry> entry = m_route;
    const QString address = m_url;
    // The launcher refuses what cannot be parsed and anything but http, https
    // and mailto. When an address opens nothing, the listener is told: the
    // page goes away all the same, and would otherwise leave them wondering.
    // An empty address is the caller's to announce (it knows why it has none).
    if (!address.isEmpty() && !UrlLauncherUtils::tryLaunchUrl(address))
        AppUtils::instance().showToast(u"无法打开链接"_s);
    co_await QCoro::sleepFor(closePause);
    // Close this page only: when it is no longer on top, or a dialog or share
    // panel is open over it, a pop would close something else.
    Navigator *navigator = NavigateUtils::instance().navigator();
    if (entry && entry->isOpen() && navigator && navigator->current() == entry && navigator->overlays().isEmpty())
        NavigateUtils::instance().pop();
}
