#pragma once
#include <string>

namespace keln {

class TunnelProfile;
struct RoutingOptions;
class RuntimePaths;

// The mode word of the service's CONNECT request, and for VLESS over XHTTP
// also the Base64 of the Xray upstream document. Throws ConfigParseException.
std::string serviceArguments(const TunnelProfile& profile);

// The sing-box document for `profile` under `options`. Throws
// ConfigParseException.
std::string servicePayload(const TunnelProfile& profile, const RoutingOptions& options, const RuntimePaths& paths);

// The service's CONNECT request line for one attempt, without its line feed:
// "CONNECT " + service arguments + " " + Base64 of the sing-box document.
// Throws ConfigParseException.
std::string connectRequestLine(const TunnelProfile& profile, const RoutingOptions& options,
                               const RuntimePaths& paths);

} // namespace keln
