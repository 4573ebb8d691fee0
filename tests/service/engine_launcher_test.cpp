/*
 * Drives CONNECT and DISCONNECT through ServiceFixture::dispatch against fake processes, protected
 * files, WireGuard tunnel and firewall. It then checks the reply, the mode in core.state(), the
 * files written and which processes were started or terminated. An sbx connect starts xray first
 * and sing-box second, so processes[0] is xray and a failing xray leaves singbox.json unwritten.
 * The running engines are stopped only after new documents pass the checks and are written. A
 * missing engine program is found after that stop.
 */
#include "service_fixture.hpp"

#include <gtest/gtest.h>
#include <keln/base64.hpp>

using namespace keln::service;
using namespace keln::service::test;
using Outcome = FakeProcessLauncher::Outcome;

namespace {

// Both documents pass the document check: the tun inbound needs no listen and the xray SOCKS
// inbound is on loopback.
const std::string singbox = R"({"log":{"level":"warn","timestamp":true},"inbounds":[{"type":"tun","tag":"tun-in"}]})";
const std::string xray = R"({"log":{"loglevel":"warning"},"inbounds":[{"protocol":"socks","listen":"127.0.0.1","port":17891}]})";

std::string connectSb(const std::string& doc) { return "CONNECT sb " + keln::base64::encode(doc); }
std::string connectSbx(const std::string& x, const std::string& s)
{
    return "CONNECT sbx " + keln::base64::encode(x) + " " + keln::base64::encode(s);
}

} // namespace

TEST(EngineLauncher, StartsSingboxAndKeepsTheDocumentAsSent)
{
    ServiceFixture s;
    EXPECT_EQ(s.dispatch(connectSb(singbox)), "OK");
    EXPECT_EQ(s.core.state().mode, "sb");
    // The file holds the document exactly as sent, and the engine is started with the file name as
    // its only argument.
    EXPECT_EQ(s.fake.files->files["singbox.json"], singbox);
    EXPECT_EQ(s.fake.processes->started,
              std::vector<std::string>{s.fake.os.paths.program("sing-box").filename().string() + " singbox.json"});
}

TEST(EngineLauncher, ReportsAnExitCodeAsUnsignedWithTheLogTail)
{
    ServiceFixture s;
    std::ofstream(s.fake.os.paths.engineLogPath()) << "one\r\n  \ntwo\nthree  \n";
    // A code above 2^31 must be printed as the unsigned value, not as a negative int.
    s.fake.processes->outcomes = {Outcome{3221225477u}};
    // The log tail drops CRs, blank and space-only lines and trailing spaces, and comes after a
    // full stop and an LF.
    EXPECT_EQ(s.dispatch(connectSb(singbox)), "ERR sing-box завершился с кодом 3221225477.\none\ntwo\nthree");
    EXPECT_EQ(s.core.state().mode, "none");
    EXPECT_FALSE(s.core.state().singboxProcess);
}

TEST(EngineLauncher, ReportsAnExitCodeWithoutFullStopWhenTheLogIsEmpty)
{
    ServiceFixture s;
    // With no log file there is no tail, and the message ends without a full stop.
    s.fake.processes->outcomes = {Outcome{1}};
    EXPECT_EQ(s.dispatch(connectSb(singbox)), "ERR sing-box завершился с кодом 1");
}

TEST(EngineLauncher, ReportsAProcessThatCannotBeCreated)
{
    ServiceFixture s;
    // An outcome with no exit code makes process creation fail; 13 is the error appended to the
    // reply.
    s.fake.processes->outcomes = {Outcome{std::nullopt, 13}};
    EXPECT_EQ(s.dispatch(connectSb(singbox)), "ERR не удалось запустить sing-box: 13");
    s.fake.processes->outcomes = {Outcome{std::nullopt, 2}};
    EXPECT_EQ(s.dispatch(connectSbx(xray, singbox)), "ERR не удалось запустить xray: 2");
}

TEST(EngineLauncher, SbWhileSbxRunsStopsBothAndRemovesTheTunnel)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch(connectSbx(xray, singbox)), "OK");
    EXPECT_EQ(s.core.state().mode, "sbx");
    s.fake.wireguard->calls.clear();
    ASSERT_EQ(s.dispatch(connectSb(singbox)), "OK");
    EXPECT_EQ(s.core.state().mode, "sb");
    const auto& p = s.fake.processes->processes;
    // Three processes: xray and sing-box from sbx, then the new sing-box. The old pair is
    // terminated and the tunnel removed once, since the calls were cleared before.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(p[0]->terminated); // xray
    EXPECT_TRUE(p[1]->terminated); // sing-box
    EXPECT_FALSE(p[2]->terminated);
    EXPECT_EQ(s.fake.wireguard->calls, std::vector<std::string>{"remove"});
}

TEST(EngineLauncher, MissingSingboxStopsTheRunningEnginesFirst)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch(connectSb(singbox)), "OK");
    s.removeProgram("sing-box");
    // The reply names the missing program, yet the running sing-box has already been terminated
    // and the mode is none.
    EXPECT_EQ(s.dispatch(connectSb(singbox)), "ERR в пакете нет sing-box.exe");
    EXPECT_TRUE(s.fake.processes->processes[0]->terminated);
    EXPECT_EQ(s.core.state().mode, "none");
}

