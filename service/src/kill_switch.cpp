#include "kill_switch.hpp"

#include "engine_log.hpp"
#include "service_texts.hpp"

namespace keln::service {

namespace {
constexpr std::uint64_t silenceLimitMs = 30000;
}

KillSwitch::KillSwitch(ServiceState& state, Firewall& firewall, const ServicePaths& paths, Clock& clock)
    : _state(state), _firewall(firewall), _paths(paths), _clock(clock)
{
}

void KillSwitch::engageBlock()
{
    if (_state.blocked)
        return;
    // A block that failed is not reported as one; the next STATUS tries again.
    if (_firewall.engage())
        _state.blocked = true;
    else
        appendLogLine(_paths.engineLogPath(), _clock.localTime(), texts::blockFailed);
}

void KillSwitch::liftBlock()
{
    _firewall.lift();
    _state.blocked = false;
}

void KillSwitch::evaluate(bool up)
{
    if (up) {
        _state.wasUp = true;
        if (_state.blocked)
            liftBlock();
    } else if (_state.killSwitchEnabled && _state.wasUp) {
        engageBlock();
    } else if (_state.blocked) {
        liftBlock();
    }
}

void KillSwitch::watchdogTick()
{
    const auto last = _state.lastStatusTick.load();
    const auto now = _clock.tickMilliseconds();
    if (_state.blocked && last != 0 && now - last > silenceLimitMs) {
        liftBlock();
        _state.wasUp = false;
        appendLogLine(_paths.engineLogPath(), _clock.localTime(), texts::watchdogReleased);
    }
}

} // namespace keln::service
