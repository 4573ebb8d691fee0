/*
 * Builds the screen form of a profile. displayName chooses the name from the catalogue link's
 * fragment, the built-in table or the profile name. LocationName cleans that name and picks out
 * country and city, and title joins them.
 */
#include "catalogue/vpn_location.hpp"

#include "catalogue/location_name.hpp"
#include "profiles/link_url.hpp"

#include <keln/text.hpp>

#include <array>
#include <utility>

namespace keln {
namespace {

// Display names of the maker's servers, keyed by UUID + "@" + host + ":" +
// port + "#" + profile name. This release names none.
constexpr std::array<std::pair<std::string_view, std::string_view>, 0> builtInDisplayNames{};

std::optional<std::string_view> builtInDisplayName(const TunnelProfile& profile)
{
    // Profiles that are not VLESS never match the table.
    if (!profile.vless())
        return std::nullopt;
    const auto& vless = *profile.vless();
    // Example key: uuid "u", address "h", port 443, name "n" gives "u@h:443#n".
    const std::string key = vless.uuid + "@" + vless.address + ":" + std::to_string(vless.port) + "#" + profile.name();
    for (const auto& [from, to] : builtInDisplayNames)
        if (from == key)
            return to;
    return std::nullopt;
}

} // namespace

std::optional<std::string> VpnLocation::linkFragment(const TunnelProfile& profile)
{
    const auto url = LinkUrl::parse(profile.source());
    if (!url || !url->rawFragment())
        return std::nullopt;
    return LinkUrl::percentDecode(*url->rawFragment(), false);
}

bool VpnLocation::hasBuiltInDisplayName(const TunnelProfile& profile)
{
    return builtInDisplayName(profile).has_value();
}

std::string VpnLocation::displayName(const TunnelProfile& profile, bool managedByKeln)
{
    // Catalogue profiles never consult the built-in table.
    if (managedByKeln) {
        // A catalogue link without a name shows as nothing; one that is no
        // link at all keeps its profile name.
        if (!LinkUrl::parse(profile.source()))
            return profile.name();
        return linkFragment(profile).value_or(std::string());
    }
    if (const auto name = builtInDisplayName(profile))
        return std::string(*name);
    return profile.name();
}

VpnLocation VpnLocation::fromProfile(const TunnelProfile& profile, bool managedByKeln)
{
    // Trimmed first, then given all four replacements, unlike the catalogue title.
    const std::string cleaned = LocationName::replaced(text::trim(displayName(profile, managedByKeln)));
    auto recognised = LocationName::recognise(cleaned);
    // When no country name was recognised, including the flag-only case where a code exists,
    // country holds the cleaned name.
    std::string country = recognised.name.empty() ? cleaned : std::move(recognised.name);
    // Latency starts unset until a measurement fills it.
    return VpnLocation{profile,          std::move(recognised.code), std::move(country), std::move(recognised.city),
                       std::nullopt,     managedByKeln};
}

std::string VpnLocation::title() const
{
    // Example: country "X" with city "Y" gives "X, Y"; an empty country falls back to the profile
    // name.
    if (country.empty())
        return profile.name();
    if (!city.empty())
        return country + ", " + city;
    return country;
}

} // namespace keln
