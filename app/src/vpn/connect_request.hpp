#pragma once
#include <string>

namespace keln {

class TunnelProfile;
struct RoutingOptions;
class RuntimePaths;

// The service's CONNECT request line for one attempt, without its line feed:
// "CONNECT " + service arguments + " " + Base64 of the sing-box document.
// Throws ConfigParseException.
std::string connectRequestLine(const TunnelProfile& profile, const RoutingOptions& options,
                               const RuntimePaths& paths);

} // namespace keln
