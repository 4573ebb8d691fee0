// The logo is drawn from the picture compiled into the program, without
// asking Qt to guess its format.
#include "soft/qml/logo_mark.hpp"
#include "software_gui.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace keln {
namespace {

TEST(LogoMark, DrawsThePictureCompiledIn)
{
    const QImage& picture = logoMarkImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), picture.height());

    test::ensureSoftwareGuiApplication();
    QQuickWindow window;
    window.setColor(Qt::transparent);
    window.resize(48, 48);
    LogoMarkItem logo(window.contentItem());
    logo.setSize(QSizeF(48, 48));
    const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(drawn.isNull());
    // Pixel by pixel, the drawing is the picture at its size: a blank or
    // another picture is far off.
    const QImage expected = picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    double difference = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                          + std::abs(qAlpha(a) - qAlpha(b));
        }
    }
    EXPECT_LT(difference / (48 * 48 * 4), 8.0);
}

} // namespace
} // namespace keln
