#include "ui/RoundedNetworkImage.h"

#include "base/LogUtils.h"
#include "ui/DecodedImageCache.h"
#include "ui/ImageUtils.h"
#include "ui/PictureDecoder.h"
#include "ui/PictureFetch.h"

#include <QCache>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A drawing and the size of the picture it was drawn from.
struct Drawn
{
    QImage drawing;
    QSize picture;
    int margin = 0;
};

// Drawings, bounded by total pixel bytes. A shown view shares its drawing
// with its entry; the entries of views that went (a list's rows scrolled
// away, a closed page) are there for the next view of the same picture in
// the same box.
QCache<QString, Drawn> &memoryCache()
{
    static QCache<QString, Drawn> cache(48 * 1024 * 1024);
    return cache;
}

// Draws the picture, fitted and rounded, on a painter `box` large.
void paintPicture(QPainter *painter, const QImage &image, const QRectF &box, qreal radius, const QString &fit)
{
    const qreal r = qMin(radius, qMin(box.width(), box.height()) / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, r, r);
    painter->setClipPath(clip);
    painter->drawImage(RoundedNetworkImage::fittedRect(image.size(), box.size(), fit), image);
}

} // namespace

// What a drawing is made for: the view's box as it was when the work began.
struct PictureDrawPlan
{
    QString key;  // empty: no box yet, nothing to draw
    QSizeF box;   // whole pixels of the item
    QSize pixels; // the box in device pixels
    qreal dpr = 1;
    qreal radius = 0;
    QString fit;
    int margin = 0;
};

namespace {

// The drawing of `image` for `plan`: any thread.
QImage drawPicture(const QImage &image, const PictureDrawPlan &plan)
{
    QImage drawing(plan.pixels + QSize(2 * plan.margin, 2 * plan.margin), QImage::Format_ARGB32_Premultiplied);
    drawing.setDevicePixelRatio(plan.dpr);
    drawing.fill(Qt::transparent);
    {
        QPainter painter(&drawing);
        painter.translate(plan.margin / plan.dpr, plan.margin / plan.dpr);
        paintPicture(&painter, image, QRectF(QPointF(0, 0), plan.box), plan.radius, plan.fit);
    }
    // An opaque drawing says so: the software renderer's pixmap then
    // takes the same pixels instead of converting them into a copy.
    const QRectF box(QPointF(0, 0), plan.box);
    const bool opaque = plan.radius <= 0 && !image.hasAlphaChannel() && box.size() * plan.dpr == QSizeF(plan.pixels)
        && RoundedNetworkImage::fittedRect(image.size(), box.size(), plan.fit).contains(box);
    if (opaque)
        drawing.reinterpretAsFormat(QImage::Format_RGB32);
    return drawing;
}

// A decoded picture and, when the view had a box, its drawing.
struct Prepared
{
    QImage picture;
    QImage drawing;
    QString drawnFor; // the drawing's key
    PictureDecoder::Failure failure = PictureDecoder::Failure::None;
    QString detail;
};

Prepared prepared(PictureDecoder::Decoded decoded, const PictureDrawPlan &plan)
{
    Prepared out;
    out.failure = decoded.failure;
    out.detail = decoded.detail;
    out.picture = std::move(decoded.image);
    if (!out.picture.isNull() && !plan.key.isEmpty()) {
        out.drawing = drawPicture(out.picture, plan);
        out.drawnFor = plan.key;
    }
    return out;
}

} // namespace

RoundedNetworkImage::RoundedNetworkImage(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAntialiasing(true);
    connect(this, &QQuickItem::smoothChanged, this, &QQuickItem::update);
}

RoundedNetworkImage::~RoundedNetworkImage()
{
    cancel();
}

void RoundedNetworkImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (isComponentComplete())
        load();
}

void RoundedNetworkImage::setDecodeSize(const QSize &size)
{
    if (m_decodeSize == size)
        return;
    m_decodeSize = size;
    Q_EMIT decodeSizeChanged();
    if (isComponentComplete())
        load();
}

void RoundedNetworkImage::setDecodeToShownSize(bool on)
{
    if (m_decodeToShownSize == on)
        return;
    m_decodeToShownSize = on;
    Q_EMIT decodeToShownSizeChanged();
    if (isComponentComplete())
        load();
}

void RoundedNetworkImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius + 1, radius + 1))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    redraw();
}

void RoundedNetworkImage::setFit(const QString &fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    Q_EMIT fitChanged();
    redraw();
    if (m_decodeToShownSize && isComponentComplete() && shownSize() != m_shownSize)
        reloadLater();
}

void RoundedNetworkImage::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

void RoundedNetworkImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged)
        redraw();
    if (change == ItemVisibleHasChanged && value.boolValue && m_waitingToBeShown)
        load();
    else if (change == ItemDevicePixelRatioHasChanged && m_decodeToShownSize && isComponentComplete())
        reloadLater();
}

void RoundedNetworkImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redraw();
    if (!m_decodeToShownSize || !isComponentComplete() || newGeometry.size() == oldGeometry.size())
        return;
    if (m_waitingForSize) {
        if (hasBox())
            reloadLater();
        return;
    }
    // A view that grows past the box its picture was decoded for decodes it
    // again; one that shrinks keeps what it has.
    const QSize shown = shownSize();
    if (m_shownSize.isValid() && (!shown.isValid() || shown.width() > m_shownSize.width()
                                  || shown.height() > m_shownSize.height()))
        reloadLater();
}

bool RoundedNetworkImage::hasBox() const
{
    return std::floor(width()) > 0 && std::floor(height()) > 0;
}

// The view's box in device pixels, within decodeSize; invalid where the box
// says nothing (off, "none" draws the picture at its own size) or reaches
// decodeSize (decoded, and kept, as without a box).
QSize RoundedNetworkImage::shownSize() const
{
    if (!m_decodeToShownSize || m_fit == u"none" || !hasBox())
        return {};
    const qreal ratio = pixelRatio();
    QSize shown(int(std::ceil(std::floor(width()) * ratio - 0.001)), int(std::ceil(std::floor(height()) * ratio - 0.001)));
    if (m_decodeSize.isValid())
        shown = shown.boundedTo(m_decodeSize);
    return shown == m_decodeSize ? QSize() : shown;
}

// Layouts give a view its size in steps: one decode once they are done.
void RoundedNetworkImage::reloadLater()
{
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reloadQueued = false;
            if (m_waitingForSize || shownSize() != m_shownSize)
                load();
        },
        Qt::QueuedConnection);
}

void RoundedNetworkImage::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void RoundedNetworkImage::cancel()
{
    m_waitingToBeShown = false;
    m_waitingForSize = false;
    ++m_generation; // a job still on the worker finds no one to answer
    PictureFetch::cancel(std::exchange(m_read, {}));
}

QString RoundedNetworkImage::cacheKey() const
{
    QString key = m_source.toString() + u'@' + QString::number(m_decodeSize.width()) + u'x'
        + QString::number(m_decodeSize.height());
    if (m_shownSize.isValid())
        key += u'/' + QString::number(m_shownSize.width()) + u'x' + QString::number(m_shownSize.height());
    return key;
}

void RoundedNetworkImage::load()
{
    cancel();
    m_image = QImage();
    m_drawing = QImage();
    m_drawingMargin = 0;
    m_drawingKey.clear();
    m_pictureSize = QSize();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    // Decoded for a box only once the view has one.
    if (m_decodeToShownSize && m_fit != u"none" && !hasBox()) {
        m_waitingForSize = true;
        setStatus(Loading);
        return;
    }
    m_shownSize = shownSize();
    if (takeCachedDrawing(drawingKey())) {
        setStatus(Ready);
        return;
    }
    // Addresses come from the server: a file, a resource or any other scheme
    // is never read (a FIFO path would block the UI). The app's own pictures
    // are drawn by Image items, not by this view.
    if (!ImageUtils::isWebUrl(m_source)) {
        setStatus(Error);
        return;
    }
    // A picture on a part of the window that is not shown (a home slot
    // behind another, a page under the top one) waits until it is: the
    // home frame builds all its slots at start, and reading and decoding
    // their pictures then took some 90 requests and 18 MiB before the first
    // one could be seen.
    if (!isVisible()) {
        m_waitingToBeShown = true;
        setStatus(Loading);
        return;
    }
    setStatus(Loading);
    readFromDisk(false);
}

void RoundedNetworkImage::readFromDisk(bool readingBack)
{
    // The disk copy is read, decoded and drawn on the picture decoder's
    // worker, as a picture from the network is: a banner's decoded copy
    // alone is 900 × 600.
    const quint64 generation = ++m_generation;
    QCoro::connect(PictureDecoder::onWorker<Prepared>(
                       [url = m_source, decodeSize = m_decodeSize, shown = m_shownSize, plan = drawSpec()] {
                           PictureDecoder::Decoded decoded;
                           decoded.image = DecodedImageCache::instance().find(url, decodeSize, shown);
                           return prepared(std::move(decoded), plan);
                       }),
                   this, [this, generation, readingBack](const Prepared &ready) {
                       if (generation != m_generation)
                           return;
                       if (ready.picture.isNull()) {
                           if (readingBack)
                               load(); // gone from the disk since: read again
                           else
                               fetch();
                           return;
                       }
                       if (!readingBack || (m_status == Ready && m_image.isNull()))
                           setPicture(ready.picture, ready.drawing, ready.drawnFor);
                   });
}

