/*
 * Abstract time source that gives monotonic milliseconds for intervals, Unix seconds, and the
 * local date and time as separate fields.
 */
#pragma once
#include <cstdint>

namespace keln::service {

struct LocalTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t tickMilliseconds() = 0; // monotonic
    virtual std::int64_t unixSeconds() = 0;
    virtual LocalTime localTime() = 0;
};

} // namespace keln::service
