/*
 * Checks which IPv6 address strings Ipv6Addresses::anyGlobal treats as global: link-local,
 * unique-local and loopback never count, in either letter case.
 */
#include "netcheck/ipv6_addresses.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

TEST(Ipv6Addresses, OnlyGlobalAddressesCount)
{
    EXPECT_FALSE(Ipv6Addresses::anyGlobal({}));
    EXPECT_FALSE(Ipv6Addresses::anyGlobal({"fe80::1", "FE80::abcd", "fd00::5", "fc12::1", "::1"}));
    EXPECT_TRUE(Ipv6Addresses::anyGlobal({"fe80::1", "2001:db8::7"}));
    EXPECT_TRUE(Ipv6Addresses::anyGlobal({"2A00:1450::1"}));
}

} // namespace
} // namespace keln
