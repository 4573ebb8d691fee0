#pragma once
#include "data/models/engine_state.hpp"

#include <string>
#include <string_view>

namespace keln {

// What the screens show of the connection.
enum class VpnStatus { disconnected, connecting, connected, disconnecting };

// "connected"
std::string_view name(VpnStatus status);
// "VpnStatus.connected"
std::string toString(VpnStatus status);

// The engine's state as the screens see it: an automatic selection passes
// through `failed` between candidates and still counts as connecting.
EngineState effectiveEngineState(EngineState state, bool selecting);
VpnStatus vpnStatusFor(EngineState effectiveState);

} // namespace keln
