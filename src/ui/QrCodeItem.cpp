/*
 * Turns text into a square grid of dark and light modules and paints it as a QR code. Setting the
 * text encodes at once and keeps the grid with its side length; painting only reads these two, so
 * a repaint or a new quiet zone does not encode again.
 */
#include "ui/QrCodeItem.h"

#include "base/LogUtils.h"

#include <QPainter>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <exception>

using namespace Qt::StringLiterals;

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

std::vector<bool> QrCodeItem::encode(const QString &text, int *size)
{
    *size = 0;
    if (text.isEmpty())
        return {};
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8);
        writer.setEccLevel(1); // L in this version's numbering
        writer.setMargin(0);   // the quiet zone is drawn by the item
        // A size of 0 asks for one pixel per module: the bare grid.
        const ZXing::BitMatrix matrix = writer.encode(text.toStdWString(), 0, 0);
        // One side length describes the whole grid, so only a square one is accepted.
        if (matrix.width() <= 0 || matrix.width() != matrix.height())
            return {};
        std::vector<bool> grid(size_t(matrix.width()) * size_t(matrix.height()));
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                grid[size_t(y) * size_t(matrix.width()) + size_t(x)] = matrix.get(x, y);
        *size = matrix.width();
        return grid;
    } catch (const std::exception &error) {
        // The writer throws when it cannot encode, for example when the text is too long for a QR
        // code. *size is still 0 here, which leaves the item not valid.
        logPrint(u"二维码生成失败: "_s + QString::fromUtf8(error.what()));
        return {};
    }
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Stored before the signal, since valid and modules are read again on textChanged.
    m_grid = encode(text, &m_modules);
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::setQuietZone(qreal zone)
{
    if (qFuzzyCompare(zone, m_quietZone))
        return;
    m_quietZone = zone;
    Q_EMIT quietZoneChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    const QRectF all(0, 0, width(), height());
    painter->fillRect(all, Qt::white);
    if (m_modules <= 0)
        return;
    const qreal side = std::min(width(), height()) - 2 * m_quietZone;
    if (side <= 0)
        return;
    // In a 220 × 200 item with a zone of 10, side is 180; 21 modules are then about 8.57 wide and
    // the origin is (20, 10).
    const qreal module = side / m_modules;
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (int y = 0; y < m_modules; ++y) {
        for (int x = 0; x < m_modules; ++x) {
            if (!m_grid[size_t(y) * size_t(m_modules) + size_t(x)])
                continue;
            // Edges rounded outwards by a hair so neighbouring modules meet without seams.
            painter->drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module + 0.02, module + 0.02));
        }
    }
}
