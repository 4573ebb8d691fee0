/*
 * Assembles the service's CONNECT line from a profile. Profiles that need an Xray upstream get the
 * mode word "sbx" followed by the Base64 Xray document, others "sb"; the Base64 sing-box document
 * always follows.
 */
#include "documents/connect_request.hpp"

#include "documents/singbox_config.hpp"
#include "documents/xray_config.hpp"
#include "profiles/tunnel_profile.hpp"

#include <keln/base64.hpp>

namespace keln {

std::string serviceArguments(const TunnelProfile& profile)
{
    if (!profile.needsXrayUpstream())
        return "sb";
    return "sbx " + base64::encode(XrayConfig::buildUpstream(profile));
}

std::string servicePayload(const TunnelProfile& profile, const RoutingOptions& options, const RuntimePaths& paths)
{
    // The same needsXrayUpstream answer picks the mode word and makes the sing-box proxy a local
    // SOCKS outbound, so both halves of the line describe one setup.
    return SingboxConfig::build(profile, options, profile.needsXrayUpstream(), paths);
}

std::string connectRequestLine(const TunnelProfile& profile, const RoutingOptions& options,
                               const RuntimePaths& paths)
{
    return "CONNECT " + serviceArguments(profile) + " " + base64::encode(servicePayload(profile, options, paths));
}

} // namespace keln
