/*
 * Compares the CONNECT lines for the service with stored golden documents. A sing-box-only profile
 * gives "CONNECT sb" and the base64 of one document. An XHTTP profile gives "CONNECT sbx", the
 * base64 Xray document, then the base64 sing-box one. A link Xray cannot run throws
 * ConfigParseException with its message.
 */
#include "golden.hpp"
#include "rules_folder.hpp"
#include "samples.hpp"

#include <documents/connect_request.hpp>
#include <documents/routing_options.hpp>
#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>

#include <keln/base64.hpp>

#include <gtest/gtest.h>

using namespace keln;
using keln::testing::golden;
using keln::testing::RulesFolder;
namespace samples = keln::testing::samples;

namespace {

// Drops the last character, which is the golden file's final line feed that built documents lack;
// the text must not be empty.
std::string withoutFinalLineFeed(std::string text)
{
    text.pop_back();
    return text;
}

} // namespace

TEST(ConnectRequest, SingBoxAloneCarriesWireGuardAndMostVless)
{
    const RulesFolder folder;
    RoutingOptions options;
    options.mode = RoutingMode::everything;
    options.fragment = TlsFragment::off;
    const std::string document = withoutFinalLineFeed(golden("singbox_wg_full_everything.json"));
    EXPECT_EQ(connectRequestLine(TunnelProfile::parse(samples::wireguardFull), options, folder.paths()),
              "CONNECT sb " + base64::encode(document));

    const TunnelProfile ws = TunnelProfile::parse(samples::wsPlain);
    EXPECT_EQ(serviceArguments(ws), "sb");
    EXPECT_EQ(connectRequestLine(ws, options, folder.paths()),
              "CONNECT sb " + base64::encode(withoutFinalLineFeed(golden("singbox_vless_ws_plain.json"))));
}

TEST(ConnectRequest, XhttpRunsXrayInFrontOfSingBox)
{
    // The rule-set files this folder holds; the sing-box golden text is filled in with this
    // folder's rules directory and Xray engine path.
    const RulesFolder folder({"geosite-ru.srs", "geoip-ru.srs", "geosite-ads.srs"});
    RoutingOptions options;
    options.fragment = TlsFragment::record;
    const TunnelProfile profile = TunnelProfile::parse(samples::xhttpCdnGet);
    const std::string xray = withoutFinalLineFeed(golden("xray_upstream_xhttp_cdn_get.json"));
    const std::string singbox = withoutFinalLineFeed(
        golden("singbox_vless_xhttp_upstream.json", folder.rulesDir(), folder.paths().xrayEngine()));

    // serviceArguments is the engine tag plus, for sbx, the encoded Xray document; the full line
    // then appends the encoded sing-box payload.
    EXPECT_EQ(serviceArguments(profile), "sbx " + base64::encode(xray));
    EXPECT_EQ(servicePayload(profile, options, folder.paths()), singbox);
    EXPECT_EQ(connectRequestLine(profile, options, folder.paths()),
              "CONNECT sbx " + base64::encode(xray) + " " + base64::encode(singbox));
}

TEST(ConnectRequest, FailsWithTheUpstreamMessage)
{
    const RulesFolder folder;
    const TunnelProfile profile = TunnelProfile::parse(
        "vless://b831381d-6324-4d53-ad4f-8cda48b30811@x.example.com?type=xhttp&mode=bogus");
    try {
        connectRequestLine(profile, RoutingOptions{}, folder.paths());
        FAIL() << "a CONNECT line for a link Xray cannot run";
    } catch (const ConfigParseException& e) {
        // The message comes from the Xray side, since the profile's XHTTP mode "bogus" is what
        // fails.
        EXPECT_EQ(e.message(), "Неизвестный режим XHTTP");
    }
}
