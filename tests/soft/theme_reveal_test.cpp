// The reveal's circle reaches the farthest corner, and its curve is the
// ease-in-out cubic of the theme switch; between reveals it draws nothing.
#include "soft/qml/theme_reveal_painter.hpp"
#include "software_gui.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace keln {
namespace {

TEST(ThemeRevealRadius, ReachesTheFarthestCornerPlusTwo)
{
    const struct {
        QSizeF size;
        QPointF centre;
        double radius;
    } cases[] = {
        {{1280, 720}, {1200, 40}, std::sqrt(1200.0 * 1200 + 680.0 * 680) + 2},
        {{1280, 720}, {0, 0}, std::sqrt(1280.0 * 1280 + 720.0 * 720) + 2},
        {{1280, 720}, {640, 360}, std::sqrt(640.0 * 640 + 360.0 * 360) + 2},
        {{100, 50}, {90, 45}, std::sqrt(90.0 * 90 + 45.0 * 45) + 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(themeRevealRadius(c.size, c.centre), c.radius) << c.centre.x() << ", " << c.centre.y();
}

TEST(ThemeRevealCurve, IsTheEaseInOutCubicBezier)
{
    const QEasingCurve curve = themeRevealCurve();
    // Points of the Bézier (0.645, 0.045), (0.355, 1.0) found by bisection on x.
    const auto reference = [](double x) {
        const auto at = [](double t, double p1, double p2) {
            const double u = 1 - t;
            return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
        };
        double lo = 0, hi = 1;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (at(mid, 0.645, 0.355) < x ? lo : hi) = mid;
        }
        return at(lo, 0.045, 1.0);
    };
    for (const double x : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0})
        EXPECT_NEAR(curve.valueForProgress(x), reference(x), 2e-3) << x;
}

class CountingRevealPainter : public ThemeRevealPainter {
public:
    using ThemeRevealPainter::ThemeRevealPainter;
    void paint(QPainter* painter) override
    {
        ++paints;
        ThemeRevealPainter::paint(painter);
    }
    int paints = 0;
};

// An idle reveal covers the whole window: painting it would keep and fill a
// window-sized picture on every frame for nothing.
TEST(ThemeRevealPainter, PaintsOnlyWhileItHoldsAFrame)
{
    test::ensureSoftwareGuiApplication();
    QQuickWindow window;
    window.resize(200, 100);
    CountingRevealPainter painter(window.contentItem());
    painter.setSize(QSizeF(200, 100));

    ASSERT_FALSE(window.grabWindow().isNull());
    EXPECT_EQ(painter.paints, 0);

    ASSERT_TRUE(painter.capture());
    ASSERT_FALSE(window.grabWindow().isNull());
    EXPECT_GT(painter.paints, 0);

    painter.clear();
    painter.paints = 0;
    ASSERT_FALSE(window.grabWindow().isNull());
    EXPECT_EQ(painter.paints, 0);
}

} // namespace
} // namespace keln
