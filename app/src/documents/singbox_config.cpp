/*
 * Builds the sing-box document for one connection attempt. build first collects the local rule
 * sets that the options ask for and whose files exist; that list then gates the Russian DNS rule
 * and the routing rules, so a missing file drops its rules without breaking the document. The
 * proxy is a WireGuard endpoint, a VLESS outbound or a SOCKS outbound to the local Xray upstream,
 * always tagged "proxy", where DNS detours and the route's final default send traffic; the rest
 * leaves through "direct".
 */
#include "documents/singbox_config.hpp"

#include "documents/direct_domains.hpp"
#include "documents/routing_options.hpp"
#include "documents/runtime_paths.hpp"
#include "documents/xray_config.hpp"
#include "profiles/config_parse_exception.hpp"
#include "profiles/ip_address.hpp"
#include "profiles/profile_messages.hpp"
#include "profiles/tunnel_profile.hpp"

#include <keln/text.hpp>

#include <nlohmann/json.hpp>

namespace keln {
namespace {

using Json = nlohmann::ordered_json;

// Each tag is also a file stem: geosite-ru is looked up as geosite-ru.srs in the rules folder.
constexpr const char* geositeRu = "geosite-ru";
constexpr const char* geoipRu = "geoip-ru";
constexpr const char* geositeAds = "geosite-ads";

Json list(std::initializer_list<std::string> items)
{
    Json out = Json::array();
    for (const auto& item : items)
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

Json directOutbound()
{
    Json out;
    out["type"] = "direct";
    out["tag"] = "direct";
    return out;
}

// ruDirect adds the two Russian sets, blockAds the ad set; a set without its .srs file is skipped,
// so ruDirect without geoip-ru.srs yields only geosite-ru.
Json ruleSetList(const RoutingOptions& options, const RuntimePaths& paths)
{
    std::vector<const char*> tags;
    if (options.mode == RoutingMode::ruDirect) {
        tags.push_back(geositeRu);
        tags.push_back(geoipRu);
    }
    if (options.blockAds)
        tags.push_back(geositeAds);
    Json sets = Json::array();
    for (const char* tag : tags) {
        const std::string file = std::string(tag) + ".srs";
        if (!paths.ruleExists(file))
            continue;
        Json entry;
        entry["type"] = "local";
        entry["tag"] = tag;
        entry["format"] = "binary";
        entry["path"] = paths.rule(file);
        sets.push_back(std::move(entry));
    }
    return sets;
}

bool hasRuleSet(const Json& sets, const char* tag)
{
    for (const auto& entry : sets)
        if (entry["tag"] == tag)
            return true;
    return false;
}

// "remote" asks the chosen server through the proxy and "direct-dns" asks outside the tunnel. With
// Russian rules, names in geosite-ru resolve through direct-dns; all others fall to remote.
Json dns(const RoutingOptions& options, bool russianRules)
{
    Json remote;
    remote["tag"] = "remote";
    remote["type"] = "udp";
    remote["server"] = options.dnsServer();
    remote["detour"] = "proxy";
    Json direct;
    direct["tag"] = "direct-dns";
    direct["type"] = "udp";
    direct["server"] = "77.88.8.8";

    Json rules = Json::array();
    if (russianRules) {
        Json rule;
        rule["rule_set"] = geositeRu;
        rule["server"] = "direct-dns";
        rules.push_back(std::move(rule));
    }

    Json out;
    out["servers"] = Json::array({std::move(remote), std::move(direct)});
    out["rules"] = std::move(rules);
    out["final"] = "remote";
    // Without IPv6 the lookups keep to IPv4, matching the tunnel, which then has only an IPv4
    // address.
    out["strategy"] = options.ipv6 ? "prefer_ipv4" : "ipv4_only";
    return out;
}

Json tunInbound(const RoutingOptions& options)
{
    Json address = list({"172.19.0.1/30"});
    if (options.ipv6)
        address.push_back("fdfe:dcba:9876::1/126");
    Json out;
    out["type"] = "tun";
    out["tag"] = "tun-in";
    out["interface_name"] = SingboxConfig::tunInterface;
    out["address"] = std::move(address);
    out["mtu"] = 9000;
    out["auto_route"] = true;
    out["strict_route"] = true;
    out["stack"] = "gvisor";
    return out;
}

Json wireguardEndpoint(const WireguardConfig& config)
{
    Json peer;
    peer["address"] = config.endpointHost();
    peer["port"] = config.endpointPort();
    peer["public_key"] = config.publicKey;
    // The peer accepts every IPv4 and IPv6 destination; the optional keys appear only when the
    // profile set them.
    peer["allowed_ips"] = list({"0.0.0.0/0", "::/0"});
    if (config.presharedKey)
        peer["pre_shared_key"] = *config.presharedKey;
    if (config.persistentKeepalive)
        peer["persistent_keepalive_interval"] = *config.persistentKeepalive;

    Json out;
    out["type"] = "wireguard";
    out["tag"] = "proxy";
    out["system"] = false;
    out["address"] = strings(config.addresses);
    out["private_key"] = config.privateKey;
    if (config.mtu)
        out["mtu"] = *config.mtu;
    out["peers"] = Json::array({std::move(peer)});
    return out;
}

Json tls(const VlessConfig& config)
{
    Json out;
    out["enabled"] = true;
    // The server name falls back from sni to the Host header to the server address.
    out["server_name"] = config.sni ? *config.sni : config.hostHeader ? *config.hostHeader : config.address;
    out["insecure"] = config.insecure;
    if (!config.alpn.empty())
        out["alpn"] = strings(config.alpn);
    // A REALITY profile always gets a uTLS block, with chrome as the fingerprint when none is set.
    if (config.fingerprint || config.security == VlessSecurity::reality) {
        Json utls;
        utls["enabled"] = true;
        utls["fingerprint"] = config.fingerprint.value_or("chrome");
        out["utls"] = std::move(utls);
    }
    if (config.security == VlessSecurity::reality) {
        Json reality;
        reality["enabled"] = true;
        reality["public_key"] = config.publicKey.value_or("");
        if (config.shortId)
            reality["short_id"] = *config.shortId;
        out["reality"] = std::move(reality);
    }
    return out;
}

// Nothing for plain TCP, which needs no transport object.
std::optional<Json> transport(const VlessConfig& config)
{
    Json out;
    switch (config.transport) {
    case VlessTransport::tcp:
        return std::nullopt;
    case VlessTransport::xhttp:
        // XHTTP has no sing-box form; it is reached only when such a profile is built without the
        // SOCKS upstream.
        throw ConfigParseException(profile_messages::xhttpNeedsXray);
    case VlessTransport::ws:
        out["type"] = "ws";
        out["path"] = config.path.value_or("/");
        if (config.hostHeader)
            out["headers"] = Json{{"Host", *config.hostHeader}};
        return out;
    case VlessTransport::grpc:
        out["type"] = "grpc";
        // The gRPC service name comes from serviceName, else the path, else empty.
        out["service_name"] = config.serviceName ? *config.serviceName : config.path.value_or("");
        return out;
    case VlessTransport::http:
        out["type"] = "http";
        if (config.hostHeader)
            out["host"] = list({*config.hostHeader});
        out["path"] = config.path.value_or("/");
        return out;
    case VlessTransport::httpupgrade:
        out["type"] = "httpupgrade";
        out["path"] = config.path.value_or("/");
        if (config.hostHeader)
            out["host"] = *config.hostHeader;
        return out;
    case VlessTransport::quic:
        out["type"] = "quic";
        return out;
    }
    return std::nullopt;
}

Json vlessOutbound(const VlessConfig& config)
{
    Json out;
    out["type"] = "vless";
    out["tag"] = "proxy";
    out["server"] = config.address;
    out["server_port"] = config.port;
    out["uuid"] = config.uuid;
    out["packet_encoding"] = "xudp";
    if (config.security != VlessSecurity::none)
        out["tls"] = tls(config);
    const auto transportObject = transport(config);
    if (transportObject)
        out["transport"] = *transportObject;
    // flow is written only for TLS or REALITY over plain TCP; with a transport object or no
    // security it is dropped.
    if (config.flow && !transportObject && config.security != VlessSecurity::none)
        out["flow"] = *config.flow;
    return out;
}

Json socksOutbound()
{
    Json out;
    out["type"] = "socks";
    out["tag"] = "proxy";
    out["server"] = "127.0.0.1";
    // The port the Xray document gives its local SOCKS inbound, so proxied traffic passes to the
    // Xray process.
    out["server_port"] = XrayConfig::upstreamPort;
    out["version"] = "5";
    return out;
}

// Keeps the tunnel's own traffic to its server outside the TUN.
std::optional<Json> serverBypass(const TunnelProfile& profile)
{
    const std::string host(text::trim(profile.host()));
    if (host.empty())
        return std::nullopt;
    Json out;
    if (isIpv4Address(host))
        out["ip_cidr"] = list({host + "/32"});
    else if (isIpv6Address(host))
        out["ip_cidr"] = list({host + "/128"});
    else
        out["domain"] = list({host});
    out["outbound"] = "direct";
    return out;
}

// geoip-ru destinations go direct only when the connection has no domain or its domain is an IP
// literal, so a named site at a Russian address follows the domain rules and otherwise the proxy.
Json russianIpRule()
{
    Json noDomain;
    noDomain["domain_regex"] = list({".*"});
    noDomain["invert"] = true;
    Json ipv4Literal;
    ipv4Literal["domain_regex"] = list({R"(^[0-9]{1,3}(\.[0-9]{1,3}){3}$)"});
    Json ipv6Literal;
    ipv6Literal["domain_regex"] = list({R"(^\[?[0-9a-fA-F:]+\]?$)"});

    Json anyLiteral;
    anyLiteral["type"] = "logical";
    anyLiteral["mode"] = "or";
    anyLiteral["rules"] = Json::array({std::move(noDomain), std::move(ipv4Literal), std::move(ipv6Literal)});

    Json geoip;
    geoip["rule_set"] = list({geoipRu});

    Json out;
    out["type"] = "logical";
    out["mode"] = "and";
    out["rules"] = Json::array({std::move(geoip), std::move(anyLiteral)});
    out["outbound"] = "direct";
    return out;
}

Json rules(const TunnelProfile& profile, const RoutingOptions& options, bool upstreamSocks, const Json& ruleSets,
           const RuntimePaths& paths)
{
    Json out = Json::array();
    // Builds one rule object from its key and value pairs, in the order given.
    auto add = [&out](std::initializer_list<std::pair<const char*, Json>> members) {
        Json rule;
        for (const auto& [key, value] : members)
            rule[key] = value;
        out.push_back(std::move(rule));
    };

    // First rule: connections from the exact Xray program path go direct, so the upstream's own
    // traffic does not loop back into the tunnel.
    if (upstreamSocks)
        add({{"process_path", list({paths.xrayEngine()})}, {"outbound", "direct"}});
    // Sniffing comes before the domain rules so that they see the destination's name.
    add({{"action", "sniff"}});
    add({{"protocol", "dns"}, {"action", "hijack-dns"}});
    // Ad blocking needs both the option and the rule file, and comes before the direct rules so
    // blocked names are rejected first.
    if (options.blockAds && hasRuleSet(ruleSets, geositeAds))
        add({{"rule_set", geositeAds}, {"action", "reject"}});
    if (options.lanAccess)
        add({{"ip_is_private", true}, {"outbound", "direct"}});
    if (auto bypass = serverBypass(profile))
        out.push_back(std::move(*bypass));
    // The suffix list and the geosite rule need geosite-ru.srs; the IP rule also needs
    // geoip-ru.srs.
    if (hasRuleSet(ruleSets, geositeRu)) {
        Json suffixes = Json::array();
        for (const auto suffix : direct_domains::singboxSuffixes)
            suffixes.push_back(suffix);
        add({{"domain_suffix", std::move(suffixes)}, {"outbound", "direct"}});
        add({{"rule_set", list({geositeRu})}, {"outbound", "direct"}});
        if (hasRuleSet(ruleSets, geoipRu))
            out.push_back(russianIpRule());
    }
    // With the Xray upstream, fragmenting is off here: record fragmenting with upstreamSocks adds
    // no route-options rule.
    const TlsFragment fragment = upstreamSocks ? TlsFragment::off : options.fragment;
    if (fragment == TlsFragment::packet)
        add({{"action", "route-options"}, {"tls_fragment", true}});
    else if (fragment == TlsFragment::record)
        add({{"action", "route-options"}, {"tls_record_fragment", true}});
    // Last rule: QUIC that matched no direct rule above is rejected rather than sent through the
    // proxy.
    add({{"protocol", "quic"}, {"action", "reject"}});
    return out;
}

} // namespace

std::string SingboxConfig::build(const TunnelProfile& profile, const RoutingOptions& options, bool upstreamSocks,
                                 const RuntimePaths& paths)
{
    // The rule sets are decided once here and shared by dns() and rules(), so DNS and routing
    // agree.
    Json ruleSets = ruleSetList(options, paths);
    const bool russianRules = hasRuleSet(ruleSets, geositeRu);

    Json doc;
    doc["log"] = Json{{"level", "warn"}, {"timestamp", true}};
    doc["dns"] = dns(options, russianRules);
    doc["inbounds"] = Json::array({tunInbound(options)});
    // WireGuard goes under endpoints and carries the proxy tag there, so the outbounds hold only
    // direct.
    if (const auto& wireguard = profile.wireguard()) {
        doc["endpoints"] = Json::array({wireguardEndpoint(*wireguard)});
        doc["outbounds"] = Json::array({directOutbound()});
    } else {
        // With the upstream, the profile's own VLESS settings live in the Xray document, not here.
        Json proxy = upstreamSocks ? socksOutbound() : vlessOutbound(*profile.vless());
        doc["outbounds"] = Json::array({std::move(proxy), directOutbound()});
    }

    Json route;
    const bool anyRuleSet = !ruleSets.empty();
    // rules() reads ruleSets before the move into the route below, which is why the list is built
    // first.
    Json ruleList = rules(profile, options, upstreamSocks, ruleSets, paths);
    if (anyRuleSet)
        route["rule_set"] = std::move(ruleSets);
    route["rules"] = std::move(ruleList);
    route["final"] = "proxy";
    route["auto_detect_interface"] = true;
    // Domain names in outbounds and endpoints resolve through direct-dns, outside the tunnel.
    route["default_domain_resolver"] = Json{{"server", "direct-dns"}};
    doc["route"] = std::move(route);

    // Text that is not UTF-8 can only come from a WireGuard file; the engine
    // gets U+FFFD in its place rather than no document at all.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace keln
