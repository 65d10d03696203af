/*
 * Opens an address through a replaceable, process-wide launcher. tryLaunchUrl() parses the
 * address, checks its scheme and offers it to the launcher mode by mode until one reports success.
 * An error raised on the way is logged and becomes false, so the caller sees only a bool.
 */
#include "base/UrlLauncherUtils.h"

#include "base/AppError.h"
#include "base/LogUtils.h"

#include <QDesktopServices>
#include <QJSEngine>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<UrlLauncher> &current()
{
    static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
    return launcher;
}

bool allowedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace

bool DesktopUrlLauncher::canLaunch(const QUrl &url)
{
    return url.isValid() && allowedScheme(url);
}

bool DesktopUrlLauncher::launch(const QUrl &url, Mode mode)
{
    if (mode == Mode::ExternalNonBrowserApplication)
        return false;
    return QDesktopServices::openUrl(url);
}

UrlLauncherUtils &UrlLauncherUtils::instance()
{
    static UrlLauncherUtils utils;
    return utils;
}

UrlLauncherUtils *UrlLauncherUtils::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void UrlLauncherUtils::setLauncher(std::shared_ptr<UrlLauncher> launcher)
{
    // Null puts the desktop launcher back, so launcher() can dereference the pointer. A reference
    // taken from launcher() earlier must not be kept across this call, which may destroy the old
    // object.
    current() = launcher ? std::move(launcher) : std::make_shared<DesktopUrlLauncher>();
}

UrlLauncher &UrlLauncherUtils::launcher()
{
    return *current();
}

bool UrlLauncherUtils::tryLaunchUrl(const QString &address)
{
    if (address.isEmpty())
        return false;
    try {
        const QUrl url(address, QUrl::TolerantMode);
        if (!url.isValid())
            throw AppError(url.errorString());
        // Checked here too, so the rule holds whatever an installed launcher accepts. An address
        // such as "example.com" has an empty scheme and ends here.
        if (!allowedScheme(url))
            throw AppError(u"不支持的链接类型: "_s + url.scheme());
        UrlLauncher &l = launcher();
        bool opened = false;
        // DesktopUrlLauncher treats the first two modes alike, so a failed openUrl() is tried once
        // more before the last mode returns false.
        for (const auto mode : {UrlLauncher::Mode::ExternalApplication, UrlLauncher::Mode::PlatformDefault,
                                UrlLauncher::Mode::ExternalNonBrowserApplication}) {
            if (l.canLaunch(url)) {
                opened = l.launch(url, mode);
                if (opened)
                    break;
            }
        }
        return opened;
    } catch (...) {
        logPrint(u"UrlLauncherUtils: 打开链接失败 - "_s + describeException(std::current_exception()));
        return false;
    }
}
