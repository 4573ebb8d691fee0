// STATUS and the kill switch on fake parts: the order of the steps, the
// evaluation, and the watchdog driven by a test clock.
#include "engine_log.hpp"
#include "service_fixture.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <keln/base64.hpp>

using namespace keln::service;
using namespace keln::service::test;
using Outcome = FakeProcessLauncher::Outcome;

namespace {

// The smallest documents the service accepts: a tun inbound for sing-box and a loopback socks
// inbound for xray.
const std::string singbox = R"({"inbounds":[{"type":"tun"}]})";
const std::string xray = R"({"inbounds":[{"protocol":"socks","listen":"127.0.0.1","port":1}]})";

std::string statusText(ServiceFixture& s)
{
    const auto reply = s.dispatch("STATUS");
    EXPECT_EQ(reply.rfind("OK ", 0), 0u);
    // Here dispatch returns the reply without the trailing LF, so everything after "OK " is
    // decoded.
    return keln::base64::decode(reply.substr(3)).value_or("bad base64");
}

// ASSERT inside a void helper ends only this helper on failure. The calling test goes on.
void connectSb(ServiceFixture& s) { ASSERT_EQ(s.dispatch("CONNECT sb " + keln::base64::encode(singbox)), "OK"); }

// Fake processes are indexed in launch order: in sbx, 0 is xray and 1 is sing-box, and each later
// CONNECT adds the next index.
void killEngine(ServiceFixture& s, std::size_t index) { s.fake.processes->processes.at(index)->exitCode = 1; }

// A tunnel seen up by one STATUS, then its engine dies: the next STATUS
// decides about the block.
void dropTunnelUnderKillSwitch(ServiceFixture& s)
{
    s.dispatch("KILLSWITCH on");
    connectSb(s);
    // This STATUS is what records the tunnel as having been up. Without it, the later death would
    // not block.
    statusText(s);
    killEngine(s, 0);
}

std::string readLog(ServiceFixture& s)
{
    std::ifstream in(s.fake.os.paths.engineLogPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(Status, FreshServiceReportsNothingRunning)
{
    ServiceFixture s;
    EXPECT_EQ(statusText(s), "mode=none\nup=0\nkillswitch=0\nblocked=0\n");
    // Each STATUS stamps the clock tick that the watchdog later measures against.
    EXPECT_EQ(s.core.state().lastStatusTick.load(), s.fake.clock->tick);
    EXPECT_EQ(s.fake.wireguard->dumps, 0); // no tunnel, no tool run
}

TEST(Status, AdoptsARunningWireguardTunnelWithoutLeakingItsKey)
{
    ServiceFixture s;
    s.fake.wireguard->tunnelPresent = true;
    s.fake.wireguard->dumpRun = {true, 0, "SECRETPRIVATEKEY\tpub\t51820\toff\npeer\t(none)\t1.2.3.4:5\tx\t99\t1\t2\toff\n"};
    const auto text = statusText(s);
    EXPECT_EQ(text, "mode=wg\nup=1\nrx=1\ntx=2\nhandshake=99\nendpoint=1.2.3.4:5\nkillswitch=0\nblocked=0\n");
    // The tunnel was found with no CONNECT, yet STATUS adopts it as mode wg.
    EXPECT_EQ(s.core.state().mode, "wg");
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
}

TEST(Status, WireguardModeStaysWhenTheToolFails)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch("CONNECT wg " + keln::base64::encode("[Interface]\n")), "OK");
    // A failing dump reports up=0 but keeps mode wg, unlike a dead sing-box, which is forgotten.
    s.fake.wireguard->dumpRun = {false, 0, {}};
    EXPECT_EQ(statusText(s), "mode=wg\nup=0\nkillswitch=0\nblocked=0\n");
    EXPECT_EQ(s.core.state().mode, "wg");
}

TEST(Status, SingboxCountersComeFromTheTunInterface)
{
    ServiceFixture s;
    connectSb(s);
    EXPECT_EQ(statusText(s), "mode=sb\nup=1\nrx=0\ntx=0\nhandshake=1700000000\nkillswitch=0\nblocked=0\n");
    // The first value becomes rx and the second tx. 12345678901234 shows the counters are not cut
    // to 32 bits.
    s.fake.counters->interfaces["keln-tun"] = {12345678901234ull, 42};
    EXPECT_EQ(statusText(s), "mode=sb\nup=1\nrx=12345678901234\ntx=42\nhandshake=1700000000\nkillswitch=0\nblocked=0\n");
}

TEST(Status, EndedSingboxIsReportedDownAndForgotten)
{
    ServiceFixture s;
    connectSb(s);
    killEngine(s, 0);
    // This reply still names sb, but the state has already moved to none for the next STATUS.
    EXPECT_EQ(statusText(s), "mode=sb\nup=0\nkillswitch=0\nblocked=0\n");
    EXPECT_EQ(s.core.state().mode, "none");
    EXPECT_FALSE(s.core.state().singboxProcess);
}

TEST(Status, SbxWithXrayDeadStopsEverything)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch("CONNECT sbx " + keln::base64::encode(xray) + " " + keln::base64::encode(singbox)), "OK");
    killEngine(s, 0); // xray
    EXPECT_EQ(statusText(s), "mode=sb\nup=0\nkillswitch=0\nblocked=0\n");
    // A dead xray leaves sing-box useless, so sing-box is terminated.
    EXPECT_TRUE(s.fake.processes->processes[1]->terminated);
    EXPECT_EQ(s.core.state().mode, "none");
}