void RoundedNetworkImage::fetch()
{
    if (!qmlEngine(this)) {
        setStatus(Error);
        return;
    }
    const quint64 generation = ++m_generation;
    m_read = std::make_shared<PictureFetch::Ticket>();
    QCoro::connect(PictureFetch::fetch(m_source, PictureDecoder::kWebMaxBytes, m_read), this,
                   [this, generation](const PictureFetch::Fetched &fetched) {
                       if (generation != m_generation)
                           return;
                       m_read.reset();
                       if (!fetched.ok) {
                           if (!fetched.refused.isEmpty())
                               logPrint(u"picture not shown ("_s + m_source.toDisplayString(QUrl::RemoveQuery)
                                        + u"): "_s + fetched.refused);
                           setStatus(Error);
                           return;
                       }
                       decode(fetched.pieces);
                   });
}

void RoundedNetworkImage::decode(const QList<QByteArray> &pieces)
{
    // Decoded (raster formats only, told by the bytes, within the budget of
    // a picture from the web), kept on disk and drawn on the picture
    // decoder's worker: a cover of 5600 × 5600 took 300 ms to decode, all of
    // it a frozen window.
    const quint64 generation = ++m_generation;
    PictureDecoder::Request request;
    request.bound = m_decodeSize;
    request.cover = m_shownSize;
    request.maxPixels = PictureDecoder::kWebMaxPixels;
    request.maxFrames = PictureDecoder::kWebMaxFrames;
    QCoro::connect(PictureDecoder::onWorker<Prepared>([pieces, request, url = m_source, decodeSize = m_decodeSize,
                                                       shown = m_shownSize, plan = drawSpec()] {
                       PictureDecoder::Decoded decoded = PictureDecoder::decodePieces(pieces, request);
                       if (decoded.ok())
                           DecodedImageCache::instance().insert(url, decodeSize, decoded.image, shown);
                       return prepared(std::move(decoded), plan);
                   }),
                   this, [this, generation, url = m_source](const Prepared &ready) {
                       if (generation != m_generation)
                           return;
                       if (ready.picture.isNull()) {
                           logPrint(u"picture not shown ("_s + url.toDisplayString(QUrl::RemoveQuery) + u"): "_s
                                    + ready.detail);
                           setStatus(Error); // not a raster picture, or over the budget
                           return;
                       }
                       setPicture(ready.picture, ready.drawing, ready.drawnFor);
                   });
}

void RoundedNetworkImage::setPicture(QImage picture, QImage drawing, const QString &drawnFor)
{
    m_pictureSize = picture.size();
    m_image = std::move(picture);
    setStatus(Ready);
    // The bindings that follow the status (a view sized to its picture) may
    // have given the box another size: the worker's drawing is taken only if
    // it is still the one the view needs, else the picture is drawn in the
    // next polish.
    const QString needed = drawingKey();
    if (!drawing.isNull() && !needed.isEmpty() && drawnFor == needed) {
        if (!takeCachedDrawing(needed))
            keepDrawing(std::move(drawing), needed);
        m_image = QImage();
        return;
    }
    polish();
    update();
}

qreal RoundedNetworkImage::pixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : qGuiApp->devicePixelRatio();
}

QSize RoundedNetworkImage::boxPixels() const
{
    const qreal dpr = pixelRatio();
    return QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
}

int RoundedNetworkImage::marginPixels() const
{
    // A round picture meets its drawing's edge in four places. Turned, the
    // drawing's edges are drawn without smoothing, and where the circle runs
    // along them its smoothed rim was cut off into flat stretches; a clear
    // pixel around it keeps the whole rim inside.
    const qreal side = qMin(std::floor(width()), std::floor(height()));
    return m_radius > 0 && 2 * m_radius >= side ? 1 : 0;
}

QString RoundedNetworkImage::drawingKey() const
{
    if (m_source.isEmpty() || boxPixels().isEmpty())
        return {};
    return cacheKey() + u'|' + QString::number(width()) + u'x' + QString::number(height()) + u'@'
        + QString::number(pixelRatio()) + u'|' + QString::number(m_radius) + u'|' + m_fit;
}

bool RoundedNetworkImage::takeCachedDrawing(const QString &key)
{
    const Drawn *drawn = key.isEmpty() ? nullptr : memoryCache().object(key);
    if (!drawn)
        return false;
    m_drawing = drawn->drawing;
    m_drawingMargin = drawn->margin;
    m_drawingKey = key;
    m_pictureSize = drawn->picture;
    update();
    return true;
}

void RoundedNetworkImage::updatePolish()
{
    if (m_image.isNull())
        return;
    const QString key = drawingKey();
    if (key.isEmpty())
        return; // drawn once the view has a box
    // A drawing of the cache's was taken as it is; otherwise drawn here.
    if ((key != m_drawingKey || m_drawing.isNull()) && !takeCachedDrawing(key))
        keepDrawing(drawPicture(m_image, drawSpec()), key);
    m_image = QImage();
}

