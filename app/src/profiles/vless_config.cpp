#include "profiles/vless_config.hpp"

#include "profiles/config_parse_exception.hpp"
#include "profiles/link_url.hpp"
#include "profiles/profile_messages.hpp"

#include <keln/text.hpp>

#include <map>

namespace keln {
namespace {

using Parameters = std::map<std::string, std::string>;

// Accepts only the 8-4-4-4-12 hex form with hyphens at indexes 8, 13, 18 and 23; letters may be in
// either case, and braces are refused.
bool isUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// Returns a pointer into the map, so callers can tell a missing key (null) from one given empty.
const std::string* find(const Parameters& parameters, const char* key)
{
    const auto it = parameters.find(key);
    return it == parameters.end() ? nullptr : &it->second;
}

// Passes an empty value on unchanged, so the parse functions can treat an absent value and an
// empty one differently.
std::optional<std::string_view> given(const Parameters& parameters, const char* key)
{
    if (const std::string* value = find(parameters, key))
        return std::string_view(*value);
    return std::nullopt;
}

std::optional<std::string> nonEmpty(const std::string* value)
{
    if (!value || value->empty())
        return std::nullopt;
    return *value;
}

std::optional<std::string> nonEmpty(const Parameters& parameters, const char* key)
{
    return nonEmpty(find(parameters, key));
}

// `fallback` is consulted only when `key` is missing altogether, not when it
// is given empty.
std::optional<std::string> nonEmptyOr(const Parameters& parameters, const char* key, const char* fallback)
{
    const std::string* value = find(parameters, key);
    // With sni given empty and peer set, the result is absent, because peer is not consulted.
    return nonEmpty(value ? value : find(parameters, fallback));
}

// "h2, ,http/1.1" gives ["h2", "http/1.1"]: items are trimmed and blank ones dropped; a null
// pointer gives an empty list.
std::vector<std::string> splitList(const std::string* value)
{
    std::vector<std::string> items;
    if (!value)
        return items;
    std::string_view rest = *value;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = text::trim(rest.substr(0, comma));
        if (!item.empty())
            items.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return items;
}

bool isOne(const std::string* value)
{
    // Only the exact text "1" counts, so "true" reads as false.
    return value && *value == "1";
}

} // namespace

VlessConfig VlessConfig::parse(std::string_view link, std::optional<std::string_view> name)
{
    const std::string_view source = text::trim(link);
    if (text::asciiLower(source.substr(0, 8)) != "vless://")
        throw ConfigParseException(profile_messages::notVlessLink);
    const auto url = LinkUrl::parse(source);
    if (!url)
        throw ConfigParseException(profile_messages::corruptLink);

    const auto uuid = LinkUrl::percentDecode(url->rawUserInfo(), false);
    if (!uuid)
        throw ConfigParseException(profile_messages::corruptLink);
    // Tested before the format check, so an empty user part reports a missing UUID rather than a
    // malformed one.
    if (uuid->empty())
        throw ConfigParseException(profile_messages::missingUuid);
    if (!isUuid(*uuid))
        throw ConfigParseException(profile_messages::malformedUuid);
    if (url->host().empty())
        throw ConfigParseException(profile_messages::missingServer);
    // A link without a port uses 443; the port is range-checked here before it is narrowed at the
    // assignment to config.port.
    const std::uint32_t port = url->port().value_or(443);
    if (port < 1 || port > 65535)
        throw ConfigParseException(profile_messages::invalidPort);

    const auto parameters = url->queryParameters();
    if (!parameters)
        throw ConfigParseException(profile_messages::corruptLink);
    // Parsed before the name, so an unknown transport or security throws even when a name is
    // given.
    const VlessTransport transport = parseVlessTransport(given(*parameters, "type"));
    const VlessSecurity security = parseVlessSecurity(given(*parameters, "security"));
    // Reality is refused unless pbk has a non-empty value.
    if (security == VlessSecurity::reality && !nonEmpty(*parameters, "pbk"))
        throw ConfigParseException(profile_messages::realityNeedsPublicKey);

    VlessConfig config;
    // A blank given name counts as no name, and the fragment or host is used instead.
    const std::string_view givenName = name ? text::trim(*name) : std::string_view();
    if (!givenName.empty()) {
        config.name = givenName;
    } else {
        std::string fragment;
        // The fragment is decoded only when no name was given, so a bad fragment fails the link
        // only in that case.
        if (url->rawFragment()) {
            const auto decoded = LinkUrl::percentDecode(*url->rawFragment(), false);
            if (!decoded)
                throw ConfigParseException(profile_messages::corruptLink);
            fragment = text::trim(*decoded);
        }
        // An empty or blank fragment falls back to the host.
        config.name = fragment.empty() ? url->host() : fragment;
    }

    config.source = std::string(source);
    config.uuid = *uuid;
    config.address = url->host();
    config.port = std::uint16_t(port);
    config.transport = transport;
    config.security = security;
    config.flow = nonEmpty(*parameters, "flow");
    config.sni = nonEmptyOr(*parameters, "sni", "peer");
    config.fingerprint = nonEmpty(*parameters, "fp");
    config.publicKey = nonEmpty(*parameters, "pbk");
    config.shortId = nonEmpty(*parameters, "sid");
    config.path = nonEmpty(*parameters, "path");
    config.hostHeader = nonEmpty(*parameters, "host");
    config.serviceName = nonEmptyOr(*parameters, "serviceName", "servicename");
    config.alpn = splitList(find(*parameters, "alpn"));
    // Either spelling turns insecure on.
    config.insecure = isOne(find(*parameters, "allowInsecure")) || isOne(find(*parameters, "insecure"));
    return config;
}

std::string VlessConfig::summary() const
{
    std::string out = security == VlessSecurity::reality ? "Reality"
        : security == VlessSecurity::tls                 ? "TLS"
                                                         : "без TLS";
    out += " · ";
    out += keln::name(transport);
    // The flow part is appended only when the link has a flow, for example "TLS · ws" without one.
    if (flow) {
        out += " · ";
        out += *flow;
    }
    return out;
}

} // namespace keln
