/*
 * Checks manifest parsing and the update service against a local HTTPS test server.
 * UpdateInfo::fromJson cases go through refusal(), which turns a thrown FormatException into its
 * message, so each case compares one string. Each service case starts a trusted server whose
 * handler puts the server's real port in place of the PORT placeholder. It then points a fresh
 * UpdateService at that port through optionsFor and reads stage, error and info once the check's
 * future completes. Every service case also repeats the check in silent mode to see what a quiet
 * check leaves behind.
 */
#include "await_future.hpp"
#include "https_test_server.hpp"
#include "test_environment.hpp"

#include <core/deployment_tls.hpp>
#include <core/format_exception.hpp>
#include <deployment/deployment.hpp>
#include <update/update_service.hpp>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <string>

using namespace keln;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

// Sixty-four lowercase hex characters, the length the sha256 field must have to pass; cases cut
// one character off or use 'g' to make it fail.
const std::string digest(64, 'a');

// Builds a manifest with a valid version, url and sha256 and appends members, which must begin
// with a comma. A repeated key such as url comes after the valid one, and the cases expect the
// later value to be the one checked.
std::string manifest(const std::string& members)
{
    return R"({"version":"3.2.0","url":"https://kelnvpn.com/d/setup.exe","sha256":")" + digest + "\"" + members + "}";
}

// Returns the exception text, or "accepted" when parsing succeeds; any other exception type
// escapes and fails the test.
std::string refusal(const std::string& text)
{
    try {
        UpdateInfo::fromJson(Json::parse(text), TrustedOrigin("https://kelnvpn.com"));
    } catch (const FormatException& e) {
        return e.what();
    }
    return "accepted";
}

// Keeps the deployment defaults and only moves the site to the loopback test port. All three time
// limits are two seconds so the timeout case ends quickly.
UpdateService::Options optionsFor(quint16 port)
{
    UpdateService::Options options = UpdateService::Options::fromDeployment();
    options.site = TrustedOrigin("https://127.0.0.1:" + std::to_string(port));
    options.limits.connect = 2s;
    options.limits.head = 2s;
    options.limits.overall = 2s;
    return options;
}

} // namespace

