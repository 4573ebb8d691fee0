#include "busy_ring.hpp"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace keln {

BusyRing::BusyRing(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BusyRing::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

void BusyRing::setLineWidth(qreal width)
{
    if (width == _lineWidth)
        return;
    _lineWidth = width;
    emit lineWidthChanged();
    update();
}

void BusyRing::setSweep(qreal degrees)
{
    if (degrees == _sweep)
        return;
    _sweep = degrees;
    emit sweepChanged();
    update();
}

void BusyRing::paint(QPainter* painter)
{
    // The stroke's middle runs 2 inside the edge, as the ring always has.
    const qreal inset = 2;
    const QRectF ring = boundingRect().adjusted(inset, inset, -inset, -inset);
    if (ring.width() <= 0 || ring.height() <= 0)
        return;
    QPen pen(_color, _lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing);
    // QPainter counts sixteenths of a degree, anticlockwise from three o'clock.
    painter->drawArc(ring, 90 * 16, -int(std::lround(std::clamp(_sweep, 0.0, 360.0) * 16)));
}

} // namespace keln
