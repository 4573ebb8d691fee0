#pragma once
// Base64 in the standard and URL-safe alphabets. The service speaks standard
// Base64 on its pipe; subscription bodies and links arrive in either alphabet,
// with or without padding.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keln::base64 {

enum class Alphabet { standard, urlSafe };

inline std::string encode(std::string_view bytes, Alphabet alphabet = Alphabet::standard)
{
    const char* table = alphabet == Alphabet::standard
        ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
        : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16)
            | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += table[(n >> 6) & 63];
        out += table[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2)
            n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += rest == 2 ? table[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

struct DecodeRules {
    bool acceptStandard = true;
    bool acceptUrlSafe = false;
    bool requirePadding = true;
};

// Returns nothing for any character outside the accepted alphabets, misplaced
// or missing padding, or a length no encoder produces.
inline std::optional<std::string> decode(std::string_view text, DecodeRules rules = {})
{
    auto value = [&](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (rules.acceptStandard && c == '+') return 62;
        if (rules.acceptStandard && c == '/') return 63;
        if (rules.acceptUrlSafe && c == '-') return 62;
        if (rules.acceptUrlSafe && c == '_') return 63;
        return -1;
    };
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    const std::string_view body = text.substr(0, text.size() - padding);
    if (rules.requirePadding ? text.size() % 4 != 0 : (padding > 0 && text.size() % 4 != 0))
        return std::nullopt;
    if (body.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(body.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : body) {
        const int v = value(c);
        if (v < 0)
            return std::nullopt;
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    // Leftover bits must be zero, or the text was not produced by an encoder.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

} // namespace keln::base64
