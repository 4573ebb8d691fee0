/*
 * Finds the country, and possibly the city, in a location's display name, and rewrites certain
 * labels. replaced applies the first `count` entries of a substitution table in order. recognise
 * splits the name into tokens at separators and takes the first token that is a known code or
 * alias as the country. The token after it becomes the city when it looks like one; with no match,
 * a flag emoji in the text supplies the code.
 */
#include "catalogue/location_name.hpp"

#include "catalogue/country_table.hpp"
#include "profiles/integer_literal.hpp"

#include <keln/text.hpp>

#include <array>
#include <optional>
#include <utility>

namespace keln {
namespace {

// Order matters here: the longer label containing "Обход БС" comes before "Обход БС" itself.
// Otherwise the shorter entry would rewrite only part of the longer label.
constexpr std::array<std::pair<std::string_view, std::string_view>, LocationName::allReplacements> replacements{{
    {"LTE · Обход БС", "Запасной · HTTPS"},
    {"Обход белых списков", "Запасной вход"},
    {"Обход БС", "Запасной"},
    {"Резерв", "HTTPS · №2"},
}};

// These are the Unicode regional indicator symbols for A to Z, and a pair of them forms a flag.
constexpr char32_t firstRegionalIndicator = 0x1F1E6;
constexpr char32_t lastRegionalIndicator = 0x1F1FF;

bool isSeparator(std::string_view text, std::size_t i)
{
    const char c = text[i];
    if (c == ',' || c == '_' || c == '.')
        return true;
    // A hyphen splits tokens except right after "Wi", so "Wi-Fi" stays whole. The i >= 2 test
    // keeps the look-back inside the text.
    return c == '-' && !(i >= 2 && text[i - 2] == 'W' && text[i - 1] == 'i');
}

struct Resolved {
    std::string code;
    std::string_view name;
};

// A two-letter code of the table in any case ("uk" stays UK), else an alias.
std::optional<Resolved> resolve(std::string_view token)
{
    const std::string lower = text::lowerLatinCyrillic(token);
    // A two-letter ASCII token is tried as a code first, so "uk" gives UK rather than the alias
    // table's GB. A two-letter token missing from the code table, or any longer token, goes on to
    // the aliases.
    if (lower.size() == 2 && lower[0] >= 'a' && lower[0] <= 'z' && lower[1] >= 'a' && lower[1] <= 'z') {
        std::string upper{char(lower[0] - 'a' + 'A'), char(lower[1] - 'a' + 'A')};
        if (const auto name = CountryTable::name(upper))
            return Resolved{std::move(upper), *name};
    }
    if (const auto code = CountryTable::codeForAlias(lower))
        return Resolved{std::string(*code), *CountryTable::name(*code)};
    return std::nullopt;
}

bool isCity(std::string_view token)
{
    // Counts code points rather than bytes, so a three-letter Cyrillic word qualifies. A token
    // that parseIntegerLiteral accepts, such as "100", is never a city.
    return text::toCodePoints(token).size() >= 3 && !parseIntegerLiteral(token);
}

std::string flagCode(std::string_view cleanedName)
{
    std::string letters;
    for (const char32_t cp : text::toCodePoints(cleanedName)) {
        // Only the first two indicators are used, wherever they sit in the text. If they do not
        // form a code in the table, the result is empty and later flags are not tried.
        if (cp >= firstRegionalIndicator && cp <= lastRegionalIndicator) {
            // The letter is the offset from the first indicator, so U+1F1E9 followed by U+1F1EA
            // gives "DE".
            letters += char('A' + (cp - firstRegionalIndicator));
            if (letters.size() == 2)
                return CountryTable::name(letters) ? letters : std::string();
        }
    }
    return {};
}

} // namespace

std::string LocationName::replaced(std::string_view input, std::size_t count)
{
    std::string out(input);
    // Each entry replaces only its first occurrence, and a count larger than the table is clamped
    // to its size.
    for (std::size_t i = 0; i < count && i < replacements.size(); ++i) {
        const auto& [from, to] = replacements[i];
        if (const auto at = out.find(from); at != std::string::npos)
            out.replace(at, from.size(), to);
    }
    return out;
}

std::vector<std::string> LocationName::tokens(std::string_view cleanedName)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        // Each piece is trimmed and empty pieces are dropped, so "a, ,b" gives "a" and "b".
        const auto token = text::trim(cleanedName.substr(start, end - start));
        if (!token.empty())
            out.emplace_back(token);
    };
    for (std::size_t i = 0; i < cleanedName.size(); ++i) {
        if (isSeparator(cleanedName, i)) {
            take(i);
            start = i + 1;
        }
    }
    take(cleanedName.size());
    return out;
}

LocationName::Country LocationName::recognise(std::string_view cleanedName)
{
    // For example, "Germany, Frankfurt, 2" splits into three tokens. "Germany" resolves to DE, and
    // "Frankfurt" passes isCity and becomes the city.
    const auto pieces = tokens(cleanedName);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto resolved = resolve(pieces[i]);
        if (!resolved)
            continue;
        Country country{resolved->code, std::string(resolved->name), {}};
        // Identical earlier tokens would have resolved too, so the first
        // occurrence of this token is this one.
        if (i + 1 < pieces.size() && isCity(pieces[i + 1]))
            country.city = pieces[i + 1];
        return country;
    }
    // When no token resolves, the code comes from a flag and may be empty, and the name and city
    // stay empty.
    return Country{flagCode(cleanedName), {}, {}};
}

} // namespace keln
