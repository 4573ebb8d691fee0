/*
 * Converts routing modes to and from their stored names and gives the Russian labels for the
 * choice.
 */
#include "documents/routing_mode.hpp"

namespace keln {

std::string_view name(RoutingMode mode)
{
    // Any value other than everything reads as ruDirect.
    return mode == RoutingMode::everything ? "everything" : "ruDirect";
}

std::string toString(RoutingMode mode)
{
    return "RoutingMode." + std::string(name(mode));
}

std::string_view title(RoutingMode mode)
{
    return mode == RoutingMode::everything ? "Весь трафик через VPN" : "Российские сайты напрямую";
}

std::optional<RoutingMode> routingModeNamed(std::string_view value)
{
    // Exact, case-sensitive match: "everything" gives its mode, "Everything" gives nothing.
    for (const RoutingMode mode : {RoutingMode::everything, RoutingMode::ruDirect})
        if (value == name(mode))
            return mode;
    return std::nullopt;
}

} // namespace keln
