#pragma once
// Text helpers both sides need: trimming (white space including U+FEFF),
// UTF-8 validation and UTF-8 <-> UTF-16 conversion.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keln::text {

// Decodes one code point at `i`; returns nothing for any ill-formed sequence
// (overlong forms, surrogates, values past U+10FFFF, truncation).
inline std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& i)
{
    const auto b0 = std::uint8_t(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
    else return std::nullopt;
    if (i + std::size_t(extra) >= s.size())
        return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto b = std::uint8_t(s[i + std::size_t(k)]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += std::size_t(extra) + 1;
    return cp;
}

inline bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();)
        if (!decodeUtf8(s, i))
            return false;
    return true;
}

inline std::optional<std::u16string> utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto cp = decodeUtf8(s, i);
        if (!cp)
            return std::nullopt;
        if (*cp >= 0x10000) {
            const char32_t v = *cp - 0x10000;
            out += char16_t(0xD800 + (v >> 10));
            out += char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out += char16_t(*cp);
        }
    }
    return out;
}

inline void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Lone surrogates become U+FFFD: UTF-16 from the system is not always well formed.
inline std::string utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Ill-formed sequences become U+FFFD, one per offending byte, so that any
// byte string arriving from outside turns into text that can be handled.
inline std::string repairUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t run = 0; // start of the well-formed bytes not yet copied
    for (std::size_t i = 0; i < s.size();) {
        if (std::uint8_t(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (!decodeUtf8(s, i)) {
            out.append(s.substr(run, start - run));
            out += "\xEF\xBF\xBD";
            i = start + 1;
            run = i;
        }
    }
    out.append(s.substr(run));
    return out;
}

// Code points of UTF-8 text; each ill-formed byte becomes one U+FFFD.
inline std::u32string toCodePoints(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const auto cp = decodeUtf8(s, i)) {
            out += *cp;
        } else {
            out += U'\uFFFD';
            ++i;
        }
    }
    return out;
}

inline std::string fromCodePoints(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (const char32_t cp : s)
        appendUtf8(out, cp);
    return out;
}

// Lower case for the Latin (with Latin-1) and Cyrillic alphabets, which is
// what names of countries and cities typed by people need; other characters
// stay as they are.
inline char32_t lowerLatinCyrillic(char32_t cp)
{
    if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x410 && cp <= 0x42F))
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 0x50;
    return cp;
}

inline std::string lowerLatinCyrillic(std::string_view s)
{
    std::u32string points = toCodePoints(s);
    for (char32_t& cp : points)
        cp = lowerLatinCyrillic(cp);
    return fromCodePoints(points);
}

// White space as the trimming rule sees it: ASCII space and controls, the
// Unicode spaces, and U+FEFF (a byte-order mark pasted along with a link).
inline bool isTrimmable(char32_t cp)
{
    return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680
        || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F
        || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// Trims UTF-8 text; ill-formed bytes at either end are kept as they are.
inline std::string_view trim(std::string_view s)
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        const auto cp = decodeUtf8(s, next);
        if (!cp || !isTrimmable(*cp))
            break;
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (std::uint8_t(s[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        std::size_t probe = start;
        const auto cp = decodeUtf8(s.substr(0, end), probe);
        if (!cp || probe != end || !isTrimmable(*cp))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// Lower-cases ASCII letters only: protocol words, keys and host names are
// ASCII, and other letters must stay exactly as the user wrote them.
inline std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace keln::text
