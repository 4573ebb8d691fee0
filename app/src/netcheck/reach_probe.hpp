#pragma once
// Blocking TCP measurements outside the tunnel; the asynchronous network
// probe runs them on worker threads, the command-line client directly.
#include "netcheck/reach_result.hpp"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace keln {

class ReachProbe {
public:
    static constexpr std::chrono::milliseconds reachLimit{4000};
    static constexpr std::chrono::milliseconds latencyLimit{3000};

    static ReachResult inspect(std::string_view host, int port, std::chrono::milliseconds limit = reachLimit);

    // Connect time in milliseconds, or -1 for any failure.
    static int tcpLatency(std::string_view host, int port, std::chrono::milliseconds limit = latencyLimit);
};

} // namespace keln
