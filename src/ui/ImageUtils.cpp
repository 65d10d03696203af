#include "ui/ImageUtils.h"

#include "ui/DecodedImageCache.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QtMath>

using namespace Qt::StringLiterals;

ImageUtils &ImageUtils::getInstance()
{
    static ImageUtils utils;
    return utils;
}

ImageUtils *ImageUtils::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&getInstance(), QJSEngine::CppOwnership);
    return &getInstance();
}

bool ImageUtils::isBlank(const QString &address)
{
    return address.trimmed().isEmpty();
}

QString ImageUtils::fallbackAsset(qreal radius, qreal width)
{
    return qFuzzyCompare(radius + 1, width + 1) ? u"images/support/bg_image_failed.webp"_s
                                                : u"images/support/bg_image_loading_failed.webp"_s;
}

QString ImageUtils::bannerFallbackAsset()
{
    return u"images/support/bg_big_image_loading_failed.webp"_s;
}

QUrl ImageUtils::assetUrl(const QString &asset)
{
    return QUrl(u"qrc:/qt/qml/Heyin/assets/"_s + asset);
}

bool ImageUtils::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

bool ImageUtils::isWebAddress(const QString &address)
{
    return !isBlank(address) && isWebUrl(QUrl(address.trimmed(), QUrl::TolerantMode));
}

QUrl ImageUtils::imageSource(const QString &address)
{
    if (!isWebAddress(address))
        return {};
    return QUrl(address.trimmed(), QUrl::TolerantMode);
}

QUrl ImageUtils::localPictureSource(const QString &path)
{
    // A picture deleted after it was chosen leaves its cell empty instead of
    // a load error.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(path);
}

ImageCacheFactory &ImageCacheFactory::instance()
{
    static ImageCacheFactory factory;
    return factory;
}

QString ImageCacheFactory::cacheDir()
{
    return DecodedImageCache::directory();
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    return new QNetworkAccessManager(parent);
}

void ImageUtils::releaseCachedPictures()
{
    // The other scene graphs free a texture with its picture.
    if (QQuickWindow::sceneGraphBackend() != u"software"_s)
        return;
    QQuickWindow sweep;
    // One pixel: a frame of an empty window draws into nothing, and Qt
    // warns of a painter on a null image.
    sweep.resize(1, 1);
    sweep.releaseResources();
    (void)sweep.grabWindow();
}
