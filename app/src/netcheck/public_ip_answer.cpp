/*
 * Accepts a service reply only when it is valid UTF-8 and, once trimmed, 1 to 45 characters of hex
 * digits, colons and dots; an HTML page or any other text gives none.
 */
#include "netcheck/public_ip_answer.hpp"

#include <keln/text.hpp>

namespace keln {

std::optional<std::string> PublicIpAnswer::accept(std::string_view body)
{
    if (!text::isValidUtf8(body))
        return std::nullopt;
    const auto trimmed = text::trim(body);
    if (trimmed.empty() || trimmed.size() > maxLength)
        return std::nullopt;
    for (char c : trimmed) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
        if (!ok)
            return std::nullopt;
    }
    return std::string(trimmed);
}

} // namespace keln
