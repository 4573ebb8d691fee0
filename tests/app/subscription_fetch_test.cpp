/*
 * Tests fetching subscription lists from a local HTTPS test server. SubscriptionStore::fetch
 * refuses bad addresses before any request. A fetch follows at most five requests in all. It
 * refuses redirects to non-https or user-info targets, redirects with two targets, error statuses,
 * bodies that are not UTF-8 and bodies over maxBytes. It fails when a body stalls past the piece
 * timeout or when the certificate is not trusted. Every failure arrives as a ConfigParseException,
 * and the tests compare its message.
 */
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "test_environment.hpp"

#include <profiles/config_parse_exception.hpp>
#include <stores/subscription_fetch.hpp>
#include <stores/subscription_store.hpp>

#include <gtest/gtest.h>

#include <string>

using keln::ConfigParseException;
using keln::SubscriptionFetch;
using keln::SubscriptionStore;
using namespace std::chrono_literals;

namespace {

const std::string needHttps = "Для подписки нужна ссылка https:// от провайдера.";
const std::string tooManyRedirects = "Слишком много перенаправлений подписки.";
const std::string fetchFailed = "Не удалось загрузить подписку. Проверьте сеть и ссылку.";
const QByteArray body = "vless://00000000-0000-0000-0000-000000000000@example.com:443#A\n";

TestResponse ok(QByteArray content)
{
    TestResponse response;
    response.body = std::move(content);
    return response;
}

// A null location leaves out the header entirely, so a redirect can be served with no target.
TestResponse redirect(int status, QByteArray location)
{
    TestResponse response;
    response.status = status;
    if (!location.isNull())
        response.headers.append(qMakePair(QByteArray("location"), location));
    response.body = "moved";
    return response;
}

// The message the fetch fails with, or the body it returns prefixed by "ok: ".
std::string outcome(QFuture<std::string> future)
{
    // Any exception other than ConfigParseException propagates and fails the test.
    try {
        return "ok: " + awaitFuture(future);
    } catch (const ConfigParseException& e) {
        return e.message();
    }
}

std::string fetch(const QString& url)
{
    // Goes through SubscriptionStore::fetch, which checks the address before handing it on.
    return outcome(SubscriptionStore::fetch(url.toStdString()));
}

} // namespace

TEST(SubscriptionFetch, FollowsRedirectsUpToFiveRequestsInAll)
{
    // "/hop/N" sends N more redirects before the list; the status cycles
    // through every redirect code and the target is relative.
    const int codes[] = {301, 302, 303, 307, 308};
    auto server = test_environment::trustedServer([&](const TestRequest& request) {
        // mid(5) skips "/hop/". For example, "/hop/4" answers with codes[4] = 308, then 307, 303
        // and 302, and then the list, which is five requests.
        const int left = request.path.mid(5).toInt();
        if (left == 0)
            return ok(body);
        return redirect(codes[left % 5], "/hop/" + QByteArray::number(left - 1));
    });
    EXPECT_EQ(fetch(server.url("/hop/4")), "ok: " + body.toStdString());
    ASSERT_EQ(server.requests().size(), 5);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        // Every hop carries the same headers, not just the first request.
        EXPECT_EQ(request.headers.at("user-agent"), "KELN-VPN/3.1.4-soft.11");
        EXPECT_EQ(request.headers.at("cache-control"), "no-cache");
    }
    // "/hop/5" would need a sixth request; only five are sent, so the server's total grows from 5
    // to 10.
    EXPECT_EQ(fetch(server.url("/hop/5")), tooManyRedirects);
    EXPECT_EQ(server.requests().size(), 10);
}

