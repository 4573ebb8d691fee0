#pragma once
#include <optional>
#include <ostream>

namespace keln::service::win32 {

// The service under the service control manager.
int installService(std::ostream& out);
int uninstallService(std::ostream& out);
// Nothing when the dispatcher cannot start (not started by the manager).
std::optional<int> runServiceDispatcher();

} // namespace keln::service::win32
