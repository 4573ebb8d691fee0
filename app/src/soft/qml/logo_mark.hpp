#pragma once
// The logo mark, drawn from the picture compiled into the program. Not an
// Image, and not read by file name: both make Qt load every image format
// plugin to ask whether it knows the file, before the first frame, for a
// picture whose format is known.
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace keln {

// The picture itself, read once.
const QImage& logoMarkImage();

class LogoMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(LogoMark)

public:
    explicit LogoMarkItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};

} // namespace keln
