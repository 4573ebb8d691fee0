/*
 * Tests documentProblem, which takes a document kind and its text. It returns no value when the
 * document may be run, or else the message for the problem found. The table covers documents
 * shaped like the application's own, settings that make an engine write files or open a control
 * interface, and listening beyond loopback. It also covers WireGuard hook scripts and keys that
 * could be read two ways. A second test bounds nesting depth.
 */
#include "document_check.hpp"

#include <gtest/gtest.h>

using namespace keln::service;

namespace {

// Shaped like the documents the application builds for every profile kind.
const char* appSingboxWireguard = R"({
  "log": {"level": "warn", "timestamp": true},
  "dns": {"servers": [{"tag": "remote", "type": "udp", "server": "1.1.1.1", "detour": "proxy"},
                      {"tag": "direct-dns", "type": "udp", "server": "77.88.8.8"}],
          "rules": [], "final": "remote", "strategy": "ipv4_only"},
  "inbounds": [{"type": "tun", "tag": "tun-in", "interface_name": "keln-tun", "address": ["172.19.0.1/30"],
                "mtu": 9000, "auto_route": true, "strict_route": true, "stack": "gvisor"}],
  "endpoints": [{"type": "wireguard", "tag": "proxy", "system": false, "address": ["10.0.0.2/32"],
                 "private_key": "k", "peers": [{"address": "203.0.113.7", "port": 51820, "public_key": "p",
                 "allowed_ips": ["0.0.0.0/0", "::/0"]}]}],
  "outbounds": [{"type": "direct", "tag": "direct"}],
  "route": {"rules": [{"action": "sniff"}], "final": "proxy", "auto_detect_interface": true,
            "rule_set": [{"tag": "geoip-ru", "type": "local", "format": "binary", "path": "C:\\KELN\\geoip-ru.srs"}]}
})";
// A sing-box document whose proxy outbound is a SOCKS server on loopback; its tun inbound has no
// listen and is still accepted.
const char* appSingboxSocks = R"({"log": {"level": "warn"}, "inbounds": [{"type": "tun", "tag": "tun-in"}],
  "outbounds": [{"type": "socks", "tag": "proxy", "server": "127.0.0.1", "server_port": 17891, "version": "5"},
                {"type": "direct", "tag": "direct"}]})";
const char* appXray = R"({"log": {"loglevel": "warning"},
  "inbounds": [{"tag": "socks-in", "protocol": "socks", "listen": "127.0.0.1", "port": 17891,
                "settings": {"auth": "noauth", "udp": true, "ip": "127.0.0.1"}}],
  "outbounds": [{"protocol": "vless", "tag": "proxy", "settings": {}}]})";

// The expected messages are compared whole, so changing any wording in the check breaks this
// table.
const std::string writesFiles = "недопустимая конфигурация: движку запрещено писать файлы и открывать интерфейс управления";
const std::string listens = "недопустимая конфигурация: входящие подключения разрешены только на локальном адресе";
const std::string scripts = "недопустимая конфигурация: скрипты PreUp, PostUp, PreDown и PostDown запрещены";
// The generic reply, also used for text that does not parse as JSON or is not an object.
const std::string bad = "некорректная конфигурация";

} // namespace

