/*
 * Windows implementation of the abstract clock, with each reading taken from a system call.
 */
#pragma once
#include "../../src/clock.hpp"

namespace keln::service::win32 {

class Win32Clock : public Clock {
public:
    std::uint64_t tickMilliseconds() override;
    std::int64_t unixSeconds() override;
    LocalTime localTime() override;
};

} // namespace keln::service::win32
