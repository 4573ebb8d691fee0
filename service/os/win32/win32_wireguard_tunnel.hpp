#pragma once
#include "../../src/service_paths.hpp"
#include "../../src/wireguard_tunnel.hpp"

namespace keln::service::win32 {

// The WireGuard for Windows tools shipped beside the service.
class Win32WireguardTunnel : public WireguardTunnel {
public:
    explicit Win32WireguardTunnel(ServicePaths paths) : _paths(std::move(paths)) {}
    CapturedRun install(const std::filesystem::path& config) override;
    bool present() override;
    void remove() override;
    CapturedRun dump() override;

private:
    ServicePaths _paths;
};

} // namespace keln::service::win32
