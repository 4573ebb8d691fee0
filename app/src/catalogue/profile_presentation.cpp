/*
 * Decides how a location is named in a list. owned and bypass sort locations into the maker's
 * servers and their fallback entries. title tries a catalogue link's fragment first, then keeps
 * the location's own title for servers not owned, and otherwise numbers the entry inside its
 * group. A number depends on the order of `all` and is found by matching profile names, so the
 * same list must be passed for every entry.
 */
#include "catalogue/profile_presentation.hpp"

#include "catalogue/connection_plan.hpp"
#include "catalogue/location_name.hpp"

#include <keln/text.hpp>

namespace keln {
namespace {

// Catalogue titles stop before the last replacement, which locations get because
// LocationName::allReplacements is 4.
constexpr std::size_t catalogueReplacements = 3;

// ASCII letters and digits plus the listed code points; anything else, such as flag symbols or
// spaces, is skipped before the title starts.
bool isTitleStart(char32_t cp)
{
    return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')
        || (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451;
}

// Drops what leads the name before its first letter or digit: flags, spaces.
std::string withoutLeadingSymbols(std::string_view name)
{
    // Works on code points rather than bytes, so a multibyte leading symbol is dropped whole and
    // never cut partway through.
    const std::u32string points = text::toCodePoints(name);
    std::size_t start = 0;
    // When nothing qualifies, start reaches the end and the title is empty.
    while (start < points.size() && !isTitleStart(points[start]))
        ++start;
    return text::fromCodePoints(std::u32string_view(points).substr(start));
}

// 1-based position of `location` among the entries of `all` that `keep`
// selects, matched by profile name; 0 when absent.
template <typename Keep>
int position(const VpnLocation& location, const std::vector<VpnLocation>& all, Keep keep)
{
    // Only entries that `keep` selects are counted. Example: for [bypass A, plain B, bypass C]
    // with keep selecting bypass entries, C gets 2. The first kept entry with the same profile
    // name wins.
    int index = 0;
    for (const auto& other : all) {
        if (!keep(other))
            continue;
        ++index;
        if (other.profile.name() == location.profile.name())
            return index;
    }
    return 0;
}

} // namespace

bool ProfilePresentation::owned(const VpnLocation& location)
{
    return location.managedByKeln || VpnLocation::hasBuiltInDisplayName(location.profile);
}

bool ProfilePresentation::bypass(const VpnLocation& location)
{
    return ConnectionPlan::isWhitelistEntry(location.profile);
}

int ProfilePresentation::number(const VpnLocation& location, const std::vector<VpnLocation>& all)
{
    return position(location, all, [](const VpnLocation& other) { return owned(other) && bypass(other); });
}

std::string ProfilePresentation::title(const VpnLocation& location, const std::vector<VpnLocation>& all)
{
    // A catalogue location with a non-empty fragment takes its title from the fragment, before any
    // other rule applies.
    if (location.managedByKeln) {
        if (const auto fragment = VpnLocation::linkFragment(location.profile); fragment && !fragment->empty())
            return LocationName::replaced(withoutLeadingSymbols(*fragment), catalogueReplacements);
    }
    if (!owned(location))
        return location.title();
    // Every owned bypass entry shares one numbering, whatever its country.
    if (bypass(location))
        return "Запасной вход №" + std::to_string(number(location, all));
    // Example: owned, non-bypass entries with codes [DE, NL, DE] give the second DE entry №2,
    // because only entries with the same code are counted.
    const int index = position(location, all, [&](const VpnLocation& other) {
        return owned(other) && !bypass(other) && other.countryCode == location.countryCode;
    });
    return "Wi-Fi · " + location.country + " · №" + std::to_string(index);
}

std::string ProfilePresentation::subtitle(const VpnLocation& location)
{
    if (!owned(location))
        return "Из вашей подписки";
    return bypass(location) ? "HTTPS · запасной маршрут" : "Основной маршрут";
}

} // namespace keln
