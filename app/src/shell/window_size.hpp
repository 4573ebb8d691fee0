#pragma once
#include <QSize>

#include <optional>

namespace keln {

namespace host {
class ScreenInfo;
struct DisplayMetrics;
} // namespace host

// The window's first size: nine tenths of the primary display's work area,
// kept within 420…1100 × 560…700.
QSize _windowSize(const host::ScreenInfo& screens);
QSize windowSizeFor(const std::optional<host::DisplayMetrics>& display);

} // namespace keln
