#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace keln {

class TunnelProfile;
struct VlessConfig;

// Xray documents for VLESS profiles, compact JSON.
class XrayConfig {
public:
    // Where the local SOCKS upstream listens for sing-box.
    static constexpr int upstreamPort = 17891;
    // The longest `extra` parameter accepted; a valid one is far shorter.
    static constexpr std::size_t maxExtraLength = 4096;

    // The small document of the "sbx" mode: Xray as a SOCKS server on
    // 127.0.0.1 carrying the traffic to the server. Throws
    // ConfigParseException.
    static std::string buildUpstream(const TunnelProfile& profile);

    // A standalone document with its own TUN inbound, routing and DNS, wrapped
    // with the DNS address. Never sent to the service: it validates a link and
    // fingerprints its proxy outbound. Throws ConfigParseException.
    static std::string build(const TunnelProfile& profile);

    // The proxy outbound both documents share. Throws ConfigParseException.
    static nlohmann::ordered_json _proxyOutbound(const VlessConfig& config);

    // The validated XHTTP `extra` object, or nothing when it is absent or
    // empty. Throws ConfigParseException.
    static std::optional<nlohmann::ordered_json> _transportExtra(std::optional<std::string_view> extra);
};

} // namespace keln
