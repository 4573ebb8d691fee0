#pragma once
#include "captured_run.hpp"

#include <filesystem>

namespace keln::service {

// The system's WireGuard tools for the tunnel "keln" (named after its file).
class WireguardTunnel {
public:
    virtual ~WireguardTunnel() = default;
    virtual CapturedRun install(const std::filesystem::path& config) = 0;
    // Whether the tunnel exists; true when that cannot be told.
    virtual bool present() = 0;
    // Nothing to do when the tunnel is not present.
    virtual void remove() = 0;
    // `wg show keln dump`.
    virtual CapturedRun dump() = 0;
};

} // namespace keln::service
