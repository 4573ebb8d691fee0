/*
 * Maps VlessSecurity to its engine word and debug form, and reads a link's security value
 * case-insensitively, throwing for any word it does not know.
 */
#include "profiles/vless_security.hpp"

#include "profiles/config_parse_exception.hpp"
#include "profiles/profile_messages.hpp"

#include <keln/text.hpp>

namespace keln {

std::string_view name(VlessSecurity security)
{
    switch (security) {
    case VlessSecurity::none: return "none";
    case VlessSecurity::tls: return "tls";
    case VlessSecurity::reality: return "reality";
    }
    return "none";
}

std::string toString(VlessSecurity security)
{
    return "VlessSecurity." + std::string(name(security));
}

VlessSecurity parseVlessSecurity(std::optional<std::string_view> value)
{
    // A missing value reads as "none", and "TLS" matches like "tls".
    const std::string word = text::asciiLower(value.value_or("none"));
    if (word.empty() || word == "none")
        return VlessSecurity::none;
    if (word == "tls" || word == "xtls")
        return VlessSecurity::tls;
    if (word == "reality")
        return VlessSecurity::reality;
    // value is present here, because an absent value became "none" above; the message repeats it
    // as written.
    throw ConfigParseException(std::string(profile_messages::unknownSecurityPrefix) + std::string(*value));
}

} // namespace keln
