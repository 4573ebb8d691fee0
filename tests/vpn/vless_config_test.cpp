/*
 * Pins down VlessConfig::parse from both sides. A table of broken links pins the exact message
 * each one raises and, where a link breaks two rules, which check wins. Later tables pin how
 * transport and security words, query parameters, host, port and display name are read from good
 * links. The helpers keep rows short: rejection turns a thrown ConfigParseException into its
 * message, and withQuery appends a query to a link whose UUID, host and port never change.
 */
#include "samples.hpp"

#include <profiles/config_parse_exception.hpp>
#include <profiles/tunnel_profile.hpp>
#include <profiles/vless_config.hpp>

#include <gtest/gtest.h>

using namespace keln;
namespace samples = keln::testing::samples;

namespace {

// A valid UUID used in every built link, so each row fails only on the part it changes.
const std::string uuid = "b831381d-6324-4d53-ad4f-8cda48b30811";

// Yields the message of the ConfigParseException that parse throws, or "(accepted)" when parse
// returns; other exception types are not caught here and end the test through gtest's own handler.
std::string rejection(std::string_view link)
{
    try {
        VlessConfig::parse(link);
    } catch (const ConfigParseException& e) {
        return e.message();
    }
    // No expected message equals this marker, so an accepted link fails the comparison and shows
    // this text.
    return "(accepted)";
}

VlessConfig withQuery(std::string_view query)
{
    // Host and port stay x.example.com:443 and the query follows "?" verbatim; withQuery("") gives
    // a link ending in a bare "?", which the first transport row expects to read as tcp without
    // security.
    return VlessConfig::parse("vless://" + uuid + "@x.example.com:443?" + std::string(query));
}

} // namespace

TEST(VlessConfig, RejectsWithEveryMessageInTheOrderOfChecks)
{
    const std::string u = uuid;
    // Rows that break two rules pin the order: a zero port with type=kcp reports the port, KCP
    // with a bogus security reports the transport, and an empty UUID is reported although the
    // query holds %FF. An overflowing digit string gives the port message, not damage, and the
    // transport and security messages repeat the word percent-decoded but with its case kept.
    const struct {
        // The UUID rows show what is refused: dashes left out, one extra digit, a non-hex letter,
        // and a %40 that decodes to "@" inside the user part.
        std::string link;
        const char* message;
    } cases[] = {
        {"https://" + u + "@x.example.com", "Ссылка должна начинаться с vless://"},
        {"vless:/" + u + "@x.example.com", "Ссылка должна начинаться с vless://"},
        {"vless://" + u + "@x.example.com:44a3", "Ссылка повреждена"},
        {"vless://" + u + "@x.example.com:-1", "Ссылка повреждена"},
        {"vless://" + u + "@[2001:db8::1:443", "Ссылка повреждена"},
        {"vless://" + u + "@[not-v6]:443", "Ссылка повреждена"},
        {"vless://" + u + "@[2001:db8::1]x:443", "Ссылка повреждена"},
        {"vless://" + u + "@exa mple.com:443", "Ссылка повреждена"},
        {"vless://" + u + "@exa%20mple.com:443", "Ссылка повреждена"},
        // Bytes that are not UTF-8, raw or percent-encoded, wherever they are.
        {"vless://" + u + "@x.example.com:443?sni=\xFF", "Ссылка повреждена"},
        {"vless://" + u + "@x.example.com:443/\xC0\xAF", "Ссылка повреждена"},
        {"vless://%FF@x.example.com:443", "Ссылка повреждена"},
        {"vless://" + u + "@x.example.com:443?sni=%C3%28", "Ссылка повреждена"},
        {"vless://" + u + "@x.example.com:443?%FF=1", "Ссылка повреждена"},
        {"vless://" + u + "@x.example.com:443?type=ws#%E2%82", "Ссылка повреждена"},
        {"vless://" + u + "@x.example.com:443?" + std::string(70000, 'a'), "Ссылка повреждена"},
        {"vless://@x.example.com:443", "В ссылке нет UUID"},
        {"vless://x.example.com:443", "В ссылке нет UUID"},
        // Checked before the query, which is broken too.
        {"vless://@x.example.com:443?sni=%FF", "В ссылке нет UUID"},
        {"vless://%20@x.example.com:443", "UUID имеет неверный формат"},
        {"vless://b831381d63244d53ad4f8cda48b30811@x.example.com", "UUID имеет неверный формат"},
        {"vless://" + u + "0@x.example.com", "UUID имеет неверный формат"},
        {"vless://user%40x@x.example.com", "UUID имеет неверный формат"},
        {"vless://g831381d-6324-4d53-ad4f-8cda48b30811@x.example.com", "UUID имеет неверный формат"},
        {"vless://" + u + "@:443", "В ссылке нет адреса сервера"},
        {"vless://" + u + "@?type=ws", "В ссылке нет адреса сервера"},
        {"vless://" + u + "@x.example.com:0", "Некорректный порт"},
        {"vless://" + u + "@x.example.com:70000", "Некорректный порт"},
        {"vless://" + u + "@x.example.com:99999999999999999999", "Некорректный порт"},
        {"vless://" + u + "@[2001:db8::1]:65536", "Некорректный порт"},
        // The port is checked before the transport, the transport before security.
        {"vless://" + u + "@x.example.com:0?type=kcp", "Некорректный порт"},
        {"vless://" + u + "@x.example.com?type=KCP&security=bogus", "Неизвестный транспорт: KCP"},
        {"vless://" + u + "@x.example.com?type=%6Bcp", "Неизвестный транспорт: kcp"},
        {"vless://" + u + "@x.example.com?security=Bogus&pbk=", "Неизвестный тип security: Bogus"},
        {"vless://" + u + "@x.example.com?security=reality&type=ws&sni=a&fp=chrome&sid=1",
         "Для Reality нужен публичный ключ (параметр pbk)"},
        {"vless://" + u + "@x.example.com?security=reality&pbk=", "Для Reality нужен публичный ключ (параметр pbk)"},
    };
    // Streaming the link into the failure names the row, and EXPECT_EQ keeps looping after a
    // mismatch, so one run lists every row that disagrees.
    for (const auto& c : cases)
        EXPECT_EQ(rejection(c.link), c.message) << c.link;
}

