/*
 * Splits a share link into scheme, user info, host, port, query and fragment, and decodes query
 * parameters on request. parse refuses oversized or non-UTF-8 text first, then cuts from the
 * outside in: the scheme before "://", the fragment at the first "#", the query at the first "?"
 * before it, and the authority up to the first "/". Hosts are percent-decoded, checked and
 * lower-cased. User info, query and fragment are kept raw. percentDecode serves both host decoding
 * and queryParameters.
 */
#include "profiles/link_url.hpp"

#include "profiles/ip_address.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
}

// What a host name may hold once decoded: letters, digits, "-", ".", "_",
// "~", and non-ASCII letters of internationalised names.
bool isHostChar(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~'
        || static_cast<unsigned char>(c) >= 0x80;
}

std::optional<std::string> decodeHost(std::string_view raw)
{
    // A plus stays a plus in a host; only query parameters read it as a space.
    auto host = LinkUrl::percentDecode(raw, false);
    if (!host)
        return std::nullopt;
    for (char c : *host)
        if (!isHostChar(c))
            return std::nullopt;
    return text::asciiLower(*host);
}

} // namespace

std::optional<std::string> LinkUrl::percentDecode(std::string_view raw, bool plusIsSpace)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Both hex digits must lie inside the text, so "%4" at the end or "%zz" is copied
        // unchanged.
        if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
            out += char(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    // Decoded bytes such as "%FF" can form invalid UTF-8 even when the raw text was valid, so the
    // check runs on the result.
    if (!text::isValidUtf8(out))
        return std::nullopt;
    return out;
}

std::optional<LinkUrl> LinkUrl::parse(std::string_view text)
{
    if (text.size() > maxLength || !text::isValidUtf8(text))
        return std::nullopt;
    LinkUrl url;

    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(text[0]))
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(text[i]))
            return std::nullopt;
    // This check also guarantees that colon + 3 below stays within the text.
    if (text.substr(colon + 1, 2) != "//")
        return std::nullopt;
    url._scheme = text::asciiLower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);

    // The fragment is cut before the query, so a "?" after "#" belongs to the fragment.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url._fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url._query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // The path is of no use to any caller; only where it starts matters.
    std::string_view authority = rest.substr(0, rest.find('/'));

    // Split at the last "@", so an "@" inside the user info stays with it.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        url._userInfo = std::string(authority.substr(0, at));
        authority = authority.substr(at + 1);
    }

    std::string_view portText;
    bool hasPortSeparator = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view literal = authority.substr(1, close - 1);
        if (!isIpv6Address(literal))
            return std::nullopt;
        url._host = text::asciiLower(literal);
        const std::string_view after = authority.substr(close + 1);
        // After "]", only ":port" or nothing may follow.
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            hasPortSeparator = true;
            portText = after.substr(1);
        }
    } else {
        // An unbracketed host ends at its first colon; with no colon, the whole authority is the
        // host.
        const std::size_t separator = authority.find(':');
        const auto host = decodeHost(authority.substr(0, separator));
        if (!host)
            return std::nullopt;
        url._host = *host;
        if (separator != std::string_view::npos) {
            hasPortSeparator = true;
            portText = authority.substr(separator + 1);
        }
    }

    // "host:" with nothing after the colon is a link without a port.
    if (hasPortSeparator && !portText.empty()) {
        std::uint32_t value = 0;
        for (char c : portText) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + std::uint32_t(c - '0');
            // Saturating keeps long digit runs from overflowing. "99999999" is stored as
            // 1,000,000, which is still above any valid port.
            if (value > 1'000'000)
                value = 1'000'000;
        }
        url._port = value;
    }
    return url;
}

std::optional<std::map<std::string, std::string>> LinkUrl::queryParameters() const
{
    std::map<std::string, std::string> parameters;
    // A link with no query gives an empty map, not nothing.
    if (!_query)
        return parameters;
    std::string_view query = *_query;
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view element = query.substr(0, amp);
        // Empty elements, as in "a=1&&b=2", and elements starting with "=" are skipped. A repeated
        // name is overwritten by its later occurrences.
        if (!element.empty() && element.front() != '=') {
            const std::size_t eq = element.find('=');
            auto key = percentDecode(element.substr(0, eq), true);
            auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : element.substr(eq + 1), true);
            if (!key || !value)
                return std::nullopt;
            parameters[std::move(*key)] = std::move(*value);
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return parameters;
}

} // namespace keln
