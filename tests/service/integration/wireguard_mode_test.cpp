// Mode "wg" through Debian's WireGuard tools. These tests need root, so the
// service runs in a network namespace of its own and the machine's interfaces
// stay untouched.
#include "required_programs.hpp"
#include "running_service.hpp"

#include <gtest/gtest.h>
#include <keln/base64.hpp>
#include <unistd.h>

using namespace keln::service::test;

namespace {

namespace programs = keln::testing::programs;

// Root and read/write access to /dev/net/tun are both needed to create the tunnel.
bool tunnelsAllowed()
{
    return ::geteuid() == 0 && ::access("/dev/net/tun", R_OK | W_OK) == 0;
}

// Skips the test when tunnels are unavailable, then requires the named tools. The macro's second
// statement runs only when the skip did not return.
#define SKIP_WITHOUT_TUNNELS()                                                                                         \
    if (!tunnelsAllowed())                                                                                             \
        GTEST_SKIP() << "needs root and /dev/net/tun";                                                                 \
    REQUIRE_PROGRAMS(programs::wgQuick, programs::wg, programs::wireguardGo, programs::ip, programs::unshare)

std::string status(const RunningService& service)
{
    const auto reply = service.request("STATUS\n");
    // The size check covers the substr below: "OK \n" has size 4 and decodes an empty substring.
    // Unlike the sb test's status, this one does not check for a trailing LF.
    if (reply.size() < 4 || reply.rfind("OK ", 0) != 0)
        return "bad reply: " + reply;
    return keln::base64::decode(reply.substr(3, reply.size() - 4)).value_or("bad base64");
}

// A fixed configuration whose peer address is never expected to answer. The tests check only that
// the interface comes up and goes down.
const char* config = "[Interface]\n"
                     "PrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n"
                     "Address = 10.77.0.2/32\n"
                     "\n"
                     "[Peer]\n"
                     "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                     "AllowedIPs = 10.77.0.0/24\n"
                     "Endpoint = 192.0.2.1:51820\n";

} // namespace

TEST(WireguardMode, BringsTheTunnelUpAndDown)
{
    SKIP_WITHOUT_TUNNELS();
    RunningService service({.trustAnyClient = true});
    ASSERT_EQ(status(service), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
    EXPECT_EQ(service.request("CONNECT wg " + keln::base64::encode(config) + "\n"), "OK\n");
    // Only mode and up are compared, since the lines that follow depend on the tool's live
    // counters.
    EXPECT_EQ(status(service).substr(0, 13), "mode=wg\nup=1\n");
    EXPECT_EQ(service.request("DISCONNECT\n"), "OK\n");
    EXPECT_EQ(status(service), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
}

TEST(WireguardMode, ReportsTheToolsRefusal)
{
    SKIP_WITHOUT_TUNNELS();
    RunningService service({.trustAnyClient = true});
    const auto reply = service.request("CONNECT wg " + keln::base64::encode("[Interface]\nPrivateKey = nonsense\n") + "\n");
    // Only the prefix is fixed: the tool's own output follows the exit code.
    EXPECT_EQ(reply.rfind("ERR wireguard.exe завершился с кодом 1: ", 0), 0u) << reply;
    EXPECT_EQ(status(service).substr(0, 15), "mode=none\nup=0\n");
}

TEST(WireguardMode, AConnectReplacesATunnelThatIsStillUp)
{
    // The second connect must find the first tunnel in the service's own
    // network namespace and remove it, or the tool refuses the name.
    SKIP_WITHOUT_TUNNELS();
    RunningService service({.trustAnyClient = true});
    const std::string connect = "CONNECT wg " + keln::base64::encode(config) + "\n";
    ASSERT_EQ(service.request(connect), "OK\n");
    // Connecting again with the tunnel still up must also succeed.
    EXPECT_EQ(service.request(connect), "OK\n");
    EXPECT_EQ(status(service).substr(0, 13), "mode=wg\nup=1\n");
    EXPECT_EQ(service.request("DISCONNECT\n"), "OK\n");
    EXPECT_EQ(status(service), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
}
