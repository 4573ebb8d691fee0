// The busy ring runs clockwise from twelve o'clock over its sweep and leaves
// the rest of the circle empty.
#include "soft/qml/busy_ring.hpp"
#include "software_gui.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace keln {
namespace {

TEST(BusyRing, DrawsItsSweepClockwiseFromTwelve)
{
    test::ensureSoftwareGuiApplication();
    const struct {
        qreal sweep;
        std::vector<double> drawn;
        std::vector<double> empty;
    } cases[] = {
        {270, {10, 90, 180, 250}, {290, 315, 340}},
        {252, {10, 120, 230}, {275, 300, 340}},
    };
    for (const auto& c : cases) {
        QQuickWindow window;
            window.resize(40, 40);
        BusyRing ring(window.contentItem());
        ring.setSize(QSizeF(40, 40));
        ring.setColor(Qt::red);
        ring.setSweep(c.sweep);
        const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(drawn.isNull());
        // How red the stroke's middle is, 2 inside the edge; the centre is
        // the background.
        const auto rednessAt = [&](double degrees) {
            const double radians = degrees * std::numbers::pi / 180;
            const double radius = 18;
            const QRgb pixel = drawn.pixel(int(std::floor(20 + radius * std::sin(radians))),
                                           int(std::floor(20 - radius * std::cos(radians))));
            return qRed(pixel) - qGreen(pixel);
        };
        const QRgb centre = drawn.pixel(20, 20);
        ASSERT_LT(qRed(centre) - qGreen(centre), 40);
        for (const double degrees : c.drawn)
            EXPECT_GT(rednessAt(degrees), 150) << "sweep " << c.sweep << " at " << degrees;
        for (const double degrees : c.empty)
            EXPECT_LT(rednessAt(degrees), 40) << "sweep " << c.sweep << " at " << degrees;
    }
}

} // namespace
} // namespace keln
