#pragma once
#include <string>
#include <string_view>

namespace keln {

// The five states of the tunnel controller.
enum class EngineState { disconnected, connecting, connected, disconnecting, failed };

// "connected"
std::string_view name(EngineState state);
// "EngineState.connected"
std::string toString(EngineState state);

} // namespace keln
