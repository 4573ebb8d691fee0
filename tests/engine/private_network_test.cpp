// What needs the firewall or a network interface: the kill switch, the
// reconnect that has to get through its block, and the counters of a real
// TUN interface. The whole program runs in a network namespace of its own (it
// starts itself again under `unshare --net --mount`), so the firewall table the
// service installs and the interfaces never touch the machine's network.
#include "engine_fixture.hpp"

#include "await_future.hpp"
#include "required_programs.hpp"
#include "core/settings_store.hpp"
#include "profiles/tunnel_profile.hpp"
#include "state/app_state.hpp"

#include <QFileInfo>
#include <QTcpServer>
#include <QUdpSocket>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace keln;
using namespace keln::testing;
using namespace std::chrono_literals;

namespace {

bool enterPrivateNetwork()
{
    if (::geteuid() != 0)
        return false;
    if (std::getenv(service::test::privateNetworkMarker) != nullptr)
        // A sysfs of this namespace, so that /sys/class/net shows its own
        // interfaces (the service reads the tunnel's counters there).
        return std::system("/usr/sbin/ip link set lo up") == 0
            && std::system("/usr/bin/mount -t sysfs sysfs /sys") == 0;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args{"/usr/bin/unshare", "--net", "--mount",
                                  std::filesystem::read_symlink("/proc/self/exe")};
    for (std::size_t start = all.find('\0') + 1; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::setenv(service::test::privateNetworkMarker, "1", 1);
    ::execv(argv[0], argv.data());
    return false; // no unshare here: the test says why it skips
}

const bool privateNetwork = enterPrivateNetwork();

#define SKIP_WITHOUT_PRIVATE_NETWORK()                                                                                 \
    if (::geteuid() != 0)                                                                                              \
        GTEST_SKIP() << "needs root to run in a private network namespace";                                            \
    REQUIRE_PROGRAMS(programs::unshare, programs::ip, programs::mount, programs::nft);                                 \
    ASSERT_TRUE(privateNetwork) << "could not enter a private network namespace"

std::string readAll(const QString& file)
{
    std::ifstream in(file.toStdString());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(EngineWithService, AReconnectUnderTheKillSwitchGetsThroughTheBlock)
{
    SKIP_WITHOUT_PRIVATE_NETWORK();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const auto profile = TunnelProfile::parse(vlessProfileOn(server.serverPort()));
    behaviour.set(R"({"pidFile": ")" + behaviour.pidFile().toUtf8() + R"("})");
    ASSERT_EQ(service.request("KILLSWITCH on\n"), "OK\n");
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());
    awaitFuture(engine.connect(profile));
    ASSERT_EQ(engine.state(), EngineState::connected) << engine.lastError().value_or("").toStdString();

    // The engine dies on its own: the next poll sees it and the block comes.
    ::kill(std::stoi(readAll(behaviour.pidFile())), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return engine.state() == EngineState::disconnected && engine.stats().blocked; }));
    EXPECT_NE(serviceStatus().find("blocked=1"), std::string::npos);
    // From here on a probe of the server would not get out; a closed port
    // stands in for that.
    server.close();

    awaitFuture(engine.connect(profile));

    ASSERT_EQ(engine.state(), EngineState::connected) << engine.lastError().value_or("").toStdString();
    EXPECT_EQ(linesStartingWith(engine.diagnostics(), "TCP: skipped").size(), 1);
    EXPECT_NE(serviceStatus().find("up=1\n"), std::string::npos);
    EXPECT_NE(serviceStatus().find("blocked=0"), std::string::npos);
    awaitFuture(engine.disconnect());
}

TEST_F(EngineWithService, TheKillSwitchSettingIsSentOnceAtStart)
{
    SKIP_WITHOUT_PRIVATE_NETWORK();
    const auto settings = SettingsStore::load();
    settings->set("killSwitch", true);
    awaitFuture(settings->save());
    AppState::Parts appParts;
    appParts.engine = parts();
    appParts.timing.publicIpPause = 10ms;
    AppState state(appParts);

    awaitFuture(state.initialize());

    EXPECT_TRUE(state.killSwitch());
    ASSERT_TRUE(waitUntil([&] { return !requests->startingWith({"KILLSWITCH"}).empty(); }));
    EXPECT_EQ(requests->startingWith({"KILLSWITCH"}), std::vector<std::string>{"KILLSWITCH on\n"});
    EXPECT_NE(serviceStatus().find("killswitch=1"), std::string::npos);
    EXPECT_FALSE(state.killSwitchError().has_value());
    state.dispose();
}

TEST_F(EngineWithService, TheCountersOfTheTunnelInterfaceReachTheEngine)
{
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // The stand-in creates "keln-tun" and sends every packet straight back.
    behaviour.set(R"({"tun": "keln-tun"})");
    VpnEngine engine(parts());
    awaitFuture(engine.initialize());
    awaitFuture(engine.connect(TunnelProfile::parse(wireguardProfile)));
    ASSERT_EQ(engine.state(), EngineState::connected) << engine.lastError().value_or("").toStdString();
    ASSERT_TRUE(QFileInfo::exists("/sys/class/net/keln-tun"));
    ASSERT_EQ(std::system("/usr/sbin/ip addr add 10.77.0.1/24 dev keln-tun && /usr/sbin/ip link set keln-tun up"), 0);

    QUdpSocket socket;
    const QByteArray datagram(1000, 'x');
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(socket.writeDatagram(datagram, QHostAddress("10.77.0.2"), 9), datagram.size());

    // Sent into the tunnel and received back: both directions count.
    ASSERT_TRUE(waitUntil([&] { return engine.stats().tx >= 5000 && engine.stats().rx >= 5000; }))
        << engine.stats().rx << " / " << engine.stats().tx;
    EXPECT_TRUE(engine.stats().connected());
    awaitFuture(engine.disconnect());
    EXPECT_EQ(engine.stats().rx, 0);
}
