/*
 * Computes and paints a ring of two arrows scaled to the item, and formats a speed as its label.
 * The geometry is a free function of width and height that paint calls afresh each time, so a
 * resize needs no cached state. The property setters signal and ask for a repaint only on a real
 * change.
 */
#include "vm/dialog/SpeedIcon.h"

#include <QJSEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

SpeedIconGeometry speedIconGeometry(double w, double h)
{
    SpeedIconGeometry g;
    g.centre = QPointF(w / 2, h / 2);
    // Radius and arrowheads scale with the width alone; the height only places the centre.
    g.radius = 0.38 * w;
    const double k = 0.12 * w;
    // The arcs start at -135 and 45 degrees and turn a quarter each, leaving two quarter gaps.
    for (const double start : {-3 * M_PI / 4, M_PI / 4}) {
        SpeedIconGeometry::Arrow a;
        a.startAngle = start;
        a.sweep = M_PI / 2;
        const double e = start + a.sweep;
        a.end = g.centre + QPointF(g.radius * std::cos(e), g.radius * std::sin(e));
        // At the arc's end, t points along the direction of travel and n towards the centre. For w
        // = 100, k is 12: the tip lies 6 ahead of the end, and the base corners 7.2 behind it and
        // 4.8 to either side.
        const QPointF t(std::cos(e + M_PI / 2), std::sin(e + M_PI / 2));
        const QPointF n(std::cos(e + M_PI), std::sin(e + M_PI));
        a.tip = a.end + 0.5 * k * t;
        a.baseA = a.end - 0.6 * k * t + 0.4 * k * n;
        a.baseB = a.end - 0.6 * k * t - 0.4 * k * n;
        g.arrows.append(a);
    }
    return g;
}

SpeedText &SpeedText::instance()
{
    static SpeedText text;
    return text;
}

SpeedText *SpeedText::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a static object, so the QML engine must not take ownership and delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString SpeedText::speedText(double speed)
{
    // Whole speeds keep one decimal, so 2 gives "2.0x". Others are rounded to two places and
    // trimmed: 1.5 goes from "1.50" to "1.5x", and 1.25 stays "1.25x".
    if (speed == std::floor(speed))
        return QString::number(qint64(speed)) + u".0x"_s;
    QString text = QString::number(speed, 'f', 2);
    // One run of trailing zeros, then a bare point.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + u"x"_s;
}

SpeedIconPainter::SpeedIconPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpeedIconPainter::setSpeed(double speed)
{
    if (qFuzzyCompare(m_speed, speed))
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
    update();
}

void SpeedIconPainter::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SpeedIconPainter::setStrokeWidth(double width)
{
    if (qFuzzyCompare(m_strokeWidth, width))
        return;
    m_strokeWidth = width;
    Q_EMIT strokeWidthChanged();
    update();
}

void SpeedIconPainter::paint(QPainter *painter)
{
    const SpeedIconGeometry g = speedIconGeometry(width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QRectF circle(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    for (const SpeedIconGeometry::Arrow &a : g.arrows) {
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // QPainter counts angles counter-clockwise in 1/16 degree; screen angles run clockwise.
        painter->drawArc(circle, int(-qRadiansToDegrees(a.startAngle) * 16), int(-qRadiansToDegrees(a.sweep) * 16));
        QPainterPath head;
        head.moveTo(a.tip);
        head.lineTo(a.baseA);
        head.lineTo(a.baseB);
        head.closeSubpath();
        painter->setBrush(m_color);
        // The head is filled and also outlined with the arc's pen, so it grows by half the stroke
        // width and gets rounded corners.
        painter->drawPath(head);
    }
}
