#pragma once
#include "clock.hpp"
#include "data_folder.hpp"
#include "firewall.hpp"
#include "service_log.hpp"
#include "service_state.hpp"

namespace keln::service {

// Blocks outbound traffic when a tunnel that was up goes down with the kill
// switch on, and lifts the block again; runs under the command lock.
class KillSwitch {
public:
    KillSwitch(ServiceState& state, Firewall& firewall, DataFolder& folder, ServiceLog& log, Clock& clock);

    void engageBlock();
    void liftBlock();
    void evaluate(bool up);
    // One watchdog pass: lifts a block nobody has polled for 30 s.
    void watchdogTick();

private:
    ServiceState& _state;
    Firewall& _firewall;
    DataFolder& _folder;
    ServiceLog& _log;
    Clock& _clock;
    // A block that keeps failing is logged once, until the wish for it ends
    // or a block holds.
    bool _failureLogged = false;
};

} // namespace keln::service
