/*
 * Checks windowSizeFor against screen and work-area sizes, and its default when no display is
 * known.
 */
#include "screen_info.hpp"
#include "shell/window_size.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

TEST(WindowSize, NineTenthsOfTheWorkAreaWithinLimits)
{
    const struct {
        QSize screen;
        QSize workArea;
        QSize expected;
    } cases[] = {
        {{1920, 1080}, {1920, 1040}, {1100, 700}},
        {{1280, 720}, {1280, 680}, {1100, 612}},
        {{600, 500}, {600, 500}, {540, 560}},
        // Without a work area the full size counts.
        {{1280, 680}, {}, {1100, 612}},
        {{300, 300}, {300, 300}, {420, 560}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowSizeFor(host::DisplayMetrics{c.screen, c.workArea}), c.expected) << c.workArea.width();
}

TEST(WindowSize, DefaultWithoutADisplay)
{
    EXPECT_EQ(windowSizeFor(std::nullopt), QSize(1100, 700));
    // An empty DisplayMetrics gives the same default as no display at all.
    EXPECT_EQ(windowSizeFor(host::DisplayMetrics{}), QSize(1100, 700));
}

} // namespace
} // namespace keln
