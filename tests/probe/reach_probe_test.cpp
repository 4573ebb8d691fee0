/*
 * Exercises ReachProbe against a real loopback listener, a closed port, and unresolvable and empty
 * hosts. Inside a private network namespace it also tests a route into a TUN device nobody reads
 * and an address with no route, and checks Ipv6Addresses::hasGlobal there. describe flattens a
 * result into one string, so a single comparison checks reach, detail and OS code together.
 * Namespace tests are skipped when inPrivateNetwork returns none.
 */
#include "netcheck/ipv6_addresses.hpp"
#include "netcheck/reach_probe.hpp"

#include "loopback_listener.hpp"
#include "private_network.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackListener;

const char* const noNamespace = "needs root and a private network namespace (unshare)";

// Produces the reach name, the detail, then the OS code or "none", e.g. "Reach.blocked connection
// refused 111".
std::string describe(const ReachResult& r)
{
    return std::string(toString(r.reach)) + " " + r.detail + " " + (r.osCode ? std::to_string(*r.osCode) : "none");
}

TEST(ReachProbe, ListenerIsReachedAndTimed)
{
    LoopbackListener listener;
    const auto r = ReachProbe::inspect("127.0.0.1", listener.port());
    EXPECT_EQ(describe(r), "Reach.ok connected none");
    EXPECT_GE(ReachProbe::tcpLatency("localhost", listener.port()), 0);
}

TEST(ReachProbe, RefusedPortCarriesTheOsCode)
{
    const auto port = LoopbackListener::closedPort();
    EXPECT_EQ(describe(ReachProbe::inspect("127.0.0.1", port)), "Reach.blocked connection refused 111");
    EXPECT_EQ(ReachProbe::tcpLatency("127.0.0.1", port), -1);
}

TEST(ReachProbe, UnresolvableAndEmptyHosts)
{
    const auto r = ReachProbe::inspect("no-such-host.invalid", 443);
    EXPECT_EQ(r.reach, Reach::unresolved);
    EXPECT_EQ(r.detail, "dns");
    EXPECT_EQ(describe(ReachProbe::inspect("", 443)), "Reach.unresolved empty host none");
    EXPECT_EQ(ReachProbe::tcpLatency("", 443), -1);
}

TEST(ReachProbe, SilentRouteTimesOutAndMissingRouteIsNoRoute)
{
    // A TUN device nobody reads swallows every packet: the connect never
    // completes. The address outside every route has no route at all.
    const auto result = testing::inPrivateNetwork(
        {{"link", "set", "lo", "up"},
         {"tuntap", "add", "dev", "sink0", "mode", "tun"},
         {"link", "set", "sink0", "up"},
         {"addr", "add", "10.99.0.1/24", "dev", "sink0"},
         {"route", "add", "203.0.113.0/24", "dev", "sink0"}},
        [] {
            // The silent connect must use the full 400 ms rather than fail early. The unrouted one
            // fails at once with an OS code. tcpLatency reports -1 when its 200 ms run out.
            const auto silent = ReachProbe::inspect("203.0.113.9", 443, 400ms);
            const auto elsewhere = ReachProbe::inspect("198.51.100.9", 443, 400ms);
            return describe(silent) + (silent.elapsedMs >= 400 ? " waited" : " early") + "|" + describe(elsewhere)
                + "|" + std::to_string(ReachProbe::tcpLatency("203.0.113.9", 443, 200ms));
        });
    if (!result)
        GTEST_SKIP() << noNamespace;
    EXPECT_EQ(*result, "Reach.blocked timeout none waited|Reach.blocked no route 101|-1");
}

TEST(Ipv6Addresses, OnlyAGlobalAddressOnAnInterfaceCounts)
{
    // With only fe80:: and fd00:: addresses the result is "none". The second namespace adds
    // 2001:db8::5, and then the result is "global".
    const auto result = testing::inPrivateNetwork(
        {{"link", "set", "lo", "up"},
         {"tuntap", "add", "dev", "v6test", "mode", "tun"},
         {"link", "set", "v6test", "up"},
         {"addr", "add", "10.98.0.1/24", "dev", "v6test"},
         {"-6", "addr", "add", "fe80::5/64", "dev", "v6test", "nodad"},
         {"-6", "addr", "add", "fd00::5/64", "dev", "v6test", "nodad"}},
        [] { return std::string(Ipv6Addresses::hasGlobal() ? "global" : "none"); });
    if (!result)
        GTEST_SKIP() << noNamespace;
    EXPECT_EQ(*result, "none");

    const auto withGlobal = testing::inPrivateNetwork(
        {{"tuntap", "add", "dev", "v6test", "mode", "tun"},
         {"link", "set", "v6test", "up"},
         {"-6", "addr", "add", "fd00::5/64", "dev", "v6test", "nodad"},
         {"-6", "addr", "add", "2001:db8::5/64", "dev", "v6test", "nodad"}},
        [] { return std::string(Ipv6Addresses::hasGlobal() ? "global" : "none"); });
    // The first namespace was made, so this one is required rather than skipped.
    ASSERT_TRUE(withGlobal);
    EXPECT_EQ(*withGlobal, "global");
}

} // namespace
} // namespace keln
