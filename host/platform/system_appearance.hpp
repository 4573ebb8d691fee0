#pragma once
// What the system says about the look of applications. Where the system
// keeps no such setting the answers are empty.
#include <optional>

namespace keln::host {

// The user's app mode: true for dark; none when the setting is missing or
// unreadable.
std::optional<bool> appsUseDarkTheme();

// The accessibility setting "show animations": false when the user turned
// animations off.
std::optional<bool> systemShowsAnimations();

// True for a window message that announces a change of the app colours or of
// the animation setting.
bool isAppearanceChangeMessage(const void* message);

} // namespace keln::host
