#pragma once
// What main needs from the operating system; one implementation per OS layer.
#include "../src/os_services.hpp"
#include "../src/pipe_listener.hpp"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace keln::service::platform {

enum class RunMode { service, console };

OsServices makeOsServices(RunMode mode);

// Console mode's endpoint: KELN_SERVICE_ENDPOINT when set, else the default.
std::string consoleEndpoint();
// An endpoint only its own user may use, for console mode.
std::unique_ptr<PipeListener> makeConsoleListener(const std::string& endpoint);

int installService(std::ostream& out);
// "--uninstall" lifts the kill switch's block first, touching nothing else.
void liftBlockBeforeUninstall();
int uninstallService(std::ostream& out);
// Runs the service entry when the system's service manager started us;
// returns the exit code, or nothing when it did not.
std::optional<int> runAsService();

} // namespace keln::service::platform
