/*
 * Checks TrafficMeter, which turns cumulative receive and transmit byte counters, sampled over
 * time, into rates in megabits per second. It also covers the cases where the meter starts over
 * instead of reporting a rate.
 */
#include "netcheck/traffic_meter.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

using namespace std::chrono_literals;

TEST(TrafficMeter, RatesFromTwoReadingsOneSecondApart)
{
    TrafficMeter m;
    // The first sample only primes the meter. Next, 1,250,000 bytes in one second is 10,000,000
    // bits, so 10 Mbps; 125,000 bytes gives 1 Mbps.
    m.sample(true, 10s, 1000, 2000);
    EXPECT_FALSE(m.valid);
    m.sample(true, 11s, 1000 + 1'250'000, 2000 + 125'000);
    EXPECT_TRUE(m.valid);
    EXPECT_DOUBLE_EQ(m.rxMbps, 10.0);
    EXPECT_DOUBLE_EQ(m.txMbps, 1.0);
}

TEST(TrafficMeter, ReadingsUnderTwoTenthsOfASecondAreIgnored)
{
    TrafficMeter m;
    m.sample(true, 10s, 0, 0);
    m.sample(true, 11s, 1'250'000, 0);
    ASSERT_DOUBLE_EQ(m.rxMbps, 10.0);
    // This reading comes 100 ms after the last accepted one, under 0.2 s, so it is dropped. The 12
    // s sample is then compared with the 11 s one: 1,250,000 bytes in 1 s.
    m.sample(true, 11s + 100ms, 9'000'000, 0);
    EXPECT_TRUE(m.valid);
    EXPECT_DOUBLE_EQ(m.rxMbps, 10.0);
    // The ignored reading did not become the previous sample.
    m.sample(true, 12s, 2'500'000, 0);
    EXPECT_DOUBLE_EQ(m.rxMbps, 10.0);
}

TEST(TrafficMeter, CountersGoingDownStartOver)
{
    TrafficMeter m;
    m.sample(true, 1s, 5'000'000, 5'000'000);
    m.sample(true, 2s, 6'250'000, 5'000'000);
    ASSERT_TRUE(m.valid);
    m.sample(true, 3s, 100, 100);
    EXPECT_FALSE(m.valid);
    EXPECT_EQ(m.rxMbps, 0);
    m.sample(true, 4s, 100 + 1'250'000, 100);
    EXPECT_TRUE(m.valid);
    EXPECT_DOUBLE_EQ(m.rxMbps, 10.0);
}

TEST(TrafficMeter, DisconnectedNegativeOrStalledClockResets)
{
    TrafficMeter m;
    m.sample(true, 1s, 0, 0);
    m.sample(true, 2s, 1'250'000, 0);
    ASSERT_TRUE(m.valid);
    m.sample(false, 3s, 2'500'000, 0);
    EXPECT_FALSE(m.valid);
    EXPECT_EQ(m.rxMbps, 0);
    m.sample(true, 4s, 2'500'000, 0);
    EXPECT_FALSE(m.valid) << "first reading after a reset only primes the meter";
    m.sample(true, 4s, 3'750'000, 0);
    EXPECT_FALSE(m.valid) << "a clock that did not advance starts over";
    m.sample(true, 5s, -1, 0);
    EXPECT_FALSE(m.valid);
    m.sample(true, 6s, 10, 0);
    EXPECT_FALSE(m.valid);
}

} // namespace
} // namespace keln
