/*
 * Builds Xray JSON documents from a VLESS profile. Both builders go through _proxyOutbound, which
 * rereads uplink, mode and extra from the profile's source link, checks them and turns the
 * VlessConfig into a stream-settings block. XHTTP extra text is parsed and whitelisted by
 * _transportExtra. buildUpstream puts that outbound behind a local SOCKS inbound. build adds a TUN
 * inbound, DNS, ordered routing rules and more outbounds, and nests the result under an "xray" key
 * beside a DNS address. Unsupported or malformed input surfaces as ConfigParseException before any
 * JSON is returned.
 */
#include "documents/xray_config.hpp"

#include "documents/direct_domains.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/link_url.hpp"
#include "profiles/profile_messages.hpp"
#include "profiles/tunnel_profile.hpp"

#include <map>

namespace keln {
namespace {

using Json = nlohmann::ordered_json;
using Parameters = std::map<std::string, std::string>;

// Mode assumed when the link has no mode parameter; the CDN GET uplink also requires this mode.
constexpr const char* defaultXhttpMode = "packet-up";

// Builds a JSON array from literal strings, keeping their order.
Json list(std::initializer_list<std::string_view> items)
{
    Json out = Json::array();
    for (const auto item : items)
        out.push_back(item);
    return out;
}

Json strings(const std::vector<std::string>& items)
{
    Json out = Json::array();
    for (const auto& item : items)
        out.push_back(item);
    return out;
}

// Returns a copy of the value. A parameter that is present but empty stays an empty string,
// distinct from an absent one.
std::optional<std::string> parameter(const Parameters& parameters, const char* key)
{
    const auto it = parameters.find(key);
    if (it == parameters.end())
        return std::nullopt;
    return it->second;
}

// True when text has between min and max characters and all of them are ASCII digits.
bool isDigits(std::string_view text, std::size_t min, std::size_t max)
{
    if (text.size() < min || text.size() > max)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Accepts 1 to 64 ASCII letters, digits or hyphens, e.g. "X-Data".
bool isDataKey(std::string_view text)
{
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// "100-200": two numbers of up to four digits, ascending, at most 4096.
bool isPaddingRange(std::string_view text)
{
    // Splits on the first hyphen, so "1-2-3" gives high "2-3", which then fails the digit check.
    // Four digits at most keep stoi from overflowing. "300-200" fails the order check and
    // "100-5000" fails the 4096 cap.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return false;
    const std::string_view low = text.substr(0, dash);
    const std::string_view high = text.substr(dash + 1);
    if (!isDigits(low, 1, 4) || !isDigits(high, 1, 4))
        return false;
    const int lowValue = std::stoi(std::string(low));
    const int highValue = std::stoi(std::string(high));
    return lowValue <= highValue && highValue <= 4096;
}

// Every key must be one of five known ones with a value in its range; any other key, a non-object
// or an empty object is rejected. Method and placement reject null because it equals neither
// string, while the other three keys accept null.
bool isAcceptableExtra(const Json& extra)
{
    if (!extra.is_object() || extra.empty())
        return false;
    for (const auto& [key, value] : extra.items()) {
        if (key == "uplinkHTTPMethod") {
            if (value != "GET" && value != "POST")
                return false;
        } else if (key == "uplinkDataPlacement") {
            if (value != "header" && value != "body")
                return false;
        } else if (key == "uplinkDataKey") {
            if (!value.is_null() && !(value.is_string() && isDataKey(value.get_ref<const std::string&>())))
                return false;
        } else if (key == "scMaxEachPostBytes") {
            if (value.is_null())
                continue;
            if (!value.is_number_integer())
                return false;
            // The integer may be stored signed or unsigned, so each branch reads it in its own
            // type. Both accept 512 through 1048576: 2048 passes, while -1 and 511 fail.
            const bool inRange = value.is_number_unsigned()
                ? value.get<std::uint64_t>() >= 512 && value.get<std::uint64_t>() <= 1048576
                : value.get<std::int64_t>() >= 512 && value.get<std::int64_t>() <= 1048576;
            if (!inRange)
                return false;
        } else if (key == "xPaddingBytes") {
            if (!value.is_null() && !(value.is_string() && isPaddingRange(value.get_ref<const std::string&>())))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Used when the link sets uplink but gives no extra of its own; this object itself passes
// isAcceptableExtra.
Json cdnGetExtra()
{
    Json out;
    out["uplinkHTTPMethod"] = "GET";
    out["uplinkDataPlacement"] = "header";
    out["uplinkDataKey"] = "X-Data";
    out["scMaxEachPostBytes"] = 2048;
    out["xPaddingBytes"] = "100-200";
    return out;
}

// Turns a profile without VLESS data into a ConfigParseException carrying the caller's message.
const VlessConfig& vlessOf(const TunnelProfile& profile, std::string_view message)
{
    if (!profile.vless())
        throw ConfigParseException(message);
    return *profile.vless();
}

} // namespace

std::optional<Json> XrayConfig::_transportExtra(std::optional<std::string_view> extra)
{
    // Absent and empty parameters are treated alike, so "extra=" adds no extra object.
    if (!extra || extra->empty())
        return std::nullopt;
    // Length is checked before parsing, so an oversized parameter is never parsed.
    if (extra->size() > maxExtraLength)
        throw ConfigParseException(profile_messages::unsupportedXhttpExtra);
    // Parses without exceptions. Malformed text becomes a discarded value and is reported with the
    // same error as a rejected object.
    Json parsed = Json::parse(*extra, nullptr, false);
    if (parsed.is_discarded() || !isAcceptableExtra(parsed))
        throw ConfigParseException(profile_messages::unsupportedXhttpExtra);
    return parsed;
}

Json XrayConfig::_proxyOutbound(const VlessConfig& config)
{
    // `uplink`, `mode` and `extra` are no fields of the config: read them
    // from the link again, decoded like every other parameter.
    const auto url = LinkUrl::parse(config.source);
    // A link that no longer parses, or whose query parameters cannot be read, is reported as
    // corrupt rather than built with defaults.
    const auto parameters = url ? url->queryParameters() : std::nullopt;
    if (!parameters)
        throw ConfigParseException(profile_messages::corruptLink);
    const auto uplink = parameter(*parameters, "uplink");
    const auto mode = parameter(*parameters, "mode");
    const auto extra = parameter(*parameters, "extra");

    // The only accepted uplink is "get-header", and only with XHTTP over TLS in packet-up mode. A
    // missing mode counts as packet-up, so uplink=get-header with mode=stream-up on an XHTTP TLS
    // link is rejected.
    if (uplink
        && (*uplink != "get-header" || config.transport != VlessTransport::xhttp
            || config.security != VlessSecurity::tls || mode.value_or(defaultXhttpMode) != defaultXhttpMode))
        throw ConfigParseException(profile_messages::cdnGetNeedsPacketUp);

    Json stream;
    // Plain TCP is written as "raw"; every other transport keeps its own name.
    stream["network"] = config.transport == VlessTransport::tcp ? "raw" : std::string(name(config.transport));
    stream["security"] = name(config.security);
    if (config.security == VlessSecurity::tls) {
        Json tls;
        // SNI falls back to the server address when the link has none.
        tls["serverName"] = config.sni.value_or(config.address);
        // Certificate checks stay on whatever the link asks for.
        tls["allowInsecure"] = false;
        tls["fingerprint"] = config.fingerprint.value_or("chrome");
        if (!config.alpn.empty())
            tls["alpn"] = strings(config.alpn);
        stream["tlsSettings"] = std::move(tls);
    } else if (config.security == VlessSecurity::reality) {
        Json reality;
        reality["serverName"] = config.sni.value_or(config.address);
        reality["fingerprint"] = config.fingerprint.value_or("chrome");
        // A missing REALITY key or short ID becomes an empty string rather than an error.
        reality["password"] = config.publicKey.value_or("");
        reality["shortId"] = config.shortId.value_or("");
        stream["realitySettings"] = std::move(reality);
    }

    // Mode validation and extra parsing happen only for XHTTP, so on other transports those two
    // parameters are ignored.
    switch (config.transport) {
    case VlessTransport::tcp:
        break;
    case VlessTransport::http:
    case VlessTransport::quic:
        // HTTP and QUIC are refused outright, even though the security block was already built.
        throw ConfigParseException(profile_messages::legacyTransport);
    case VlessTransport::xhttp: {
        const std::string xhttpMode = mode.value_or(defaultXhttpMode);
        if (xhttpMode != "auto" && xhttpMode != "packet-up" && xhttpMode != "stream-up" && xhttpMode != "stream-one")
            throw ConfigParseException(profile_messages::unknownXhttpMode);
        auto extraObject = _transportExtra(extra);
        // A link's own extra wins over the built-in CDN GET defaults.
        if (!extraObject && uplink)
            extraObject = cdnGetExtra();
        Json xhttp;
        // Host precedence: the explicit host header, then SNI, then the address.
        xhttp["host"] = config.hostHeader ? *config.hostHeader : config.sni.value_or(config.address);
        xhttp["path"] = config.path.value_or("/");
        xhttp["mode"] = xhttpMode;
        if (extraObject)
            xhttp["extra"] = std::move(*extraObject);
        stream["xhttpSettings"] = std::move(xhttp);
        break;
    }
    case VlessTransport::ws: {
        Json ws;
        ws["path"] = config.path.value_or("/");
        // The Host header is set only when the link gives one.
        if (config.hostHeader)
            ws["headers"] = Json{{"Host", *config.hostHeader}};
        stream["wsSettings"] = std::move(ws);
        break;
    }
    case VlessTransport::grpc:
        stream["grpcSettings"] = Json{{"serviceName", config.serviceName.value_or("")}};
        break;
    case VlessTransport::httpupgrade: {
        Json upgrade;
        upgrade["path"] = config.path.value_or("/");
        // Unlike XHTTP, httpupgrade skips SNI and falls back straight to the address.
        upgrade["host"] = config.hostHeader.value_or(config.address);
        stream["httpupgradeSettings"] = std::move(upgrade);
        break;
    }
    }

    Json user;
    user["id"] = config.uuid;
    user["encryption"] = "none";
    // Flow is kept only for raw TCP with TLS or REALITY; on other transports or without security
    // it is dropped even if the link sets it.
    if (config.transport == VlessTransport::tcp && config.security != VlessSecurity::none && config.flow)
        user["flow"] = *config.flow;
    Json server;
    server["address"] = config.address;
    server["port"] = config.port;
    server["users"] = Json::array({std::move(user)});

    Json out;
    out["tag"] = "proxy";
    out["protocol"] = "vless";
    out["settings"] = Json{{"vnext", Json::array({std::move(server)})}};
    out["streamSettings"] = std::move(stream);
    return out;
}

std::string XrayConfig::buildUpstream(const TunnelProfile& profile)
{
    const VlessConfig& config = vlessOf(profile, profile_messages::upstreamNeedsVless);
    Json proxy = _proxyOutbound(config);

    // SOCKS without authentication, with UDP relay answering on the loopback address.
    Json settings;
    settings["auth"] = "noauth";
    settings["udp"] = true;
    settings["ip"] = "127.0.0.1";
    Json inbound;
    inbound["tag"] = "socks-in";
    inbound["protocol"] = "socks";
    inbound["listen"] = "127.0.0.1";
    inbound["port"] = upstreamPort;
    inbound["settings"] = std::move(settings);

    Json doc;
    doc["log"] = Json{{"loglevel", "warning"}};
    doc["inbounds"] = Json::array({std::move(inbound)});
    doc["outbounds"] = Json::array({std::move(proxy)});
    // Compact output, unlike the two-space sing-box document.
    return doc.dump();
}

std::string XrayConfig::build(const TunnelProfile& profile)
{
    const VlessConfig& config = vlessOf(profile, profile_messages::fullXrayNeedsVless);
    Json proxy = _proxyOutbound(config);

    Json dns;
    // Both resolvers are DNS over HTTPS with IPv4-only answers. The tag lets the first routing
    // rule send these queries through the proxy.
    dns["servers"] = list({"https://1.1.1.1/dns-query", "https://8.8.8.8/dns-query"});
    dns["queryStrategy"] = "UseIPv4";
    dns["tag"] = "dns-query";

    Json sniffing;
    sniffing["enabled"] = true;
    sniffing["destOverride"] = list({"http", "tls", "quic"});
    // routeOnly uses sniffed domains for routing decisions without rewriting the destination.
    sniffing["routeOnly"] = true;
    Json inbound;
    inbound["tag"] = "tun-in";
    inbound["protocol"] = "tun";
    inbound["settings"] = Json{{"name", "keln-lab3"}, {"mtu", 1400}};
    inbound["sniffing"] = std::move(sniffing);

    // Builds outbounds that need nothing but a tag and a protocol.
    auto tagged = [](const char* tag, const char* protocol) {
        Json out;
        out["tag"] = tag;
        out["protocol"] = protocol;
        return out;
    };
    // Builds a rule of type "field" plus the given members, in the given order.
    auto field = [](std::initializer_list<std::pair<const char*, Json>> members) {
        Json rule;
        rule["type"] = "field";
        for (const auto& [key, value] : members)
            rule[key] = value;
        return rule;
    };
    Json domains = Json::array();
    for (const auto domain : direct_domains::xrayDomains)
        domains.push_back(domain);

    Json routing;
    routing["domainStrategy"] = "AsIs";
    routing["rules"] = Json::array({
        field({{"inboundTag", list({"dns-query"})}, {"outboundTag", "proxy"}}),
        field({{"port", "53"}, {"outboundTag", "dns-out"}}),
        field({{"ip", list({"172.19.0.2"})}, {"port", "853"}, {"outboundTag", "block"}}),
        field({{"ip", list({"::/0"})}, {"outboundTag", "block"}}),
        field({{"ip", list({"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "127.0.0.0/8", "169.254.0.0/16",
                            "fc00::/7", "fe80::/10", "::1/128"})},
               {"outboundTag", "direct"}}),
        field({{"domain", std::move(domains)}, {"outboundTag", "direct"}}),
    });

    Json xray;
    xray["log"] = Json{{"loglevel", "none"}};
    xray["stats"] = Json::object();
    // Metrics listen on loopback, and the policy turns on per-outbound uplink and downlink
    // statistics.
    xray["metrics"] = Json{{"listen", "127.0.0.1:17890"}};
    xray["policy"] = Json{{"system", Json{{"statsOutboundUplink", true}, {"statsOutboundDownlink", true}}}};
    xray["dns"] = std::move(dns);
    xray["inbounds"] = Json::array({std::move(inbound)});
    xray["outbounds"] = Json::array({std::move(proxy), tagged("direct", "freedom"), tagged("dns-out", "dns"),
                                     tagged("block", "blackhole")});
    xray["routing"] = std::move(routing);

    Json doc;
    doc["xray"] = std::move(xray);
    // This is the same address whose port 853 the routing rules block.
    doc["dns"] = "172.19.0.2";
    return doc.dump();
}

} // namespace keln
