/*
 * Maps each TunnelKind to its word, its debug form and its stored file extension; any value other
 * than wireguard takes the vless branch.
 */
#include "profiles/tunnel_kind.hpp"

namespace keln {

std::string_view name(TunnelKind kind)
{
    return kind == TunnelKind::wireguard ? "wireguard" : "vless";
}

std::string toString(TunnelKind kind)
{
    return "TunnelKind." + std::string(name(kind));
}

std::string_view fileExtension(TunnelKind kind)
{
    return kind == TunnelKind::wireguard ? ".conf" : ".vless";
}

} // namespace keln
