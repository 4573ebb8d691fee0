/*
 * Reads WireGuard's INI-style text line by line. Each line has its comments stripped, and keys are
 * collected per section after lower-casing; only the first [Peer] section is kept. parse then
 * checks, in order, the private key, the public key, the endpoint and the addresses, and throws
 * the first failure. looksLikeFile uses the same line stripping only to spot a section header.
 * endpointHost and endpointPort split the endpoint at its last colon and handle a bracketed IPv6
 * host.
 */
#include "profiles/wireguard_config.hpp"

#include "profiles/config_parse_exception.hpp"
#include "profiles/integer_literal.hpp"
#include "profiles/profile_messages.hpp"

#include <keln/text.hpp>

#include <map>

namespace keln {
namespace {

using Table = std::map<std::string, std::string>;

// The standard Base64 form of 32 bytes.
bool looksLikeKey(std::string_view text)
{
    // 32 bytes encode as 43 Base64 characters plus one "=" pad, 44 in all.
    if (text.size() != 44 || text.back() != '=')
        return false;
    for (std::size_t i = 0; i < 43; ++i) {
        const char c = text[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

// Drops everything from the first mark and trims: "Key = v # note" gives "Key = v"; with no mark
// the whole line is kept.
std::string_view cutAt(std::string_view line, char mark)
{
    return text::trim(line.substr(0, line.find(mark)));
}

const std::string* find(const Table& table, const char* key)
{
    const auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// A bracketed IPv6 address written without a port.
bool isBareBracketedHost(std::string_view endpoint)
{
    return endpoint.size() >= 2 && endpoint.front() == '[' && endpoint.back() == ']';
}

// "host:51820" gives "host". A bare "[::1]", a text with no colon, and ":51820" (colon at index 0)
// are kept whole, and "[fd00::1]:51820" keeps its brackets.
std::string defaultName(std::string_view endpoint)
{
    const std::size_t colon = endpoint.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || isBareBracketedHost(endpoint))
        return std::string(endpoint);
    return std::string(endpoint.substr(0, colon));
}

} // namespace

bool WireguardConfig::looksLikeFile(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Both comment marks are cut and the case is ignored, so "[Peer] # main" is recognised.
        const std::string line = text::asciiLower(text::trim(cutAt(cutAt(text.substr(start, end - start), '#'), ';')));
        if (line == "[interface]" || line == "[peer]")
            return true;
        start = end + 1;
    }
    return false;
}

WireguardConfig WireguardConfig::parse(std::string_view text, std::optional<std::string_view> name)
{
    const std::string_view source = text::trim(text);
    Table interface;
    Table peer;
    std::string section;
    int peers = 0;

    std::size_t start = 0;
    // Uses <= so a last line without a newline is still read; start passing the size ends the
    // loop.
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view line = text::trim(source.substr(start, end - start));
        start = end + 1;

        // Everything after the first "#" or ";" is dropped, wherever it falls in the line.
        line = cutAt(cutAt(line, '#'), ';');
        if (line.empty())
            continue;
        // Any bracketed line changes the section, so keys under an unknown section match neither
        // table and are ignored.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = text::asciiLower(line.substr(1, line.size() - 2));
            // peers counts every [Peer] header, and only keys read while it is 1 are stored, so
            // later peers are ignored.
            if (section == "peer")
                ++peers;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // Keys are lower-cased so that "PrivateKey" finds "privatekey"; values keep their case,
        // and a repeated key keeps its last value.
        std::string key = text::asciiLower(text::trim(line.substr(0, eq)));
        const std::string_view value = text::trim(line.substr(eq + 1));
        // An empty value is skipped, so "Endpoint =" counts as missing.
        if (value.empty())
            continue;
        if (section == "interface")
            interface[std::move(key)] = std::string(value);
        else if (section == "peer" && peers == 1)
            peer[std::move(key)] = std::string(value);
    }

    const std::string* privateKey = find(interface, "privatekey");
    if (!privateKey)
        throw ConfigParseException(profile_messages::missingPrivateKey);
    if (!looksLikeKey(*privateKey))
        throw ConfigParseException(profile_messages::malformedPrivateKey);
    const std::string* publicKey = find(peer, "publickey");
    if (!publicKey)
        throw ConfigParseException(profile_messages::missingPublicKey);
    if (!looksLikeKey(*publicKey))
        throw ConfigParseException(profile_messages::malformedPublicKey);
    const std::string* endpoint = find(peer, "endpoint");
    if (!endpoint)
        throw ConfigParseException(profile_messages::missingEndpoint);

    std::vector<std::string> addresses;
    if (const std::string* address = find(interface, "address")) {
        std::string_view rest = *address;
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = text::trim(rest.substr(0, comma));
            if (!item.empty())
                addresses.emplace_back(item);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (addresses.empty())
        throw ConfigParseException(profile_messages::missingAddress);

    WireguardConfig config;
    config.source = std::string(source);
    const std::string_view givenName = name ? text::trim(*name) : std::string_view();
    config.name = givenName.empty() ? defaultName(*endpoint) : std::string(givenName);
    config.privateKey = *privateKey;
    config.addresses = std::move(addresses);
    config.publicKey = *publicKey;
    if (const std::string* psk = find(peer, "presharedkey"))
        config.presharedKey = *psk;
    config.endpoint = *endpoint;
    if (const std::string* mtu = find(interface, "mtu"))
        config.mtu = parseIntegerLiteral(*mtu);
    if (const std::string* keepalive = find(peer, "persistentkeepalive"))
        config.persistentKeepalive = parseIntegerLiteral(*keepalive);
    return config;
}

std::string WireguardConfig::endpointHost() const
{
    // "[::1]" gives "::1".
    if (isBareBracketedHost(endpoint))
        return endpoint.substr(1, endpoint.size() - 2);
    const std::size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos)
        return endpoint;
    const std::string_view host = std::string_view(endpoint).substr(0, colon);
    // "[::1]:51820" gives "::1" after the port is cut.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return std::string(host.substr(1, host.size() - 2));
    return std::string(host);
}

std::int64_t WireguardConfig::endpointPort() const
{
    const std::size_t colon = endpoint.rfind(':');
    // A bare bracketed host has colons but no port, so it uses 51820.
    if (colon == std::string::npos || isBareBracketedHost(endpoint))
        return defaultPort;
    // Port text that parseIntegerLiteral cannot read falls back to 51820.
    return parseIntegerLiteral(std::string_view(endpoint).substr(colon + 1)).value_or(defaultPort);
}

} // namespace keln
