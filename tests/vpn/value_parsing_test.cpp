/*
 * Checks the integer literal parser and the text tests for IPv4 and IPv6 addresses.
 */
#include <profiles/integer_literal.hpp>
#include <profiles/ip_address.hpp>

#include <gtest/gtest.h>

using namespace keln;

TEST(IntegerLiteral, ReadsDecimalAndHexWithASign)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},
        {"1420", 1420},
        {"+25", 25},
        {"-7", -7},
        {"0x1F", 31},
        {"0Xff", 255},
        {"-0x10", -16},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {"1f", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"--1", std::nullopt},
    };
    // An optional sign comes first, then decimal or 0x/0X hex. The full int64 range is accepted,
    // including INT64_MIN. Overflow, empty digits, whitespace and hex letters without the prefix
    // give no value.
    for (const auto& c : cases)
        EXPECT_EQ(parseIntegerLiteral(c.text), c.value) << c.text;
}

TEST(IpAddress, TellsAddressesFromHostNames)
{
    for (const char* v4 : {"0.0.0.0", "203.0.113.7", "255.255.255.255"})
        EXPECT_TRUE(isIpv4Address(v4)) << v4;
    // IPv4 needs four decimal octets up to 255, with no leading zeros or stray characters.
    for (const char* not4 : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "01.2.3.4", "1..2.3", "1.2.3.4 ", "a.b.c.d", ""})
        EXPECT_FALSE(isIpv4Address(not4)) << not4;
    for (const char* v6 : {"::", "::1", "2001:db8::5", "2001:DB8:0:0:0:0:0:1", "fe80::", "::ffff:192.0.2.1",
                           "1:2:3:4:5:6:7::", "1:2:3:4:5:6:1.2.3.4"})
        EXPECT_TRUE(isIpv6Address(v6)) << v6;
    // IPv6 allows one :: and a dotted IPv4 tail in place of the last two groups; brackets and zone
    // suffixes are rejected.
    for (const char* not6 : {"", ":", ":::", "1::2::3", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "12345::",
                             "g::1", "1:", ":1", "::1.2.3", "1:2:3:4:5:6:7:1.2.3.4", "[::1]", "fe80::1%eth0"})
        EXPECT_FALSE(isIpv6Address(not6)) << not6;
}
