#pragma once

namespace keln::host {

// A graphical program has no console: use the parent's, or open one when a
// debugger watches, so that diagnostics are visible. Elsewhere it does nothing.
void attachDebugConsole();

} // namespace keln::host
