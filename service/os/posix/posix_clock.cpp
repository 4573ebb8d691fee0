/*
 * Reads the system clocks: a millisecond tick from CLOCK_BOOTTIME, which keeps counting through
 * suspend, Unix seconds, and the local calendar time.
 */
#include "posix_clock.hpp"

#include <time.h>

namespace keln::service::posix {

std::uint64_t PosixClock::tickMilliseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    // For example, 12 s and 345,678,901 ns give 12345 ms.
    return std::uint64_t(ts.tv_sec) * 1000 + std::uint64_t(ts.tv_nsec / 1000000);
}

std::int64_t PosixClock::unixSeconds() { return std::int64_t(::time(nullptr)); }

LocalTime PosixClock::localTime()
{
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    return {unsigned(local.tm_year + 1900), unsigned(local.tm_mon + 1), unsigned(local.tm_mday),
            unsigned(local.tm_hour), unsigned(local.tm_min), unsigned(local.tm_sec)};
}

} // namespace keln::service::posix
