/*
 * Converts between AppSection values and their lowercase names in both directions; name, toString
 * and appSectionNamed each scan the same table of pairs in order.
 */
#include "state/app_section.hpp"

#include <array>
#include <utility>

namespace keln {
namespace {

constexpr std::array<std::pair<AppSection, std::string_view>, 9> names{{
    {AppSection::home, "home"},
    {AppSection::locations, "locations"},
    {AppSection::favorites, "favorites"},
    {AppSection::statistics, "statistics"},
    {AppSection::subscription, "subscription"},
    {AppSection::security, "security"},
    {AppSection::connections, "connections"},
    {AppSection::settings, "settings"},
    {AppSection::support, "support"},
}};

} // namespace

std::string_view name(AppSection section)
{
    for (const auto& [value, text] : names)
        if (value == section)
            return text;
    // Reached only for a value missing from the table, which then reads as "home".
    return "home";
}

std::string toString(AppSection section) { return "AppSection." + std::string(name(section)); }

std::optional<AppSection> appSectionNamed(std::string_view text)
{
    for (const auto& [value, valueName] : names)
        if (valueName == text)
            return value;
    // Matching is exact and case-sensitive, so "Home" gives nullopt.
    return std::nullopt;
}

} // namespace keln
