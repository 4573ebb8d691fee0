#pragma once
// Why a server's TCP port can or cannot be reached: written into the engine's
// diagnostic log before every attempt.
#include "netcheck/tcp_connector.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

enum class Reach { ok, unresolved, blocked };

std::string_view toString(Reach reach); // "Reach.ok", ...

struct ReachResult {
    Reach reach = Reach::blocked;
    // "connected", "empty host", "dns", "timeout", "permission denied",
    // "connection refused", "no route" or "socket error".
    std::string detail;
    std::int64_t elapsedMs = 0;
    std::optional<int> osCode;

    static ReachResult fromOutcome(const TcpConnectOutcome& outcome, std::int64_t elapsedMs);
};

} // namespace keln
