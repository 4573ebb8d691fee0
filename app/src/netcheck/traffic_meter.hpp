#pragma once
// Turns consecutive counter readings into receive and send rates (Mbit/s)
// for the connection screen and the speed chart.
#include <chrono>
#include <cstdint>
#include <optional>

namespace keln {

class TrafficMeter {
public:
    // Time on a monotonic stopwatch started with the application.
    using Duration = std::chrono::steady_clock::duration;

    double rxMbps = 0;
    double txMbps = 0;
    bool valid = false;

    void sample(bool connected, Duration at, std::int64_t rx, std::int64_t tx);

private:
    void forget();

    std::optional<std::int64_t> _lastRx;
    std::optional<std::int64_t> _lastTx;
    std::optional<Duration> _lastAt;
};

} // namespace keln
