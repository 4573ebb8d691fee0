// The kill switch, the TUN counters and the WireGuard status against the real
// kernel, each inside private network namespaces.
#include "network_namespaces.hpp"
#include "required_programs.hpp"
#include "running_service.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <keln/base64.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

using namespace keln::service::test;
namespace programs = keln::testing::programs;

namespace {

// The reply must start with "OK " and end in one trailing character, the newline. substr(3, size -
// 4) keeps only the base64 between them: an 8-character reply yields its four middle characters.
std::string status(const RunningService& service)
{
    const auto reply = service.request("STATUS\n");
    if (reply.size() < 4 || reply.rfind("OK ", 0) != 0)
        return "bad reply: " + reply;
    return keln::base64::decode(reply.substr(3, reply.size() - 4)).value_or("bad base64");
}

// Splits each line at the first '=', so values may contain '='. Lines without one are skipped, and
// a later duplicate key overwrites an earlier one.
std::map<std::string, std::string> fields(const std::string& text)
{
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    return out;
}

std::string document(const nlohmann::json& standIn, bool xray = false)
{
    nlohmann::json doc = xray
        ? nlohmann::json{{"inbounds", {{{"protocol", "socks"}, {"listen", "127.0.0.1"}, {"port", 17891}}}}}
        : nlohmann::json{{"inbounds", {{{"type", "tun"}, {"interface_name", "keln-tun"}}}}};
    doc["standIn"] = standIn;
    return doc.dump();
}

// Asks the stand-in engine to connect to address:port from inside itself.
std::string probe(const std::filesystem::path& control, const std::string& address, int port)
{
    // Sends one "address port" line to the Unix socket at control and returns at most 15 bytes of
    // the reply, waiting up to 10 s. An empty string means no reply came in time.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::strncpy(at.sun_path, control.c_str(), sizeof at.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return "no probe";
    }
    const std::string line = address + " " + std::to_string(port) + "\n";
    [[maybe_unused]] const auto w = ::write(fd, line.data(), line.size());
    char reply[16] = {};
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) == 1)
        [[maybe_unused]] const auto r = ::read(fd, reply, sizeof reply - 1);
    ::close(fd);
    return reply;
}

pid_t pidFrom(const std::filesystem::path& file)
{
    // Yields 0 when the file is missing or does not start with a number.
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// An engine dying on its own: killed, and awaited until the kernel has ended it.
void crash(const std::filesystem::path& pidFile)
{
    const pid_t pid = pidFrom(pidFile);
    // A pidfd becomes readable once the process has ended, so polling it waits for the kill to
    // take effect without needing to be the parent that reaps it.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    ::kill(pid, SIGKILL);
    pollfd p{pidfd, POLLIN, 0};
    ::poll(&p, 1, 10000);
    ::close(pidfd);
}

// Skips unless running as root, then requires ip and nft. GTEST_SKIP returns from the test, so
// REQUIRE_PROGRAMS runs only when no skip happened.
#define SKIP_WITHOUT_NAMESPACES()                                                                                     \
    if (const auto why = namespacesUnavailable(); !why.empty())                                                        \
        GTEST_SKIP() << why;                                                                                           \
    REQUIRE_PROGRAMS(programs::ip, programs::nft)

} // namespace

TEST(KillSwitchPackets, BlockLetsOnlyTheEnginesOut)
{
    SKIP_WITHOUT_NAMESPACES();
    NetworkNamespaces net;
    net.listen(net.second(), "10.99.0.2", 8443);
    // The service runs in the first namespace and is given the engine group through
    // KELN_ENGINE_GID, while the listener sits in the second namespace.
    RunningService service({.trustAnyClient = true, .networkNamespace = net.first(), .engineGroup = "4242"});
    const auto control = service.root() / "xray.probe";
    const auto singboxPid = service.root() / "singbox.pid";

    // Checked before the block is raised, so a later refusal can only come from the kill switch.
    ASSERT_TRUE(net.plainConnect(net.first(), "10.99.0.2", 8443)) << "the two namespaces do not reach each other";
    ASSERT_EQ(service.request("KILLSWITCH on\n"), "OK\n");
    // CONNECT sbx takes two base64 configurations: the xray one carries the probe socket and the
    // tun one carries the pid file.
    ASSERT_EQ(service.request("CONNECT sbx " + keln::base64::encode(document({{"probe", control.string()}}, true)) + " "
                              + keln::base64::encode(document({{"pidFile", singboxPid.string()}})) + "\n"),
              "OK\n");
    ASSERT_EQ(fields(status(service))["up"], "1");

    // sing-box dies on its own; Xray, an engine the service started, stays.
    crash(singboxPid);
    EXPECT_EQ(status(service), "mode=sb\nup=0\nkillswitch=1\nblocked=1\n");

    // A plain root process without the engine group is refused, while the probe from inside the
    // xray engine still gets through.
    EXPECT_FALSE(net.plainConnect(net.first(), "10.99.0.2", 8443));
    EXPECT_EQ(probe(control, "10.99.0.2", 8443), "ok\n");

    EXPECT_EQ(service.request("KILLSWITCH off\n"), "OK\n");
    EXPECT_TRUE(net.plainConnect(net.first(), "10.99.0.2", 8443));
    std::string tables;
    // Turning the kill switch off must also remove the kelnvpn nftables table, not merely let
    // traffic pass.
    net.run(net.first(), "/usr/sbin/nft list tables", &tables);
    EXPECT_EQ(tables.find("kelnvpn"), std::string::npos);
}

