/*
 * Sends single HTTPS requests through the exchange to a local test server, using the TLS
 * configuration built from the current deployment. Each result is reduced to a string: the status
 * and body of a reply, or the name of the error kind thrown. The tables and tests cover statuses
 * returned as they are with no redirect followed, the byte cap with and without a declared length,
 * time limits at connect and while reading, an untrusted peer and a non-HTTPS address. A last test
 * checks how a trusted origin matches URLs.
 */
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "test_environment.hpp"

#include <core/deployment_tls.hpp>
#include <core/https_exchange.hpp>
#include <core/trusted_origin.hpp>
#include <deployment/deployment.hpp>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>

using keln::HttpsExchange;
using keln::HttpsExchangeError;
using keln::HttpsLimits;
using keln::HttpsRequest;
using keln::HttpsResponse;
using keln::TrustedOrigin;
using namespace std::chrono_literals;

namespace {

HttpsLimits shortLimits()
{
    // Two-second limits keep the failing cases short, and the boundary of 1000 bytes is the one
    // the /capped and /oversized cases sit on.
    HttpsLimits limits;
    limits.connect = 2s;
    limits.head = 2s;
    limits.overall = 2s;
    limits.maxBytes = 1000;
    return limits;
}

// "200 body" for a response, the failure kind's name otherwise.
std::string outcome(const QString& url, HttpsLimits limits = shortLimits(), QByteArray method = "GET",
                    QByteArray body = {})
{
    HttpsRequest request;
    request.method = std::move(method);
    request.url = QUrl(url);
    request.body = std::move(body);
    // Every request asks for JSON, and a POST also declares a JSON body, so the server sees both
    // headers.
    request.headers.emplace_back("accept", "application/json");
    if (request.method == "POST")
        request.headers.emplace_back("content-type", "application/json");
    try {
        // A failure is expected to surface from the awaited future as HttpsExchangeError; the
        // catch maps each kind to its name.
        const HttpsResponse response = awaitFuture(HttpsExchange::start(
            request, limits, keln::DeploymentTls(keln::Deployment::current()).configuration()));
        return std::to_string(response.status) + " " + response.body.toStdString();
    } catch (const HttpsExchangeError& e) {
        switch (e.kind()) {
        case HttpsExchangeError::Kind::unreachable: return "unreachable";
        case HttpsExchangeError::Kind::timedOut: return "timedOut";
        case HttpsExchangeError::Kind::tooLarge: return "tooLarge";
        case HttpsExchangeError::Kind::broken: return "broken";
        }
    }
    // Reached only when the error's kind matches none of the switch's cases.
    return "?";
}

} // namespace

TEST(HttpsExchange, EndsEveryKindOfReplyAndClosesTheConnection)
{
    // The trusted CA comes from the deployment, so certificate checks are on.
    struct Case {
        const char* path;
        TestResponse response;
        std::string expected;
    };
    // 1001 bytes is one over maxBytes, while /capped sends exactly 1000 and must still succeed.
    TestResponse oversized = testReply(200, QByteArray(1001, 'x'));
    // At the default of one byte every 20 ms, 900 bytes would take about 18 s, far past the 2 s
    // overall limit, so the exchange must time out in the middle of the body.
    TestResponse dripping = testReply(200, QByteArray(900, 'x'));
    dripping.dripInterval = 20ms;
    // Status 0 tells the server never to answer, so only a time limit can end this case.
    TestResponse silent = testReply(0, {});
    TestResponse redirect = testReply(302, "moved");
    // The Location header is present, yet the expected result is the 302 itself.
    redirect.headers.append(qMakePair(QByteArray("location"), QByteArray("/elsewhere")));
    const Case cases[] = {
        {"/ok", testReply(200, R"({"a":1})"), R"(200 {"a":1})"},
        {"/created", testReply(201, "{}"), "201 {}"},
        {"/redirect", redirect, "302 moved"},
        {"/bad", testReply(400, R"({"error":"x"})"), R"(400 {"error":"x"})"},
        {"/missing", testReply(404, "{}"), "404 {}"},
        {"/error", testReply(500, R"({"error":"x"})"), R"(500 {"error":"x"})"},
        {"/capped", testReply(200, QByteArray(1000, 'x')), "200 " + std::string(1000, 'x')},
        {"/oversized", oversized, "tooLarge"},
        {"/dripping", dripping, "timedOut"},
        {"/silent", silent, "timedOut"},
    };
    for (const auto& c : cases) {
        // A fresh server for each case, so requests() and the count of open connections belong to
        // that case alone.
        auto server = test_environment::trustedServer([&](const TestRequest&) { return c.response; });
        EXPECT_EQ(outcome(server.url(c.path)), c.expected) << c.path;
        // No redirect was followed.
        EXPECT_EQ(server.requests().size(), 1) << c.path;
        // Every outcome, failures included, must leave the server with no connection open.
        EXPECT_TRUE(server.awaitAllClosed()) << c.path;
    }
}

