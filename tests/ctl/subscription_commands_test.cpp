/*
 * Runs the ctl subscription commands inside the test process. Each run builds a fresh CommandLine,
 * registers the commands and hands them in-memory streams, so the exit code and both outputs are
 * checked without starting a child. Decoding is checked on plain and base64 text. Fetching is
 * checked against a local HTTPS server whose certificate chains to a CA the system does not know,
 * and misuse is checked against exitUsage.
 */
#include "https_test_server.hpp"
#include "test_environment.hpp"

#include <command_line.hpp>
#include <register_commands.hpp>

#include <keln/base64.hpp>

#include <gtest/gtest.h>

#include <sstream>

using namespace keln::ctl;

namespace {

struct Run {
    int code;
    std::string out;
    std::string err;
};

// The stream members of CtlIo are bound to local string streams. The last member is a lookup that
// returns no value for any name it is given, and "." is passed as given.
Run run(const std::vector<std::string>& args, const std::string& input = "")
{
    CommandLine commandLine;
    registerCommands(commandLine);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CtlIo io{in, out, err, ".", [](const char*) { return std::optional<std::string>(); }};
    const int code = commandLine.run(args, io);
    return {code, out.str(), err.str()};
}

const std::string links = "vless://b831381d-6324-4d53-ad4f-8cda48b30811@de.example:443?type=tcp#DE-1\n"
                          "trojan://secret@fr.example:443#FR\n"
                          "vless://b831381d-6324-4d53-ad4f-8cda48b30811@[2001:db8::1]:8443?type=tcp#V6\n";
// Each accepted profile prints as name, scheme and host:port separated by tabs. The IPv6 host
// keeps its brackets, and the trojan link appears only in the "skipped: 1" count.
const std::string printed = "DE-1\tvless\tde.example:443\nV6\tvless\t[2001:db8::1]:8443\nskipped: 1\n";

} // namespace

TEST(SubscriptionCommands, DecodePrintsOneLinePerProfileAndTheSkippedCount)
{
    const auto plain = run({"subscription", "decode", "-"}, links);
    EXPECT_EQ(plain.code, exitOk) << plain.err;
    EXPECT_EQ(plain.out, printed);
    // Without a file argument, decode reads standard input. The base64 encoding of the same links
    // prints the same lines.
    const auto encoded = run({"subscription", "decode"}, keln::base64::encode(links));
    EXPECT_EQ(encoded.out, printed);

    // HTML text holding only a URL has no vless profile, so it exits with exitRejected and the
    // sentence on standard error.
    const auto rejected = run({"subscription", "decode"}, "<html>https://x</html>");
    EXPECT_EQ(rejected.code, exitRejected);
    EXPECT_EQ(rejected.err, "В подписке нет поддерживаемых VLESS-профилей.\n");
}

TEST(SubscriptionCommands, FetchTrustsAnExtraCaOnlyWhenNamed)
{
    const auto& certificates = test_environment::certificates();
    // The server uses the "other" certificate, so a fetch succeeds only when that certificate's CA
    // is trusted.
    HttpsTestServer server(certificates.otherServerCertificateFile(), certificates.otherServerKeyFile(),
                           [](const TestRequest&) {
                               TestResponse response;
                               response.body = QByteArray::fromStdString(links);
                               return response;
                           });
    const std::string url = server.url("/sub").toStdString();
    const auto stranger = run({"subscription", "fetch", url});
    EXPECT_EQ(stranger.code, exitRejected);
    EXPECT_EQ(stranger.err, "Не удалось загрузить подписку. Проверьте сеть и ссылку.\n");

    // --cacert names the extra CA file. With it, the same URL is fetched and decoded to the same
    // lines as the local decode.
    const auto trusted = run({"subscription", "fetch", url, "--cacert", certificates.otherCaFile().toStdString()});
    EXPECT_EQ(trusted.code, exitOk) << trusted.err;
    EXPECT_EQ(trusted.out, printed);

    const auto plainHttp = run({"subscription", "fetch", "http://127.0.0.1/sub"});
    EXPECT_EQ(plainHttp.err, "Для подписки нужна ссылка https:// от провайдера.\n");
}

TEST(SubscriptionCommands, MisusedCommandLinesAreUsageErrors)
{
    // Each of these command lines must exit with exitUsage. args.back() tells which case failed.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"subscription"},
             {"subscription", "bogus"},
             {"subscription", "fetch"},
             {"subscription", "fetch", "https://a.example/", "https://b.example/"},
             {"subscription", "fetch", "https://a.example/", "--cacert"},
             {"subscription", "decode", "a", "b"},
             {"subscription", "decode", "--ipv6"},
         })
        EXPECT_EQ(run(args).code, exitUsage) << args.back();
}