TEST(UpdateInfo, ValidatesTheManifestInOrder)
{
    struct Case {
        std::string manifest;
        std::string outcome;
    };
    // The order of the checks shows where a manifest has two faults: a null url with a bad sha256
    // reports the missing link first. Host checks refuse a lookalike prefix, a lookalike suffix, a
    // different port and userinfo, while a subdomain of the trusted origin is accepted. A value of
    // the wrong JSON type, or a non-object document, is reported as a damaged manifest.
    const Case cases[] = {
        {manifest(""), "accepted"},
        {manifest(R"(,"url":"https://cdn.kelnvpn.com/setup.exe")"), "accepted"},
        {manifest(R"(,"mandatory":true,"notes":null,"build":null)"), "accepted"},
        {manifest(R"(,"url":"")"), "В манифесте нет ссылки на установщик"},
        {manifest(R"(,"url":null,"sha256":"x")"), "В манифесте нет ссылки на установщик"},
        {manifest(R"(,"sha256":")" + digest.substr(1) + "\""), "В манифесте нет корректного sha256"},
        {manifest(R"(,"sha256":")" + std::string(64, 'g') + "\""), "В манифесте нет корректного sha256"},
        {manifest(R"(,"url":"http://kelnvpn.com/setup.exe")"), "Ссылка на установщик должна быть https"},
        {manifest(R"(,"url":"not a url")"), "Ссылка на установщик должна быть https"},
        {manifest(R"(,"url":"https://evilkelnvpn.com/setup.exe")"), "Установщик размещён на чужом домене"},
        {manifest(R"(,"url":"https://kelnvpn.com.evil.net/setup.exe")"), "Установщик размещён на чужом домене"},
        {manifest(R"(,"url":"https://kelnvpn.com:8443/setup.exe")"), "Установщик размещён на чужом домене"},
        {manifest(R"(,"url":"https://u@kelnvpn.com/setup.exe")"), "Установщик размещён на чужом домене"},
        {manifest(R"(,"version":5)"), "манифест повреждён"},
        {manifest(R"(,"build":"436")"), "манифест повреждён"},
        {manifest(R"(,"mandatory":"yes")"), "манифест повреждён"},
        {manifest(R"(,"url":["https://kelnvpn.com/x"])"), "манифест повреждён"},
        {"[1]", "манифест повреждён"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.manifest), c.outcome) << c.manifest;

    // These values are normalised, not refused: the sha256 is trimmed and lowercased, a build of
    // 1e300 clamps to the int64 maximum, and a size of -2.5 truncates toward zero to -2.
    const auto info = UpdateInfo::fromJson(
        Json::parse(manifest(R"(,"sha256":"  )" + std::string(64, 'A') + R"( ","build":1e300,"size":-2.5)")),
        TrustedOrigin("https://kelnvpn.com"));
    EXPECT_EQ(info.sha256, std::string(64, 'a'));
    EXPECT_EQ(info.build, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(info.size, -2);
    EXPECT_EQ(info.version, "3.2.0");
    // A missing version does not refuse the manifest; it reads back as "?".
    EXPECT_EQ(UpdateInfo::fromJson(Json::parse(R"({"url":"https://kelnvpn.com/x","sha256":")" + digest + "\"}"),
                                   TrustedOrigin("https://kelnvpn.com"))
                  .version,
              "?");
}

TEST(UpdateService, ReportsTheManifestOrTheFailure)
{
    struct Case {
        TestResponse response;
        UpdateStage stage;
        std::string error;
    };
    // The url carries PORT because the port is only known after the server starts; the handler
    // replaces it on each request.
    auto body = [](const char* build) {
        return QByteArray::fromStdString(R"({"version":"3.2.0","url":"https://127.0.0.1:PORT/setup.exe","sha256":")"
                                         + digest + "\"" + build + "}");
    };
    // 2000 spaces sent with 20 ms between pieces; the case expects the two-second overall limit to
    // end it with the timeout sentence.
    TestResponse dripping = testReply(200, QByteArray(2000, ' '));
    dripping.dripInterval = 20ms;
    // The redirect is not followed: the expected error names status 302, and each case asserts a
    // single request.
    TestResponse redirect = testReply(302, "");
    redirect.headers.append(qMakePair(QByteArray("location"), QByteArray("/elsewhere.json")));
    // Build 436 is available while 435 or no build is up to date, so the threshold lies between
    // them. 65,537 bytes of spaces is one byte over 64 KiB and is refused as damaged.
    const Case cases[] = {
        {testReply(200, body(R"(,"build":436)")), UpdateStage::available, ""},
        {testReply(200, body(R"(,"build":435)")), UpdateStage::upToDate, ""},
        {testReply(200, body("")), UpdateStage::upToDate, ""},
        {testReply(404, "{}"), UpdateStage::failed, "Ошибка загрузки: сервер ответил 404"},
        {redirect, UpdateStage::failed, "Ошибка загрузки: сервер ответил 302"},
        {testReply(200, "[]"), UpdateStage::failed, "Ошибка обновления: манифест повреждён"},
        {testReply(200, "<html>"), UpdateStage::failed, "Ошибка обновления: манифест повреждён"},
        {testReply(200, QByteArray(65'537, ' ')), UpdateStage::failed, "Ошибка обновления: манифест повреждён"},
        {dripping, UpdateStage::failed, "Не удалось проверить обновления: превышено время ожидания"},
    };
    for (const auto& c : cases) {
        // port is captured by reference and starts at zero, so the handler reads the real value
        // assigned once the server is up.
        quint16 port = 0;
        auto server = test_environment::trustedServer([&](const TestRequest&) {
            TestResponse response = c.response;
            response.body.replace("PORT", QByteArray::number(port));
            return response;
        });
        port = server.port();
        UpdateService service(optionsFor(port));
        awaitFuture(service.check());
        EXPECT_EQ(service.stage(), c.stage) << c.error;
        EXPECT_EQ(service.error().value_or(""), c.error);
        // info is present exactly when no error is expected, so the up-to-date cases keep their
        // parsed manifest.
        EXPECT_EQ(service.info().has_value(), c.error.empty());
        ASSERT_EQ(server.requests().size(), 1);
        // Each check requests one fixed path and sends the deployment's user agent with the
        // platform added.
        EXPECT_EQ(server.requests().front().path, "/updates/windows/latest.json");
        EXPECT_EQ(server.requests().front().headers.at("user-agent"), "KELN-VPN/3.1.4-soft.11 (Windows)");

        // Silent: idle, no error text, and another check may start.
        awaitFuture(service.check(true));
        // After a silent check a failed case falls back to idle with no error text, while a
        // successful case keeps its stage.
        EXPECT_EQ(service.stage(), c.error.empty() ? c.stage : UpdateStage::idle);
        EXPECT_FALSE(service.error().has_value());
    }
}

TEST(UpdateService, AnUnreachableServerAndACheckWhileOneRuns)
{
    // Listening on port 0 and closing at once gives a local port that most likely has no listener,
    // so the connection is refused and the unreachable sentence is reported.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateService service(optionsFor(port));
    awaitFuture(service.check());
    EXPECT_EQ(service.error(), "Сервер обновлений недоступен. Проверьте подключение к интернету.");

    quint16 serverPort = 0;
    auto server = test_environment::trustedServer([&](const TestRequest&) {
        TestResponse held = testReply(200, R"({"url":"https://127.0.0.1:)" + QByteArray::number(serverPort)
                                           + R"(/x","sha256":")" + QByteArray::fromStdString(digest)
                                           + R"(","build":500})");
        // held keeps the reply back until release(), so the first check stays in checking while
        // the second one is tried.
        held.held = true;
        return held;
    });
    serverPort = server.port();
    UpdateService running(optionsFor(serverPort));
    auto first = running.check();
    EXPECT_EQ(running.stage(), UpdateStage::checking);
    // A second check during a running one returns an already finished future, and the final
    // request count of one shows it sent nothing.
    EXPECT_TRUE(running.check().isFinished());
    // release is called only once the request has arrived, so a held reply exists to be let go.
    ASSERT_TRUE(server.awaitRequests(1));
    server.release();
    awaitFuture(first);
    EXPECT_EQ(running.stage(), UpdateStage::available);
    EXPECT_EQ(server.requests().size(), 1);
}
