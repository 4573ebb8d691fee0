#pragma once
#include "documents/routing_mode.hpp"
#include "documents/tls_fragment.hpp"

#include <optional>
#include <string>

namespace keln {

// The user's routing choices for one connection attempt. The defaults are
// what the engine holds before the settings are read.
struct RoutingOptions {
    RoutingMode mode = RoutingMode::ruDirect;
    bool lanAccess = true;
    bool blockAds = false;
    std::optional<std::string> customDns;
    // Set by the engine before every connection from whether the machine has
    // a global IPv6 address; never persisted.
    bool ipv6 = false;
    TlsFragment fragment = TlsFragment::automatic;

    static constexpr const char* defaultDnsServer = "1.1.1.1";

    // The custom server trimmed, or the default when it is absent or blank.
    std::string dnsServer() const;
};

} // namespace keln
