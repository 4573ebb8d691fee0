#include "platform/system_appearance.hpp"

// The desktops here keep neither setting where a program could read it
// without their toolkits; the palette speaks for the colours instead.
namespace keln::host {

std::optional<bool> appsUseDarkTheme() { return std::nullopt; }

std::optional<bool> systemShowsAnimations() { return std::nullopt; }

bool isAppearanceChangeMessage(const void*) { return false; }

} // namespace keln::host
