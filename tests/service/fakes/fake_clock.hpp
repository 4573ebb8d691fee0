/*
 * A Clock whose tick, Unix time and local time are public fields that tests set and the service
 * reads back.
 */
#pragma once
#include "clock.hpp"

namespace keln::service::test {

class FakeClock : public Clock {
public:
    std::uint64_t tickMilliseconds() override { return tick; }
    std::int64_t unixSeconds() override { return unix; }
    LocalTime localTime() override { return local; }

    std::uint64_t tick = 1000;
    std::int64_t unix = 1700000000;
    LocalTime local{2024, 3, 5, 7, 8, 9};
};

} // namespace keln::service::test