TEST(SubscriptionFetch, RefusesWhatTheProviderAnswersInstead)
{
    auto server = test_environment::trustedServer([](const TestRequest& request) {
        // Used to build absolute targets that point back at this same server.
        const QByteArray host = request.headers.at("host");
        if (request.path == "/no-location")
            return redirect(302, QByteArray());
        if (request.path == "/to-http")
            return redirect(302, "http://" + host + "/list");
        if (request.path == "/two-locations") {
            // Which target a client takes is anyone's guess; none is taken.
            TestResponse response = redirect(302, "/list");
            // A second header whose name differs only in case gives the response two targets.
            response.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
            return response;
        }
        if (request.path == "/list")
            return ok(body);
        if (request.path == "/to-user-info")
            return redirect(307, "https://user:secret@" + host + "/list");
        if (request.path == "/not-utf8")
            return ok("vless://\xff\xfe");
        if (request.path == "/exact-cap")
            return ok(QByteArray(SubscriptionFetch::maxBytes, 'a'));
        if (request.path == "/over-cap")
            return ok(QByteArray(SubscriptionFetch::maxBytes + 1, 'a'));
        TestResponse response;
        response.status = request.path == "/broken" ? 500 : 404;
        return response;
    });
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"/no-location", tooManyRedirects},
        {"/to-http", needHttps},
        {"/two-locations", fetchFailed},
        {"/to-user-info", needHttps},
        {"/missing", "Провайдер вернул HTTP 404."},
        {"/broken", "Провайдер вернул HTTP 500."},
        {"/not-utf8", fetchFailed},
        {"/over-cap", "Ответ подписки больше 2 МБ."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fetch(server.url(c.path)), c.expected) << c.path;
    // A body of exactly maxBytes arrives whole: "ok: " adds 4 to the length.
    EXPECT_EQ(fetch(server.url("/exact-cap")).size(), 4 + std::size_t(SubscriptionFetch::maxBytes));
}

TEST(SubscriptionFetch, RefusesAddressesBeforeAnyRequest)
{
    // These are refused before any connection, so no server is needed.
    for (const char* url : {"http://127.0.0.1/list", "ftp://127.0.0.1/list", "https://user@127.0.0.1/list",
                            "https://@127.0.0.1/list", "https:///list", "", "   ", "no address"})
        EXPECT_EQ(outcome(SubscriptionStore::fetch(url)), needHttps) << url;
}

TEST(SubscriptionFetch, ABodyThatDripsTooSlowlyTimesOut)
{
    auto server = test_environment::trustedServer([](const TestRequest&) {
        TestResponse response = ok(body);
        // The 1500 ms gaps exceed the 300 ms piece timeout set below.
        response.dripInterval = 1500ms;
        return response;
    });
    auto options = SubscriptionFetch::defaultOptions();
    options.timeouts.piece = 300ms;
    // SubscriptionFetch::start is called directly so custom options can be passed.
    EXPECT_EQ(outcome(SubscriptionFetch::start(server.url("/slow").toStdString(), options)), fetchFailed);
}

TEST(SubscriptionFetch, ABodyThatDripsWithinThePieceLimitArrives)
{
    auto server = test_environment::trustedServer([](const TestRequest&) {
        TestResponse response = ok("vless://a@b:1");
        // Four bytes every 20 ms: the 13-byte body arrives in four pieces, and the test expects it
        // whole with the default options.
        response.dripInterval = 20ms;
        response.dripBytes = 4;
        return response;
    });
    EXPECT_EQ(fetch(server.url("/slow")), "ok: vless://a@b:1");
}

TEST(SubscriptionFetch, KeepsCertificateChecksOn)
{
    auto server = test_environment::trustedServer([](const TestRequest&) { return ok(body); });
    // Without the deployment's CA the test server is a stranger.
    auto options = SubscriptionFetch::defaultOptions();
    // The plain default configuration lacks the test CA, so the handshake fails.
    options.ssl = QSslConfiguration::defaultConfiguration();
    EXPECT_EQ(outcome(SubscriptionFetch::start(server.url("/list").toStdString(), options)), fetchFailed);
    // The test CA named as an extra file is trusted again.
    options.ssl = SubscriptionFetch::defaultOptions({test_environment::certificates().caFile().toStdString()}).ssl;
    EXPECT_EQ(outcome(SubscriptionFetch::start(server.url("/list").toStdString(), options)),
              "ok: " + body.toStdString());
}

TEST(SubscriptionFetch, NothingListensThere)
{
    quint16 port;
    {
        auto server = test_environment::trustedServer([](const TestRequest&) { return ok(body); });
        // The port is taken from a server destroyed at the end of this block, so nothing listens
        // on it.
        port = server.port();
    }
    EXPECT_EQ(fetch(QStringLiteral("https://127.0.0.1:%1/list").arg(port)), fetchFailed);
}