TEST(VlessConfig, ReadsEveryFieldOfALink)
{
    // Two leading spaces and a trailing newline are added, yet source equals samples::tlsWs, so
    // parse trims surrounding whitespace before storing the link.
    const VlessConfig c = VlessConfig::parse(std::string("  ") + std::string(samples::tlsWs) + "\n");
    EXPECT_EQ(c.source, samples::tlsWs);
    EXPECT_EQ(c.name, "🇩🇪 Frankfurt");
    EXPECT_EQ(c.uuid, uuid);
    EXPECT_EQ(c.address, "edge.example.org");
    EXPECT_EQ(c.port, 8443);
    EXPECT_EQ(c.transport, VlessTransport::ws);
    EXPECT_EQ(c.security, VlessSecurity::tls);
    EXPECT_EQ(c.flow, "xtls-rprx-vision");
    EXPECT_EQ(c.sni, "sni.example.org");
    EXPECT_EQ(c.fingerprint, "firefox");
    // Parameters the link leaves out stay std::nullopt rather than empty strings.
    EXPECT_EQ(c.publicKey, std::nullopt);
    EXPECT_EQ(c.shortId, std::nullopt);
    EXPECT_EQ(c.path, "/chat?ed=2048");
    EXPECT_EQ(c.hostHeader, "cdn.example.org");
    EXPECT_EQ(c.serviceName, std::nullopt);
    // alpn comes back as separate entries in link order.
    EXPECT_EQ(c.alpn, (std::vector<std::string>{"h2", "http/1.1"}));
    EXPECT_TRUE(c.insecure);
}

