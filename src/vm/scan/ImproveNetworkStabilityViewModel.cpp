/*
 * Opens the scanner page and confirms with a snack bar when it closes with a result.
 */
#include "vm/scan/ImproveNetworkStabilityViewModel.h"

#include "base/AppZone.h"
#include "nav/NavigateUtils.h"
#include "ui/SnackBarHost.h"

#include <QPointer>

using namespace Qt::StringLiterals;

ImproveNetworkStabilityViewModel::ImproveNetworkStabilityViewModel(QObject *parent) : QObject(parent) {}

void ImproveNetworkStabilityViewModel::addQrCode()
{
    AppZone::spawn(openScanner());
}

QCoro::Task<> ImproveNetworkStabilityViewModel::openScanner()
{
    QPointer<ImproveNetworkStabilityViewModel> self(this);
    // By page name, not by path: this page builds the scanner itself.
    auto scanner = NavigateUtils::instance().pushPage(u"QRScannerPage"_s);
    const QVariant result = co_await scanner;
    // The scanner pops true after applying a configuration and an empty value when the camera is
    // refused, so the latter ends here silently.
    if (!self || !result.isValid() || result.isNull())
        co_return;
    SnackBarHost::instance().show(u"配置成功"_s, QColor(Qt::white));
}
