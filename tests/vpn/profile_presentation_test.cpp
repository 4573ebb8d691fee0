/*
 * Checks how catalogue entries and a user's own profile are titled, subtitled and numbered in a
 * list. Entries are built from VLESS links carrying a country code and name. Title and number take
 * the whole list, so they can depend on where an entry sits among the others, while the subtitle
 * looks at the entry alone.
 */
#include "vless_sample.hpp"

#include <catalogue/profile_presentation.hpp>

#include <gtest/gtest.h>

using keln::ProfilePresentation;
using keln::TunnelProfile;
using keln::VpnLocation;

namespace {

// Wraps a parsed link in a catalogue entry. In the results below, a query of keln-category=bypass
// is what makes an entry a fallback.
VpnLocation catalogueEntry(const std::string& name, const std::string& code, const std::string& country,
                           const std::string& query = "type=tcp")
{
    return VpnLocation{TunnelProfile::parse(vlessLink(name + ".example", 8443, query), name), code, country, "",
                       std::nullopt, true};
}

} // namespace

TEST(ProfilePresentation, NumbersTheMakersServersPerCountryAndFallbacksApart)
{
    const std::vector<VpnLocation> all = {
        catalogueEntry("de1", "DE", "Германия"),
        catalogueEntry("bp1", "DE", "Германия", "keln-category=bypass"),
        catalogueEntry("de2", "DE", "Германия"),
        catalogueEntry("fr1", "FR", "Франция"),
        catalogueEntry("bp2", "", "", "keln-category=bypass"),
        VpnLocation::fromProfile(TunnelProfile::parse(vlessLink("mine.example"), "NL-Amsterdam")),
    };
    // Main entries are counted per country in list order and get number 0, so de1 is №1 and de2 is
    // №2 even with bp1 between them. Fallbacks are counted across all countries, so bp2, which has
    // no country, is №2.
    const struct {
        const char* title;
        const char* subtitle;
        int number;
    } expected[] = {
        {"Wi-Fi · Германия · №1", "Основной маршрут", 0},
        {"Запасной вход №1", "HTTPS · запасной маршрут", 1},
        {"Wi-Fi · Германия · №2", "Основной маршрут", 0},
        {"Wi-Fi · Франция · №1", "Основной маршрут", 0},
        {"Запасной вход №2", "HTTPS · запасной маршрут", 2},
        {"Нидерланды, Amsterdam", "Из вашей подписки", 0},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(ProfilePresentation::title(all[i], all), expected[i].title) << i;
        EXPECT_EQ(ProfilePresentation::subtitle(all[i]), expected[i].subtitle) << i;
        EXPECT_EQ(ProfilePresentation::number(all[i], all), expected[i].number) << i;
    }
    EXPECT_FALSE(ProfilePresentation::owned(all[5]));
    // An entry that is absent from the list passed in gets number 0.
    EXPECT_EQ(ProfilePresentation::number(all[1], {}), 0);
}

TEST(ProfilePresentation, CatalogueTitlesComeFromTheLinkNameWithoutLeadingFlags)
{
    const struct {
        const char* fragment;
        const char* title;
    } cases[] = {
        {"%F0%9F%87%A9%F0%9F%87%AA%20LTE%20%C2%B7%20%D0%9E%D0%B1%D1%85%D0%BE%D0%B4%20%D0%91%D0%A1",
         "Запасной · HTTPS"},
        {"%20%20Frankfurt%20%D0%A0%D0%B5%D0%B7%D0%B5%D1%80%D0%B2", "Frankfurt Резерв"},
        {"%E2%98%85%20%D0%81%D0%BB%D0%BA%D0%B0", "Ёлка"},
    };
    for (const auto& c : cases) {
        // Each fragment is percent-encoded in the link and becomes the name the title is built
        // from.
        const auto location = VpnLocation::fromProfile(
            TunnelProfile::parse(vlessLink("k.example", 443, "type=tcp", c.fragment), "file"), true);
        EXPECT_EQ(ProfilePresentation::title(location, {location}), c.title) << c.fragment;
    }
}
