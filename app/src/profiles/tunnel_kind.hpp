#pragma once
#include <string>
#include <string_view>

namespace keln {

enum class TunnelKind { wireguard, vless };

std::string_view name(TunnelKind kind);
// "TunnelKind.wireguard"
std::string toString(TunnelKind kind);
// The extension under which the configuration store keeps such profiles.
std::string_view fileExtension(TunnelKind kind);

} // namespace keln
