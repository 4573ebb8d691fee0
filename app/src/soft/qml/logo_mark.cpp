/*
 * Draws the logo picture compiled into the program, stretched over the item's whole bounding
 * rectangle, from one image that is read on first use and shared by every item.
 */
#include "logo_mark.hpp"

#include <QImageReader>
#include <QPainter>

namespace keln {

const QImage& logoMarkImage()
{
    static const QImage image = [] {
        QImageReader reader(QStringLiteral(":/qt/qml/Keln/Soft/assets/logo_mark.png"), "png");
        // The format is named and detection is off, so the reader is not asked to identify the
        // file itself.
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }();
    return image;
}

LogoMarkItem::LogoMarkItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LogoMarkItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), logoMarkImage());
}

} // namespace keln