TEST(Status, SbxWithSingboxDeadLeavesXrayForTheNextStop)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch("CONNECT sbx " + keln::base64::encode(xray) + " " + keln::base64::encode(singbox)), "OK");
    killEngine(s, 1); // sing-box
    EXPECT_EQ(statusText(s).substr(0, 15), "mode=sb\nup=0\nki");
    // xray is left running and tracked, to be stopped by the next DISCONNECT or CONNECT.
    EXPECT_FALSE(s.fake.processes->processes[0]->terminated);
    EXPECT_TRUE(s.core.state().xrayProcess);
}

TEST(KillSwitch, ArgumentMustBeExactlyOnOrOff)
{
    ServiceFixture s;
    // Only the exact strings "KILLSWITCH on" and "KILLSWITCH off" are accepted: no case change,
    // extra spaces or other values.
    for (const char* bad : {"KILLSWITCH", "KILLSWITCH ON", "KILLSWITCH on ", "KILLSWITCH  on", "KILLSWITCH 1"})
        EXPECT_EQ(s.dispatch(bad), "ERR ожидалось on или off") << bad;
    EXPECT_TRUE(s.fake.firewall->calls.empty());
    EXPECT_EQ(s.dispatch("KILLSWITCH on"), "OK");
    EXPECT_TRUE(s.fake.firewall->calls.empty()); // on blocks nothing by itself
    EXPECT_EQ(s.dispatch("KILLSWITCH off"), "OK");
    // off always calls lift, even when nothing is blocked.
    EXPECT_EQ(s.fake.firewall->calls, std::vector<std::string>{"lift"}); // off lifts even when not blocked
}

TEST(KillSwitch, NeverUpNeverBlocks)
{
    ServiceFixture s;
    s.dispatch("KILLSWITCH on");
    EXPECT_EQ(statusText(s), "mode=none\nup=0\nkillswitch=1\nblocked=0\n");
    EXPECT_TRUE(s.fake.firewall->calls.empty());
}

