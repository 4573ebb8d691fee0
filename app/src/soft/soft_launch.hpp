#pragma once
#include "state/account_state.hpp"

namespace keln {

namespace host {
class WindowManager;
}
class SoftAppRoot;

// Creates the root and shows its screens in the host's window; nothing when
// the screens could not be loaded.
SoftAppRoot* launchSoftApp(host::WindowManager& window, AccountState::Parts account);

} // namespace keln
