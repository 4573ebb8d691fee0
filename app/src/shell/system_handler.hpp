#pragma once
#include <string>

namespace keln {

// Hands an address to the desktop's handler for its scheme without going
// through a window: the command-line client has no GUI application, and Qt's
// desktop services refuse to work without one. Callers check the scheme.
bool openWithSystemHandler(const std::string& address);

} // namespace keln
