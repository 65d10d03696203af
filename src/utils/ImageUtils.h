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
    // The address to load, or an empty URL for a blank one.
    Q_INVOKABLE static QUrl imageSource(const QString &address);

private:
    ImageUtils() = default;
};

// Gives the QML engine a network access manager with a disk cache under the
// app's cache folder, so network pictures survive a restart.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static ImageCacheFactory &instance();
    static QString cacheDir();
    static constexpr qint64 kMaxCacheBytes = 64ll * 1024 * 1024;
    QNetworkAccessManager *create(QObject *parent) override;
};
