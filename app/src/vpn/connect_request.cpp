/*
 * Joins a profile's service arguments and the Base64 of its payload into one CONNECT line. The
 * encoding keeps spaces and line feeds out of the payload.
 */
#include "vpn/connect_request.hpp"

#include "vpn/tunnel_profile.hpp"

#include <keln/base64.hpp>

namespace keln {

std::string connectRequestLine(const TunnelProfile& profile, const RoutingOptions& options,
                               const RuntimePaths& paths)
{
    return "CONNECT " + profile.serviceArguments() + " " + base64::encode(profile.servicePayload(options, paths));
}

} // namespace keln
