// kelnvpn-ctl's service commands as a user runs them, against a scripted
// service on a temporary socket.
#include "sample_profiles.hpp"
#include "command_line.hpp"
#include "register_commands.hpp"
#include "scripted_socket_peer.hpp"

#include "keln/base64.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using keln::testing::ScriptedSocketPeer;
namespace fs = std::filesystem;

namespace {

// The exit code and captured streams of one command run.
struct Result {
    int code;
    std::string out;
    std::string err;
};

class CtlServiceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills the XXXXXX with a unique folder name. The service endpoint variable then
        // points the commands at a socket inside that folder. TearDown unsets the variable and
        // deletes the folder.
        char pattern[] = "/tmp/keln-ctl-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        socketPath = (dir / "service.sock").string();
        ::setenv("KELN_SERVICE_ENDPOINT", socketPath.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KELN_SERVICE_ENDPOINT");
        fs::remove_all(dir);
    }

    Result run(std::vector<std::string> args, const std::string& input = {})
    {
        // Each run builds a fresh CommandLine with every command registered. It gets string
        // streams, the temp folder and a lookup that answers nothing for any name.
        keln::ctl::CommandLine commandLine;
        keln::ctl::registerCommands(commandLine);
        std::istringstream in(input);
        std::ostringstream out, err;
        keln::ctl::CtlIo io{in, out, err, dir.string(), [](const char*) { return std::optional<std::string>(); }};
        const int code = commandLine.run(args, io);
        return {code, out.str(), err.str()};
    }

    fs::path dir;
    std::string socketPath;
};

const std::string& wireguard = keln::testing::wireguardProfile;

} // namespace

TEST_F(CtlServiceCommands, SendsEachRequestAndPrintsWhatItAnswers)
{
    struct Case {
        std::vector<std::string> args;
        std::string request;
        std::string reply;
        std::string out;
    };
    // Every request is one line ending in a newline. "OK " replies carry a base64 payload that is
    // decoded before printing, so an empty payload prints nothing. A bare "OK" is echoed.
    const std::vector<Case> cases = {
        {{"ping"}, "PING\n", "OK\n", "OK\n"},
        {{"version"}, "VERSION\n", "OK " + keln::base64::encode("3.1.4-soft.11") + "\n", "3.1.4-soft.11\n"},
        {{"status"}, "STATUS\n", "OK " + keln::base64::encode("state=up\nrx=10\n") + "\n", "state=up\nrx=10\n"},
        {{"log"}, "LOG\n", "OK \n", ""},
        {{"disconnect"}, "DISCONNECT\n", "OK\n", "OK\n"},
        {{"killswitch", "on"}, "KILLSWITCH on\n", "OK\n", "OK\n"},
        {{"killswitch", "off"}, "KILLSWITCH off\n", "OK\n", "OK\n"},
    };
    // One scripted reply per command, used in order. finish returns the request lines the peer
    // received.
    std::vector<ScriptedSocketPeer::Reply> replies;
    for (const auto& c : cases)
        replies.push_back({{c.reply}});
    ScriptedSocketPeer peer(socketPath, replies);
    for (const auto& c : cases) {
        const Result result = run(c.args);
        EXPECT_EQ(result.code, 0) << c.request;
        EXPECT_EQ(result.out, c.out) << c.request;
        EXPECT_EQ(result.err, "") << c.request;
    }
    const auto requests = peer.finish();
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(requests[i], cases[i].request);
}

TEST_F(CtlServiceCommands, ConnectSendsTheLineThatConnectLinePrints)
{
    ScriptedSocketPeer peer(socketPath, {{{"OK\n"}}});
    // connect-line only prints the request, and its peer gets a single request in total, so it
    // never contacts the service. The "-" makes connect read the profile from standard input.
    const Result expected = run({"connect-line", "--mode", "everything", "--ads"}, wireguard);
    ASSERT_EQ(expected.code, 0) << expected.err;
    const Result result = run({"connect", "-", "--mode", "everything", "--ads"}, wireguard);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(peer.finish(), std::vector<std::string>{expected.out});
    EXPECT_EQ(expected.out.rfind("CONNECT sb ", 0), 0u);
}

TEST_F(CtlServiceCommands, PrintsTheServiceSentenceAloneAndFails)
{
    // After "ERR ", the service's text goes alone to standard error with exit code 1. A lower-case
    // "ok" is an unexpected reply and is quoted in the message.
    ScriptedSocketPeer peer(socketPath, {{{"ERR sing-box не запустился:\nFATAL config\n"}}, {{"ok\n"}}});
    Result result = run({"connect"}, wireguard);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "sing-box не запустился:\nFATAL config\n");
    result = run({"ping"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "Неожиданный ответ службы: ok\n");
    peer.finish();

    ::setenv("KELN_SERVICE_ENDPOINT", (dir / "absent.sock").c_str(), 1);
    // With no socket at the endpoint, the command fails with code 1 and the service-not-running
    // message.
    result = run({"status"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err,
              "Служба KELN VPN не запущена. Переустановите приложение или запустите службу «KELN VPN Service».\n");
}

TEST_F(CtlServiceCommands, RejectsBadArgumentsWithoutAsking)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"killswitch"},
                                                 {"killswitch", "ON"},
                                                 {"killswitch", "on", "now"},
                                                 {"ping", "extra"},
                                                 {"connect", "--mode", "sometimes"}}) {
        // No peer listens in this test, so a request would fail with code 1. Code 2 shows each
        // usage error is refused before any connection: a missing, wrong-case or extra killswitch
        // argument, an extra ping argument, or an unknown mode.
        const Result result = run(args);
        EXPECT_EQ(result.code, 2) << args.front();
    }
}
