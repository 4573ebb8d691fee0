/*
 * Parses an optionally signed decimal or "0x" hexadecimal integer into int64, refusing any stray
 * character and any overflow.
 */
#include "profiles/integer_literal.hpp"

#include <limits>

namespace keln {

std::optional<std::int64_t> parseIntegerLiteral(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A digit must follow "0x", so "0x" alone stays decimal and fails at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Guards value * base - digit against going below the lowest value before it is computed.
        if (value < (lowest + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (negative)
        return value;
    // Decimal "9223372036854775808" ends here at the lowest value. It is kept with "-" and refused
    // without, since its negation does not fit.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

} // namespace keln
