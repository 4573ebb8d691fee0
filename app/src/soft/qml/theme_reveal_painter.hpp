#pragma once
// The picture of a theme reveal: a snapshot of the old theme, painted outside
// a circle that grows over the live new theme underneath.
#include <QEasingCurve>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace keln {

// The distance from `centre` to the farthest corner of `size`, plus 2.
qreal themeRevealRadius(QSizeF size, QPointF centre);

// The curve of the reveal: ease-in-out cubic (0.645, 0.045, 0.355, 1.0).
QEasingCurve themeRevealCurve();

class ThemeRevealPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(QSizeF frameSize READ frameSize NOTIFY frameChanged)
    Q_PROPERTY(QPointF centre READ centre WRITE setCentre NOTIFY centreChanged)
    // Already passed through the curve.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    // The progress controller, 0 → 1 over 900 ms.
    Q_PROPERTY(QVariantAnimation* animation READ animation CONSTANT)

public:
    explicit ThemeRevealPainter(QQuickItem* parent = nullptr);

    bool hasFrame() const { return !_frame.isNull(); }
    QSizeF frameSize() const { return _frameSize; }
    QPointF centre() const { return _centre; }
    void setCentre(QPointF centre);
    qreal progress() const { return _progress; }
    QVariantAnimation* animation() { return &_animation; }

    // Takes a snapshot of what the window shows under this item, at the
    // display's pixel ratio clamped to 1 … 2, and shows it as the frame with
    // progress 0; the previous frame is released. False when no picture could
    // be taken (the previous frame then stays).
    Q_INVOKABLE bool capture();
    // Stops the animation and removes the frame; its image goes after the
    // next frame has been drawn.
    Q_INVOKABLE void clear();
    // Runs the animation from 0 to 1; `animationEnded` follows, also when
    // the animation is stopped before its end.
    Q_INVOKABLE void run();

    void paint(QPainter* painter) override;

signals:
    void frameChanged();
    void centreChanged();
    void progressChanged();
    void animationEnded();

private:
    void _setProgress(qreal progress);
    void _retire(QImage image);

    QImage _frame;
    QSizeF _frameSize;
    QPointF _centre;
    qreal _progress = 0;
    QVariantAnimation _animation;
    // Images a frame on its way to the screen may still use.
    QList<QImage> _retired;
};

} // namespace keln
