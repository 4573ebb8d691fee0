#pragma once
#include "clock.hpp"
#include "firewall.hpp"
#include "service_paths.hpp"
#include "service_state.hpp"

namespace keln::service {

// Blocks outbound traffic when a tunnel that was up goes down with the kill
// switch on, and lifts the block again; runs under the command lock.
class KillSwitch {
public:
    KillSwitch(ServiceState& state, Firewall& firewall, const ServicePaths& paths, Clock& clock);

    void engageBlock();
    void liftBlock();
    void evaluate(bool up);
    // One watchdog pass: lifts a block nobody has polled for 30 s.
    void watchdogTick();

private:
    ServiceState& _state;
    Firewall& _firewall;
    const ServicePaths& _paths;
    Clock& _clock;
};

} // namespace keln::service
