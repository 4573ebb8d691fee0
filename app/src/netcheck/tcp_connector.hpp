#pragma once
// One TCP connection attempt with a time limit, closed as soon as it is made.
// Implemented once per platform (app/platform/*/netcheck/tcp_connector.cpp).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keln {

struct TcpConnectOutcome {
    enum class Kind { connected, resolveFailed, socketError, timedOut };
    Kind kind = Kind::socketError;
    // The operating system's error code, when the failure carried one.
    std::optional<int> osCode;
    // Short lower-case English text for the diagnostic log.
    std::string message;
};

class TcpConnector {
public:
    // Blocks for at most `limit` once the name is resolved; every address of
    // the name is tried in turn within that limit.
    static TcpConnectOutcome connect(std::string_view host, std::uint16_t port, std::chrono::milliseconds limit);
};

} // namespace keln
