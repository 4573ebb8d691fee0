/*
 * Tests TunnelHealth's HTTPS check against a local test server whose CA file is trusted. Each
 * deployment names two health URLs. The check reports each probe's outcome through a callback as
 * "index outcome", and its future yields the overall verdict. The tests cover a 204 answer passing
 * and closing the other probe, non-204 answers, refused ports, an untrusted certificate, timeouts
 * at the limit and cancellation through the shared token.
 */
#include "engine/tunnel_health.hpp"

#include "event_wait.hpp"
#include "local_https_server.hpp"
#include "loopback_listener.hpp"

#include <gtest/gtest.h>

#include <QStringList>


namespace keln {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpsServer;
using testing::LoopbackListener;
using testing::waitFor;
using testing::waitUntil;

class TunnelHealthTest : public ::testing::Test {
protected:
    // The CA file lets the server's certificate verify; clearing caCertificates makes both probes
    // unavailable.
    Deployment deployment(const QString& first, const QString& second) const
    {
        Deployment d;
        d.healthUrls = {first.toStdString(), second.toStdString()};
        d.caCertificates = {LocalHttpsServer::caFile().toStdString()};
        return d;
    }

    QFuture<bool> check(const Deployment& d, std::chrono::milliseconds limit)
    {
        return TunnelHealth(d).check(token, [this](int probe, const QString& outcome) {
            reports << QString::number(probe) + " " + outcome;
        }, limit);
    }

    // The server, token and reports are members so the callback and the wait predicates can still
    // reach them after check returns.
    LocalHttpsServer server;
    AttemptCancellation token;
    QStringList reports;
};

TEST_F(TunnelHealthTest, FirstNoContentAnswerPassesAndTheOtherProbeIsClosedUnreported)
{
    server.answer("/generate_204", 204);
    server.silent("/hang");
    const auto d = deployment(server.url("/hang"), server.url("/generate_204"));
    // A long limit: only the check's own forced close can end the silent one.
    const auto result = check(d, 60s);
    ASSERT_TRUE(waitFor(result));
    EXPECT_TRUE(result.result());
    // Probe 1, the second URL, passes. Probe 0 is still silent and never gets a report.
    EXPECT_EQ(reports, QStringList{"1 HTTP 204"});
    // The silent probe's connection is closed by the check, not by a limit.
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(reports, QStringList{"1 HTTP 204"});
    EXPECT_EQ(server.userAgents.value(0), "KELN-VPN-Lab");
}

TEST_F(TunnelHealthTest, RedirectAndOkDoNotPass)
{
    server.answer("/portal", 302);
    server.answer("/ok", 200, "hello");
    const auto result = check(deployment(server.url("/portal"), server.url("/ok")), 10s);
    ASSERT_TRUE(waitFor(result));
    EXPECT_FALSE(result.result());
    reports.sort();
    EXPECT_EQ(reports, (QStringList{"0 HTTP 302", "1 HTTP 200"}));
    // Exactly two requests means the 302 was not followed.
    EXPECT_EQ(server.requests.size(), 2) << "the redirect is not followed";
}

TEST_F(TunnelHealthTest, BothRefusedFailBeforeTheLimit)
{
    const auto a = QStringLiteral("https://127.0.0.1:%1/").arg(LoopbackListener::closedPort());
    const auto b = QStringLiteral("https://127.0.0.1:%1/").arg(LoopbackListener::closedPort());
    // Both ports are closed, so both probes report "unavailable" and the future finishes without
    // waiting for the 60 s limit.
    const auto result = check(deployment(a, b), 60s);
    ASSERT_TRUE(waitFor(result));
    EXPECT_FALSE(result.result());
    reports.sort();
    EXPECT_EQ(reports, (QStringList{"0 unavailable", "1 unavailable"}));
}

TEST_F(TunnelHealthTest, UntrustedCertificateIsUnavailable)
{
    server.answer("/generate_204", 204);
    auto d = deployment(server.url("/generate_204"), server.url("/generate_204"));
    d.caCertificates.clear();
    const auto result = check(d, 10s);
    ASSERT_TRUE(waitFor(result));
    EXPECT_FALSE(result.result());
    reports.sort();
    EXPECT_EQ(reports, (QStringList{"0 unavailable", "1 unavailable"}));
}

TEST_F(TunnelHealthTest, SilenceUntilTheLimitReportsTimeouts)
{
    server.silent("/hang");
    const auto result = check(deployment(server.url("/hang"), server.url("/hang")), 400ms);
    ASSERT_TRUE(waitFor(result));
    EXPECT_FALSE(result.result());
    // At the 400 ms limit both probes report "timeout". Closing their connections afterwards adds
    // no further report.
    EXPECT_EQ(reports, (QStringList{"0 timeout", "1 timeout"}));
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(TunnelHealthTest, CancellationStopsBothProbes)
{
    server.silent("/hang");
    const auto result = check(deployment(server.url("/hang"), server.url("/hang")), 60s);
    // Waiting until both requests arrive makes the cancel hit probes in flight; neither reports
    // afterwards.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 2; }));
    token.cancel();
    ASSERT_TRUE(waitFor(result));
    EXPECT_FALSE(result.result());
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(TunnelHealthTest, AlreadyCancelledTokenSendsNothing)
{
    server.answer("/generate_204", 204);
    token.cancel();
    const auto result = check(deployment(server.url("/generate_204"), server.url("/generate_204")), 10s);
    // A token cancelled beforehand gives a future that is already finished and false, and no
    // connection reaches the server.
    ASSERT_TRUE(result.isFinished());
    EXPECT_FALSE(result.result());
    EXPECT_EQ(server.acceptedConnections, 0);
}

} // namespace
} // namespace keln
