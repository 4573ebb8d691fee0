#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keln {

// A parsed WireGuard file. Only the keys a tunnel needs are kept; the tunnel
// always carries all traffic, so AllowedIPs and DNS have no effect.
struct WireguardConfig {
    std::string source;
    std::string name;
    std::string privateKey;
    std::vector<std::string> addresses;
    std::string publicKey;
    std::optional<std::string> presharedKey;
    // As written: "host:port" or "[v6-address]:port".
    std::string endpoint;
    std::optional<std::int64_t> mtu;
    std::optional<std::int64_t> persistentKeepalive;

    static constexpr std::int64_t defaultPort = 51820;

    // Throws ConfigParseException. A `name` that is present and not blank
    // overrides the one derived from the endpoint.
    static WireguardConfig parse(std::string_view text, std::optional<std::string_view> name = std::nullopt);
    // A text with an "[Interface]" or "[Peer]" section line is meant as a
    // WireGuard file, even when `parse` would reject it.
    static bool looksLikeFile(std::string_view text);

    std::string endpointHost() const;
    // Not range-checked: the engine judges it.
    std::int64_t endpointPort() const;
};

} // namespace keln
