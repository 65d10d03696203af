#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

struct PictureDrawPlan;
namespace PictureFetch {
struct Ticket;
}

// A picture from the web (http or https only; any other address is an error
// and nothing is read; raster formats only, told by the bytes: anything else
// is an error) read on the picture fetch thread (PictureFetch) and decoded
// on the picture decoder's worker no larger than decodeSize, drawn with
// rounded corners and a box fit. Decoded pictures are kept in memory and on disk
// (DecodedImageCache), keyed by address and decode size. A picture that is
// not in memory is read only once the view is shown. With decodeToShownSize
// it is decoded no larger than the view's box in device pixels either (just
// large enough for the fit), and only once the view has a size.
//
// What is kept of a shown picture is its drawing (fitted, rounded, the box's
// size), which is also the texture: the decoded picture goes once it is
// drawn. A view whose box changes later draws its old drawing stretched
// while the box keeps changing, then reads the decoded picture back (disk,
// else network) and draws it for the new box.
class RoundedNetworkImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QSize decodeSize READ decodeSize WRITE setDecodeSize NOTIFY decodeSizeChanged)
    Q_PROPERTY(bool decodeToShownSize READ decodeToShownSize WRITE setDecodeToShownSize NOTIFY
                   decodeToShownSizeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QString fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The decoded picture's size (empty until it is ready).
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY statusChanged)
public:
    // Same values as Image.status.
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit RoundedNetworkImage(QQuickItem *parent = nullptr);
    ~RoundedNetworkImage() override;

    QUrl source() const { return m_source; }
    QSize pictureSize() const { return m_pictureSize; }
    void setSource(const QUrl &source);
    QSize decodeSize() const { return m_decodeSize; }
    void setDecodeSize(const QSize &size);
    bool decodeToShownSize() const { return m_decodeToShownSize; }
    void setDecodeToShownSize(bool on);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // "cover" (default), "contain", "fill", "fitWidth", "fitHeight", "none", "scaleDown".
    QString fit() const { return m_fit; }
    void setFit(const QString &fit);
    Status status() const { return m_status; }

    // Draws the picture, fitted and rounded, on a painter the item's size.
    void paint(QPainter *painter);

    // The rectangle a picture of imageSize takes in a box of boxSize.
    static QRectF fittedRect(const QSizeF &imageSize, const QSizeF &boxSize, const QString &fit);
    static void clearMemoryCache();

    // Tests: the drawing's size in pixels (the box, and the clear margin of
    // drawingMargin() pixels around a round picture), and the bytes of pixels
    // the view holds (its drawing, and its decoded picture until that is
    // drawn).
    QSize drawnSize() const { return m_drawing.size(); }
    int drawingMargin() const { return m_drawingMargin; }
    qsizetype heldPixelBytes() const;

Q_SIGNALS:
    void sourceChanged();
    void decodeSizeChanged();
    void decodeToShownSizeChanged();
    void radiusChanged();
    void fitChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    // The decoded copy from the disk, else (unless reading back after a
    // resize, when a missing copy means load() again) the network.
    void readFromDisk(bool readingBack);
    void fetch();
    void decode(const QList<QByteArray> &pieces);
    void setStatus(Status status);
    void cancel();
    QString cacheKey() const;
    bool hasBox() const;
    QSize shownSize() const;
    void reloadLater();
    // The key of the drawing the view needs now; empty without a box.
    QString drawingKey() const;
    qreal pixelRatio() const;
    QSize boxPixels() const;
    // The clear pixels drawn around the box on each side.
    int marginPixels() const;
    // Takes the memory cache's drawing for `key`, if it has one.
    bool takeCachedDrawing(const QString &key);
    // `drawing`, made on a worker for the box of key `drawnFor`, is taken
    // when the view still needs that one; else the picture is drawn here.
    void setPicture(QImage picture, QImage drawing = {}, const QString &drawnFor = {});
    // Keeps `drawing` as the view's and the memory cache's for `key`.
    void keepDrawing(QImage drawing, const QString &key);
    PictureDrawPlan drawSpec() const;
    // The box, radius or fit changed: draw again, from the decoded picture
    // if it is still held, else once it has been read back.
    void redraw();
    void readDecodedBack();

    QUrl m_source;
    QSize m_decodeSize;
    qreal m_radius = 0;
    QString m_fit = QStringLiteral("cover");
    Status m_status = Null;
    QImage m_image;          // the decoded picture, until it is drawn
    QSize m_pictureSize;     // its size, kept after it goes
    QImage m_drawing;        // shared with the texture and the memory cache
    int m_drawingMargin = 0; // its clear pixels on each side of the box
    QString m_drawingKey;
    qint64 m_textureOf = 0;  // cacheKey() of the drawing the node shows
    QTimer *m_readBack = nullptr;
    std::shared_ptr<PictureFetch::Ticket> m_read; // the network read under way
    quint64 m_generation = 0; // of the worker's job whose answer counts
    bool m_waitingToBeShown = false;
    bool m_decodeToShownSize = false;
    bool m_waitingForSize = false;
    bool m_reloadQueued = false;
    QSize m_shownSize; // the box the picture is decoded for; invalid: decodeSize alone
};
