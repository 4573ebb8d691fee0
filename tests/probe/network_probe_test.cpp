/*
 * Exercises NetworkProbe against local endpoints. A loopback listener and a just-freed port test
 * connection latency, the system command tests ICMP latency, and a local HTTPS server tests public
 * address lookups. Each call returns a future, which resultOf waits on through the event loop
 * before reading the result. The expected numbers show the result codes: a non-negative latency on
 * success, -1 for a failed connection or rejected input, and -2 when the ICMP command fails.
 */
#include "engine/network_probe.hpp"

#include "event_wait.hpp"
#include "local_https_server.hpp"
#include "loopback_listener.hpp"

#include <gtest/gtest.h>

namespace keln {
namespace {

using testing::LocalHttpsServer;
using testing::LoopbackListener;
using testing::waitFor;

template <typename T>
T resultOf(const QFuture<T>& future)
{
    // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE(waitFor(future));
    return future.result();
}

TEST(NetworkProbe, TcpLatencyAgainstAListenerAndAClosedPort)
{
    LoopbackListener listener;
    EXPECT_GE(resultOf(NetworkProbe::latency("127.0.0.1", listener.port(), true)), 0);
    EXPECT_EQ(resultOf(NetworkProbe::latency("127.0.0.1", LoopbackListener::closedPort(), true)), -1);
    // An empty host gives -1 for either value of the third argument.
    EXPECT_EQ(resultOf(NetworkProbe::latency("", 443, true)), -1);
    EXPECT_EQ(resultOf(NetworkProbe::latency("", 443, false)), -1);
}

TEST(NetworkProbe, IcmpLatencyThroughTheSystemCommand)
{
    // Loopback always answers; an option-looking host never reaches the
    // command; a failing command (unknown host, non-zero exit) gives -2.
    EXPECT_GE(resultOf(NetworkProbe::latency("127.0.0.1", 0, false)), 1);
    EXPECT_EQ(resultOf(NetworkProbe::latency("-fc", 0, false)), -2);
    EXPECT_EQ(NetworkProbe::_icmpLatency("-fc"), -1);
    EXPECT_EQ(resultOf(NetworkProbe::latency("no-such-host.invalid", 0, false)), -2);
}

TEST(NetworkProbe, MeasureAllKeysEveryTarget)
{
    LoopbackListener listener;
    const auto closed = LoopbackListener::closedPort();
    const auto results = resultOf(NetworkProbe::measureAll({{"127.0.0.1", listener.port(), true},
                                                            {"127.0.0.1", closed, true},
                                                            {"", 80, true}}));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_GE(results.at("127.0.0.1:" + std::to_string(listener.port())), 0);
    EXPECT_EQ(results.at("127.0.0.1:" + std::to_string(closed)), -1);
    // An empty host still gets its own key, with nothing before the colon.
    EXPECT_EQ(results.at(":80"), -1);
    EXPECT_TRUE(resultOf(NetworkProbe::measureAll({})).empty());
}

TEST(NetworkProbe, InspectReachRefusedCarriesTheOsCode)
{
    const auto r = resultOf(NetworkProbe::inspectReach("127.0.0.1", LoopbackListener::closedPort()));
    EXPECT_EQ(r.reach, Reach::blocked);
    EXPECT_EQ(r.detail, "connection refused");
    EXPECT_EQ(r.osCode, 111);
}

class PublicIpTest : public ::testing::Test {
protected:
    Deployment deployment(const QString& first, const QString& second) const
    {
        Deployment d;
        d.publicIpUrls = {first.toStdString(), second.toStdString()};
        // Each deployment lists the test CA among its certificates, so the local server's
        // certificate verifies.
        d.caCertificates = {LocalHttpsServer::caFile().toStdString()};
        return d;
    }
    LocalHttpsServer server;
};

TEST_F(PublicIpTest, HtmlPageIsIgnoredAndTheSecondServiceAsked)
{
    server.answer("/portal", 200, "<html><body>Sign in to the Wi-Fi</body></html>");
    server.answer("/ip", 200, "203.0.113.7\n");
    const auto ip = resultOf(NetworkProbe::publicIp(deployment(server.url("/portal"), server.url("/ip"))));
    EXPECT_EQ(ip, QStringLiteral("203.0.113.7"));
    // Both services were asked, each with the same user agent.
    EXPECT_EQ(server.userAgents, (QList<QByteArray>{"KELN-VPN", "KELN-VPN"}));
}

TEST_F(PublicIpTest, OverLongAnswerAndServerErrorGiveNothing)
{
    // 46 digits are rejected as too long, and the 500 answer is refused even though its body is a
    // well-formed address.
    server.answer("/long", 200, QByteArray(46, '1'));
    server.answer("/error", 500, "2001:db8::1");
    EXPECT_EQ(resultOf(NetworkProbe::publicIp(deployment(server.url("/long"), server.url("/error")))), std::nullopt);
}

TEST_F(PublicIpTest, FirstGoodAnswerWinsAndIpv6IsAccepted)
{
    server.answer("/v6", 200, " 2001:DB8::1 ");
    server.answer("/never", 200, "198.51.100.1");
    const auto ip = resultOf(NetworkProbe::publicIp(deployment(server.url("/v6"), server.url("/never"))));
    // Surrounding spaces are trimmed but the letter case is kept, and only one request is made
    // because the first answer is accepted.
    EXPECT_EQ(ip, QStringLiteral("2001:DB8::1"));
    EXPECT_EQ(server.requests.size(), 1);
}

} // namespace
} // namespace keln
