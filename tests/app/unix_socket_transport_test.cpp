// The Linux transport against a scripted peer on a real socket: odd replies,
// the server check, and a socket that appears late.
#include "keln/base64.hpp"
#include "platform/posix/service_client/unix_socket_transport.hpp"
#include "scripted_socket_peer.hpp"
#include "service_client/service_exchange.hpp"
#include "service_client/service_messages.hpp"
#include "service_client/service_reply.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace keln;
using keln::testing::ScriptedSocketPeer;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under /tmp holding the socket path, and the folder is deleted
// afterwards.
class UnixSocketTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/keln-transport-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern then holds the created folder's
        // path.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        socketPath = (dir / "service.sock").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Either the reply body or "!" + the exception's message.
    std::string outcome(PipeTransport& transport, const std::string& line)
    {
        try {
            // Sends one line and decodes the reply. A VpnServiceException from either step becomes
            // its message prefixed with "!", so the cases compare as plain strings.
            return decodeServiceReply(exchangeServiceLine(transport, line));
        } catch (const VpnServiceException& e) {
            return "!" + e.message();
        }
    }

    fs::path dir;
    std::string socketPath;
};

} // namespace

TEST_F(UnixSocketTransportTest, ServesOddRepliesAsTheClientRules)
{
    const std::string unexpected = std::string("!") + service_messages::unexpectedReplyPrefix;
    const std::string corrupt = std::string("!") + service_messages::corruptReply;
    const std::string big(20000, 'z');
    struct Case {
        ScriptedSocketPeer::Reply reply;
        std::string expected;
    };
    // In order: bare OK gives an empty body; lower case is unexpected; bad base64, or base64 whose
    // bytes the client rejects, is corrupt; a large body passes whole; an OK sent in two pieces is
    // joined; ERR keeps its multi-line message; anything after an OK line is unexpected; and no
    // reply at all is unexpected.
    const std::vector<Case> cases = {
        {{{"OK\n"}}, ""},
        {{{"ok\n"}}, unexpected + "ok"},
        {{{"OK %%%\n"}}, corrupt},
        {{{"OK " + base64::encode("\xC3\x28") + "\n"}}, corrupt},
        {{{"OK " + base64::encode(big) + "\n"}}, big},
        {{{"OK " + base64::encode("первая"), base64::encode("") + "\n"}}, "первая"},
        {{{"ERR sing-box завершился\nлог: строка\n"}}, "!sing-box завершился\nлог: строка"},
        {{{"OK\nERR lies\n"}}, unexpected + "OK\nERR lies"},
        {{{}}, unexpected},
    };
    std::vector<ScriptedSocketPeer::Reply> replies;
    for (const auto& c : cases)
        replies.push_back(c.reply);
    // One peer plays every reply in order while the same transport is reused for each request.
    ScriptedSocketPeer peer(socketPath, replies);
    UnixSocketTransport transport(socketPath);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcome(transport, "STATUS"), cases[i].expected) << "case " << i;
    // finish returns the requests the peer received, one per case, and each request carries the
    // trailing newline the client adds.
    const auto requests = peer.finish();
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests.front(), "STATUS\n");
}

TEST_F(UnixSocketTransportTest, RefusesAServerOfAnUntrustedAccount)
{
    ScriptedSocketPeer peer(socketPath, {{{"OK\n"}}});
    // The second argument lists the accounts the transport accepts, and it leaves out the current
    // user, who runs the peer.
    UnixSocketTransport pretending(socketPath, {::getuid() + 4242});
    EXPECT_EQ(outcome(pretending, "CONNECT sb c2VjcmV0"), std::string("!") + service_messages::notRunning);
    // The refused server never saw the request.
    EXPECT_EQ(peer.finish(), std::vector<std::string>{""});
}

TEST_F(UnixSocketTransportTest, RefusesAServerRunByAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a server as another user";
    ::chmod(dir.c_str(), 0777);
    // The pipe lets the parent wait until the child's socket is listening.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The child switches to another group and user before binding, so the socket's server runs
        // as someone else. Exit codes 2 and 3 mark set-up failures.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0)
            ::_exit(3);
        ::chmod(socketPath.c_str(), 0777);
        (void)!::write(ready[1], "r", 1);
        const int client = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        const ssize_t n = client >= 0 ? ::read(client, buffer, sizeof(buffer)) : -1;
        // Exit code tells whether a request reached the impostor.
        ::_exit(n > 0 ? 1 : 0);
    }
    ::close(ready[1]);
    char signal = 0;
    // Blocks until the child writes its byte after listen, so the transport cannot start before
    // the socket exists.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    UnixSocketTransport transport(socketPath);
    EXPECT_EQ(outcome(transport, "PING"), std::string("!") + service_messages::notRunning);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Only exit code 0 passes: it means set-up worked and no request bytes reached the child.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(UnixSocketTransportTest, WaitsBrieflyForASocketBetweenInstances)
{
    std::unique_ptr<ScriptedSocketPeer> late;
    // The server comes up a moment after the client starts looking for it.
    std::thread starter([&] {
        // The 300 ms delay means the transport must keep retrying at least that long instead of
        // failing when the socket is missing at first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        late = std::make_unique<ScriptedSocketPeer>(socketPath, std::vector<ScriptedSocketPeer::Reply>{{{"OK\n"}}});
    });
    UnixSocketTransport transport(socketPath);
    const std::string result = outcome(transport, "PING");
    starter.join();
    EXPECT_EQ(result, "");
}

TEST_F(UnixSocketTransportTest, ReportsAMissingOrDeadServiceAsNotRunning)
{
    UnixSocketTransport missing((dir / "absent.sock").string());
    EXPECT_EQ(outcome(missing, "PING"), std::string("!") + service_messages::notRunning);

    // A socket file left behind by a service that is gone refuses connections.
    {
        // Created and destroyed at once. The bind below must succeed, which needs the path to be
        // free after the peer is gone.
        ScriptedSocketPeer dead(socketPath, {});
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    // The socket is bound and closed without listen, which leaves a socket file that refuses
    // connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    UnixSocketTransport stale(socketPath);
    EXPECT_EQ(outcome(stale, "PING"), std::string("!") + service_messages::notRunning);
}

TEST_F(UnixSocketTransportTest, FollowsTheEndpointVariable)
{
    ScriptedSocketPeer peer(socketPath, {{{"OK " + base64::encode("3.1.4-soft.11") + "\n"}}});
    ::setenv("KELN_SERVICE_ENDPOINT", socketPath.c_str(), 1);
    // The transport is built while the variable is set and used after it is removed, so
    // makeServiceTransport must read the path when it is called.
    const auto transport = makeServiceTransport();
    ::unsetenv("KELN_SERVICE_ENDPOINT");
    EXPECT_EQ(outcome(*transport, "VERSION"), "3.1.4-soft.11");
    // The peer received exactly the one VERSION request.
    EXPECT_EQ(peer.finish(), std::vector<std::string>{"VERSION\n"});
}
