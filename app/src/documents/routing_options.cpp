/*
 * A custom server that trims to nothing counts as absent, so "  " yields defaultDnsServer.
 */
#include "documents/routing_options.hpp"

#include <keln/text.hpp>

namespace keln {

std::string RoutingOptions::dnsServer() const
{
    const std::string_view custom = customDns ? text::trim(*customDns) : std::string_view();
    return custom.empty() ? std::string(defaultDnsServer) : std::string(custom);
}

} // namespace keln