TEST(EngineLauncher, SbxWhereXrayExitsNeverWritesTheSingboxDocument)
{
    ServiceFixture s;
    s.fake.processes->outcomes = {Outcome{23}};
    EXPECT_EQ(s.dispatch(connectSbx(xray, singbox)), "ERR xray завершился с кодом 23");
    // A failing xray stops the sequence before singbox.json is written and before sing-box is
    // started.
    EXPECT_EQ(s.fake.files->files.count("singbox.json"), 0u);
    EXPECT_EQ(s.fake.processes->started.size(), 1u);
}

TEST(EngineLauncher, SbxWhereSingboxExitsStopsXray)
{
    ServiceFixture s;
    // An empty Outcome lets xray keep running; sing-box then exits with 1, so xray must be
    // terminated and cleared from the state.
    s.fake.processes->outcomes = {Outcome{}, Outcome{1}};
    EXPECT_EQ(s.dispatch(connectSbx(xray, singbox)), "ERR sing-box завершился с кодом 1");
    EXPECT_TRUE(s.fake.processes->processes[0]->terminated);
    EXPECT_FALSE(s.core.state().xrayProcess);
    EXPECT_EQ(s.core.state().mode, "none");
}

TEST(EngineLauncher, MissingXrayIsReported)
{
    ServiceFixture s;
    s.removeProgram("xray");
    EXPECT_EQ(s.dispatch(connectSbx(xray, singbox)), "ERR в пакете нет xray.exe");
}

TEST(EngineLauncher, AFailedDocumentWriteLeavesTheRunningEnginesAlone)
{
    // Each kind of write failure has its own reply, the same for sb, sbx and wg documents.
    const std::pair<ProtectedWriteError, std::string> failures[] = {
        {ProtectedWriteError::descriptor, "ERR не удалось построить дескриптор безопасности"},
        {ProtectedWriteError::create, "ERR не удалось создать файл конфигурации"},
        {ProtectedWriteError::write, "ERR не удалось записать конфигурацию"},
    };
    for (const auto& [failure, reply] : failures) {
        ServiceFixture s;
        ASSERT_EQ(s.dispatch(connectSb(singbox)), "OK");
        s.fake.files->failure = failure;
        EXPECT_EQ(s.dispatch(connectSb(singbox)), reply);
        EXPECT_EQ(s.dispatch(connectSbx(xray, singbox)), reply);
        EXPECT_EQ(s.dispatch("CONNECT wg " + keln::base64::encode("[Interface]\n")), reply);
        EXPECT_FALSE(s.fake.processes->processes[0]->terminated);
        EXPECT_EQ(s.core.state().mode, "sb");
    }
}

TEST(EngineLauncher, WireguardInstallerOutcomes)
{
    const std::string conf = "[Interface]\nPrivateKey = x\n";
    ServiceFixture s;
    // The three fields act as whether wireguard.exe ran, its exit code and its output. The output
    // is appended as written, CRLF kept, unlike engine log tails.
    s.fake.wireguard->installRun = {false, 0, {}};
    EXPECT_EQ(s.dispatch("CONNECT wg " + keln::base64::encode(conf)), "ERR не удалось запустить wireguard.exe");
    s.fake.wireguard->installRun = {true, 1, "Line one\r\nline two\n"};
    EXPECT_EQ(s.dispatch("CONNECT wg " + keln::base64::encode(conf)),
              "ERR wireguard.exe завершился с кодом 1: Line one\r\nline two\n");
    EXPECT_EQ(s.core.state().mode, "none");
    s.fake.wireguard->installRun = {true, 0, {}};
    EXPECT_EQ(s.dispatch("CONNECT wg " + keln::base64::encode(conf)), "OK");
    EXPECT_EQ(s.core.state().mode, "wg");
    // On success the configuration is stored as keln.conf and installed under that name.
    EXPECT_EQ(s.fake.files->files["keln.conf"], conf);
    EXPECT_EQ(s.fake.wireguard->calls.back(), "install keln.conf");
}

TEST(EngineLauncher, RefusedDocumentsChangeNothing)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch(connectSb(singbox)), "OK");
    const std::string writesLog = R"({"log":{"output":"/etc/cron.d/x"}})";
    // rfind with position 0 only matches at the start, so this checks the reply's prefix.
    EXPECT_EQ(s.dispatch(connectSb(writesLog)).rfind("ERR недопустимая конфигурация", 0), 0u);
    EXPECT_EQ(s.dispatch(connectSbx(R"({"api":{"tag":"api"}})", singbox)).rfind("ERR недопустимая конфигурация", 0), 0u);
    EXPECT_EQ(s.dispatch("CONNECT wg " + keln::base64::encode("[Interface]\nPostUp = rm -rf /\n")).rfind("ERR недопустимая", 0), 0u);
    EXPECT_EQ(s.fake.files->files["singbox.json"], singbox);
    EXPECT_EQ(s.fake.processes->started.size(), 1u);
    EXPECT_EQ(s.core.state().mode, "sb");
}

TEST(EngineLauncher, DisconnectStopsEverythingAndLiftsTheBlock)
{
    ServiceFixture s;
    ASSERT_EQ(s.dispatch(connectSbx(xray, singbox)), "OK");
    s.fake.firewall->calls.clear();
    EXPECT_EQ(s.dispatch("DISCONNECT"), "OK");
    EXPECT_TRUE(s.fake.processes->processes[0]->terminated);
    EXPECT_TRUE(s.fake.processes->processes[1]->terminated);
    EXPECT_EQ(s.core.state().mode, "none");
    // The calls were cleared after connect, so lift must be the only firewall call made by
    // DISCONNECT.
    EXPECT_EQ(s.fake.firewall->calls, std::vector<std::string>{"lift"});
    EXPECT_EQ(s.fake.wireguard->calls.back(), "remove");
}
