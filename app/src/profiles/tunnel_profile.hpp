#pragma once
#include "profiles/tunnel_kind.hpp"
#include "profiles/vless_config.hpp"
#include "profiles/wireguard_config.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

// One importable tunnel configuration: a WireGuard file or a "vless://" link.
// Immutable; identified by `name` wherever profiles are looked up.
class TunnelProfile {
public:
    // Dispatches by content; throws ConfigParseException. A `name` that is
    // present and not blank overrides the derived one.
    static TunnelProfile parse(std::string_view text, std::optional<std::string_view> name = std::nullopt);
    static TunnelProfile fromWireguard(WireguardConfig config);
    static TunnelProfile fromVless(VlessConfig config);

    // The same configuration under another name, parsed again from `source`;
    // it has no stored file yet.
    TunnelProfile withName(std::string_view newName) const;
    // The same profile, remembering the file name (stem and extension) it was
    // loaded from or saved to: deleting and overwriting use that file, never
    // a name worked out again.
    TunnelProfile storedIn(std::string fileName) const;

    TunnelKind kind() const { return _kind; }
    const std::string& name() const { return _name; }
    const std::string& source() const { return _source; }
    const std::optional<WireguardConfig>& wireguard() const { return _wireguard; }
    const std::optional<VlessConfig>& vless() const { return _vless; }
    const std::optional<std::string>& fileName() const { return _fileName; }

    std::string host() const;
    std::int64_t port() const;
    // "WireGuard", or "VLESS · " and the link's summary.
    std::string protocolLabel() const;

    // VLESS over XHTTP, which sing-box cannot speak: Xray runs in front of it
    // as a local SOCKS upstream.
    bool needsXrayUpstream() const;

private:
    TunnelProfile(TunnelKind kind, std::string name, std::string source, std::optional<WireguardConfig> wireguard,
                  std::optional<VlessConfig> vless);

    TunnelKind _kind;
    std::string _name;
    std::string _source;
    std::optional<WireguardConfig> _wireguard;
    std::optional<VlessConfig> _vless;
    std::optional<std::string> _fileName;
};

} // namespace keln
