/*
 * Chooses the window's first size from the primary display, falling back to 1100×700 when no
 * display or no usable size is known.
 */
#include "shell/window_size.hpp"

#include "screen_info.hpp"

#include <algorithm>
#include <cmath>

namespace keln {

QSize windowSizeFor(const std::optional<host::DisplayMetrics>& display)
{
    if (!display)
        return {1100, 700};
    const QSize area = display->visibleSize.isEmpty() ? display->size : display->visibleSize;
    if (area.isEmpty())
        return {1100, 700};
    // For example, a 1366×728 work area gives 1229, clamped to 1100, and 655, which is kept:
    // 1100×655.
    const int width = std::clamp(int(std::lround(0.9 * area.width())), 420, 1100);
    const int height = std::clamp(int(std::lround(0.9 * area.height())), 560, 700);
    return {width, height};
}

QSize _windowSize(const host::ScreenInfo& screens)
{
    return windowSizeFor(screens.primaryDisplay());
}

} // namespace keln
