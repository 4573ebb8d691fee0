#pragma once
#include "engine_launcher.hpp"
#include "kill_switch.hpp"
#include "service_paths.hpp"
#include "service_state.hpp"
#include "status_reporter.hpp"

#include <string>
#include <string_view>

namespace keln::service {

// Turns one request line into its reply text, holding the command lock for
// the whole command.
class CommandDispatcher {
public:
    CommandDispatcher(ServiceState& state, const ServicePaths& paths, EngineLauncher& engines,
                      KillSwitch& killSwitch, StatusReporter& status);

    std::string dispatchCommand(std::string_view line);

private:
    std::string handleConnect(std::string_view arguments);
    std::string handleKillSwitch(std::string_view argument);
    std::string handleDisconnect();

    ServiceState& _state;
    const ServicePaths& _paths;
    EngineLauncher& _engines;
    KillSwitch& _killSwitch;
    StatusReporter& _status;
};

} // namespace keln::service
