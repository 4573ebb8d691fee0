#include "netcheck/traffic_meter.hpp"

namespace keln {
namespace {

// Closer samples come from bursts of notifications and give noisy rates.
constexpr double minimumInterval = 0.2;

double mbps(std::int64_t bytes, double seconds)
{
    return double(bytes) * 8.0 / seconds / 1'000'000.0;
}

} // namespace

void TrafficMeter::forget()
{
    _lastRx.reset();
    _lastTx.reset();
    _lastAt.reset();
}

void TrafficMeter::sample(bool connected, Duration at, std::int64_t rx, std::int64_t tx)
{
    if (!connected || rx < 0 || tx < 0) {
        forget();
        rxMbps = txMbps = 0;
        valid = false;
        return;
    }
    if (_lastAt && *_lastAt < at && rx >= *_lastRx && tx >= *_lastTx) {
        const double dt = std::chrono::duration<double>(at - *_lastAt).count();
        if (dt < minimumInterval)
            return;
        rxMbps = mbps(rx - *_lastRx, dt);
        txMbps = mbps(tx - *_lastTx, dt);
        valid = true;
    } else {
        // First reading, a new tunnel with reset counters, or a clock that
        // did not advance: start over from this reading.
        rxMbps = txMbps = 0;
        valid = false;
    }
    _lastRx = rx;
    _lastTx = tx;
    _lastAt = at;
}

} // namespace keln
