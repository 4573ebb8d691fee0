/*
 * Names the engine states; toString prefixes the type name, so failed becomes
 * "EngineState.failed".
 */
#include "data/models/engine_state.hpp"

namespace keln {

std::string_view name(EngineState state)
{
    switch (state) {
    case EngineState::disconnected: return "disconnected";
    case EngineState::connecting: return "connecting";
    case EngineState::connected: return "connected";
    case EngineState::disconnecting: return "disconnecting";
    case EngineState::failed: return "failed";
    }
    // Reached only for a value outside the enumerators, which then reads as "disconnected".
    return "disconnected";
}

std::string toString(EngineState state) { return "EngineState." + std::string(name(state)); }

} // namespace keln