TEST(KillSwitch, TunnelThatDiesBlocksInTheSameReplyAndOnlyOnce)
{
    ServiceFixture s;
    s.dispatch("KILLSWITCH on");
    connectSb(s);
    EXPECT_NE(statusText(s).find("up=1\n"), std::string::npos);
    killEngine(s, 0);
    // The block is engaged while handling the STATUS that first sees the tunnel down, and is
    // reported in that same reply.
    EXPECT_EQ(statusText(s), "mode=sb\nup=0\nkillswitch=1\nblocked=1\n");
    // A second down STATUS reports the block again without engaging it again.
    EXPECT_EQ(statusText(s), "mode=none\nup=0\nkillswitch=1\nblocked=1\n");
    EXPECT_EQ(s.fake.firewall->calls, std::vector<std::string>{"engage"});
}

TEST(KillSwitch, TunnelUpAgainLiftsInThatReply)
{
    ServiceFixture s;
    dropTunnelUnderKillSwitch(s);
    ASSERT_NE(statusText(s).find("blocked=1"), std::string::npos);
    connectSb(s);
    // CONNECT leaves the block in place until a STATUS sees the tunnel up.
    EXPECT_TRUE(s.core.state().blocked); // CONNECT itself does not lift
    EXPECT_EQ(statusText(s).substr(0, 13), "mode=sb\nup=1\n");
    EXPECT_FALSE(s.core.state().blocked);
    EXPECT_EQ(s.fake.firewall->calls.back(), "lift");
}

TEST(KillSwitch, DisconnectLiftsAndLaterDownStatusesDoNotBlock)
{
    ServiceFixture s;
    dropTunnelUnderKillSwitch(s);
    ASSERT_NE(statusText(s).find("blocked=1"), std::string::npos);
    EXPECT_EQ(s.dispatch("DISCONNECT"), "OK");
    EXPECT_EQ(statusText(s), "mode=none\nup=0\nkillswitch=1\nblocked=0\n");
    EXPECT_EQ(s.fake.firewall->calls, (std::vector<std::string>{"engage", "lift"}));
}

std::size_t blockFailures(ServiceFixture& s)
{
    const std::string log = readLog(s);
    std::size_t n = 0;
    // Counts the first failure line and every "KELN kill switch" line after it.
    for (auto at = log.find("KELN kill switch: не удалось включить блокировку"); at != std::string::npos;
         at = log.find("KELN kill switch", at + 1))
        ++n;
    return n;
}

TEST(KillSwitch, FailedBlockIsUndoneNotReportedAndRetried)
{
    ServiceFixture s;
    dropTunnelUnderKillSwitch(s);
    s.fake.firewall->engageWorks = false;
    // A failed engage is followed at once by lift, and the block is not reported.
    EXPECT_EQ(statusText(s), "mode=sb\nup=0\nkillswitch=1\nblocked=0\n");
    // Whatever part of the block was applied is lifted again at once.
    EXPECT_EQ(s.fake.firewall->calls, (std::vector<std::string>{"engage", "lift"}));
    EXPECT_EQ(blockFailures(s), 1u);
    s.fake.firewall->engageWorks = true;
    // The next STATUS retries and succeeds, even though the mode is now none, because the tunnel
    // was up before.
    EXPECT_EQ(statusText(s), "mode=none\nup=0\nkillswitch=1\nblocked=1\n");
    EXPECT_EQ(s.fake.firewall->calls, (std::vector<std::string>{"engage", "lift", "engage"}));
}

TEST(KillSwitch, ABlockThatKeepsFailingIsLoggedOncePerChange)
{
    ServiceFixture s;
    dropTunnelUnderKillSwitch(s);
    s.fake.firewall->engageWorks = false;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusText(s).find("blocked=1"), std::string::npos);
    EXPECT_EQ(blockFailures(s), 1u);
    // Every STATUS retries the engage, but the failure is logged only once.
    EXPECT_EQ(std::count(s.fake.firewall->calls.begin(), s.fake.firewall->calls.end(), "engage"), 5);

    // The tunnel comes back and drops again: a new failure is news.
    connectSb(s);
    // Process 1 is the engine of this CONNECT. The STATUS marks it up before it dies.
    statusText(s);
    killEngine(s, 1);
    statusText(s);
    statusText(s);
    EXPECT_EQ(blockFailures(s), 2u);

    // A block that held, was lifted and then fails: news again.
    s.fake.firewall->engageWorks = true;
    connectSb(s);
    statusText(s);
    killEngine(s, 2);
    ASSERT_NE(statusText(s).find("blocked=1"), std::string::npos);
    // This STATUS sees the tunnel up and lifts the held block, so the next failure counts as a
    // change.
    connectSb(s);
    statusText(s);
    killEngine(s, 3);
    s.fake.firewall->engageWorks = false;
    statusText(s);
    EXPECT_EQ(blockFailures(s), 3u);
}

