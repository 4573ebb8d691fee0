#pragma once
#include "clock.hpp"
#include "engine_launcher.hpp"
#include "interface_counters.hpp"
#include "kill_switch.hpp"
#include "service_state.hpp"
#include "wireguard_tunnel.hpp"

#include <string>

namespace keln::service {

// Answers STATUS: asks the source of the current mode, refreshes the
// watchdog's time and lets the kill switch judge the result.
class StatusReporter {
public:
    StatusReporter(ServiceState& state, EngineLauncher& engines, WireguardTunnel& wireguard,
                   InterfaceCounters& counters, KillSwitch& killSwitch, Clock& clock);

    std::string statusReply();
    std::string wireguardStatus();
    std::string singboxStatus();

private:
    ServiceState& _state;
    EngineLauncher& _engines;
    WireguardTunnel& _wireguard;
    InterfaceCounters& _counters;
    KillSwitch& _killSwitch;
    Clock& _clock;
};

} // namespace keln::service
