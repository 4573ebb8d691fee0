/*
 * Tests the JSON documents XrayConfig builds from parsed tunnel profiles. Upstream outbounds and
 * one full document are compared with golden files byte for byte, and rejected links are mapped to
 * their message and check order. The XHTTP extra object is validated directly through
 * _transportExtra and when it arrives percent-encoded in a link. The helpers build a link with a
 * fixed UUID and host, run any builder and return its ConfigParseException message, and
 * percent-encode text for a query.
 */
#include "golden.hpp"
#include "samples.hpp"

#include <documents/xray_config.hpp>
#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace keln;
using keln::testing::golden;
namespace samples = keln::testing::samples;

namespace {

const std::string uuid = "b831381d-6324-4d53-ad4f-8cda48b30811";

std::string link(std::string_view query)
{
    return "vless://" + uuid + "@x.example.com?" + std::string(query);
}

// Takes the build as a callable so one catch serves buildUpstream, build and _transportExtra
// alike.
std::string rejection(const std::function<void()>& build)
{
    try {
        build();
    } catch (const ConfigParseException& e) {
        return e.message();
    }
    return "(accepted)";
}

std::string upstreamRejection(std::string_view text)
{
    return rejection([&] { XrayConfig::buildUpstream(TunnelProfile::parse(text)); });
}

// Every byte but ASCII letters, digits and "-" becomes %XX in upper-case hex, so braces, quotes
// and colons of a JSON text cross the query intact; "{" (0x7B) becomes %7B.
std::string percentEncoded(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
            out += char(c);
        } else {
            out += '%';
            // c >> 4 picks the high nibble and c & 15 the low one; reading bytes as unsigned char
            // keeps values above 0x7F from giving a negative index.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

TEST(XrayConfig, MatchesTheGoldenDocumentsByteForByte)
{
    const struct {
        const char* file;
        std::string_view link;
    } upstreams[] = {
        {"xray_upstream_xhttp_cdn_get.json", samples::xhttpCdnGet},
        {"xray_upstream_xhttp_reality_stream_one.json", samples::xhttpRealityStreamOne},
        {"xray_upstream_xhttp_extra.json", samples::xhttpExtra},
        {"xray_upstream_ws_tls.json", samples::tlsWs},
        {"xray_upstream_grpc_plain.json", samples::grpcPlain},
        {"xray_upstream_httpupgrade_tls.json", samples::httpupgradeTls},
        {"xray_upstream_reality_tcp.json", samples::realityTcp},
    };
    for (const auto& c : upstreams) {
        SCOPED_TRACE(c.file);
        // The builders return no final newline while each golden file ends with one, hence the
        // appended "\n".
        EXPECT_EQ(XrayConfig::buildUpstream(TunnelProfile::parse(c.link)) + "\n", golden(c.file));
    }
    EXPECT_EQ(XrayConfig::build(TunnelProfile::parse(samples::tcpTlsFlow)) + "\n",
              golden("xray_full_tcp_tls_flow.json"));
}

TEST(XrayConfig, RejectsWithEveryMessageInTheOrderOfChecks)
{
    // Any uplink parameter, even empty, triggers the CDN GET rule, which wants xhttp, tls and
    // packet-up, so mode=auto, reality and post-body fail it. The legacy http and quic transports
    // fail before their mode is read, and the mode fails before extra is read.
    const struct {
        std::string link;
        const char* message;
    } cases[] = {
        // The CDN GET rule comes first, before the transport is looked at.
        {link("type=xhttp&security=tls&uplink=get-header&mode=auto"), "CDN GET требует XHTTP packet-up с TLS."},
        {link("type=xhttp&security=reality&pbk=k&uplink=get-header"), "CDN GET требует XHTTP packet-up с TLS."},
        {link("type=xhttp&security=tls&uplink=post-body"), "CDN GET требует XHTTP packet-up с TLS."},
        {link("type=xhttp&security=tls&uplink="), "CDN GET требует XHTTP packet-up с TLS."},
        {link("type=ws&security=tls&uplink=get-header"), "CDN GET требует XHTTP packet-up с TLS."},
        {link("type=http&security=tls&uplink=get-header"), "CDN GET требует XHTTP packet-up с TLS."},
        {link("type=http&security=tls"), "Этот устаревший транспорт не поддерживается в Zizaz Izad."},
        {link("type=quic&mode=bogus"), "Этот устаревший транспорт не поддерживается в Zizaz Izad."},
        // The mode is checked before `extra`.
        {link("type=xhttp&mode=stream&extra=%5B%5D"), "Неизвестный режим XHTTP"},
        {link("type=xhttp&mode="), "Неизвестный режим XHTTP"},
        {link("type=xhttp&extra=%7B%7D"), "Неподдерживаемые параметры XHTTP extra."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upstreamRejection(c.link), c.message) << c.link;

    // A WireGuard profile gets one message from buildUpstream and another from build.
    EXPECT_EQ(rejection([] { XrayConfig::buildUpstream(TunnelProfile::parse(samples::wireguardFull)); }),
              "Xray на Windows нужен только для VLESS.");
    EXPECT_EQ(rejection([] { XrayConfig::build(TunnelProfile::parse(samples::wireguardFull)); }),
              "Zizaz Izad тестирует VLESS. Для WireGuard используйте прежнюю APK.");
    // The full document shares the outbound and its checks.
    EXPECT_EQ(rejection([] { XrayConfig::build(TunnelProfile::parse(link("type=quic"))); }),
              "Этот устаревший транспорт не поддерживается в Zizaz Izad.");
}

TEST(XrayConfig, ValidatesTheXhttpExtraObject)
{
    // Rows show scMaxEachPostBytes as a whole number from 512 to 1048576 or null, with 1024.0
    // refused, and xPaddingBytes as a "low-high" string with low not above high, high at most 4096
    // and no leading zeros. uplinkHTTPMethod is upper case and not null, a bad uplinkDataKey is
    // refused, and unknown keys, an empty object, a non-object and trailing text are refused.
    const struct {
        const char* extra;
        bool accepted;
    } cases[] = {
        {R"({"scMaxEachPostBytes":512})", true},
        {R"({"scMaxEachPostBytes":1048576})", true},
        {R"({"scMaxEachPostBytes":511})", false},
        {R"({"scMaxEachPostBytes":1048577})", false},
        {R"({"scMaxEachPostBytes":1024.5})", false},
        {R"({"scMaxEachPostBytes":1024.0})", false},
        {R"({"scMaxEachPostBytes":-600})", false},
        {R"({"scMaxEachPostBytes":"1024"})", false},
        {R"({"scMaxEachPostBytes":null})", true},
        {R"({"xPaddingBytes":"0-4096"})", true},
        {R"({"xPaddingBytes":"200-100"})", false},
        {R"({"xPaddingBytes":"0-4097"})", false},
        {R"({"xPaddingBytes":"00001-2"})", false},
        {R"({"xPaddingBytes":"100"})", false},
        {R"({"xPaddingBytes":100})", false},
        {R"({"uplinkHTTPMethod":"GET","uplinkDataPlacement":"body"})", true},
        {R"({"uplinkHTTPMethod":"get"})", false},
        {R"({"uplinkHTTPMethod":null})", false},
        {R"({"uplinkDataPlacement":"cookie"})", false},
        {R"({"uplinkDataKey":"X-Data-1"})", true},
        {R"({"uplinkDataKey":null})", true},
        {R"({"uplinkDataKey":"X_Data"})", false},
        {R"({"uplinkDataKey":""})", false},
        {"{\"uplinkDataKey\":\"" "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" "\"}", false},
        {R"({"noGRPCHeader":true})", false},
        {R"({})", false},
        {R"([])", false},
        {R"("text")", false},
        {R"(not json)", false},
        {R"({"xPaddingBytes":"1-2"} trailing)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        if (c.accepted) {
            // An accepted object comes back unchanged: its dump matches an ordered_json parse of
            // the input, key order included.
            const auto extra = XrayConfig::_transportExtra(c.extra);
            ASSERT_TRUE(extra.has_value());
            EXPECT_EQ(extra->dump(), nlohmann::ordered_json::parse(c.extra).dump());
        } else {
            EXPECT_EQ(rejection([&] { XrayConfig::_transportExtra(c.extra); }), "Неподдерживаемые параметры XHTTP extra.");
        }
    }
    // No extra and an empty one both yield std::nullopt instead of an error.
    EXPECT_FALSE(XrayConfig::_transportExtra(std::nullopt).has_value());
    EXPECT_FALSE(XrayConfig::_transportExtra("").has_value());
}

TEST(XrayConfig, ReadsExtraFromTheLinkDecodedLikeAnyParameter)
{
    const std::string extra = R"({"uplinkDataKey":"K","xPaddingBytes":"1-2"})";
    const std::string text = XrayConfig::buildUpstream(
        TunnelProfile::parse(link("type=xhttp&extra=" + percentEncoded(extra))));
    // The extra is percent-decoded like any parameter and written after mode, which is packet-up
    // here.
    EXPECT_NE(text.find(R"("mode":"packet-up","extra":{"uplinkDataKey":"K","xPaddingBytes":"1-2"})"),
              std::string::npos)
        << text;
    // A given extra wins over the CDN GET defaults.
    const std::string cdn = XrayConfig::buildUpstream(TunnelProfile::parse(
        link("type=xhttp&security=tls&uplink=get-header&extra=" + percentEncoded(extra))));
    // The CDN GET row shows the given object, not any default, in the output.
    EXPECT_NE(cdn.find(R"("extra":{"uplinkDataKey":"K","xPaddingBytes":"1-2"})"), std::string::npos) << cdn;
}

TEST(XrayConfig, RefusesAnOverlongExtraBeforeParsingIt)
{
    // The text is valid JSON padded with maxExtraLength spaces, so the rejection can only come
    // from its length, checked before parsing.
    const std::string extra = "{\"xPaddingBytes\":\"1-2\"" + std::string(XrayConfig::maxExtraLength, ' ') + "}";
    EXPECT_EQ(rejection([&] { XrayConfig::_transportExtra(extra); }), "Неподдерживаемые параметры XHTTP extra.");
}
