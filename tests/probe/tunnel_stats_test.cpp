/*
 * Checks TunnelStats::parse on the tunnel's "key=value" status text, along with
 * TunnelStats::connected and formatBytes. Parsing trims keys and values and lets later lines win.
 * It ignores lines with no key or no "=", and reads malformed or out-of-range numbers as zero or
 * as no handshake.
 */
#include "netcheck/tunnel_stats.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

using namespace std::chrono_literals;

// Turns Unix seconds into a time point of TunnelStats::Clock, so connected can be tested at exact
// moments.
TunnelStats::Clock::time_point at(std::int64_t unixSeconds)
{
    return TunnelStats::Clock::time_point(std::chrono::seconds(unixSeconds));
}

TEST(TunnelStats, WireGuardUpWithoutHandshakeOrEndpointIsNotConnected)
{
    const auto s = TunnelStats::parse("mode=wg\nup=1\nrx=10\ntx=20\nhandshake=0\nendpoint=\nkillswitch=0\nblocked=0\n");
    EXPECT_TRUE(s.up);
    EXPECT_EQ(s.rx, 10);
    EXPECT_EQ(s.tx, 20);
    EXPECT_FALSE(s.lastHandshake);
    EXPECT_FALSE(s.endpoint);
    EXPECT_FALSE(s.connected());
}

TEST(TunnelStats, DownBodyHasZeroCountersButKeepsKillSwitchLines)
{
    // With up=0 the counters and handshake are dropped even though the text gives them. killswitch
    // and blocked are still read.
    const auto s = TunnelStats::parse("mode=sb\nup=0\nrx=5\ntx=6\nhandshake=1700000000\nkillswitch=1\nblocked=1\n");
    EXPECT_FALSE(s.up);
    EXPECT_EQ(s.rx, 0);
    EXPECT_EQ(s.tx, 0);
    EXPECT_FALSE(s.lastHandshake);
    EXPECT_TRUE(s.killSwitch);
    EXPECT_TRUE(s.blocked);
}

TEST(TunnelStats, HandshakeIsFreshBelow180Seconds)
{
    const auto s = TunnelStats::parse("mode=wg\nup=1\nhandshake=1700000000\nendpoint=203.0.113.5:51820\n");
    ASSERT_TRUE(s.lastHandshake);
    EXPECT_EQ(*s.endpoint, "203.0.113.5:51820");
    // A handshake is fresh for fewer than 180 seconds: 179 connects, 180 does not.
    EXPECT_TRUE(s.connected(at(1700000000 + 179)));
    EXPECT_FALSE(s.connected(at(1700000000 + 180)));
}

TEST(TunnelStats, KeysAndValuesAreTrimmedAndLaterLinesWin)
{
    const auto s = TunnelStats::parse("\xEF\xBB\xBFmode=sb\r\n up = 1 \r\n  rx  =  42 \nrx=43\n=7\nnoequals\n");
    EXPECT_TRUE(s.up);
    EXPECT_EQ(s.rx, 43);
    EXPECT_EQ(s.tx, 0);
}

TEST(TunnelStats, MalformedNumbersReadAsZeroOrNoHandshake)
{
    struct Case {
        const char* text;
        std::int64_t rx;
        bool handshake;
    };
    // 9223372036 seconds still fits the clock's nanosecond count, while 99999999999 does not.
    // "up=1" with no newline is still parsed, so the last line needs no terminator.
    const Case cases[] = {
        {"up=1\nrx=abc\nhandshake=xyz\n", 0, false},
        {"up=1\nrx=12x\nhandshake=-5\n", 0, false},
        {"up=1\nrx=99999999999999999999999\nhandshake=99999999999999999\n", 0, false},
        {"up=1\nrx=7\nhandshake=1\n", 7, true},
        // Past what the clock can hold (nanosecond ticks end in 2262).
        {"up=1\nrx=7\nhandshake=99999999999\n", 7, false},
        {"up=1\nhandshake=9223372036\n", 0, true},
        {"", 0, false},
        {"  \n\n", 0, false},
        {"up=1", 0, false},
    };
    for (const auto& c : cases) {
        const auto s = TunnelStats::parse(c.text);
        EXPECT_EQ(s.rx, c.rx) << c.text;
        EXPECT_EQ(bool(s.lastHandshake), c.handshake) << c.text;
    }
    EXPECT_TRUE(TunnelStats::parse("up=1").up);
    EXPECT_FALSE(TunnelStats::parse("up=true\n").up);
}

TEST(TunnelStats, FormatBytes)
{
    // Below 1024 the byte count is shown exactly. In larger units, values under 10 get two
    // decimals and 100 or more get none, e.g. 1536 is "1.50 KB" and 150 GB has no decimals. TB is
    // the largest unit, so 2048 TB stays in TB.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {100 * 1024, "100 KB"},
        {1024 * 1024, "1.00 MB"},
        {150LL * 1024 * 1024 * 1024, "150 GB"},
        {5LL * 1024 * 1024 * 1024 * 1024, "5.00 TB"},
        {2048LL * 1024 * 1024 * 1024 * 1024, "2048 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(TunnelStats::formatBytes(bytes), text) << bytes;
}

} // namespace
} // namespace keln
