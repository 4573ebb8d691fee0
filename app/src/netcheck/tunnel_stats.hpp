#pragma once
// The parsed body of the service's STATUS reply. `connected` is the one rule
// the whole application uses to decide that a tunnel is really alive.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

class TunnelStats {
public:
    using Clock = std::chrono::system_clock;

    // A handshake older than this means the peer stopped answering.
    static constexpr std::chrono::seconds freshHandshakeAge{180};

    bool up = false;
    std::optional<std::string> endpoint;
    std::optional<Clock::time_point> lastHandshake;
    std::int64_t rx = 0;
    std::int64_t tx = 0;
    // Kill-switch lines appended by the service; the engine reads them.
    bool killSwitch = false;
    bool blocked = false;

    bool handshakeFresh(Clock::time_point now = Clock::now()) const;
    bool connected(Clock::time_point now = Clock::now()) const { return up && handshakeFresh(now); }

    // Never throws: malformed numbers read as 0 or as no handshake.
    static TunnelStats parse(std::string_view text);

    // 512 B, 1.50 KB, 150 GB: two decimals below 100, none from 100 on.
    static std::string formatBytes(std::int64_t bytes);
};

} // namespace keln