TEST(KillSwitchPackets, EnginesWithoutTheirGroupAreBlockedToo)
{
    SKIP_WITHOUT_NAMESPACES();
    NetworkNamespaces net;
    net.listen(net.second(), "10.99.0.2", 8443);
    // No engineGroup is given here, so the service gets no KELN_ENGINE_GID.
    RunningService service({.trustAnyClient = true, .networkNamespace = net.first()});
    const auto control = service.root() / "xray.probe";
    const auto singboxPid = service.root() / "singbox.pid";
    service.request("KILLSWITCH on\n");
    ASSERT_EQ(service.request("CONNECT sbx " + keln::base64::encode(document({{"probe", control.string()}}, true)) + " "
                              + keln::base64::encode(document({{"pidFile", singboxPid.string()}})) + "\n"),
              "OK\n");
    status(service);
    crash(singboxPid);
    // On failure, the engine log from the data folder is printed to show why no block appeared.
    ASSERT_EQ(fields(status(service))["blocked"], "1") << std::ifstream(service.data() / "engine.log").rdbuf();
    // Only the group marks an engine: a root process of the service's is no exception.
    EXPECT_EQ(probe(control, "10.99.0.2", 8443), "fail\n");
    // DISCONNECT lifts the block as well, so a plain connect works again.
    EXPECT_EQ(service.request("DISCONNECT\n"), "OK\n");
    EXPECT_TRUE(net.plainConnect(net.first(), "10.99.0.2", 8443));
}

TEST(TunCounters, SingboxStatusReadsKelnTun)
{
    SKIP_WITHOUT_NAMESPACES();
    NetworkNamespaces net;
    RunningService service({.trustAnyClient = true, .networkNamespace = net.first()});
    // After CONNECT, an interface named keln-tun exists in the first namespace, since the next
    // commands address it.
    ASSERT_EQ(service.request("CONNECT sb " + keln::base64::encode(document({{"tun", "keln-tun"}})) + "\n"), "OK\n");
    ASSERT_TRUE(net.run(net.first(), "ip addr add 172.19.0.1/30 dev keln-tun"));
    ASSERT_TRUE(net.run(net.first(), "ip link set keln-tun up"));
    std::string pingOutput;
    // The ping's result is not checked; only the bytes it pushes through keln-tun matter, and its
    // output is printed if the counts fall short.
    net.run(net.first(), "ping -c 3 -i 0.2 -W 1 172.19.0.2", &pingOutput);

    // Status is read before and after the kernel's counters, so the kernel figures must lie
    // between the service's two readings.
    auto before = fields(status(service));
    std::string json;
    ASSERT_TRUE(net.run(net.first(), "ip -s -j link show dev keln-tun", &json));
    // ip -j prints a JSON array with one object per link, and stats64 holds the 64-bit counters.
    const auto stats = nlohmann::json::parse(json)[0]["stats64"];
    auto after = fields(status(service));

    const auto tx = stats["tx"]["bytes"].get<std::uint64_t>();
    const auto rx = stats["rx"]["bytes"].get<std::uint64_t>();
    EXPECT_GE(tx, 3u * 84) << pingOutput << json; // three echo requests went into the tunnel
    EXPECT_GE(rx, 3u * 84);                         // and came back out of it
    EXPECT_LE(std::stoull(before["tx"]), tx);
    EXPECT_GE(std::stoull(after["tx"]), tx);
    EXPECT_LE(std::stoull(before["rx"]), rx);
    EXPECT_GE(std::stoull(after["rx"]), rx);
    EXPECT_EQ(before["up"], "1");
}

