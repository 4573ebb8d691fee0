#include "profiles/tunnel_profile.hpp"

#include "profiles/config_parse_exception.hpp"
#include "profiles/profile_messages.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

// The scheme of "scheme://", when the text starts with one.
std::optional<std::string> leadingScheme(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '+' || c == '.' || c == '-';
        if (!schemeChar)
            break;
        ++i;
    }
    // At least one scheme character must come directly before "://"; "://x" and "ab:/x" give no
    // scheme.
    if (i == 0 || text.substr(i, 3) != "://")
        return std::nullopt;
    return text::asciiLower(text.substr(0, i));
}

} // namespace

TunnelProfile::TunnelProfile(TunnelKind kind, std::string name, std::string source,
                             std::optional<WireguardConfig> wireguard, std::optional<VlessConfig> vless)
    : _kind(kind)
    , _name(std::move(name))
    , _source(std::move(source))
    , _wireguard(std::move(wireguard))
    , _vless(std::move(vless))
{
}

TunnelProfile TunnelProfile::parse(std::string_view text, std::optional<std::string_view> name)
{
    const std::string_view trimmed = text::trim(text);
    if (trimmed.empty())
        throw ConfigParseException(profile_messages::emptyConfiguration);
    if (text::asciiLower(trimmed.substr(0, 8)) == "vless://")
        return fromVless(VlessConfig::parse(trimmed, name));
    // Checked only after the vless test, so vless is never reported as unsupported.
    if (const auto scheme = leadingScheme(trimmed))
        throw ConfigParseException(std::string(profile_messages::unsupportedProtocolPrefix) + *scheme
                                   + std::string(profile_messages::unsupportedProtocolSuffix));
    // Text with no scheme at all falls through here, and WireguardConfig::parse raises its own
    // errors.
    return fromWireguard(WireguardConfig::parse(trimmed, name));
}

TunnelProfile TunnelProfile::fromWireguard(WireguardConfig config)
{
    // Name and source are copied out before config is moved into the constructor call, because the
    // order in which arguments are initialised is unspecified.
    std::string name = config.name;
    std::string source = config.source;
    return TunnelProfile(TunnelKind::wireguard, std::move(name), std::move(source), std::move(config), std::nullopt);
}

TunnelProfile TunnelProfile::fromVless(VlessConfig config)
{
    std::string name = config.name;
    std::string source = config.source;
    return TunnelProfile(TunnelKind::vless, std::move(name), std::move(source), std::nullopt, std::move(config));
}

TunnelProfile TunnelProfile::withName(std::string_view newName) const
{
    // Parsing again resets _fileName to absent, and a blank newName gives back the derived name.
    return parse(_source, newName);
}

TunnelProfile TunnelProfile::storedIn(std::string fileName) const
{
    TunnelProfile stored = *this;
    stored._fileName = std::move(fileName);
    return stored;
}

std::string TunnelProfile::host() const
{
    // Relies on _vless being set whenever _wireguard is not, which fromWireguard and fromVless
    // guarantee.
    return _wireguard ? _wireguard->endpointHost() : _vless->address;
}

std::int64_t TunnelProfile::port() const
{
    return _wireguard ? _wireguard->endpointPort() : _vless->port;
}

std::string TunnelProfile::protocolLabel() const
{
    return _wireguard ? "WireGuard" : "VLESS · " + _vless->summary();
}

bool TunnelProfile::needsXrayUpstream() const
{
    return _vless && _vless->transport == VlessTransport::xhttp;
}

} // namespace keln
