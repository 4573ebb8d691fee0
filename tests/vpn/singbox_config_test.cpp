/*
 * Checks how sing-box documents are built. Output is compared byte for byte against hand-written
 * golden files. Other tests cover rejecting XHTTP without an Xray upstream, how the engine's path
 * and the server's address appear in route rules, and dropping rules whose rule-set file is
 * absent. Each test gets its own RulesFolder, so which rule files exist is controlled per case.
 */
#include "golden.hpp"
#include "rules_folder.hpp"
#include "samples.hpp"

#include <documents/routing_options.hpp>
#include <documents/singbox_config.hpp>
#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

using namespace keln;
using keln::testing::golden;
using keln::testing::RulesFolder;
namespace samples = keln::testing::samples;

namespace {

constexpr const char* geositeRu = "geosite-ru.srs";
constexpr const char* geoipRu = "geoip-ru.srs";
constexpr const char* geositeAds = "geosite-ads.srs";

// Builds options field by field, in the order the golden cases list them.
RoutingOptions options(RoutingMode mode, bool lan, bool ads, std::optional<std::string> dns, bool ipv6,
                       TlsFragment fragment)
{
    RoutingOptions o;
    o.mode = mode;
    o.lanAccess = lan;
    o.blockAds = ads;
    o.customDns = std::move(dns);
    o.ipv6 = ipv6;
    o.fragment = fragment;
    return o;
}

// One golden comparison: the expected file, the profile text, the options, the rule files present
// in the rules folder, and whether an upstream SOCKS is offered.
struct GoldenCase {
    const char* file;
    std::string_view profile;
    RoutingOptions options;
    std::initializer_list<const char*> ruleFiles;
    bool upstreamSocks;
};

} // namespace

TEST(SingboxConfig, MatchesTheGoldenDocumentsByteForByte)
{
    // The cases also vary the rule files. reality_tcp has only geosite-ru and tls_ws only
    // geoip-ru, so partly missing rule sets are covered. xhttp_upstream is the only case with
    // upstream SOCKS, which XHTTP requires.
    const GoldenCase cases[] = {
        {"singbox_wg_full_everything.json", samples::wireguardFull,
         options(RoutingMode::everything, true, false, std::nullopt, false, TlsFragment::off),
         {geositeRu, geoipRu, geositeAds}, false},
        {"singbox_wg_minimal_rudirect.json", samples::wireguardMinimal,
         options(RoutingMode::ruDirect, false, true, " 9.9.9.9 ", true, TlsFragment::packet),
         {geositeRu, geoipRu, geositeAds}, false},
        {"singbox_vless_reality_tcp.json", samples::realityTcp,
         options(RoutingMode::ruDirect, true, false, std::nullopt, false, TlsFragment::record), {geositeRu}, false},
        {"singbox_vless_tls_ws.json", samples::tlsWs,
         options(RoutingMode::ruDirect, true, true, std::nullopt, false, TlsFragment::automatic), {geoipRu}, false},
        {"singbox_vless_grpc_plain_ipv6.json", samples::grpcPlain,
         options(RoutingMode::everything, true, false, std::nullopt, true, TlsFragment::record),
         {geositeRu, geoipRu, geositeAds}, false},
        {"singbox_vless_http_tls_defaults.json", samples::httpTls, RoutingOptions{}, {}, false},
        {"singbox_vless_httpupgrade_no_lan.json", samples::httpupgradeTls,
         options(RoutingMode::everything, false, false, "   ", false, TlsFragment::off), {}, false},
        {"singbox_vless_quic_reality_fp.json", samples::quicReality,
         options(RoutingMode::everything, true, false, std::nullopt, false, TlsFragment::packet), {}, false},
        {"singbox_vless_xhttp_upstream.json", samples::xhttpCdnGet,
         options(RoutingMode::ruDirect, true, false, std::nullopt, false, TlsFragment::record),
         {geositeRu, geoipRu, geositeAds}, true},
        {"singbox_vless_ws_plain.json", samples::wsPlain,
         options(RoutingMode::everything, true, false, std::nullopt, false, TlsFragment::off), {}, false},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh folder per case gets a different random path, which is why the golden text is
        // filled in with this folder's rules and engine paths.
        const RulesFolder folder(c.ruleFiles);
        const TunnelProfile profile = TunnelProfile::parse(c.profile);
        const std::string document = SingboxConfig::build(profile, c.options, c.upstreamSocks, folder.paths());
        // The golden files end with a line feed that build does not produce.
        EXPECT_EQ(document + "\n", golden(c.file, folder.rulesDir(), folder.paths().xrayEngine()));
    }
}

