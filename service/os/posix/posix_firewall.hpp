#pragma once
#include "../../src/firewall.hpp"
#include "../../src/service_paths.hpp"

#include <optional>
#include <sys/types.h>

namespace keln::service::posix {

// The kill switch's block as an nftables table of our own: while it exists,
// outbound traffic is dropped except on loopback and from the engines, which
// the service starts under their own group.
class PosixFirewall : public Firewall {
public:
    PosixFirewall(ServicePaths paths, std::optional<gid_t> engineGroup);
    bool engage() override;
    void lift() override;

    // The nft script that builds the blocking table.
    static std::string blockScript(std::optional<gid_t> engineGroup);

private:
    ServicePaths _paths;
    std::optional<gid_t> _engineGroup;
};

// The group engines run under, so the firewall can tell their traffic apart:
// the system group "kelnvpn-engine" (the systemd unit creates it), or in
// console mode KELN_ENGINE_GID when set.
std::optional<gid_t> engineGroup(bool console);

} // namespace keln::service::posix
