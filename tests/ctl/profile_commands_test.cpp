/*
 * Runs the command-line front end inside the test process. Each run builds a CommandLine,
 * registers the commands and passes a CtlIo that holds string streams for input, output and error,
 * the install folder and a lookup into the fixture's environment map. Results are checked against
 * golden files and exact sentences for the profile, document, xray and connect-line commands. The
 * tests cover exit codes 0, 1 and 2 and how the rules folder is chosen.
 */
#include "golden.hpp"
#include "rules_folder.hpp"
#include "samples.hpp"

#include <command_line.hpp>
#include <register_commands.hpp>

#include <keln/base64.hpp>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace keln;
using namespace keln::ctl;
using keln::testing::golden;
using keln::testing::RulesFolder;
namespace samples = keln::testing::samples;

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

class CtlTest : public ::testing::Test {
protected:
    Outcome run(std::vector<std::string> args, std::string_view input = "")
    {
        CommandLine commandLine;
        registerCommands(commandLine);
        std::istringstream in{std::string(input)};
        std::ostringstream out;
        std::ostringstream err;
        // The lookup reads the fixture's map at call time, so a test can change or clear it before
        // run.
        CtlIo io{in, out, err, folder.installDir(), [this](const char* name) -> std::optional<std::string> {
                     const auto it = environment.find(name);
                     return it == environment.end() ? std::nullopt : std::optional(it->second);
                 }};
        const int code = commandLine.run(args, io);
        return {code, out.str(), err.str()};
    }

    std::string writeFile(std::string_view name, std::string_view text)
    {
        // Files go into the install folder. The path comes back from u8string as char8_t bytes,
        // which are copied into a std::string.
        const auto path = std::filesystem::path(folder.installDir()) / name;
        std::ofstream(path, std::ios::binary) << text;
        const auto u8 = path.u8string();
        return std::string(u8.begin(), u8.end());
    }

    // Each fixture gets a fresh RulesFolder with three rule files, and KELN_RULES_DIR points the
    // commands at its rules folder.
    RulesFolder folder{"geosite-ru.srs", "geoip-ru.srs", "geosite-ads.srs"};
    std::map<std::string, std::string> environment{{"KELN_RULES_DIR", folder.rulesDir()}};
};

} // namespace

TEST_F(CtlTest, ProfilePrintsOneKeyValuePerLine)
{
    const Outcome wg = run({"profile", writeFile("office.conf", samples::wireguardMinimal)});
    EXPECT_EQ(wg.code, 0);
    // A WireGuard profile without a name takes its host, in brackets because it is IPv6.
    EXPECT_EQ(wg.out, "name: [2001:db8::5]\nkind: wireguard\nhost: 2001:db8::5\nport: 51820\nprotocol: WireGuard\n");
    EXPECT_EQ(wg.err, "");

    // A dash, or no path at all, reads the profile from standard input; both give the same output.
    const Outcome vless = run({"profile", "-"}, samples::tlsWs);
    EXPECT_EQ(vless.code, 0);
    EXPECT_EQ(vless.out, "name: 🇩🇪 Frankfurt\nkind: vless\nhost: edge.example.org\nport: 8443\n"
                         "protocol: VLESS · TLS · ws · xtls-rprx-vision\n");
    EXPECT_EQ(run({"profile"}, samples::tlsWs).out, vless.out);
}

TEST_F(CtlTest, DocumentPrintsTheSingBoxDocumentAsSent)
{
    const Outcome everything = run({"document", writeFile("a.conf", samples::wireguardFull), "--mode", "everything",
                                    "--fragment=off"});
    EXPECT_EQ(everything.code, 0) << everything.err;
    EXPECT_EQ(everything.out, golden("singbox_wg_full_everything.json"));

    // Option values may follow as a separate argument or after =, and both forms appear here.
    const Outcome ruDirect = run({"document", "--no-lan", "--ads", "--dns", " 9.9.9.9 ", "--ipv6", "--fragment",
                                  "packet", "--mode=ruDirect"},
                                 samples::wireguardMinimal);
    EXPECT_EQ(ruDirect.code, 0) << ruDirect.err;
    // This golden file is filled with the rules folder and an empty upstream program path, since
    // this profile uses no upstream.
    EXPECT_EQ(ruDirect.out, golden("singbox_wg_minimal_rudirect.json", folder.rulesDir(), ""));
}

TEST_F(CtlTest, DocumentUsesTheUpstreamWhereTheProfileNeedsIt)
{
    // The upstream program path uses the platform separator so the expected text matches on each
    // platform.
    const std::string xray = folder.installDir() + RuntimePaths::separator + RuntimePaths::xrayProgram;
    const Outcome xhttp = run({"document", "--fragment", "record"}, samples::xhttpCdnGet);
    EXPECT_EQ(xhttp.code, 0) << xhttp.err;
    EXPECT_EQ(xhttp.out, golden("singbox_vless_xhttp_upstream.json", folder.rulesDir(), xray));

    const Outcome forced = run({"document", "--upstream-socks"}, samples::wsPlain);
    EXPECT_EQ(forced.code, 0);
    // --upstream-socks adds a socks outbound even for a plain ws profile.
    EXPECT_NE(forced.out.find("\"type\": \"socks\""), std::string::npos);
}

