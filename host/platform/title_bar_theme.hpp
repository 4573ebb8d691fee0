#pragma once
#include <optional>

namespace keln::host {

// Makes the window's title bar follow the user's light or dark app mode; a
// missing setting leaves the system default. Call again when the colours
// change.
void applyTitleBarTheme(void* nativeWindow);

// The user's app mode: true for dark, none when the setting is missing or
// unreadable.
std::optional<bool> appsUseDarkTheme();

// True for a window message that announces a change of the app colours.
bool isThemeChangeMessage(const void* message);

} // namespace keln::host