TEST(KillSwitch, ItsLogLinesMakeTheDataFolderAgain)
{
    ServiceFixture s;
    dropTunnelUnderKillSwitch(s);
    // Deleting the data folder does not lose the failure line: the log is written all the same.
    std::filesystem::remove_all(s.fake.os.paths.dataDirectory);
    s.fake.firewall->engageWorks = false;
    statusText(s);
    EXPECT_EQ(blockFailures(s), 1u);
}

TEST(KillSwitch, AServiceWithoutWatchdogSaysSo)
{
    ServiceFixture s;
    s.core.watchdogUnavailable();
    // The fake clock gives a fixed timestamp. Log lines end in CR LF.
    EXPECT_EQ(readLog(s), "2024-03-05 07:08:09 KELN watchdog: не удалось запустить, служба работает без него\r\n");
}

TEST(KillSwitch, WatchdogLiftsABlockNobodyPolls)
{
    ServiceFixture s;
    dropTunnelUnderKillSwitch(s);
    ASSERT_NE(statusText(s).find("blocked=1"), std::string::npos);
    const auto last = s.fake.clock->tick;

    // The limit is 30000 ticks since the last STATUS. A gap of exactly 30000 still keeps the
    // block.
    s.fake.clock->tick = last + 30000; // exactly the limit: not yet
    s.core.watchdogTick();
    EXPECT_TRUE(s.core.state().blocked);

    s.fake.clock->tick = last + 30001;
    s.core.watchdogTick();
    EXPECT_FALSE(s.core.state().blocked);
    // wasUp is cleared as well, so resumed polling with the tunnel down does not block again.
    EXPECT_FALSE(s.core.state().wasUp);
    EXPECT_EQ(readLog(s), "2024-03-05 07:08:09 KELN watchdog: приложение не отвечает, блокировка снята\r\n");

    // Polling resumes with the tunnel still down: no new block.
    EXPECT_EQ(statusText(s), "mode=none\nup=0\nkillswitch=1\nblocked=0\n");
    // With nothing blocked, a later tick calls the firewall no more.
    s.fake.clock->tick += 60000;
    s.core.watchdogTick();
    EXPECT_EQ(s.fake.firewall->calls, (std::vector<std::string>{"engage", "lift"}));
}

TEST(KillSwitch, WatchdogIgnoresANeverPolledService)
{
    ServiceFixture s;
    // No STATUS has ever stamped a tick, so the watchdog leaves even a long-standing block alone.
    s.core.state().blocked = true;
    s.fake.clock->tick = 10'000'000;
    s.core.watchdogTick();
    EXPECT_TRUE(s.core.state().blocked);
}

TEST(KillSwitch, ServiceStartAndStopLift)
{
    ServiceFixture s;
    connectSb(s);
    // Service start lifts the block and leaves the engine running.
    s.core.starting();
    EXPECT_EQ(s.fake.firewall->calls, std::vector<std::string>{"lift"});
    // Stopping the service terminates the engine and lifts once more.
    s.core.stopping();
    EXPECT_TRUE(s.fake.processes->processes[0]->terminated);
    EXPECT_EQ(s.fake.firewall->calls, (std::vector<std::string>{"lift", "lift"}));
}
