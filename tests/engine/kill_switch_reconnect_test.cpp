// A tunnel that dies under the kill switch, and the reconnect that has to
// get through the block. The whole program runs in a network namespace of
// its own (it starts itself again under `unshare --net`), so the firewall
// table the service installs never touches the machine's network.
#include "engine_fixture.hpp"

#include "await_future.hpp"
#include "vpn/tunnel_profile.hpp"

#include <QTcpServer>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace keln;
using namespace keln::testing;

namespace {

constexpr const char* marker = "KELN_TEST_PRIVATE_NETWORK";

bool enterPrivateNetwork()
{
    if (::geteuid() != 0)
        return false;
    if (std::getenv(marker) != nullptr)
        return std::system("/usr/sbin/ip link set lo up") == 0;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args{"/usr/bin/unshare", "--net", std::filesystem::read_symlink("/proc/self/exe")};
    for (std::size_t start = all.find('\0') + 1; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::setenv(marker, "1", 1);
    ::execv(argv[0], argv.data());
    return false; // no unshare here: the test says why it skips
}

const bool privateNetwork = enterPrivateNetwork();

std::string readAll(const QString& file)
{
    std::ifstream in(file.toStdString());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(EngineWithService, AReconnectUnderTheKillSwitchGetsThroughTheBlock)
{
    if (!privateNetwork)
        GTEST_SKIP() << "needs root and unshare to run in a private network namespace";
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
