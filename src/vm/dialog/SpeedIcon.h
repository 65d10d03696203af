#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The geometry of the speed icon for a w × h box: two arcs on a circle of
// radius 0.38·w, each ending in a filled arrow head.
struct SpeedIconGeometry
{
    struct Arrow
    {
        double startAngle = 0; // radians, screen orientation (y down)
        double sweep = 0;      // radians, positive = clockwise on screen
        QPointF end;
        QPointF tip;
        QPointF baseA;
        QPointF baseB;
    };
    QPointF centre;
    double radius = 0;
    QList<Arrow> arrows;
};
SpeedIconGeometry speedIconGeometry(double w, double h);

// The speed as the icon writes it: "1.0x", "2.0x", "0.75x", "1.05x".
class SpeedText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static SpeedText &instance();
    static SpeedText *create(QQmlEngine *, QJSEngine *);
    Q_INVOKABLE static QString speedText(double speed);

private:
    SpeedText() = default;
};

// Paints the two arrows of the speed icon; repaints only when an input changes.
class SpeedIconPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    explicit SpeedIconPainter(QQuickItem *parent = nullptr);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void speedChanged();
    void colorChanged();
    void strokeWidthChanged();

private:
    double m_speed = 1.0;
    QColor m_color = Qt::black;
    double m_strokeWidth = 2;
};
