#pragma once
#include <string_view>

namespace keln {

// Dotted-quad IPv4 without leading zeros.
bool isIpv4Address(std::string_view text);
// IPv6 text form, with "::" and an optional trailing IPv4 part; no zone.
bool isIpv6Address(std::string_view text);

} // namespace keln
