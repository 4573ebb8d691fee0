#pragma once
// The one Russian plural rule of the program: a noun after a number takes
// one of three forms.
#include <cstdint>
#include <string>
#include <string_view>

namespace keln {

enum class PluralForm { one, few, many };

constexpr PluralForm russianPluralForm(std::int64_t n)
{
    // The unsigned detour keeps the smallest int64 defined.
    const std::uint64_t magnitude = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
    const std::uint64_t lastTwo = magnitude % 100;
    const std::uint64_t last = magnitude % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return PluralForm::many;
    if (last == 1)
        return PluralForm::one;
    if (last >= 2 && last <= 4)
        return PluralForm::few;
    return PluralForm::many;
}

// The noun that fits `n`: "профиль", "профиля" or "профилей".
constexpr std::string_view russianPlural(std::int64_t n, std::string_view one, std::string_view few,
                                         std::string_view many)
{
    switch (russianPluralForm(n)) {
    case PluralForm::one: return one;
    case PluralForm::few: return few;
    case PluralForm::many: return many;
    }
    return many;
}

// "21 профиль": the number, a space and the fitting noun.
inline std::string russianCount(std::int64_t n, std::string_view one, std::string_view few, std::string_view many)
{
    return std::to_string(n) + ' ' + std::string(russianPlural(n, one, few, many));
}

} // namespace keln
