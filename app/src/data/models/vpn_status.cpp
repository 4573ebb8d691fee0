/*
 * Maps engine states to what the screens show in two steps: effectiveEngineState hides the failed
 * state during a selection, then vpnStatusFor folds the five engine states onto four screen
 * states, with failed shown as disconnected.
 */
#include "data/models/vpn_status.hpp"

namespace keln {

std::string_view name(VpnStatus status)
{
    switch (status) {
    case VpnStatus::disconnected: return "disconnected";
    case VpnStatus::connecting: return "connecting";
    case VpnStatus::connected: return "connected";
    case VpnStatus::disconnecting: return "disconnecting";
    }
    return "disconnected";
}

std::string toString(VpnStatus status) { return "VpnStatus." + std::string(name(status)); }

EngineState effectiveEngineState(EngineState state, bool selecting)
{
    // Only failed is rewritten: failed with selecting gives connecting, failed alone stays failed,
    // and every other state passes through unchanged.
    return state == EngineState::failed && selecting ? EngineState::connecting : state;
}

VpnStatus vpnStatusFor(EngineState effectiveState)
{
    switch (effectiveState) {
    case EngineState::connecting: return VpnStatus::connecting;
    case EngineState::connected: return VpnStatus::connected;
    case EngineState::disconnecting: return VpnStatus::disconnecting;
    case EngineState::disconnected:
    case EngineState::failed: return VpnStatus::disconnected;
    }
    return VpnStatus::disconnected;
}

} // namespace keln
