// The real service program on a real named pipe under Windows (or Wine), with
// stand-in engines beside it.
#include "service_on_pipe.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <keln/base64.hpp>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <windows.h>

using keln::service::test::ServiceOnPipe;

namespace {

// Builds the JSON the service is given: a warn log level, one tun inbound, and a standIn object.
// As the LOG and exit tests show, the engine binary prints that object's lines and, if exitCode is
// given, exits with it.
std::string engineDocument(std::vector<std::string> lines, std::optional<int> exitCode = std::nullopt)
{
    nlohmann::json standIn{{"lines", lines}};
    if (exitCode)
        standIn["exitCode"] = *exitCode;
    return nlohmann::json{{"log", {{"level", "warn"}}}, {"inbounds", {{{"type", "tun"}}}}, {"standIn", standIn}}.dump();
}

// Builds one CONNECT request for mode sb, with the document base64-encoded and the line ended by a
// line feed.
std::string connectSb(const std::string& document) { return "CONNECT sb " + keln::base64::encode(document) + "\n"; }

// The exact reply given to a client the service does not accept.
const std::string refusal = "ERR запрос отклонён: управлять службой может только приложение KELN VPN\n";

} // namespace

TEST(ServiceOnNamedPipe, AnswersPingAndVersion)
{
    ServiceOnPipe service(true);
    EXPECT_EQ(service.ask("PING\n"), "OK\n");
    EXPECT_EQ(service.ask("VERSION\n"), "OK My4xLjQtc29mdC4xMQ==\n");
    // An upper-case argument is refused; only on or off is accepted.
    EXPECT_EQ(service.ask("KILLSWITCH ON\n"), "ERR ожидалось on или off\n");
}

TEST(ServiceOnNamedPipe, ConnectRunsTheStandInUntilDisconnect)
{
    ServiceOnPipe service(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service.ask(connectSb(engineDocument({"stand-in up"}))), "OK\n");
    // The OK arrives only after at least 2.9 seconds, so CONNECT waits before it reports the
    // engine up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    const auto status = service.ask("STATUS\n");
    ASSERT_EQ(status.rfind("OK ", 0), 0u) << status;
    // The reply is "OK ", then base64, then a line feed. substr(3, size - 4) keeps only the
    // base64, and the decoded text's first 13 characters are "mode=sb\nup=1\n" (8 + 5).
    EXPECT_EQ(keln::base64::decode(status.substr(3, status.size() - 4)).value_or("").substr(0, 13), "mode=sb\nup=1\n");
    EXPECT_EQ(service.ask("LOG\n"), "OK " + keln::base64::encode("stand-in up") + "\n");
    EXPECT_EQ(service.ask("DISCONNECT\n"), "OK\n");
    const auto after = service.ask("STATUS\n");
    // These 16 characters are "mode=none\n" (10), "up=0\n" (5) and the first letter of the next
    // line.
    EXPECT_EQ(keln::base64::decode(after.substr(3, after.size() - 4)).value_or("").substr(0, 16), "mode=none\nup=0\nk");
}

TEST(ServiceOnNamedPipe, ReportsAnEngineThatExits)
{
    ServiceOnPipe service(true);
    EXPECT_EQ(service.ask(connectSb(engineDocument({"first", "second"}, 7))),
              "ERR sing-box завершился с кодом 7.\nfirst\nsecond\n");
}

TEST(ServiceOnNamedPipe, RefusesAProgramThatIsNotAnInstalledClient)
{
    // With no trust flag and no link, the test program is not the installed client, so even PING
    // is refused.
    ServiceOnPipe service(false);
    EXPECT_EQ(service.ask("PING\n"), refusal);
}

TEST(ServiceOnNamedPipe, AcceptsTheInstalledClientByFileIdentity)
{
    ServiceOnPipe service(false, true);
    if (service.hardLinkFailed)
        GTEST_SKIP() << "no hard links on this file system";
    EXPECT_EQ(service.ask("PING\n"), "OK\n");
}

namespace {

HANDLE openPipe(const std::wstring& pipe)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    // Retries the same way request does, and returns INVALID_HANDLE_VALUE after 100 failed opens.
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        h = ::CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE && !::WaitNamedPipeW(pipe.c_str(), 3000))
            ::Sleep(50);
    }
    return h;
}

} // namespace

TEST(ServiceOnNamedPipe, AClientThatNeverReadsHoldsTheServiceOnlyForTheWriteLimit)
{
    ServiceOnPipe service(true);
    const HANDLE stuck = openPipe(service.pipe);
    ASSERT_NE(stuck, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(::WriteFile(stuck, "PING\n", 5, &n, nullptr));
    // Its reply is never read; the next client is served once the limit is over.
    EXPECT_EQ(service.ask("PING\n"), "OK\n");
    ::CloseHandle(stuck);
}

TEST(ServiceOnNamedPipe, AClientThatNeverClosesDoesNotKeepOthersOut)
{
    ServiceOnPipe service(true);
    const HANDLE lingering = openPipe(service.pipe);
    ASSERT_NE(lingering, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(::WriteFile(lingering, "PING\n", 5, &n, nullptr));
    char reply[16] = {};
    ASSERT_TRUE(::ReadFile(lingering, reply, sizeof reply, &n, nullptr));
    EXPECT_EQ(std::string(reply, n), "OK\n");
    // Still held open while the others come.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(service.ask("PING\n"), "OK\n") << i;
    ::CloseHandle(lingering);
}

TEST(ServiceOnNamedPipe, ADataFolderDeletedWhileRunningIsMadeAgain)
{
    ServiceOnPipe service(true);
    ASSERT_EQ(service.ask("PING\n"), "OK\n");
    // The data folder is removed between requests, so the CONNECT must make it again to write
    // singbox.json.
    std::filesystem::remove_all(service.root / "data");
    EXPECT_EQ(service.ask(connectSb(engineDocument({"back"}))), "OK\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(service.root / "data" / "singbox.json"));
    EXPECT_EQ(service.ask("LOG\n"), "OK " + keln::base64::encode("back") + "\n");
}
