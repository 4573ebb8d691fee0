/*
 * Tests how TunnelProfile::parse chooses between WireGuard and VLESS and which messages it raises.
 * Further tests cover how a profile describes its server and how renaming and the kind helpers
 * behave. Every rejection is a ConfigParseException whose message is compared exactly.
 */
#include "samples.hpp"

#include <profiles/config_parse_exception.hpp>
#include <profiles/profile_import_result.hpp>
#include <profiles/tunnel_profile.hpp>

#include <gtest/gtest.h>

using namespace keln;
namespace samples = keln::testing::samples;

namespace {

// Returns the parse failure's message, or "(accepted)" when parsing succeeds.
std::string rejection(std::string_view text)
{
    try {
        TunnelProfile::parse(text);
    } catch (const ConfigParseException& e) {
        return e.message();
    }
    return "(accepted)";
}

} // namespace

TEST(TunnelProfile, DispatchesByContent)
{
    // Empty, blank and BOM-only text count as empty. Any other scheme before :// is named in lower
    // case, with leading whitespace skipped. Text without :// is read as a WireGuard file, so it
    // fails on the missing private key.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Пустая конфигурация"},
        {" \r\n\t ", "Пустая конфигурация"},
        {"\xEF\xBB\xBF", "Пустая конфигурация"},
        {"trojan://secret@x.example.com:443",
         "Протокол trojan пока не поддерживается. Доступны WireGuard (.conf) и VLESS (vless://)."},
        {"  HTTPS://x.example.com/sub",
         "Протокол https пока не поддерживается. Доступны WireGuard (.conf) и VLESS (vless://)."},
        {"Hy2+Obfs.v1://x", "Протокол hy2+obfs.v1 пока не поддерживается. Доступны WireGuard (.conf) и VLESS (vless://)."},
        // No scheme: a WireGuard file, with its own messages.
        {"vless:/x", "В секции [Interface] нет PrivateKey"},
        {"random text", "В секции [Interface] нет PrivateKey"},
        {"VLESS://@x.example.com", "В ссылке нет UUID"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rejection(c.text), c.message) << c.text;

    // Surrounding whitespace is trimmed from source, while the scheme keeps its case.
    const TunnelProfile vless = TunnelProfile::parse("\n VLESS://b831381d-6324-4d53-ad4f-8cda48b30811@h.example.com \n");
    EXPECT_EQ(vless.kind(), TunnelKind::vless);
    EXPECT_EQ(vless.source(), "VLESS://b831381d-6324-4d53-ad4f-8cda48b30811@h.example.com");
    ASSERT_TRUE(vless.vless());
    EXPECT_FALSE(vless.wireguard());

    const TunnelProfile wireguard = TunnelProfile::parse(samples::wireguardFull);
    EXPECT_EQ(wireguard.kind(), TunnelKind::wireguard);
    EXPECT_TRUE(wireguard.wireguard());
    EXPECT_FALSE(wireguard.vless());
    // The sample ends in a line feed, so its last character shows trailing whitespace was removed.
    EXPECT_EQ(wireguard.source().back(), '5') << "trimmed";
}

TEST(TunnelProfile, InvalidUtf8InALinkIsAParseFailure)
{
    // Callers catch only ConfigParseException: nothing else may escape.
    for (const char* link : {"vless://b831381d-6324-4d53-ad4f-8cda48b30811@h.example.com?sni=%FF%FE",
                             "vless://b831381d-6324-4d53-ad4f-8cda48b30811@h\xFF.example.com",
                             "vless://b831381d-6324-4d53-ad4f-8cda48b30811@h.example.com#\xED\xA0\x80"}) {
        SCOPED_TRACE(link);
        // Bad bytes all give the same damaged-link message, whether they appear after
        // percent-decoding in the query, raw in the host, or raw in the fragment.
        EXPECT_EQ(rejection(link), "Ссылка повреждена");
    }
}

TEST(TunnelProfile, DescribesItsServer)
{
    const struct {
        std::string_view text;
        const char* name;
        const char* host;
        std::int64_t port;
        const char* label;
    } cases[] = {
        {samples::wireguardFull, "vpn.example.net", "vpn.example.net", 51820, "WireGuard"},
        {samples::wireguardMinimal, "[2001:db8::5]", "2001:db8::5", 51820, "WireGuard"},
        {samples::realityTcp, "Reality", "203.0.113.10", 443, "VLESS · Reality · tcp · xtls-rprx-vision"},
        {samples::grpcPlain, "gRPC", "2001:db8::5", 2053, "VLESS · без TLS · grpc · xtls-rprx-vision"},
        {samples::xhttpCdnGet, "XHTTP", "xh.example.com", 443, "VLESS · TLS · xhttp"},
    };
    // A VLESS name comes from the fragment and a WireGuard name from the endpoint host, brackets
    // kept. host drops the brackets and the case, and a missing port reads as 443. The label joins
    // security, transport and flow, and leaves flow out when there is none.
    for (const auto& c : cases) {
        const TunnelProfile profile = TunnelProfile::parse(c.text);
        EXPECT_EQ(profile.name(), c.name);
        EXPECT_EQ(profile.host(), c.host);
        EXPECT_EQ(profile.port(), c.port);
        EXPECT_EQ(profile.protocolLabel(), c.label);
    }
}

TEST(TunnelProfile, TakesANewNameByParsingItsSourceAgain)
{
    for (const std::string_view text : {samples::wireguardFull, samples::tlsWs}) {
        const TunnelProfile original = TunnelProfile::parse(text, "Old");
        // withName trims the new name and returns a new profile, leaving the original unchanged.
        const TunnelProfile renamed = original.withName("  New  ");
        EXPECT_EQ(original.name(), "Old");
        EXPECT_EQ(renamed.name(), "New");
        EXPECT_EQ(renamed.kind(), original.kind());
        EXPECT_EQ(renamed.source(), original.source());
        // The parsed WireGuard or VLESS record carries the new name too, as if the source had been
        // parsed with it.
        EXPECT_EQ(renamed.wireguard() ? renamed.wireguard()->name : renamed.vless()->name, "New");
    }
}

TEST(TunnelProfile, KindsCarryTheirStoreExtension)
{
    EXPECT_EQ(fileExtension(TunnelKind::wireguard), ".conf");
    EXPECT_EQ(fileExtension(TunnelKind::vless), ".vless");
    EXPECT_EQ(toString(TunnelKind::vless), "TunnelKind.vless");
    // An import result holds the parsed profiles alongside a count of skipped entries.
    ProfileImportResult result;
    result.profiles.push_back(TunnelProfile::parse(samples::wsPlain));
    result.skipped = 2;
    EXPECT_EQ(result.profiles.front().name(), "plain");
}