void RoundedNetworkImage::redraw()
{
    update();
    if (m_status != Ready)
        return;
    if (!m_image.isNull()) {
        polish();
        return;
    }
    if (m_drawing.isNull() || drawingKey() == m_drawingKey)
        return;
    // Stretched until the decoded picture is back; read once the box has
    // stopped changing (a resize or an animation comes in many steps).
    if (!m_readBack) {
        m_readBack = new QTimer(this);
        m_readBack->setSingleShot(true);
        m_readBack->setInterval(150);
        connect(m_readBack, &QTimer::timeout, this, &RoundedNetworkImage::readDecodedBack);
    }
    m_readBack->start();
}

void RoundedNetworkImage::readDecodedBack()
{
    if (m_status != Ready || !m_image.isNull())
        return;
    const QString key = drawingKey();
    if (key.isEmpty() || key == m_drawingKey || takeCachedDrawing(key))
        return;
    readFromDisk(true);
}

void RoundedNetworkImage::keepDrawing(QImage drawing, const QString &key)
{
    const int margin = marginPixels(); // the key holds the box and the radius it follows
    memoryCache().insert(key, new Drawn{drawing, m_pictureSize, margin},
                         int(qMin<qsizetype>(drawing.sizeInBytes(), INT_MAX)));
    m_drawing = std::move(drawing);
    m_drawingMargin = margin;
    m_drawingKey = key;
    update();
}

PictureDrawPlan RoundedNetworkImage::drawSpec() const
{
    PictureDrawPlan plan;
    plan.key = drawingKey();
    plan.box = QSizeF(std::floor(width()), std::floor(height()));
    plan.pixels = boxPixels();
    plan.dpr = pixelRatio();
    plan.radius = m_radius;
    plan.fit = m_fit;
    plan.margin = marginPixels();
    return plan;
}

qsizetype RoundedNetworkImage::heldPixelBytes() const
{
    qsizetype bytes = m_drawing.sizeInBytes();
    if (!m_image.isNull() && m_image.cacheKey() != m_drawing.cacheKey())
        bytes += m_image.sizeInBytes();
    return bytes;
}

QRectF RoundedNetworkImage::fittedRect(const QSizeF &image, const QSizeF &box, const QString &fit)
{
    if (image.isEmpty() || box.isEmpty())
        return {};
    QSizeF size = image;
    const qreal sx = box.width() / image.width();
    const qreal sy = box.height() / image.height();
    if (fit == u"fill")
        size = box;
    else if (fit == u"contain")
        size = image * qMin(sx, sy);
    else if (fit == u"fitWidth")
        size = image * sx;
    else if (fit == u"fitHeight")
        size = image * sy;
    else if (fit == u"scaleDown")
        size = image * qMin<qreal>(1.0, qMin(sx, sy));
    else if (fit != u"none")
        size = image * qMax(sx, sy); // cover
    return QRectF(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
}

void RoundedNetworkImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Whole pixels: the item's texture is rounded up to whole pixels and
    // stretched back over a fractional size, which drew the clip's partly
    // covered last column and row as a seam down the right and bottom edges,
    // straight across the rounded corners.
    paintPicture(painter, m_image, QRectF(0, 0, std::floor(width()), std::floor(height())), m_radius, m_fit);
}

QSGNode *RoundedNetworkImage::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (m_drawing.isNull() || boxPixels().isEmpty()) {
        delete node;
        m_textureOf = 0;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_textureOf = 0;
    }
    // The drawing is the texture's image: the software renderer's pixmap
    // shares its pixels, so the view, the memory cache and the scene graph
    // hold one copy.
    if (m_textureOf != m_drawing.cacheKey()) {
        node->setTexture(window()->createTextureFromImage(m_drawing));
        m_textureOf = m_drawing.cacheKey();
    }
    const qreal dpr = m_drawing.devicePixelRatio();
    const qreal margin = m_drawingMargin / dpr;
    const bool exact = m_drawingKey == drawingKey();
    if (exact) {
        // Pixel for pixel: the drawing's last column and row, past a
        // fractional size, stay clear instead of being stretched into a seam.
        node->setRect(QRectF(-margin, -margin, m_drawing.width() / dpr, m_drawing.height() / dpr));
    } else {
        // Stretched until drawn again.
        node->setRect(QRectF(-margin, -margin, width() + 2 * margin, height() + 2 * margin));
    }
    // Without `smooth` a drawing shown pixel for pixel lands on whole pixels:
    // the software renderer then copies it instead of filtering every pixel
    // at a fractional place (a view that moves, never turns nor scales).
    node->setFiltering(smooth() || !exact ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

void RoundedNetworkImage::clearMemoryCache()
{
    memoryCache().clear();
}
