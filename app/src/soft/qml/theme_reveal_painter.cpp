/*
 * Builds a circular theme reveal: capture grabs the window area under the item as a snapshot, run
 * animates progress from 0 to 1, and paint draws the snapshot everywhere outside a circle whose
 * radius grows with progress. clear drops the snapshot. Images that have been replaced are kept in
 * _retired until the window reports a swapped frame, because the frame in flight may still use
 * them. The item has contents only while a snapshot exists.
 */
#include "theme_reveal_painter.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace keln {

qreal themeRevealRadius(QSizeF size, QPointF centre)
{
    // For a 100 × 50 size and centre (20, 10): dx = 80, dy = 40, sqrt(6400 + 1600) ≈ 89.4, plus 2
    // gives ≈ 91.4, so the circle passes beyond the farthest corner.
    const qreal dx = std::max(centre.x(), size.width() - centre.x());
    const qreal dy = std::max(centre.y(), size.height() - centre.y());
    return std::sqrt(dx * dx + dy * dy) + 2;
}

QEasingCurve themeRevealCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.645, 0.045), QPointF(0.355, 1.0), QPointF(1, 1));
    return curve;
}

ThemeRevealPainter::ThemeRevealPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // Without a frame there is nothing to draw: no window-sized picture is
    // kept and painted for every frame.
    setFlag(ItemHasContents, false);
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    _animation.setDuration(900);
    _animation.setEasingCurve(themeRevealCurve());
    connect(&_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _setProgress(value.toReal()); });
    // Stopped also arrives from stop(), so a run interrupted by run, capture or clear still emits
    // animationEnded.
    connect(&_animation, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State now) {
        if (now == QAbstractAnimation::Stopped)
            emit animationEnded();
    });
}

void ThemeRevealPainter::setCentre(QPointF centre)
{
    if (centre == _centre)
        return;
    _centre = centre;
    emit centreChanged();
    if (hasFrame())
        update();
}

void ThemeRevealPainter::_setProgress(qreal progress)
{
    if (progress == _progress)
        return;
    _progress = progress;
    emit progressChanged();
    if (hasFrame())
        update();
}

bool ThemeRevealPainter::capture()
{
    QQuickWindow* shown = window();
    if (!shown || width() <= 0 || height() <= 0)
        return false;
    const QImage whole = shown->grabWindow();
    if (whole.isNull())
        return false;
    const qreal ratio = whole.devicePixelRatio();
    const QRectF area = mapRectToScene(boundingRect());
    // The grab is in device pixels and the item's scene rectangle is in logical ones, so both are
    // multiplied by the ratio before cropping.
    QImage picture = whole.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
    if (picture.isNull())
        return false;
    // Sharper than twice the logical size is memory without a visible gain.
    if (ratio > 2)
        picture = picture.scaled((area.size() * 2).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Stopped first so a running animation cannot move progress after it has been reset to 0
    // below.
    _animation.stop();
    _retire(std::exchange(_frame, std::move(picture)));
    _frameSize = size();
    setFlag(ItemHasContents, true);
    _setProgress(0);
    emit frameChanged();
    update();
    return true;
}

void ThemeRevealPainter::clear()
{
    _animation.stop();
    if (_frame.isNull())
        return;
    _retire(std::exchange(_frame, QImage()));
    // Marked while it still has contents, so the next frame drops its node.
    update();
    setFlag(ItemHasContents, false);
    emit frameChanged();
}

void ThemeRevealPainter::run()
{
    _animation.stop();
    _animation.start();
}

void ThemeRevealPainter::_retire(QImage image)
{
    if (image.isNull())
        return;
    QQuickWindow* shown = window();
    if (!shown)
        return;
    // The old image lives on in _retired; the single-shot queued connection clears the whole list
    // once, on this thread, after the next frame has been shown.
    _retired.append(std::move(image));
    // Every backend reports a frame on screen, some from their render
    // thread; the images go on this thread afterwards.
    connect(shown, &QQuickWindow::frameSwapped, this, [this] { _retired.clear(); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void ThemeRevealPainter::paint(QPainter* painter)
{
    if (_frame.isNull())
        return;
    const QRectF whole(0, 0, width(), height());
    const QPointF centre(std::clamp(_centre.x(), 0.0, whole.width()), std::clamp(_centre.y(), 0.0, whole.height()));
    // Progress 0 gives radius 0, so the whole snapshot shows; progress 1 reaches past the farthest
    // corner, so none of it shows.
    const qreal radius = themeRevealRadius(whole.size(), centre) * _progress;
    QPainterPath outside;
    // With odd-even filling, the circle added inside the rectangle becomes a hole, so only the
    // area outside the circle is clipped in.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(whole);
    outside.addEllipse(centre, radius, radius);
    painter->save();
    painter->setClipPath(outside);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(whole, _frame, QRectF(_frame.rect()));
    painter->restore();
}

} // namespace keln
