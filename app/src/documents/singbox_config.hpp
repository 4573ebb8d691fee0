#pragma once
#include <string>

namespace keln {

class TunnelProfile;
struct RoutingOptions;
class RuntimePaths;

// The sing-box document of one connection attempt: TUN inbound, DNS, routing
// and either the profile's own transport or a SOCKS hop to the local Xray
// upstream.
class SingboxConfig {
public:
    static constexpr const char* tunInterface = "keln-tun";

    // Two-space pretty JSON. Pure apart from checking which rule-set files
    // exist under `paths`; the install folder in `paths` names the Xray
    // engine when `upstreamSocks`. Throws ConfigParseException for XHTTP
    // without the upstream.
    static std::string build(const TunnelProfile& profile, const RoutingOptions& options, bool upstreamSocks,
                             const RuntimePaths& paths);
};

} // namespace keln