TEST(VlessConfig, ReadsTransportAndSecurityWords)
{
    // The rows show words matched in any case, raw read as tcp, splithttp as xhttp and XTLS as
    // tls, a missing or empty type and security falling back to tcp and none, and a repeated type
    // keeping its last value.
    const struct {
        const char* query;
        VlessTransport transport;
        VlessSecurity security;
    } cases[] = {
        {"", VlessTransport::tcp, VlessSecurity::none},
        {"type=&security=", VlessTransport::tcp, VlessSecurity::none},
        {"type=raw&security=NONE", VlessTransport::tcp, VlessSecurity::none},
        {"type=WS&security=XTLS", VlessTransport::ws, VlessSecurity::tls},
        {"type=splithttp&security=tls", VlessTransport::xhttp, VlessSecurity::tls},
        {"type=xhttp&security=Reality&pbk=k", VlessTransport::xhttp, VlessSecurity::reality},
        {"type=grpc", VlessTransport::grpc, VlessSecurity::none},
        {"type=http", VlessTransport::http, VlessSecurity::none},
        {"type=httpupgrade", VlessTransport::httpupgrade, VlessSecurity::none},
        {"type=quic", VlessTransport::quic, VlessSecurity::none},
        {"type=ws&type=grpc", VlessTransport::grpc, VlessSecurity::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const VlessConfig config = withQuery(c.query);
        EXPECT_EQ(config.transport, c.transport);
        EXPECT_EQ(config.security, c.security);
    }
    // toString writes the enum's name, a dot, then the value.
    EXPECT_EQ(toString(VlessTransport::httpupgrade), "VlessTransport.httpupgrade");
    EXPECT_EQ(toString(VlessSecurity::reality), "VlessSecurity.reality");
}

TEST(VlessConfig, ReadsParametersAsTheLinkGivesThem)
{
    // `peer` and `servicename` stand in only when the main name is missing altogether.
    EXPECT_EQ(withQuery("sni=&peer=p.example.com").sni, std::nullopt);
    EXPECT_EQ(withQuery("peer=p.example.com").sni, "p.example.com");
    EXPECT_EQ(withQuery("servicename=svc").serviceName, "svc");
    EXPECT_EQ(withQuery("serviceName=&servicename=svc").serviceName, std::nullopt);
    // With both spellings present the main name wins although servicename comes later, so the last
    // occurrence counts within one name, not across the pair.
    EXPECT_EQ(withQuery("serviceName=a&servicename=b").serviceName, "a");
    // "+" is a space, names are case-sensitive, the last occurrence counts.
    EXPECT_EQ(withQuery("path=/a+b%2Bc").path, "/a b+c");
    EXPECT_EQ(withQuery("SNI=a.example.com").sni, std::nullopt);
    EXPECT_EQ(withQuery("sni=a&sni=b").sni, "b");
    // An element without "=" is an empty value, one starting with "=" is ignored.
    EXPECT_EQ(withQuery("sni=a&sni").sni, std::nullopt);
    // "=b" has no name and the empty elements of "&&" are skipped, so neither overrides sni=a.
    EXPECT_EQ(withQuery("sni=a&=b&&").sni, "a");
    // "%" without two hex digits is kept as written.
    EXPECT_EQ(withQuery("path=/100%&host=%zz").path, "/100%");
    EXPECT_EQ(withQuery("host=%zz").hostHeader, "%zz");
    // Blank items, including one that decodes to a single space, and the empty item after the
    // trailing comma are dropped.
    EXPECT_EQ(withQuery("alpn=h2,%20,http/1.1,").alpn, (std::vector<std::string>{"h2", "http/1.1"}));
    EXPECT_TRUE(withQuery("alpn=").alpn.empty());
    // allowInsecure=true leaves the flag off, and insecure=1 sets it while insecure=01 does not,
    // so the value is compared as text, not read as a number.
    EXPECT_FALSE(withQuery("allowInsecure=true").insecure);
    EXPECT_TRUE(withQuery("insecure=1").insecure);
    EXPECT_FALSE(withQuery("insecure=01").insecure);
    // The empty pbk raises no Reality error because security defaults to none here.
    EXPECT_EQ(withQuery("flow=&fp=&pbk=&sid=&host=").flow, std::nullopt);
}

TEST(VlessConfig, ReadsServerPortAndName)
{
    // Rows show the host lower-cased and IPv6 brackets removed, an absent or empty port meaning
    // 443, 00080 reading as 80, a path after the port ignored, the scheme matched in any case, and
    // the fragment percent-decoded with "+" kept. A blank fragment falls back to the address; a
    // given name is trimmed and wins unless blank.
    const struct {
        std::string link;
        std::optional<std::string_view> name;
        const char* address;
        int port;
        const char* expectedName;
    } cases[] = {
        {"vless://" + uuid + "@Server.Example.COM", std::nullopt, "server.example.com", 443, "server.example.com"},
        {"vless://" + uuid + "@server.example.com:", std::nullopt, "server.example.com", 443, "server.example.com"},
        {"vless://" + uuid + "@[2001:DB8::1]:8443#", std::nullopt, "2001:db8::1", 8443, "2001:db8::1"},
        {"vless://" + uuid + "@[::ffff:192.0.2.1]", std::nullopt, "::ffff:192.0.2.1", 443, "::ffff:192.0.2.1"},
        {"vless://" + uuid + "@h.example.com:00080/path/?a=1#%20%20", std::nullopt, "h.example.com", 80, "h.example.com"},
        {"VLESS://" + uuid + "@h.example.com#%F0%9F%87%B3%F0%9F%87%B1%20Amsterdam", std::nullopt, "h.example.com", 443,
         "🇳🇱 Amsterdam"},
        {"vless://" + uuid + "@h.example.com#a+b", std::nullopt, "h.example.com", 443, "a+b"},
        {"vless://" + uuid + "@h.example.com#Fragment", " Office ", "h.example.com", 443, "Office"},
        {"vless://" + uuid + "@h.example.com#Fragment", "   ", "h.example.com", 443, "Fragment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const VlessConfig config = VlessConfig::parse(c.link, c.name);
        EXPECT_EQ(config.address, c.address);
        EXPECT_EQ(config.port, c.port);
        EXPECT_EQ(config.name, c.expectedName);
    }
    // The UUID keeps its letter case.
    EXPECT_EQ(VlessConfig::parse("vless://B831381D-6324-4D53-AD4F-8CDA48B30811@h.example.com").uuid,
              "B831381D-6324-4D53-AD4F-8CDA48B30811");
}

TEST(VlessConfig, SummarisesSecurityTransportAndFlow)
{
    // The summary joins a security label, the transport word and the flow with " · "; the last two
    // rows end after the transport.
    EXPECT_EQ(VlessConfig::parse(samples::realityTcp).summary(), "Reality · tcp · xtls-rprx-vision");
    EXPECT_EQ(VlessConfig::parse(samples::httpTls).summary(), "TLS · http");
    EXPECT_EQ(VlessConfig::parse(samples::wsPlain).summary(), "без TLS · ws");
}
