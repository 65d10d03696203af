/*
 * Resolves the app's share link and offers it as clipboard text, a browser page or a saved QR code
 * picture. The constructor fills m_shareUrl and m_qrCodeUrl from the preferences, and copying and
 * opening then only read m_shareUrl. Saving is asynchronous: downloadQrCode wraps the tile in a
 * capture callback, and downloadQrCodeToLocal awaits its PNG bytes and passes them to the gallery.
 * The flags m_loading, m_copying and m_saving show the page what is running, with changed emitted
 * after each switch.
 */
#include "vm/mine/ShareAppViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "base/UrlLauncherUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/DeepLinkUtils.h"
#include "service/share/GallerySaver.h"
#include "utils/AppUtils.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

ShareAppViewModel::ShareAppViewModel(QObject *parent) : QObject(parent)
{
    // Read before the first frame, so it already shows the result.
    queryShareUrl();
}

void ShareAppViewModel::queryShareUrl()
{
    m_loading = true;
    // Drops the message of an earlier run, so a repeated query that succeeds leaves no error
    // behind.
    m_errorMessage.reset();
    Q_EMIT changed();
    try {
        const UserData &store = UserData::instance();
        m_qrCodeUrl = store.getStringValue(PrefKeys::qrCodeUrl);
        // The first non-empty source wins: shareAppUrl, then webAppUrl, then the built-in site
        // address.
        QString link = store.getStringValue(PrefKeys::shareAppUrl);
        if (link.isEmpty())
            link = store.getStringValue(PrefKeys::webAppUrl);
        // The same address the "me" tab stores as "webAppUrl" when the
        // server's settings carry none.
        if (link.isEmpty())
            link = QString::fromUtf16(DeepLinkUtils::kDefaultWebSiteUrl);
        // Assigned last, so an exception during the lookups keeps the previous link and sets only
        // the error message.
        m_shareUrl = link;
    } catch (...) {
        m_errorMessage = u"获取分享链接失败："_s + describeException(std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

void ShareAppViewModel::copyShareUrl()
{
    // The flag is set and cleared within one call; it stops a handler of changed from starting a
    // second copy inside the first.
    if (m_copying || m_shareUrl.isEmpty())
        return;
    m_copying = true;
    Q_EMIT changed();
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(m_shareUrl);
        AppUtils::instance().showToast(u"分享链接已复制到剪贴板"_s);
    } else {
        AppUtils::instance().showToast(u"复制失败："_s + u"剪贴板不可用"_s);
    }
    m_copying = false;
    Q_EMIT changed();
}

void ShareAppViewModel::openUrlInBrowser()
{
    if (m_shareUrl.isEmpty()) {
        AppUtils::instance().showToast(u"分享链接为空"_s);
        return;
    }
    try {
        if (UrlLauncherUtils::tryLaunchUrl(m_shareUrl))
            logPrint(u"ShareAppViewModel: 成功使用外部浏览器打开 - "_s + m_shareUrl);
        else
            AppUtils::instance().showToast(u"无法打开浏览器"_s);
    } catch (...) {
        AppUtils::instance().showToast(u"打开失败："_s + describeException(std::current_exception()));
    }
}

void ShareAppViewModel::downloadQrCode(QQuickItem *tile)
{
    // The tile belongs to the scene and may be destroyed before the capture runs; the QPointer
    // then reads as null instead of dangling.
    QPointer<QQuickItem> guarded(tile);
    AppZone::spawn(downloadQrCodeToLocal([guarded] { return captureQrCodeAsImage(guarded); }));
}

// Takes the picture source as a callback, so the saving steps work without a QQuickItem.
QCoro::Task<> ShareAppViewModel::downloadQrCodeToLocal(Capture capture)
{
    // One save at a time: a second call during a running one ends without a toast.
    if (m_saving)
        co_return;
    QPointer<ShareAppViewModel> self(this);
    m_saving = true;
    Q_EMIT changed();
    try {
        QCoro::Task<std::optional<QByteArray>> grab = capture();
        const std::optional<QByteArray> bytes = co_await std::move(grab);
        if (!bytes || bytes->isEmpty()) {
            AppUtils::instance().showToast(u"二维码截取失败"_s);
        } else {
            // The millisecond timestamp keeps the names of successive saves apart.
            const QString name = u"分享二维码_"_s + QString::number(QDateTime::currentMSecsSinceEpoch()) + u".png"_s;
            if (ImageDownloaderService::saveImageBytesToGallery(*bytes, name))
                AppUtils::instance().showToast(u"二维码已保存到相册"_s);
            else
                AppUtils::instance().showToast(u"保存失败，请稍后重试"_s);
        }
    } catch (...) {
        AppUtils::instance().showToast(u"下载失败："_s + describeException(std::current_exception()));
    }
    // Errors were caught above, so success and failure both arrive here to reset the flag,
    // provided the view model outlived the await.
    if (!self)
        co_return;
    m_saving = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QByteArray>> ShareAppViewModel::captureQrCodeAsImage(QPointer<QQuickItem> tile)
{
    // A tile that is gone, outside a window, hidden or without area has nothing to grab.
    if (!tile || !tile->window() || !tile->isVisible() || tile->width() <= 0 || tile->height() <= 0)
        co_return std::nullopt;
    // Three times the tile's size gives a sharper picture: a 200 by 200 tile is grabbed at 600 by
    // 600.
    const QSize size(qRound(tile->width() * 3), qRound(tile->height() * 3));
    QSharedPointer<QQuickItemGrabResult> grab = tile->grabToImage(size);
    if (!grab)
        co_return std::nullopt;
    // The shared pointer grab keeps the result alive across the await; pending is only the raw
    // pointer the signal wait needs.
    QQuickItemGrabResult *pending = grab.data();
    // A window that stops rendering never delivers the picture.
    auto readySignal = qCoro(pending, &QQuickItemGrabResult::ready, std::chrono::milliseconds(5000));
    const auto ready = co_await readySignal;
    // An empty optional means the 5000 ms passed without the ready signal.
    if (!ready.has_value())
        co_return std::nullopt;
    const QImage image = grab->image();
    if (image.isNull())
        co_return std::nullopt;
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG is encoded in memory without a temporary
    // file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        co_return std::nullopt;
    co_return bytes;
}
