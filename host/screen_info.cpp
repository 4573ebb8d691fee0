/*
 * Answers from Qt's primary screen with its full size and its available-geometry size. The two QML
 * getters give an invalid QSize when there is no screen.
 */
#include "screen_info.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace keln::host {

std::optional<DisplayMetrics> ScreenInfo::primaryDisplay() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return DisplayMetrics{screen->geometry().size(), screen->availableGeometry().size()};
}

QSize ScreenInfo::primaryDisplaySize() const
{
    const auto display = primaryDisplay();
    return display ? display->size : QSize();
}

QSize ScreenInfo::primaryWorkArea() const
{
    const auto display = primaryDisplay();
    return display ? display->visibleSize : QSize();
}

} // namespace keln::host
