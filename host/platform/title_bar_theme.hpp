#pragma once

namespace keln::host {

// Makes the window's title bar follow the user's light or dark app mode; a
// missing setting leaves the system default. Call again when the colours
// change.
void applyTitleBarTheme(void* nativeWindow);

} // namespace keln::host