TEST_F(CtlTest, RulesFolderFollowsTheEnvironment)
{
    // With the map cleared, KELN_RULES_DIR is unset and the document must use runtime/rules beside
    // the install folder, found through the geosite-ru.srs placed there.
    environment.clear();
    std::filesystem::create_directories(std::filesystem::path(folder.installDir()) / "runtime" / "rules");
    std::ofstream(std::filesystem::path(folder.installDir()) / "runtime" / "rules" / "geosite-ru.srs") << "x";
    const Outcome beside = run({"document"}, samples::wsPlain);
    const std::string expected = folder.installDir() + RuntimePaths::separator + "runtime" + RuntimePaths::separator
        + "rules" + RuntimePaths::separator + "geosite-ru.srs";
    // The expected path is JSON-encoded before the search so that separators match their escaped
    // form in the document.
    EXPECT_NE(beside.out.find(nlohmann::json(expected).dump()), std::string::npos) << beside.out;
}

TEST_F(CtlTest, XrayAndConnectLine)
{
    const Outcome xray = run({"xray", "-"}, samples::xhttpCdnGet);
    EXPECT_EQ(xray.code, 0);
    EXPECT_EQ(xray.out, golden("xray_upstream_xhttp_cdn_get.json"));

    const Outcome line = run({"connect-line", "--mode", "everything", "--fragment", "off"}, samples::wireguardFull);
    std::string document = golden("singbox_wg_full_everything.json");
    // The last character of the golden file is dropped before encoding, so the payload is the
    // document as connect-line encodes it.
    document.pop_back();
    EXPECT_EQ(line.code, 0);
    // connect-line prints CONNECT sb and the base64 of the document on a single line.
    EXPECT_EQ(line.out, "CONNECT sb " + base64::encode(document) + "\n");
}

TEST_F(CtlTest, RejectedInputPrintsTheSentenceAloneAndExitsWithOne)
{
    // Rejections include port 70000, above 65535, and input one byte over 1 MiB; each exits with
    // 1, an empty stdout and the sentence alone on stderr.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {{"profile"}, "trojan://x@y", "Протокол trojan пока не поддерживается. Доступны WireGuard (.conf) и VLESS (vless://).\n"},
        {{"profile"}, "", "Пустая конфигурация\n"},
        {{"document"}, "vless://b831381d-6324-4d53-ad4f-8cda48b30811@h:70000", "Некорректный порт\n"},
        {{"xray"}, std::string(samples::wireguardFull), "Xray на Windows нужен только для VLESS.\n"},
        {{"connect-line"}, "vless://b831381d-6324-4d53-ad4f-8cda48b30811@h?type=xhttp&mode=x",
         "Неизвестный режим XHTTP\n"},
        {{"profile", "/nonexistent/keln/file.conf"}, "", "Не удалось открыть файл /nonexistent/keln/file.conf\n"},
        {{"profile"}, std::string(1024 * 1024 + 1, ' '), "Входные данные больше 1 МиБ — это не конфигурация\n"},
    };
    for (const auto& c : cases) {
        // Only 40 characters of input go into the trace, since one case is over a megabyte.
        SCOPED_TRACE(c.args.front() + " " + c.input.substr(0, 40));
        const Outcome outcome = run(c.args, c.input);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
    }
}

TEST_F(CtlTest, UsageErrorsExitWithTwo)
{
    // Usage errors include a wrong-case command or value, extra paths, options that do not belong
    // to the command, a missing or unknown value and a value given to a flag.
    const std::vector<std::string> cases[] = {
        {},
        {"bogus"},
        {"PROFILE"},
        {"profile", "a.conf", "b.conf"},
        {"profile", "--mode", "everything"},
        {"xray", "--ipv6"},
        {"document", "--mode"},
        {"document", "--mode", "all"},
        {"document", "--fragment", "Packet"},
        {"document", "--ipv6=yes"},
        {"document", "--bogus"},
        {"connect-line", "--upstream-socks"},
    };
    for (const auto& args : cases) {
        const Outcome outcome = run(args, samples::wsPlain);
        EXPECT_EQ(outcome.code, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(outcome.err.empty());
    }
}

TEST_F(CtlTest, HelpExplainsEveryCommand)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    // The general help must name every command, every option, the rules variable and the three
    // exit codes.
    for (const char* word : {"profile", "document", "xray", "connect-line", "--mode", "--no-lan", "--ads", "--dns",
                             "--ipv6", "--fragment", "--upstream-socks", "KELN_RULES_DIR", "0", "1", "2"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const Outcome one = run({"connect-line", "--help"});
    EXPECT_EQ(one.code, 0);
    // Help for one command lists only its own options, so connect-line help lacks --upstream-socks
    // but explains CONNECT.
    EXPECT_EQ(one.out.find("--upstream-socks"), std::string::npos);
    EXPECT_NE(one.out.find("CONNECT"), std::string::npos);
}
