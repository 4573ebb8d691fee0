// The service client's asynchronous face: the caller is never blocked, failures
// travel through the future, and availability never throws.
#include "engine/keln_service_client.hpp"
#include "service_client/vpn_service_exception.hpp"
#include "platform/posix/service_client/unix_socket_transport.hpp"
#include "keln/base64.hpp"
#include "scripted_socket_peer.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

using namespace keln;
using keln::testing::ScriptedSocketPeer;

namespace {

// Each test gets its own temporary directory, so the socket path is fresh and is removed along
// with the fixture.
class KelnServiceClientTest : public ::testing::Test {
protected:
    KelnServiceClient client() const
    {
        // Builds a new client over the same socket path on each call; what answers is whichever
        // peer the test bound there.
        return KelnServiceClient(std::make_shared<UnixSocketTransport>(socketPath));
    }
    QTemporaryDir dir;
    // Initialised after dir, which is declared first, so filePath reads from a directory that
    // already exists.
    std::string socketPath = dir.filePath("service.sock").toStdString();
};

} // namespace

TEST_F(KelnServiceClientTest, ReturnsAtOnceWhileTheServiceIsStillWorking)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The peer's step waits on released before its OK goes out, so the future must still be
    // pending when it is checked.
    ScriptedSocketPeer peer(socketPath, {{{"OK\n"}, true, [released] { released.wait(); }}});
    QFuture<QString> pending = client().send("CONNECT sb", QStringLiteral("{\"name\":\"Москва\"}"));
    EXPECT_FALSE(pending.isFinished());
    release.set_value();
    EXPECT_EQ(pending.result(), "");
    // The JSON argument travels base64-encoded after the command, and the line ends in a newline.
    EXPECT_EQ(peer.finish(),
              std::vector<std::string>{"CONNECT sb " + base64::encode("{\"name\":\"Москва\"}") + "\n"});
}

TEST_F(KelnServiceClientTest, ServesSeveralRequestsInFlight)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ScriptedSocketPeer peer(socketPath, {{{"OK\n"}, true, [released] { released.wait(); }},
                                         {{"OK " + base64::encode("up") + "\n"}}});
    const KelnServiceClient c = client();
    QFuture<QString> connect = c.send("CONNECT sb eA==");
    QFuture<QString> status = c.send("STATUS");
    // Both sends go out while the first reply is still held back; CONNECT's empty result and
    // STATUS's "up" join to give "up".
    release.set_value();
    EXPECT_EQ(connect.result() + status.result(), "up");
    peer.finish();
}

TEST_F(KelnServiceClientTest, DeliversFailuresThroughTheFuture)
{
    // The text after ERR becomes the exception's message.
    ScriptedSocketPeer peer(socketPath, {{{"ERR неизвестная команда\n"}}});
    QFuture<QString> reply = client().send("STATUS");
    try {
        reply.result();
        FAIL() << "no failure";
    } catch (const VpnServiceException& e) {
        EXPECT_EQ(e.message(), "неизвестная команда");
    }
    peer.finish();
}

TEST_F(KelnServiceClientTest, ReportsAvailabilityWithoutThrowing)
{
    // With no peer listening yet, availability is reported as false, not as an exception; once a
    // peer answers, the probe it receives is PING.
    EXPECT_FALSE(client().isAvailable().result());
    ScriptedSocketPeer peer(socketPath, {{{"OK\n"}}});
    EXPECT_TRUE(client().isAvailable().result());
    EXPECT_EQ(peer.finish(), std::vector<std::string>{"PING\n"});
}
