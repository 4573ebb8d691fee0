#pragma once
#include "profiles/vless_security.hpp"
#include "profiles/vless_transport.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keln {

// A parsed "vless://" share link. Optional texts are absent when their
// parameter is missing or empty.
struct VlessConfig {
    std::string source;
    std::string name;
    std::string uuid;
    std::string address;
    std::uint16_t port = 443;
    VlessTransport transport = VlessTransport::tcp;
    VlessSecurity security = VlessSecurity::none;
    std::optional<std::string> flow;
    std::optional<std::string> sni;
    std::optional<std::string> fingerprint;
    std::optional<std::string> publicKey;
    std::optional<std::string> shortId;
    std::optional<std::string> path;
    std::optional<std::string> hostHeader;
    std::optional<std::string> serviceName;
    std::vector<std::string> alpn;
    bool insecure = false;

    // Throws ConfigParseException. A `name` that is present and not blank
    // wins over the link's fragment.
    static VlessConfig parse(std::string_view link, std::optional<std::string_view> name = std::nullopt);

    // "Reality · tcp · xtls-rprx-vision"
    std::string summary() const;
};

} // namespace keln
