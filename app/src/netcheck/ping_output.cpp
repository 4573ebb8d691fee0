/*
 * Decides which hosts may be handed to ping and pulls a round-trip time out of its output. A host
 * passes as a dotted host name or as an IPv6 literal of hex digits, colons and dots. Output is
 * decoded from UTF-8 into code points with ASCII and Cyrillic capitals folded to lower case, then
 * scanned for "time" or "время" directly followed by a time reading.
 */
#include "netcheck/ping_output.hpp"

#include <keln/text.hpp>

#include <climits>
#include <string>

namespace keln {
namespace {

bool isHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Each dot-separated label must have 1 to 63 letters, digits, '-' or '_' and must not start or end
// with '-'; "a..b" fails on its empty middle label, while "example.com." passes because the loop
// runs once more at start == size and sees the empty label after the trailing dot.
bool isHostName(std::string_view host)
{
    if (host.size() > 253)
        return false;
    std::size_t start = 0;
    while (start <= host.size()) {
        auto dot = host.find('.', start);
        if (dot == std::string_view::npos)
            dot = host.size();
        const auto label = host.substr(start, dot - start);
        // A trailing dot (fully qualified name) leaves one empty last label.
        if (label.empty())
            return dot == host.size() && start == host.size() && start > 0;
        if (label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!isHostNameChar(c))
                return false;
        start = dot + 1;
    }
    return true;
}

bool isIpv6Literal(std::string_view host)
{
    // Brackets as in "[::1]" are stripped first; what remains needs at least one colon and 2 to 45
    // characters.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.size() < 2 || host.size() > 45 || host.find(':') == std::string_view::npos)
        return false;
    for (char c : host)
        if (!isHexDigit(c) && c != ':' && c != '.')
            return false;
    return true;
}

char32_t foldCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    // Maps А..Я to а..я; letters outside U+0410..U+042F, such as Ё, stay as they are.
    if (c >= 0x0410 && c <= 0x042F) // Cyrillic capitals
        return c + 0x20;
    return c;
}

bool isSpace(char32_t c)
{
    // No-break spaces U+00A0 and U+202F count as spaces, so a number and its unit may be separated
    // by them.
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0xA0 || c == 0x202F;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

std::u32string decodeFolded(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (const auto cp = text::decodeUtf8(utf8, i))
            out += foldCase(*cp);
        else {
            // On an undecodable byte a replacement character is emitted and the index moves on by
            // one byte, so bad bytes never stop the scan.
            out += U'\uFFFD';
            ++i;
        }
    }
    return out;
}

bool startsWith(const std::u32string& s, std::size_t at, std::u32string_view word)
{
    return s.compare(at, word.size(), word) == 0;
}

// Reads "[=<] spaces digits [fraction] spaces (ms|мс)" at `at`.
std::optional<int> readTime(const std::u32string& s, std::size_t at)
{
    if (at >= s.size() || (s[at] != U'=' && s[at] != U'<'))
        return std::nullopt;
    ++at;
    while (at < s.size() && isSpace(s[at]))
        ++at;
    // Accumulates in long long and gives up once past INT_MAX, so "time=99999999999ms" is no
    // reading rather than an overflow.
    long long value = 0;
    const std::size_t digitsAt = at;
    while (at < s.size() && isDigit(s[at])) {
        value = value * 10 + (s[at] - U'0');
        if (value > INT_MAX)
            return std::nullopt;
        ++at;
    }
    if (at == digitsAt)
        return std::nullopt;
    bool fraction = false;
    // A fraction needs a digit right after '.' or ','; any nonzero fractional digit marks it for
    // rounding up.
    if (at + 1 < s.size() && (s[at] == U'.' || s[at] == U',') && isDigit(s[at + 1])) {
        ++at;
        while (at < s.size() && isDigit(s[at])) {
            fraction = fraction || s[at] != U'0';
            ++at;
        }
    }
    while (at < s.size() && isSpace(s[at]))
        ++at;
    if (!startsWith(s, at, U"ms") && !startsWith(s, at, U"мс"))
        return std::nullopt;
    // "0.045 ms" reads as 0 + 1 = 1, "23.000 ms" stays 23; INT_MAX is not incremented so the cast
    // below cannot overflow.
    if (fraction && value < INT_MAX)
        ++value;
    return int(value);
}

} // namespace

bool PingOutput::isAcceptableHost(std::string_view host)
{
    // A leading '-' is refused here so the command can never read the host as an option.
    if (host.empty() || host.front() == '-')
        return false;
    return isHostName(host) || isIpv6Literal(host);
}

std::optional<int> PingOutput::latencyMs(std::string_view utf8Output)
{
    const auto s = decodeFolded(utf8Output);
    // The reading must start right after the word: "Time=5ms" folds to "time=5ms" and gives 5,
    // while "time =5ms" or "time to live" yield nothing and the scan moves on.
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::optional<int> found;
        if (startsWith(s, i, U"time"))
            found = readTime(s, i + 4);
        else if (startsWith(s, i, U"время"))
            found = readTime(s, i + 5);
        if (found)
            return found;
    }
    return std::nullopt;
}

} // namespace keln