TEST(DocumentCheck, JudgesDocuments)
{
    const struct { const char* name; DocumentKind kind; std::string doc; std::optional<std::string> problem; } cases[] = {
        {"app sing-box with WireGuard", DocumentKind::singbox, appSingboxWireguard, std::nullopt},
        {"app sing-box over SOCKS", DocumentKind::singbox, appSingboxSocks, std::nullopt},
        {"app Xray upstream", DocumentKind::xray, appXray, std::nullopt},
        {"comments allowed", DocumentKind::singbox, "// note\n{\"log\": {}}", std::nullopt},
        {"not JSON", DocumentKind::singbox, "{", bad},
        {"not an object", DocumentKind::xray, "[1]", bad},
        {"log output", DocumentKind::singbox, R"({"log": {"output": "box.log"}})", writesFiles},
        {"log output, other case", DocumentKind::singbox, R"({"Log": {"OUTPUT": "box.log"}})", writesFiles},
        {"empty log output", DocumentKind::singbox, R"({"log": {"output": ""}})", std::nullopt},
        {"experimental", DocumentKind::singbox, R"({"experimental": {"cache_file": {"enabled": true}}})", writesFiles},
        {"tor data directory", DocumentKind::singbox, R"({"outbounds": [{"type": "tor", "data_directory": "/etc"}]})", writesFiles},
        {"ACME", DocumentKind::singbox, R"({"inbounds": [{"type": "tun", "tls": {"acme": {"domain": ["x"]}}}]})", writesFiles},
        {"mixed inbound on all addresses", DocumentKind::singbox, R"({"inbounds": [{"type": "mixed", "listen": "0.0.0.0", "listen_port": 1080}]})", listens},
        {"inbound without listen", DocumentKind::singbox, R"({"inbounds": [{"type": "mixed", "listen_port": 1080}]})", listens},
        {"mixed inbound on loopback", DocumentKind::singbox, R"({"inbounds": [{"type": "mixed", "listen": "127.0.0.1", "listen_port": 1080}]})", std::nullopt},
        {"IPv6 loopback", DocumentKind::singbox, R"({"inbounds": [{"type": "socks", "listen": "::1", "listen_port": 1080}]})", std::nullopt},
        {"WireGuard endpoint listening", DocumentKind::singbox, R"({"endpoints": [{"type": "wireguard", "listen_port": 51820}]})", listens},
        {"loopback with a leading zero", DocumentKind::xray, R"({"inbounds": [{"protocol": "socks", "listen": "127.0.08.1"}]})", listens},
        {"loopback with zero padding", DocumentKind::singbox, R"({"inbounds": [{"type": "socks", "listen": "127.000.000.001"}]})", listens},
        {"looks like loopback", DocumentKind::singbox, R"({"inbounds": [{"type": "socks", "listen": "127.0.0.1.example.com"}]})", listens},
        {"services", DocumentKind::singbox, R"({"services": [{"type": "derp", "listen": "::"}]})", listens},
        {"Xray access log", DocumentKind::xray, R"({"log": {"access": "/tmp/a.log"}})", writesFiles},
        {"Xray error log", DocumentKind::xray, R"({"log": {"error": "C:\\x.log"}})", writesFiles},
        {"Xray logs off", DocumentKind::xray, R"({"log": {"access": "none", "error": ""}})", std::nullopt},
        {"Xray API", DocumentKind::xray, R"({"api": {"tag": "api", "services": ["HandlerService"]}})", writesFiles},
        {"Xray inbound without listen", DocumentKind::xray, R"({"inbounds": [{"protocol": "socks", "port": 1080}]})", listens},
        {"Xray unix socket", DocumentKind::xray, R"({"inbounds": [{"protocol": "socks", "listen": "/run/x.sock"}]})", listens},
        {"Xray metrics on loopback", DocumentKind::xray, R"({"metrics": {"listen": "127.0.0.1:17890"}})", std::nullopt},
        {"Xray metrics outside", DocumentKind::xray, R"({"metrics": {"listen": "0.0.0.0:17890"}})", listens},
        {"WireGuard plain", DocumentKind::wireguard, "[Interface]\nPrivateKey = a\nAddress = 10.0.0.2/32\n[Peer]\nPublicKey = b\nEndpoint = 1.2.3.4:51820\n", std::nullopt},
        {"WireGuard PostUp", DocumentKind::wireguard, "[Interface]\nPostUp = iptables -F\n", scripts},
        {"WireGuard preup, odd spacing", DocumentKind::wireguard, "[Interface]\r\n\t preup\t= touch /x\r\n", scripts},
        {"WireGuard commented hook", DocumentKind::wireguard, "[Interface]\n# PostDown = x\n", std::nullopt},
        {"WireGuard hook after a no-break space", DocumentKind::wireguard, "[Interface]\n\xC2\xA0PostUp = touch /x\n", scripts},
        {"WireGuard hook before an em space", DocumentKind::wireguard, "[Interface]\nPreDown\xE2\x80\x83= touch /x\n", scripts},
        {"WireGuard hook after an ideographic space", DocumentKind::wireguard, "\xE3\x80\x80postdown=x\n", scripts},
        // A name the engine's decoder may read as another one makes the document ambiguous.
        {"log output twice, other case", DocumentKind::singbox, R"({"log": {"output": "", "OUTPUT": "/etc/cron.d/x"}})", bad},
        {"log output twice, same case", DocumentKind::singbox, R"({"log": {"output": "/etc/x", "output": ""}})", bad},
        {"log twice", DocumentKind::singbox, R"({"log": {"output": ""}, "Log": {"output": "/etc/x"}})", bad},
        {"Xray access twice", DocumentKind::xray, R"({"log": {"access": "none", "Access": "/tmp/a.log"}})", bad},
        {"listen twice", DocumentKind::singbox, R"({"inbounds": [{"type": "mixed", "listen": "127.0.0.1", "LISTEN": "0.0.0.0", "listen_port": 1}]})", bad},
        {"type twice", DocumentKind::singbox, R"({"inbounds": [{"type": "tun", "TYPE": "mixed"}]})", bad},
        {"long s folds to s", DocumentKind::xray, "{\"log\": {\"acce\u017fs\": \"/tmp/a.log\"}}", bad},
        {"long s as UTF-8", DocumentKind::singbox, "{\"outbounds\": [{\"\xC5\xBFtate_directory\": \"/etc\"}]}", bad},
        {"Kelvin sign", DocumentKind::singbox, "{\"log\": {\"level\": \"warn\", \"\xE2\x84\xAA" "ey\": 1}}", bad},
        {"same name in different objects", DocumentKind::singbox, R"({"log": {"level": "warn"}, "dns": {"level": 1}})", std::nullopt},
        {"non-ASCII value", DocumentKind::singbox, "{\"log\": {\"level\": \"\xD0\xB6\"}}", std::nullopt},
    };
    // WireGuard hooks are found in any case, with tabs, CRLF or Unicode spaces (no-break, em,
    // ideographic) around the name, but not in comment lines. A key that appears twice in one
    // object makes the document bad, even when both values look harmless. So does a name that
    // Unicode case folding turns into ASCII, as with the long s and the Kelvin sign. The same name
    // in separate objects is fine, and so are non-ASCII values.
    for (const auto& c : cases)
        EXPECT_EQ(documentProblem(c.kind, c.doc), c.problem) << c.name;
}

// 100000 nested arrays must be refused as bad rather than recursed into, so the check's depth
// stays bounded.
TEST(DocumentCheck, DeepNestingIsRefusedNotRecursedInto)
{
    // The route value opens 100000 arrays and closes them all, so the text is well-formed JSON and
    // only its depth is at fault.
    const std::string deep = "{\"route\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(documentProblem(DocumentKind::singbox, deep), bad);
    // levels counts the outer object plus levels - 1 arrays. nested(64) is the object and 63
    // arrays, the deepest accepted; nested(65) adds one more and is refused.
    const auto nested = [](int levels) {
        return "{\"route\":" + std::string(std::size_t(levels - 1), '[') + std::string(std::size_t(levels - 1), ']') + "}";
    };
    EXPECT_EQ(documentProblem(DocumentKind::singbox, nested(64)), std::nullopt);
    EXPECT_EQ(documentProblem(DocumentKind::singbox, nested(65)), bad);
}
