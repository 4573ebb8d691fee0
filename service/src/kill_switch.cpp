#include "kill_switch.hpp"

#include "service_texts.hpp"

namespace keln::service {

namespace {
constexpr std::uint64_t silenceLimitMs = 30000;
}

KillSwitch::KillSwitch(ServiceState& state, Firewall& firewall, DataFolder& folder, ServiceLog& log, Clock& clock)
    : _state(state), _firewall(firewall), _folder(folder), _log(log), _clock(clock)
{
}

void KillSwitch::engageBlock()
{
    if (_state.blocked)
        return;
    // The POSIX block is applied from a script in the data folder.
    _folder.prepare();
    if (_firewall.engage()) {
        _state.blocked = true;
        _failureLogged = false;
        return;
    }
    // A block applied part-way is not one the service tracks, so nothing
    // would ever lift it: it is undone now, and the next STATUS tries again.
    _firewall.lift();
    if (!_failureLogged)
        _log.append(texts::blockFailed);
    _failureLogged = true;
}

void KillSwitch::liftBlock()
{
    _firewall.lift();
    _state.blocked = false;
    _failureLogged = false;
}

void KillSwitch::evaluate(bool up)
{
    if (up) {
        _state.wasUp = true;
        _failureLogged = false;
        if (_state.blocked)
            liftBlock();
    } else if (_state.killSwitchEnabled && _state.wasUp) {
        engageBlock();
    } else {
        _failureLogged = false;
        if (_state.blocked)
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
        _log.append(texts::watchdogReleased);
    }
}

} // namespace keln::service
