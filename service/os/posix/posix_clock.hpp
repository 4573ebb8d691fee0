/*
 * The POSIX Clock, whose three readings come from the system's time functions.
 */
#pragma once
#include "../../src/clock.hpp"

namespace keln::service::posix {

class PosixClock : public Clock {
public:
    std::uint64_t tickMilliseconds() override;
    std::int64_t unixSeconds() override;
    LocalTime localTime() override;
};

} // namespace keln::service::posix