TEST(SingboxConfig, XhttpWithoutTheUpstreamIsRejected)
{
    const RulesFolder folder;
    const TunnelProfile profile = TunnelProfile::parse(samples::xhttpCdnGet);
    try {
        SingboxConfig::build(profile, RoutingOptions{}, false, folder.paths());
        // Reaching this line means build returned instead of throwing.
        FAIL() << "built a document sing-box cannot run";
    } catch (const ConfigParseException& e) {
        EXPECT_EQ(e.message(), "XHTTP доступен в Android Zizaz Izad (Xray)");
    }
}

TEST(SingboxConfig, NamesTheXrayEngineByItsFullPathInTheInstallFolder)
{
    const RulesFolder folder;
    const TunnelProfile profile = TunnelProfile::parse(samples::xhttpCdnGet);
    const auto document = nlohmann::json::parse(SingboxConfig::build(profile, RoutingOptions{}, true, folder.paths()));
    // Only the first route rule is inspected; it must identify the engine by its full path alone.
    const auto& first = document["route"]["rules"][0];
    EXPECT_FALSE(first.contains("process_name"));
    ASSERT_EQ(first["process_path"].size(), 1u);
    const std::string path = first["process_path"][0];
    // The expected path is the install folder plus the program name, not the runtime folder.
    EXPECT_EQ(path, folder.installDir() + RuntimePaths::separator + RuntimePaths::xrayProgram);
}

TEST(SingboxConfig, SendsTheServerOutsideTheTunnelByTheKindOfItsHost)
{
    const RulesFolder folder;
    const struct {
        std::string_view profile;
        const char* member;
        const char* value;
    } cases[] = {
        {"vless://b831381d-6324-4d53-ad4f-8cda48b30811@[2001:db8::5]:443", "ip_cidr", "2001:db8::5/128"},
        {"vless://b831381d-6324-4d53-ad4f-8cda48b30811@192.0.2.1:443", "ip_cidr", "192.0.2.1/32"},
        {"vless://b831381d-6324-4d53-ad4f-8cda48b30811@1.2.3.999:443", "domain", "1.2.3.999"},
        {"[Interface]\nPrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\nAddress = 10.0.0.2/32\n"
         "[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\nEndpoint = [2001:db8::5]\n",
         "ip_cidr", "2001:db8::5/128"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const auto document = nlohmann::json::parse(
            SingboxConfig::build(TunnelProfile::parse(c.profile), RoutingOptions{}, false, folder.paths()));
        const auto& bypass = document["route"]["rules"][3];
        EXPECT_EQ(bypass[c.member], nlohmann::json::array({c.value}));
        EXPECT_EQ(bypass["outbound"], "direct");
    }
}

TEST(SingboxConfig, LeavesOutRulesWhoseRuleSetFileIsMissing)
{
    const TunnelProfile profile = TunnelProfile::parse(samples::wsPlain);
    RoutingOptions o;
    o.mode = RoutingMode::ruDirect;
    o.blockAds = true;
    // A folder named like a rule set is no rule set.
    const RulesFolder folder;
    // Making it a directory leaves ruDirect and ad blocking with no usable rule set.
    std::filesystem::create_directories(std::filesystem::path(folder.rulesDir()) / geositeRu);
    const std::string text = SingboxConfig::build(profile, o, false, folder.paths());
    // Neither a rule-set reference nor a domain-suffix fallback may appear.
    EXPECT_EQ(text.find("rule_set"), std::string::npos);
    EXPECT_EQ(text.find("domain_suffix"), std::string::npos);
    // find equals rfind only when the text occurs at most once, so a single reject rule is
    // allowed.
    EXPECT_EQ(text.find("reject\""), text.rfind("reject\"")) << "only the QUIC reject rule";
}
