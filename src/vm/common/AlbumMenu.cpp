/*
 * Runs the share action of an album's menu as a detached coroutine, so the caller gets control
 * back while the share goes on. Caught failures end in a log line and a toast.
 */
#include "vm/common/AlbumMenu.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "utils/AppUtils.h"

#include <QJSEngine>
#include <exception>

using namespace Qt::StringLiterals;

AlbumMenu &AlbumMenu::instance()
{
    static AlbumMenu menu;
    return menu;
}

AlbumMenu *AlbumMenu::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void AlbumMenu::share(const AlbumBean &album, QQuickItem *button)
{
    // The button's rectangle is read here, before the coroutine is created, so the task never
    // holds the item pointer.
    AppZone::spawn(shareAlbum(album, ShareService::getShareButtonRect(button)));
}

QCoro::Task<> AlbumMenu::shareAlbum(AlbumBean album, ShareService::Origin origin)
{
    QString failure;
    try {
        auto task = ShareService::instance().shareAlbum(std::move(album), origin);
        co_await task;
        // Success leaves here; only a caught failure reaches the log and toast below.
        co_return;
    } catch (const AppError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    LogUtils::log(u"Share album failed: "_s + failure);
    AppUtils::instance().showToast(u"分享失败"_s);
}
