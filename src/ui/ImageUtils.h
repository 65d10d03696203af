#pragma once

#include <QObject>
#include <QQmlNetworkAccessManagerFactory>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The rules behind the three network picture views (NormalImage, SquareImage,
// BannerImage in qml/widget): decode sizes, blank addresses, fallback assets.
class ImageUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QSize normalDecodeSize READ normalDecodeSize CONSTANT)
    Q_PROPERTY(QSize squareDecodeSize READ squareDecodeSize CONSTANT)
    Q_PROPERTY(QSize bannerDecodeSize READ bannerDecodeSize CONSTANT)
public:
    static ImageUtils &getInstance();
    static ImageUtils *create(QQmlEngine *, QJSEngine *);

    // Decode (memory) sizes, width × height.
    static QSize normalDecodeSize() { return {225, 300}; }
    static QSize squareDecodeSize() { return {225, 225}; }
    static QSize bannerDecodeSize() { return {900, 600}; }

    // Empty or only blanks: the fallback shows at once, nothing is requested.
    Q_INVOKABLE static bool isBlank(const QString &address);
    // A round view (radius equal to its width) gets the round fallback.
    Q_INVOKABLE static QString fallbackAsset(qreal radius, qreal width);
    Q_INVOKABLE static QString bannerFallbackAsset();
    // "images/support/x.webp" → the address of the bundled file.
    Q_INVOKABLE static QUrl assetUrl(const QString &asset);
    // Server-given picture addresses are web addresses only: http or https
    // with a host. Anything else (file, qrc, data, a bare path) shows the
    // fallback; the app's own pictures go through assetUrl().
    Q_INVOKABLE static bool isWebAddress(const QString &address);
    static bool isWebUrl(const QUrl &url);
    // The address to load, or an empty URL for a blank or refused one.
    Q_INVOKABLE static QUrl imageSource(const QString &address);
    // A picture the listener chose on this machine (a local path); empty for
    // an empty path or a file that is not there.
    Q_INVOKABLE static QUrl localPictureSource(const QString &path);

    // Qt 6.4's software scene graph frees the texture of a picture only at the
    // end of a frame after the picture left Qt's picture cache. The pictures a
    // closed window leaves in that cache would keep their textures (with all
    // their pixels) to the end of the process; called once the window is
    // gone, this empties the cache and draws one frame of a window that is
    // never shown, so that their textures go too.
    static void releaseCachedPictures();

private:
    ImageUtils() = default;
};

// The QML engine's network access manager. It keeps no copy of what it
// loads: the picture views keep the decoded sizes they show on disk
// (DecodedImageCache, in cacheDir()), so pictures survive a restart.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static ImageCacheFactory &instance();
    static QString cacheDir();
    QNetworkAccessManager *create(QObject *parent) override;
};
