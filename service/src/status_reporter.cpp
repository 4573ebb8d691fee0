/*
 * Builds the STATUS reply: key=value lines chosen by the current mode, then the kill-switch
 * fields, all base64-encoded after "OK ". Asking also changes shared state. It may drop an ended
 * sing-box, stop every engine in sbx mode, adopt a running WireGuard tunnel, stamp the last status
 * tick and let the kill switch react. Callers hold the command lock, as ServiceState requires.
 */
#include "status_reporter.hpp"

#include "wireguard_status.hpp"

#include <chrono>
#include <keln/base64.hpp>

namespace keln::service {

namespace {
constexpr std::string_view singboxDown = "mode=sb\nup=0\n";
constexpr std::string_view tunInterface = "keln-tun";

// A zero wait only polls and never blocks; a returned value means the process has exited.
bool ended(EngineProcess& process) { return process.waitForExit(std::chrono::milliseconds(0)).has_value(); }
} // namespace

StatusReporter::StatusReporter(ServiceState& state, EngineLauncher& engines, WireguardTunnel& wireguard,
                               InterfaceCounters& counters, KillSwitch& killSwitch, Clock& clock)
    : _state(state), _engines(engines), _wireguard(wireguard), _counters(counters), _killSwitch(killSwitch),
      _clock(clock)
{
}

std::string StatusReporter::wireguardStatus() { return wireguardStatusText(_wireguard.dump()); }

std::string StatusReporter::singboxStatus()
{
    if (!_state.singboxProcess)
        return std::string(singboxDown);
    // In sbx mode a missing or ended Xray process ends the whole mode: all engines are stopped and
    // the reply says down.
    if (_state.mode == "sbx" && (!_state.xrayProcess || ended(*_state.xrayProcess))) {
        _engines.stopAllEngines();
        return std::string(singboxDown);
    }
    if (ended(*_state.singboxProcess)) {
        _state.singboxProcess.reset();
        _state.mode = "none";
        return std::string(singboxDown);
    }
    // An interface with no counters reads as zero traffic. The handshake field carries the current
    // Unix time, not a measured handshake.
    const auto counters = _counters.find(tunInterface).value_or(OctetCounters{});
    return "mode=sb\nup=1\nrx=" + std::to_string(counters.received) + "\ntx=" + std::to_string(counters.sent)
        + "\nhandshake=" + std::to_string(_clock.unixSeconds()) + "\n";
}

std::string StatusReporter::statusReply()
{
    std::string text;
    if (_state.mode == "wg") {
        text = wireguardStatus();
    } else if (_state.mode == "sb" || _state.mode == "sbx") {
        text = singboxStatus();
    } else {
        // Without a tunnel there is nothing to adopt and no tool to run.
        if (_wireguard.present())
            text = wireguardStatus();
        // Text is still empty here when the tunnel is reported absent, so absence falls through to
        // mode=none.
        if (text.find("up=1") != std::string::npos)
            _state.mode = "wg"; // a tunnel left running, e.g. across a service restart, is adopted
        else
            text = "mode=none\nup=0\n";
    }
    _state.lastStatusTick.exchange(_clock.tickMilliseconds());
    _killSwitch.evaluate(text.find("up=1") != std::string::npos);
    text += "killswitch=" + std::to_string(_state.killSwitchEnabled ? 1 : 0) + "\nblocked="
        + std::to_string(_state.blocked ? 1 : 0) + "\n";
    return "OK " + keln::base64::encode(text);
}

} // namespace keln::service
