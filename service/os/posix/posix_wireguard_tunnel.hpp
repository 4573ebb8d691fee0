#pragma once
#include "../../src/wireguard_tunnel.hpp"

namespace keln::service::posix {

// The tunnel through Debian's tools: wg-quick brings it up (with the userspace
// wireguard-go when the kernel has no module), wg reports it.
class PosixWireguardTunnel : public WireguardTunnel {
public:
    explicit PosixWireguardTunnel(std::filesystem::path config) : _config(std::move(config)) {}
    CapturedRun install(const std::filesystem::path& config) override;
    bool present() override;
    void remove() override;
    CapturedRun dump() override;

private:
    std::filesystem::path _config;
};

} // namespace keln::service::posix
