// The application's service client against the real KelnVpnService in console
// mode, from an install folder where this test program is the host "kelnvpn",
// with stand-in engines.
#include "sample_profiles.hpp"
#include "running_service.hpp"

#include "documents/connect_request.hpp"
#include "documents/routing_options.hpp"
#include "documents/runtime_paths.hpp"
#include "engine/keln_service_client.hpp"
#include "platform/posix/service_client/unix_socket_transport.hpp"
#include "profiles/tunnel_profile.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <gtest/gtest.h>

using namespace keln;
using keln::service::test::RunningService;
using keln::service::test::ServiceFolder;

namespace {

KelnServiceClient clientOf(const RunningService& service)
{
    // Each call builds a new transport to the socket file service.sock in the running service's
    // root folder.
    return KelnServiceClient(std::make_shared<UnixSocketTransport>((service.root() / "service.sock").string()));
}

// Waits for the reply and returns the VpnServiceException message. An unexpected success returns
// "<no failure>", so the comparison fails instead of the test crashing; any other exception
// propagates.
std::string failureOf(QFuture<QString> reply)
{
    try {
        reply.result();
    } catch (const VpnServiceException& e) {
        return e.message();
    }
    return "<no failure>";
}

const std::string& wireguard = keln::testing::wireguardProfile;

} // namespace

TEST(ServiceIntegration, TheClientDrivesTheRealService)
{
    ServiceFolder folder;
    folder.linkSelfAs = "kelnvpn";
    RunningService service(folder);
    const KelnServiceClient client = clientOf(service);

    EXPECT_TRUE(client.isAvailable().result());
    EXPECT_EQ(client.send("VERSION").result(), "3.1.4-soft.11");
    // "PING" succeeds in the second test, so command names are case-sensitive.
    EXPECT_EQ(failureOf(client.send("ping")), "неизвестная команда");
    // The argument's case matters as well.
    EXPECT_EQ(failureOf(client.send("KILLSWITCH", QStringLiteral("ON"))), "ожидалось on или off");

    // The document the application builds for a WireGuard profile; the
    // stand-in engine keeps running on it.
    const TunnelProfile profile = TunnelProfile::parse(wireguard);
    // The running service's root plus an empty optional.
    const RuntimePaths paths(service.root().string(), std::nullopt);
    const std::string line = connectRequestLine(profile, RoutingOptions{}, paths);
    // The request line is built from the profile, default routing options and these paths, and is
    // sent as it is; an empty reply means success.
    EXPECT_EQ(client.send(QString::fromStdString(line)).result(), "");
    EXPECT_EQ(client.send("DISCONNECT").result(), "");

    // An engine that dies at once: the service's several-line sentence
    // arrives whole.
    const QString dying = QStringLiteral(R"({"standIn":{"lines":["FATAL первая","вторая"],"exitCode":1}})");
    // The JSON second argument makes the engine print two lines and exit with code 1.
    const std::string message = failureOf(client.send("CONNECT sb", dying));
    // A newline in the message shows that a reply of several lines is not cut at its first line.
    EXPECT_NE(message.find('\n'), std::string::npos) << message;
    EXPECT_NE(message.find("FATAL первая"), std::string::npos) << message;

    // The service log also holds the engine's output.
    const QString log = client.send("LOG").result();
    EXPECT_TRUE(log.contains("FATAL первая")) << log.toStdString();
    // DISCONNECT still answers empty after the engine has already exited.
    EXPECT_EQ(client.send("DISCONNECT").result(), "");
}

TEST(ServiceIntegration, ServesConcurrentRequestsOneAfterAnother)
{
    ServiceFolder folder;
    folder.linkSelfAs = "kelnvpn";
    RunningService service(folder);
    const KelnServiceClient client = clientOf(service);
    std::vector<QFuture<QString>> replies;
    // All eight requests are sent before any reply is read, alternating PING (even i) and VERSION
    // (odd i).
    for (int i = 0; i < 8; ++i)
        replies.push_back(client.send(i % 2 ? "VERSION" : "PING"));
    // Each future must hold the reply to its own request; for example, i = 3 expects the version.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(replies[std::size_t(i)].result(), i % 2 ? "3.1.4-soft.11" : "");
}