TEST(TunCounters, FollowKelnTunComingAndGoing)
{
    SKIP_WITHOUT_NAMESPACES();
    NetworkNamespaces net;
    RunningService service({.trustAnyClient = true, .networkNamespace = net.first()});
    // An empty object sets no tun, so no keln-tun exists yet and tx reads 0.
    ASSERT_EQ(service.request("CONNECT sb " + keln::base64::encode(document(nlohmann::json::object())) + "\n"),
              "OK\n");
    ASSERT_EQ(fields(status(service))["tx"], "0");

    // An interface of that name appears after the service has looked and found none.
    ASSERT_TRUE(net.run(net.first(), "ip link add keln-tun type veth peer name keln-peer"));
    ASSERT_TRUE(net.run(net.first(), "ip addr add 172.19.0.1/30 dev keln-tun"));
    ASSERT_TRUE(net.run(net.first(), "ip link set keln-peer up"));
    ASSERT_TRUE(net.run(net.first(), "ip link set keln-tun up"));
    // Sending asks for the neighbour's address out of keln-tun at once.
    ASSERT_TRUE(net.run(net.first(), "bash -c 'echo probe > /dev/udp/172.19.0.2/9'"));
    std::string json;
    ASSERT_TRUE(net.run(net.first(), "ip -s -j link show dev keln-tun", &json));
    const auto sent = nlohmann::json::parse(json)[0]["stats64"]["tx"]["bytes"].get<std::uint64_t>();
    ASSERT_GT(sent, 0u) << json;
    // The service's figure is read after the kernel's, so it can only be equal or larger.
    EXPECT_GE(std::stoull(fields(status(service))["tx"]), sent);

    ASSERT_TRUE(net.run(net.first(), "ip link del keln-tun"));
    // Once the interface is deleted, the counter falls back to 0 instead of keeping its last
    // value.
    EXPECT_EQ(fields(status(service))["tx"], "0");
}

TEST(WireguardStatusLive, HandshakeAndCountersFromARealPeer)
{
    SKIP_WITHOUT_NAMESPACES();
    REQUIRE_PROGRAMS(programs::wg, programs::wgQuick, programs::wireguardGo);
    NetworkNamespaces net;
    std::string keyA, keyB, pubA, pubB;
    ASSERT_TRUE(shell("wg genkey", &keyA) && shell("wg genkey", &keyB));
    // pop_back drops the newline that wg prints after each key.
    keyA.pop_back();
    keyB.pop_back();
    ASSERT_TRUE(shell("echo " + keyA + " | wg pubkey", &pubA) && shell("echo " + keyB + " | wg pubkey", &pubB));
    pubA.pop_back();
    pubB.pop_back();

    // wg set reads the private key from a path, so it goes to a file that is deleted once the
    // interface is configured.
    const auto keyFile = std::filesystem::temp_directory_path() / ("keln-wg-" + net.second());
    std::ofstream(keyFile) << keyB << "\n";
    // wireguard-go creates the interface wgb in the second namespace, which then listens on 51820
    // and accepts the first side's key for 10.77.0.2.
    ASSERT_TRUE(net.run(net.second(), "wireguard-go wgb"));
    ASSERT_TRUE(net.run(net.second(), "wg set wgb private-key " + keyFile.string() + " listen-port 51820 peer " + pubA
                                          + " allowed-ips 10.77.0.2/32"));
    std::filesystem::remove(keyFile);
    ASSERT_TRUE(net.run(net.second(), "ip addr add 10.77.0.1/24 dev wgb"));
    ASSERT_TRUE(net.run(net.second(), "ip link set wgb up"));

    {
        // The service lives in this block, so its destructor has run before wgb is deleted.
        RunningService service({.trustAnyClient = true, .networkNamespace = net.first()});
        const std::string config = "[Interface]\nPrivateKey = " + keyA + "\nAddress = 10.77.0.2/24\n\n[Peer]\nPublicKey = "
            + pubB + "\nAllowedIPs = 10.77.0.1/32\nEndpoint = 10.99.0.2:51820\n";
        ASSERT_EQ(service.request("CONNECT wg " + keln::base64::encode(config) + "\n"), "OK\n");
        // The ping forces a handshake and carries traffic both ways, which gives status non-zero
        // counters.
        EXPECT_TRUE(net.run(net.first(), "ping -c 2 -W 3 10.77.0.1"));

        const auto text = status(service);
        auto f = fields(text);
        EXPECT_EQ(f["mode"], "wg");
        EXPECT_EQ(f["up"], "1");
        EXPECT_EQ(f["endpoint"], "10.99.0.2:51820");
        // handshake is compared as Unix seconds and must fall within the last minute.
        EXPECT_GT(std::stoll(f["handshake"]), std::int64_t(::time(nullptr)) - 60);
        EXPECT_GT(std::stoull(f["rx"]), 0u);
        EXPECT_GT(std::stoull(f["tx"]), 0u);
        EXPECT_EQ(text.find(keyA), std::string::npos);
        std::string transfer;
        ASSERT_TRUE(net.run(net.first(), "wg show keln transfer", &transfer));
        // The service's interface is named keln. wg show transfer prints received and sent bytes
        // separated by a tab, and the status figures must appear there as they are.
        EXPECT_NE(transfer.find(f["rx"] + "\t" + f["tx"]), std::string::npos) << transfer << text;
        EXPECT_EQ(service.request("DISCONNECT\n"), "OK\n");
    }
    // wgb was made by the test, not by the service, so the test removes it.
    net.run(net.second(), "ip link del wgb");
}