TEST(HttpsExchange, CapsABodyWithoutLengthWhileReading)
{
    // Chunked: no length in the head, so only the reading cap can stop it.
    TestResponse chunked;
    chunked.headers.append(qMakePair(QByteArray("transfer-encoding"), QByteArray("chunked")));
    QByteArray chunk = QByteArray(600, 'y');
    // Hex 258 is 600, so each chunk holds 600 bytes: the first fits under 1000, and the second
    // brings the total to 1200 and must stop the read.
    chunked.body = "258\r\n" + chunk + "\r\n258\r\n" + chunk + "\r\n0\r\n\r\n";
    auto server = test_environment::trustedServer([&](const TestRequest&) { return chunked; });
    EXPECT_EQ(outcome(server.url("/chunked")), "tooLarge");
    EXPECT_TRUE(server.awaitAllClosed());
}

TEST(HttpsExchange, SendsThePostBodyAndHeaders)
{
    auto server = test_environment::trustedServer([](const TestRequest&) { return testReply(200, "{}"); });
    EXPECT_EQ(outcome(server.url("/api/x"), shortLimits(), "POST", R"({"k":"v"})"), "200 {}");
    // Asserted first, because front() on an empty list would be invalid.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/x");
    EXPECT_EQ(request.body, R"({"k":"v"})");
    EXPECT_EQ(request.headers.at("accept"), "application/json");
}

TEST(HttpsExchange, RefusesAPeerTheDeploymentDoesNotTrust)
{
    const auto& certificates = test_environment::certificates();
    // The server presents a certificate from the "other" set, outside the CA the deployment
    // trusts, so the handshake fails before any request is read.
    HttpsTestServer server(certificates.otherServerCertificateFile(), certificates.otherServerKeyFile(),
                           [](const TestRequest&) { return testReply(200, "{}"); });
    EXPECT_EQ(outcome(server.url("/ok")), "unreachable");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpsExchange, GivesUpOnAPeerThatNeverFinishesTheHandshake)
{
    // Accepts TCP and then stays silent: only the connect limit ends it (the
    // overall limit would outlast the test's own time-out).
    QTcpServer mute;
    // Port 0 lets the system choose a free port, which serverPort() then reads back.
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    HttpsLimits limits = shortLimits();
    // The head and overall limits are stretched to an hour, so a timedOut result can only come
    // from the 300 ms connect limit.
    limits.connect = 300ms;
    limits.head = 1h;
    limits.overall = 1h;
    EXPECT_EQ(outcome(QStringLiteral("https://127.0.0.1:%1/").arg(mute.serverPort()), limits), "timedOut");
}

TEST(HttpsExchange, RefusesAnAddressThatIsNotHttps)
{
    // The expected kind is broken rather than unreachable: an http address is judged a fault of
    // the request, not of the network.
    EXPECT_EQ(outcome("http://127.0.0.1:1/"), "broken");
}

TEST(TrustedOrigin, ComparesSchemeHostPortAndUserInformation)
{
    const TrustedOrigin standard("https://api.example.com");
    const TrustedOrigin local("https://127.0.0.1:8443");
    struct Case {
        const TrustedOrigin& origin;
        const char* url;
        bool admits;
        bool withSubdomains;
    };
    // The default port 443 written out still matches, and host case is ignored. Another scheme,
    // another port or any user information is refused. cdn.api.example.com is admitted only with
    // subdomains. evilapi and the host with a suffix appended match in neither mode.
    const Case cases[] = {
        {standard, "https://api.example.com/x", true, true},
        {standard, "https://API.example.com:443/x", true, true},
        {standard, "http://api.example.com/x", false, false},
        {standard, "https://api.example.com:8443/x", false, false},
        {standard, "https://user@api.example.com/x", false, false},
        {standard, "https://u:p@api.example.com/x", false, false},
        {standard, "https://cdn.api.example.com/x", false, true},
        {standard, "https://evilapi.example.com/x", false, false},
        {standard, "https://api.example.com.evil.net/x", false, false},
        {local, "https://127.0.0.1:8443/x", true, true},
        {local, "https://127.0.0.1/x", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.origin.admits(QUrl(c.url)), c.admits) << c.url;
        EXPECT_EQ(c.origin.admitsWithSubdomains(QUrl(c.url)), c.withSubdomains) << c.url;
    }
    // address joins a path onto the origin and keeps its explicit port.
    EXPECT_EQ(local.address("/api/vpn/me"), QUrl("https://127.0.0.1:8443/api/vpn/me"));
}
