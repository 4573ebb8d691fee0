#pragma once
// An open ring of `sweep` degrees, clockwise from twelve o'clock, with round
// ends: the picture of the busy indicator. Painted rather than a Shape so the
// start screen, which shows it, does not load QtQuick.Shapes before its first
// frame.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace keln {

class BusyRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(qreal sweep READ sweep WRITE setSweep NOTIFY sweepChanged)

public:
    explicit BusyRing(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return _lineWidth; }
    void setLineWidth(qreal width);
    qreal sweep() const { return _sweep; }
    void setSweep(qreal degrees);

    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void lineWidthChanged();
    void sweepChanged();

private:
    QColor _color = Qt::black;
    qreal _lineWidth = 3;
    qreal _sweep = 270;
};

} // namespace keln
