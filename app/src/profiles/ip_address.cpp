/*
 * Checks the text forms of IPv4 and IPv6 addresses character by character, without allocating. The
 * IPv6 check hands a dotted tail to the IPv4 check and counts it as two groups.
 */
#include "profiles/ip_address.hpp"

#include <cstddef>

namespace keln {
namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool isIpv4Address(std::string_view text)
{
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        int value = 0;
        // Reads at most three digits per part, so "1234.5" takes "123" and then fails at the "4"
        // where a dot is expected.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        const std::size_t length = i - start;
        if (length == 0 || value > 255 || (length > 1 && text[start] == '0'))
            return false;
        ++parts;
        if (i == text.size())
            return parts == 4;
        if (text[i] != '.' || parts == 4)
            return false;
        ++i;
    }
}

bool isIpv6Address(std::string_view text)
{
    int groups = 0;
    bool compressed = false;
    std::size_t i = 0;
    // A leading "::" compresses at the start, and "::" alone is complete; a single leading colon
    // is never valid.
    if (text.substr(0, 2) == "::") {
        compressed = true;
        i = 2;
        if (i == text.size())
            return true;
    } else if (!text.empty() && text[0] == ':') {
        return false;
    }
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && isHexDigit(text[end]))
            ++end;
        if (end < text.size() && text[end] == '.') {
            // An IPv4 tail fills the last two groups.
            if (!isIpv4Address(text.substr(i)))
                return false;
            groups += 2;
            break;
        }
        if (end == i || end - i > 4)
            return false;
        ++groups;
        i = end;
        if (i == text.size())
            break;
        if (text[i] != ':')
            return false;
        ++i;
        // A second colon marks the one allowed compression; a colon at the very end without one
        // fails.
        if (i < text.size() && text[i] == ':') {
            if (compressed)
                return false;
            compressed = true;
            ++i;
            if (i == text.size())
                break;
        } else if (i == text.size()) {
            return false;
        }
    }
    // With "::", the written groups must leave at least one to fill. "1::" has one group and
    // passes, while eight groups plus "::" fail.
    return compressed ? groups <= 7 : groups == 8;
}

} // namespace keln
