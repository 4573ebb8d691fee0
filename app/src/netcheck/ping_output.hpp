#pragma once
// Reading the system `ping` command: which hosts may be handed to it and the
// round-trip time in its (English or Russian) output.
#include <optional>
#include <string_view>

namespace keln {

class PingOutput {
public:
    // The host comes from a link or a WireGuard file: only a host name or an
    // IP literal is accepted, never anything the command could read as an
    // option.
    static bool isAcceptableHost(std::string_view host);

    // The first "time=23ms", "time<1ms", "время=23мс" (any letter case) or
    // iputils' "time=0.045 ms" in UTF-8 output; fractions round up so that a
    // sub-millisecond reply reads as 1. None when no such reading exists.
    static std::optional<int> latencyMs(std::string_view utf8Output);
};

} // namespace keln
