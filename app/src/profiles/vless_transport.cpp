/*
 * Maps VlessTransport to its network word and debug form, and reads a link's type parameter
 * case-insensitively. The parser matches each name from the table first, then the aliases, and
 * throws for anything else.
 */
#include "profiles/vless_transport.hpp"

#include "profiles/config_parse_exception.hpp"
#include "profiles/profile_messages.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

// Lists every enum value, so parseVlessTransport accepts each name that name() returns.
constexpr VlessTransport allTransports[] = {
    VlessTransport::tcp, VlessTransport::xhttp, VlessTransport::ws, VlessTransport::grpc,
    VlessTransport::http, VlessTransport::httpupgrade, VlessTransport::quic,
};

} // namespace

std::string_view name(VlessTransport transport)
{
    switch (transport) {
    case VlessTransport::tcp: return "tcp";
    case VlessTransport::xhttp: return "xhttp";
    case VlessTransport::ws: return "ws";
    case VlessTransport::grpc: return "grpc";
    case VlessTransport::http: return "http";
    case VlessTransport::httpupgrade: return "httpupgrade";
    case VlessTransport::quic: return "quic";
    }
    return "tcp";
}

std::string toString(VlessTransport transport)
{
    return "VlessTransport." + std::string(name(transport));
}

VlessTransport parseVlessTransport(std::optional<std::string_view> value)
{
    const std::string word = text::asciiLower(value.value_or("tcp"));
    for (const VlessTransport transport : allTransports)
        if (word == name(transport))
            return transport;
    if (word == "splithttp")
        return VlessTransport::xhttp;
    // "raw" and an explicit empty type both mean tcp.
    if (word == "raw" || word.empty())
        return VlessTransport::tcp;
    // value is present here, because an absent value became "tcp" and matched above.
    throw ConfigParseException(std::string(profile_messages::unknownTransportPrefix) + std::string(*value));
}

} // namespace keln
